/*
 * Pins down what the scenario parser accepts, what it refuses and in which words, and how a
 * picture's name survives being written and read again. ParseScenario turns a whole text into
 * commands or throws a TScenarioError that carries the line, an English what() and a German text.
 * PictureLine is the writing side, and its output goes straight back into the parser.
 * TScenarioReader takes the same text a few lines per call and is measured against ParseScenario.
 * The tables of cases hold the rules, so a changed message or limit shows up as a row that no
 * longer matches.
 */
#include "session/scenario.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "sim/obstacle.h"
#include "text/escaped.h"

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
    // Asserted, because the checks below index up to scenario[13].
    ASSERT_EQ(scenario.size(), 14u);
    struct Expected {
        TCommandKind kind;
        std::int64_t a, b, c;
        std::uint64_t line;
    };
    // Choices arrive as numbers: plain is 1 and slit is 2. Left-out values arrive filled in: the
    // first drop gets 16 as its third number and the bare step gets 1. Both drops together cover
    // the full 32-bit range and a negative third number.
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
    // Covers the first twelve commands; the two saves after them carry a path and are checked on
    // their own.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(scenario[i].kind, expected[i].kind) << i;
        EXPECT_EQ(scenario[i].a, expected[i].a) << i;
        EXPECT_EQ(scenario[i].b, expected[i].b) << i;
        EXPECT_EQ(scenario[i].c, expected[i].c) << i;
        EXPECT_EQ(scenario[i].line, expected[i].line) << i;
    }
    EXPECT_EQ(scenario[12].path, "out/a.png");
    EXPECT_EQ(scenario[13].path, "b.bin");
    // The sum over both steps, 1 + 1000000000, while the other commands add nothing.
    EXPECT_EQ(CountTicks(scenario), 1000000001u);
}

// Every text has to throw, and the error must name the right line. A row's message need only be a
// part of what(), so it may leave out a long tail such as the rest of a list of choices.
TEST(ParseScenario, RejectsBadLines) {
    struct Case {
        std::string text;
        std::uint64_t line;
        std::string message;
    };
    // With the limit at 16 MiB the loop runs 8388609 times and gives 16777218 bytes. The first
    // 8388608 lines fill the limit exactly, so the error is expected on the last line.
    std::string tooLong;  // every line a comment, one byte past the limit
    for (std::size_t i = 0; i <= kMaxScenarioBytes / 2; ++i) tooLong += "#\n";
    // A number too big even for 64 bits is still out of range, not malformed. A # starts a comment
    // even between quotes, which is why "a # b" lacks its closing quote. Messages show control
    // bytes as \x1b, double a backslash and cut a long quotation to 40 characters and "...". Texts
    // with a NUL need the s suffix, or they would end there. The literal \xC2\x9B is split from
    // the 5, as \x9B5 would be read as one escape.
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
        // Names in quotes.
        {"picture \"a.png", 1, "'\"a.png': the quoted name has no closing quote"},
        {"picture \"a.png\\\"", 1, "'\"a.png\\\\\"': the quoted name has no closing quote"},
        {"picture \"a\" b", 1, "'\"a\" b': more follows the quoted name"},
        {"picture \"a\\qb\"", 1, "'\"a\\\\qb\"': '\\\\q' is no escape a quoted name may hold"},
        {"picture \"a\\x2\"", 1, "'\\\\x2\"' is no escape a quoted name may hold"},
        {"picture \"a\\x00b\"", 1, "'\"a\\\\x00b\"': the name holds a NUL byte"},
        {"picture \"a # b\"", 1, "the quoted name has no closing quote"},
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
            // Reached only when the parser returns without throwing, so a bad line that is
            // accepted fails here.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TScenarioError& error) {
            EXPECT_EQ(error.line, c.line) << c.text;
            const std::string what = error.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << c.text << " gave: " << what;
            // Bounds the message even for the rows with 5000 characters of input, which must not
            // be echoed whole.
            EXPECT_LT(what.size(), 200u) << what;
        }
    }
}

// The window and the page say what is wrong in German, naming the line; the
// words of the scenario quoted as the runner quotes them.
TEST(ScenarioError, SaysWhatIsWrongInGerman) {
    std::string tooLong;
    for (std::size_t i = 0; i <= kMaxScenarioBytes / 2; ++i) tooLong += "#\n";
    // Here the whole message is compared, not a part. The rows cover each wording of the argument
    // count (kein, genau ein, genau 4, 2 bis 3) and lists of choices of different length, with
    // commas and "oder" before the last. The last two rows check that the limits on line and
    // scenario name the line that crosses them.
    const struct {
        std::string text;
        std::string german;
    } cases[] = {
        {"step\njump", "Zeile 2: unbekannter Befehl „jump“"},
        {"strength", "Zeile 1: „strength“ nimmt genau ein Argument, die Zeile hat 0"},
        {"release now", "Zeile 1: „release“ nimmt kein Argument, die Zeile hat 1"},
        {"wall 1 2 3", "Zeile 1: „wall“ nimmt genau 4 Argumente, die Zeile hat 3"},
        {"drop 1", "Zeile 1: „drop“ nimmt 2 bis 3 Argumente, die Zeile hat 1"},
        {"strength 51", "Zeile 1: „51“ liegt nicht zwischen 1 und 50"},
        {"drop 0 -2147483649",
         "Zeile 1: „-2147483649“ liegt nicht zwischen -2147483648 und 2147483647"},
        {"damping 2.5", "Zeile 1: „2.5“ ist keine ganze Zahl"},
        {"background blue", "Zeile 1: unbekanntes Wort „blue“, erwartet: „textured“ oder „plain“"},
        {"obstacle o",
         "Zeile 1: unbekanntes Wort „o“, erwartet: „none“, „square“, „slit“, „walls“ oder "
         "„barrier“"},
        {"picture", "Zeile 1: „picture“ braucht den Namen eines Bildes oder „texture“"},
        {"picture a\0b"s, "Zeile 1: „a\\x00b“: der Name enthält ein NUL-Byte"},
        {"picture \"a", "Zeile 1: „\"a“: dem Namen fehlt das schließende Anführungszeichen"},
        {"picture \"a\\q\"", "Zeile 1: „\"a\\\\q\"“: „\\\\q“ ist im Namen nicht erlaubt"},
        {"picture \"a\"b",
         "Zeile 1: „\"a\"b“: nach dem Namen in Anführungszeichen steht noch etwas"},
        {"save-frame out/", "Zeile 1: „out/“ ist der Name eines Ordners, nicht einer Datei"},
        {"save-fields a\0b"s, "Zeile 1: „a\\x00b“: der Dateiname enthält ein NUL-Byte"},
        {"save-frame " + std::string(5000, 'p'),
         "Zeile 1: „" + std::string(40, 'p') + "...“: der Dateiname ist länger als 4095 Bytes"},
        {"\n" + std::string(kMaxLineBytes + 1, 's'),
         "Zeile 2: die Zeile ist länger als 8192 Bytes"},
        {tooLong, "Zeile " + std::to_string(kMaxScenarioBytes / 2 + 1) +
                      ": das Szenario ist länger als 16 MiB"},
    };
    for (const auto& c : cases) {
        try {
            ParseScenario(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TScenarioError& error) {
            EXPECT_EQ(error.German(), c.german) << error.what();
        }
    }
    // A message made elsewhere says what it was given; a run's has no line.
    EXPECT_EQ(TScenarioError(3, "the words").German(), "Zeile 3: the words");
    EXPECT_EQ(TScenarioError(0, "the words", "die Worte").German(), "die Worte");
    EXPECT_STREQ(TScenarioError(0, "the words", "die Worte").what(), "the words");
}

// Walls take four corners of any 32-bit value, in any order; a picture's
// name is the rest of its line, blanks within it and all.
TEST(ParseScenario, ReadsWallsAndPictures) {
    // Only the bare word texture means the built-in picture; ./texture, texture.png and the quoted
    // "texture" are names of files. Outside quotes the blanks around a name go, together with the
    // comment and the carriage return, while quotes keep the blanks inside them. The long quoted
    // name holds the same letter twice, once as escapes with digits in mixed case and once as raw
    // bytes, and both must give equal bytes.
    const std::vector<TCommand> scenario = ParseScenario(
        "wall 100 100 156 156\n"
        "unwall -2147483648 2147483647 7 -3\n"
        "obstacle walls\n"
        "picture bild.png\n"
        "picture  Meine Bilder/See im Mai.jpg \t# from the holiday\r\n"
        "picture texture\n"
        "picture ./texture\n"
        "picture texture.png\n"
        "picture a\"b\\c\" \n"
        "picture \"texture\"\n"
        "picture  \" Rand \\\"1\\\" \\\\ \\x23\\t\\r\\n\\xC3\\xa4\xC3\xA4\" \t# quoted\r\n"
        "picture \"\"\n");
    // One command for each of the twelve lines, which the index arithmetic below depends on.
    ASSERT_EQ(scenario.size(), 12u);
    EXPECT_EQ(scenario[0].kind, TCommandKind::Wall);
    // The extra parentheses keep the macro from splitting its arguments at the commas within the
    // braces.
    EXPECT_EQ((std::array{scenario[0].a, scenario[0].b, scenario[0].c, scenario[0].d}),
              (std::array<std::int64_t, 4>{100, 100, 156, 156}));
    EXPECT_EQ(scenario[1].kind, TCommandKind::Unwall);
    // The first corner is left of and below the second in value order on one axis and beyond it on
    // the other; the parser keeps the corners as written and does not sort them.
    EXPECT_EQ((std::array{scenario[1].a, scenario[1].b, scenario[1].c, scenario[1].d}),
              (std::array<std::int64_t, 4>{INT32_MIN, INT32_MAX, 7, -3}));
    EXPECT_EQ(scenario[2].kind, TCommandKind::Obstacle);
    EXPECT_EQ(scenario[2].a, omWalls);
    // The nine picture lines in order. The texture has a kind of its own and an empty path, which
    // sets it apart from the last row, a Picture whose quoted name is empty.
    const struct {
        TCommandKind kind;
        const char* path;
    } pictures[] = {{TCommandKind::Picture, "bild.png"},
                    {TCommandKind::Picture, "Meine Bilder/See im Mai.jpg"},
                    {TCommandKind::Texture, ""},
                    {TCommandKind::Picture, "./texture"},
                    {TCommandKind::Picture, "texture.png"},
                    // Quotes and backslashes within a name are its own.
                    {TCommandKind::Picture, "a\"b\\c\""},
                    // In quotes: exactly what they hold, escapes read.
                    {TCommandKind::Picture, "texture"},
                    {TCommandKind::Picture, " Rand \"1\" \\ #\t\r\n\xC3\xA4\xC3\xA4"},
                    {TCommandKind::Picture, ""}};
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        EXPECT_EQ(scenario[3 + i].kind, pictures[i].kind) << i;
        EXPECT_EQ(scenario[3 + i].path, pictures[i].path) << i;
        EXPECT_EQ(scenario[3 + i].line, 4 + i);
    }
}

// A picture's line reads back as exactly its name, whatever bytes a file's
// name may hold; a name the unquoted rule reads back is written as it is.
TEST(PictureLine, ReadsBackAsExactlyTheName) {
    // Quotes are used where the plain form would read back differently: for a #, a line break,
    // blanks at either end, a leading quote, an empty name and the word texture. Inner quotes,
    // backslashes and even a control byte need none. Once quoted, a name has its backslashes,
    // quotes, # and line breaks escaped, and bytes that are not valid UTF-8 written as \x and two
    // digits.
    const struct {
        std::string name;
        std::string line;  // "" where only reading it back matters
    } cases[] = {
        {"bild", "picture bild"},
        {"/home/anna/Meine Bilder/See.png", "picture /home/anna/Meine Bilder/See.png"},
        {"C:\\Bilder\\See.jpg", "picture C:\\Bilder\\See.jpg"},
        {"Zitat \"x\".png", "picture Zitat \"x\".png"},
        {"Ärger\x1b.png", "picture Ärger\x1b.png"},
        {"texture.png", "picture texture.png"},
        {"./texture", "picture ./texture"},
        {"/tmp/a#b.png", "picture \"/tmp/a\\x23b.png\""},
        {"zwei\nZeilen\r.png", "picture \"zwei\\nZeilen\\r.png\""},
        {"  Rand.png\t ", "picture \"  Rand.png\\t \""},
        {"\"quoted\"", "picture \"\\\"quoted\\\"\""},
        {"", "picture \"\""},
        {"texture", "picture \"texture\""},
        {"a\\\"#\n\xff\xC3\x28\x7f\xC2\x85 ",
         "picture \"a\\\\\\\"\\x23\\n\\xff\\xc3(\\x7f\\xc2\\x85 \""},
        {"Straße/Überfluß – 🌊.jpg", ""},
        {"\t", ""},
        {"\r", ""},
        {"a\r", ""},
        {"#", ""},
        {"\\", ""},
        {"\\x41", ""},
        {"\"", ""},
        {"\" \"", ""},
    };
    for (const auto& c : cases) {
        const std::string line = PictureLine(c.name);
        if (!c.line.empty()) {
            EXPECT_EQ(line, c.line);
        }
        // The added comment and CRLF show that the name's end is found again when more follows on
        // the line.
        const std::vector<TCommand> scenario = ParseScenario(line + " # note\r\n");
        ASSERT_EQ(scenario.size(), 1u) << line;
        EXPECT_EQ(scenario[0].kind, TCommandKind::Picture) << line;
        EXPECT_EQ(scenario[0].path, c.name) << line;
    }
    // Any bytes but NUL, which no file's name holds and which is written as _.
    std::mt19937 random(11);
    // Names are 0 to 11 bytes long. The generator starts from a fixed seed, so each run tries the
    // same names and a failure can be repeated.
    for (int i = 0; i < 2000; ++i) {
        std::string name(random() % 12, ' ');
        // Gives 1 to 255, so NUL cannot occur while quotes, # and line breaks can.
        for (char& c : name) c = static_cast<char>(1 + random() % 255);
        const std::vector<TCommand> scenario = ParseScenario(PictureLine(name));
        // The name may hold control bytes, so the failure message prints it escaped.
        ASSERT_EQ(scenario.size(), 1u) << Escaped(name);
        EXPECT_EQ(scenario[0].path, name) << Escaped(name);
    }
    // With a NUL the line no longer reads back as the given name. WrittenPictureName gives the
    // name as it is written, one _ for each NUL, the last byte included.
    EXPECT_EQ(PictureLine("a\0b"s), "picture a_b");
    EXPECT_EQ(WrittenPictureName("a\0b\0"s), "a_b_");
}

// The three bytes EF BB BF are dropped before the first line is read; otherwise they would stick
// to `step` and make it an unknown command. The second mark stands in a comment and goes with it.
TEST(ParseScenario, SkipsALeadingByteOrderMark) {
    const std::vector<TCommand> scenario = ParseScenario("\xEF\xBB\xBFstep 2\n# \xEF\xBB\xBF\n");
    ASSERT_EQ(scenario.size(), 1u);
    EXPECT_EQ(scenario[0].kind, TCommandKind::Step);
    EXPECT_EQ(scenario[0].a, 2);
    // The mark alone is an empty scenario, not an error.
    EXPECT_TRUE(ParseScenario("\xEF\xBB\xBF").empty());
    // Only at the start: anywhere else it is text.
    EXPECT_THROW(ParseScenario("step\n\xEF\xBB\xBFstep"), TScenarioError);
}

// A few lines at a time the reader finds what ParseScenario finds: the same
// commands, or the same first bad line.
TEST(ScenarioReader, ReadsInPiecesWhatParseScenarioReads) {
    // Nine lines, of which the comment and the blank ones give no command. Pieces of one to three
    // lines therefore also end on lines that add nothing, and the last line has no line end.
    const std::string good =
        "\xEF\xBB\xBF# start\n\nstrength 7\ndrop 1 2\nstep 3\n\n\nsave-frame a.png\nreset";
    for (const std::string& text : {good, good + "\nstep x\nstep 1", "step\njump"s}) {
        // Lines count from 1, so 0 can stand for a text without an error.
        std::uint64_t expectedLine = 0;
        std::vector<TCommand> expected;
        try {
            expected = ParseScenario(text);
        } catch (const TScenarioError& error) {
            expectedLine = error.line;
        }
        // From one line per call to more than the whole text, which 100 takes in a single call.
        for (const std::uint64_t lines : {1, 2, 3, 100}) {
            SCOPED_TRACE(text + " by " + std::to_string(lines));
            TScenarioReader reader(text);
            std::uint64_t line = 0;
            try {
                // Read returns true once the text is used up, and a bad line leaves the loop by
                // its exception.
                while (!reader.Read(lines)) {
                }
            } catch (const TScenarioError& error) {
                line = error.line;
            }
            EXPECT_EQ(line, expectedLine);
            // After an error only the line is compared, and the next piece size is tried.
            if (line != 0) continue;
            // The reader gathers its commands over all calls, so the full list is there at the
            // end. The sizes are asserted before both lists are indexed.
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

}  // namespace
}  // namespace kt
