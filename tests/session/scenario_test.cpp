#include "session/scenario.h"

#include <gtest/gtest.h>

#include <array>

#include "session/message_text.h"
#include "sim/obstacle.h"

namespace kt {
namespace {

using namespace std::string_literals;

TEST(ParseScenario, ReadsEveryCommand) {
    const std::vector<TCommand> scenario = ParseScenario(
        "# a comment line\n"
        "\n"
        "strength 7\t# trailing comment\n"
        "damping 0\n"
        "background plain\n"
        "obstacle slit\n"
        "  drop -2147483648 2147483647\n"
        "drop 1 2 -300\n"
        "press -3 511\n"
        "move 4 5\r\n"
        "release\n"
        "step\n"
        "step 1000000000\n"
        "reset\n"
        "save-frame out/a.png\n"
        "save-fields b.bin");
    ASSERT_EQ(scenario.size(), 14u);
    struct Expected {
        TCommandKind kind;
        std::int64_t a, b, c;
        std::uint64_t line;
    };
    const Expected expected[] = {
        {TCommandKind::Strength, 7, 0, 0, 3},
        {TCommandKind::Damping, 0, 0, 0, 4},
        {TCommandKind::Background, 1, 0, 0, 5},
        {TCommandKind::Obstacle, 2, 0, 0, 6},
        {TCommandKind::Drop, INT32_MIN, INT32_MAX, 16, 7},
        {TCommandKind::Drop, 1, 2, -300, 8},
        {TCommandKind::Press, -3, 511, 0, 9},
        {TCommandKind::Move, 4, 5, 0, 10},
        {TCommandKind::Release, 0, 0, 0, 11},
        {TCommandKind::Step, 1, 0, 0, 12},
        {TCommandKind::Step, 1000000000, 0, 0, 13},
        {TCommandKind::Reset, 0, 0, 0, 14},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(scenario[i].kind, expected[i].kind) << i;
        EXPECT_EQ(scenario[i].a, expected[i].a) << i;
        EXPECT_EQ(scenario[i].b, expected[i].b) << i;
        EXPECT_EQ(scenario[i].c, expected[i].c) << i;
        EXPECT_EQ(scenario[i].line, expected[i].line) << i;
    }
    EXPECT_EQ(scenario[12].path, "out/a.png");
    EXPECT_EQ(scenario[13].path, "b.bin");
    EXPECT_EQ(CountTicks(scenario), 1000000001u);
}

TEST(ParseScenario, RejectsBadLines) {
    struct Case {
        std::string text;
        std::uint64_t line;
        std::string message;
    };
    std::string tooLong;  // every line a comment, one byte past the limit
    for (std::size_t i = 0; i <= kMaxScenarioBytes / 2; ++i) tooLong += "#\n";
    const Case cases[] = {
        {"jump 1", 1, "unknown command 'jump'"},
        {"step\nStep 2", 2, "unknown command 'Step'"},
        {"strength", 1, "'strength' takes 1 argument, got 0"},
        {"strength 5 6", 1, "'strength' takes 1 argument, got 2"},
        {"strength 0", 1, "'0' is out of range 1 to 50"},
        {"strength 51", 1, "'51' is out of range 1 to 50"},
        {"strength 2.5", 1, "'2.5' is not a whole number"},
        {"strength +5", 1, "'+5' is not a whole number"},
        {"damping 101", 1, "'101' is out of range 0 to 100"},
        {"damping -1", 1, "'-1' is out of range 0 to 100"},
        {"background blue", 1, "unknown word 'blue': expected textured, plain"},
        {"obstacle circle", 1, "unknown word 'circle': expected none, square, slit"},
        {"drop 1", 1, "'drop' takes 2 to 3 arguments, got 1"},
        {"drop 1 2 3 4", 1, "'drop' takes 2 to 3 arguments, got 4"},
        {"drop 2147483648 0", 1, "'2147483648' is out of range -2147483648 to 2147483647"},
        {"drop 0 99999999999999999999", 1, "is out of range"},
        {"press 1 x", 1, "'x' is not a whole number"},
        {"move 1", 1, "'move' takes 2 arguments, got 1"},
        {"release now", 1, "'release' takes 0 arguments, got 1"},
        {"reset 1", 1, "'reset' takes 0 arguments, got 1"},
        {"step -1", 1, "'-1' is out of range 0 to 1000000000"},
        {"step 1000000001", 1, "'1000000001' is out of range 0 to 1000000000"},
        {"step 1 2", 1, "'step' takes 0 to 1 arguments, got 2"},
        {"save-frame", 1, "'save-frame' takes 1 argument, got 0"},
        {"save-fields a b", 1, "'save-fields' takes 1 argument, got 2"},
        {"wall 1 2 3", 1, "'wall' takes 4 arguments, got 3"},
        {"unwall 1 2 3 4 5", 1, "'unwall' takes 4 arguments, got 5"},
        {"wall 1 2 3 2147483648", 1, "'2147483648' is out of range -2147483648 to 2147483647"},
        {"unwall 1 2 x 4", 1, "'x' is not a whole number"},
        {"wall 0.5 0 1 1", 1, "'0.5' is not a whole number"},
        {"picture", 1, "'picture' takes a picture's name or texture, got nothing"},
        {"picture  \t # a comment", 1, "'picture' takes a picture's name or texture"},
        {"picture a\0b.png"s, 1, "'a\\x00b.png': the name holds a NUL byte"},
        {"obstacle wall", 1, "unknown word 'wall': expected none, square, slit, walls"},
        {"# fine\n\nstep 3\ndamping ten # oops", 4, "'ten' is not a whole number"},
        // What a message quotes is short and escaped.
        {"jump\x1b]0;owned\x07", 1, "unknown command 'jump\\x1b]0;owned\\x07'"},
        {"strength \xC2\x9B"
         "5",
         1, "'\\xc2\\x9b5' is not a whole number"},
        {"background " + std::string(5000, 'x'), 1,
         "unknown word '" + std::string(40, 'x') + "...': expected"},
        {"save-frame a\0b"s, 1, "'a\\x00b': the file name holds a NUL byte"},
        {"save-fields out/..", 1, "'out/..': the name is a folder's, not a file's"},
        {"save-frame " + std::string(5000, 'p'), 1, "the file name is longer than 4095 bytes"},
        // Limits, named by the line that crosses them.
        {"step\n" + std::string(kMaxLineBytes + 1, ' ') + "\nstep", 2,
         "the line is longer than 8192 bytes"},
        {tooLong, kMaxScenarioBytes / 2 + 1, "the scenario is longer than 16 MiB"},
    };
    for (const Case& c : cases) {
        try {
            ParseScenario(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TScenarioError& error) {
            EXPECT_EQ(error.line, c.line) << c.text;
            const std::string what = error.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << c.text << " gave: " << what;
            EXPECT_LT(what.size(), 200u) << what;
        }
    }
}

// Walls take four corners of any 32-bit value, in any order; a picture's
// name is the rest of its line, blanks within it and all.
TEST(ParseScenario, ReadsWallsAndPictures) {
    const std::vector<TCommand> scenario = ParseScenario(
        "wall 100 100 156 156\n"
        "unwall -2147483648 2147483647 7 -3\n"
        "obstacle walls\n"
        "picture bild.png\n"
        "picture  Meine Bilder/See im Mai.jpg \t# from the holiday\r\n"
        "picture texture\n"
        "picture ./texture\n"
        "picture texture.png\n");
    ASSERT_EQ(scenario.size(), 8u);
    EXPECT_EQ(scenario[0].kind, TCommandKind::Wall);
    EXPECT_EQ((std::array{scenario[0].a, scenario[0].b, scenario[0].c, scenario[0].d}),
              (std::array<std::int64_t, 4>{100, 100, 156, 156}));
    EXPECT_EQ(scenario[1].kind, TCommandKind::Unwall);
    EXPECT_EQ((std::array{scenario[1].a, scenario[1].b, scenario[1].c, scenario[1].d}),
              (std::array<std::int64_t, 4>{INT32_MIN, INT32_MAX, 7, -3}));
    EXPECT_EQ(scenario[2].kind, TCommandKind::Obstacle);
    EXPECT_EQ(scenario[2].a, omWalls);
    const struct {
        TCommandKind kind;
        const char* path;
    } pictures[] = {{TCommandKind::Picture, "bild.png"},
                    {TCommandKind::Picture, "Meine Bilder/See im Mai.jpg"},
                    {TCommandKind::Texture, ""},
                    {TCommandKind::Picture, "./texture"},
                    {TCommandKind::Picture, "texture.png"}};
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        EXPECT_EQ(scenario[3 + i].kind, pictures[i].kind) << i;
        EXPECT_EQ(scenario[3 + i].path, pictures[i].path) << i;
        EXPECT_EQ(scenario[3 + i].line, 4 + i);
    }
}

// A picture's line names it so that reading the line gives the name back;
// a name no line can hold comes as near as one can.
TEST(PictureLine, ReadsBackAsTheNameOrTheNearestALineHolds) {
    const struct {
        std::string name;
        std::string read;
    } cases[] = {
        {"bild", "bild"},
        {"/home/anna/Meine Bilder/See.png", "/home/anna/Meine Bilder/See.png"},
        {"C:\\Bilder\\See.jpg", "C:\\Bilder\\See.jpg"},
        {"Bild #3.png", "Bild _3.png"},
        {"zwei\nZeilen\r.png", "zwei_Zeilen_.png"},
        {"a\0b"s, "a_b"},
        {"  Rand.png\t ", "Rand.png"},
        {"", "_"},
        {"texture", "./texture"},
    };
    for (const auto& c : cases) {
        const std::string line = PictureLine(c.name);
        const std::vector<TCommand> scenario = ParseScenario(line);
        ASSERT_EQ(scenario.size(), 1u) << line;
        EXPECT_EQ(scenario[0].kind, TCommandKind::Picture) << line;
        EXPECT_EQ(scenario[0].path, c.read) << line;
    }
}

TEST(ParseScenario, SkipsALeadingByteOrderMark) {
    const std::vector<TCommand> scenario = ParseScenario("\xEF\xBB\xBFstep 2\n# \xEF\xBB\xBF\n");
    ASSERT_EQ(scenario.size(), 1u);
    EXPECT_EQ(scenario[0].kind, TCommandKind::Step);
    EXPECT_EQ(scenario[0].a, 2);
    EXPECT_TRUE(ParseScenario("\xEF\xBB\xBF").empty());
    // Only at the start: anywhere else it is text.
    EXPECT_THROW(ParseScenario("step\n\xEF\xBB\xBFstep"), TScenarioError);
}

// A few lines at a time the reader finds what ParseScenario finds: the same
// commands, or the same first bad line.
TEST(ScenarioReader, ReadsInPiecesWhatParseScenarioReads) {
    const std::string good =
        "\xEF\xBB\xBF# start\n\nstrength 7\ndrop 1 2\nstep 3\n\n\nsave-frame a.png\nreset";
    for (const std::string& text : {good, good + "\nstep x\nstep 1", "step\njump"s}) {
        std::uint64_t expectedLine = 0;
        std::vector<TCommand> expected;
        try {
            expected = ParseScenario(text);
        } catch (const TScenarioError& error) {
            expectedLine = error.line;
        }
        for (const std::uint64_t lines : {1, 2, 3, 100}) {
            SCOPED_TRACE(text + " by " + std::to_string(lines));
            TScenarioReader reader(text);
            std::uint64_t line = 0;
            try {
                while (!reader.Read(lines)) {
                }
            } catch (const TScenarioError& error) {
                line = error.line;
            }
            EXPECT_EQ(line, expectedLine);
            if (line != 0) continue;
            ASSERT_EQ(reader.Commands().size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(reader.Commands()[i].kind, expected[i].kind);
                EXPECT_EQ(reader.Commands()[i].line, expected[i].line);
                EXPECT_EQ(reader.Commands()[i].a, expected[i].a);
                EXPECT_EQ(reader.Commands()[i].path, expected[i].path);
            }
        }
    }
}

TEST(Escaped, KeepsPrintableTextAndEscapesTheRest) {
    const struct {
        std::string text;
        std::size_t most;
        std::string shown;
    } cases[] = {
        {"plain words, 100% (ok)", std::string::npos, "plain words, 100% (ok)"},
        {"a\\b\n\t\r", std::string::npos, "a\\\\b\\n\\t\\r"},
        {"\0\x1b\x7f"s, std::string::npos, "\\x00\\x1b\\x7f"},
        {"Stärke ≈ 🌊", std::string::npos, "Stärke ≈ 🌊"},
        {"\xC2\x85", std::string::npos, "\\xc2\\x85"},                    // a C1 control
        {"\xC0\xAF", std::string::npos, "\\xc0\\xaf"},                    // an overlong '/'
        {"\xED\xA0\x80", std::string::npos, "\\xed\\xa0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", std::string::npos, "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xE2\x82", std::string::npos, "\\xe2\\x82"},                    // cut short
        {"abcdef", 3, "abc..."},
        {"äbc", 1, "ä..."},  // a character is never cut
        {"abc", 3, "abc"},
        {"\x01\x02\x03", 9, "\\x01\\x02..."},  // escapes count as what they show
    };
    for (const auto& c : cases) EXPECT_EQ(Escaped(c.text, c.most), c.shown) << c.text;
}

}  // namespace
}  // namespace kt
