/*
 * Checks the scenario language's table of words from three sides: against the README's table of
 * commands, against the constants its ranges come from, and by writing commands as lines and
 * parsing them back. Tokens and ReadmeCommands turn the README into rows of token lists, which the
 * first test looks up with FindWord. That test runs both ways through the set `shown`: the pass
 * over the README fills it, and the pass over ScenarioWords demands every word and choice from it.
 * The last test sends each command through CommandLine and ParseScenario, so writer and reader
 * must agree on one spelling.
 */
#include "session/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pond/controls.h"
#include "sim/drop.h"

namespace kt {
namespace {

// Runs of whitespace count as one gap, so blank text gives no tokens at all; the README test
// asserts against that before it reads tokens[0].
std::vector<std::string> Tokens(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;) tokens.push_back(token);
    return tokens;
}

// The rows of README.md's table of scenario commands, each as the commands
// in backticks of its first column: "`drop X Y [A]`" gives {"drop", "X", "Y", "[A]"}.
std::vector<std::vector<std::vector<std::string>>> ReadmeCommands() {
    // A README that cannot be opened yields no lines and so no rows, which the caller's first
    // assertion reports.
    std::ifstream readme(KT_README_PATH);
    std::vector<std::vector<std::vector<std::string>>> rows;
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        // The header must match to the letter; with a renamed column or another space the table is
        // not found and the result is empty.
        if (line == "| command | does |") {
            inTable = true;
        } else if (inTable && !line.starts_with("|")) {
            // The table ends at the first line without a leading bar, so later tables in the
            // README are not read.
            break;
        } else if (inTable && !line.starts_with("|---")) {
            // The text between the first two bars. In "| `step [N]` | runs |" the second bar is at
            // 13, so 12 characters from index 1 are taken: " `step [N]` ".
            const std::string first = line.substr(1, line.find('|', 1) - 1);
            std::vector<std::vector<std::string>> row;
            // Text outside the backticks is skipped, as the search goes on after each closing one:
            // " `obstacle none` / `square` " gives {"obstacle", "none"} and {"square"}.
            for (std::size_t open = first.find('`'); open != std::string::npos;) {
                const std::size_t close = first.find('`', open + 1);
                row.push_back(Tokens(first.substr(open + 1, close - open - 1)));
                open = first.find('`', close + 1);
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// README.md's table of commands shows every word of the language, each with
// its arguments by their names or choices, every choice, and nothing else.
TEST(Language, IsTheReadmesTableOfCommands) {
    const auto rows = ReadmeCommands();
    // Without rows the loop below would check nothing and the second pass would then report every
    // word as lacking, so the test stops here.
    ASSERT_FALSE(rows.empty()) << "no table of commands in " << KT_README_PATH;
    std::set<std::string> shown;  // "word" and "word choice"
    for (const auto& row : rows) {
        // The first command of the row, null until it is met. Later lone tokens are tried as
        // choices of its first argument.
        const TWord* rowWord = nullptr;
        for (const std::vector<std::string>& tokens : row) {
            ASSERT_FALSE(tokens.empty());
            const TWord* word = FindWord(tokens[0]);
            // "`obstacle none` / `square`": a choice of the row's command alone,
            // which may be a command's word too (`barrier`).
            const auto rowChoice = [&] {
                if (rowWord == nullptr || tokens.size() != 1 || rowWord->arguments.empty()) {
                    return false;
                }
                const auto choices = rowWord->arguments[0].choices;
                // An unknown lone word counts as a choice too, so that the check below can name
                // the command it is no choice of. A known word outside the choices is read as a
                // further command of the row.
                return word == nullptr ||
                       std::find(choices.begin(), choices.end(), tokens[0]) != choices.end();
            };
            if (rowChoice()) {
                shown.insert(std::string(rowWord->word) + " " + tokens[0]);
                const auto choices = rowWord->arguments[0].choices;
                EXPECT_NE(std::find(choices.begin(), choices.end(), tokens[0]), choices.end())
                    << tokens[0] << " is no choice of " << rowWord->word;
                continue;
            }
            // Stops the test, since `word` is dereferenced from here on.
            ASSERT_NE(word, nullptr) << "README.md shows a word the language lacks: " << tokens[0];
            if (rowWord == nullptr) rowWord = word;
            shown.insert(tokens[0]);
            EXPECT_LE(tokens.size() - 1, word->arguments.size()) << tokens[0];
            // The check above does not stop the test on surplus tokens, so the loop is bounded by
            // the argument count as well.
            for (std::size_t i = 1; i < tokens.size() && i <= word->arguments.size(); ++i) {
                const TArgument& argument = word->arguments[i - 1];
                const auto choices = argument.choices;
                // A choice spelled out in place of the argument's name is recorded as a pair:
                // `obstacle none` adds "obstacle" above and "obstacle none" here.
                if (std::find(choices.begin(), choices.end(), tokens[i]) != choices.end()) {
                    shown.insert(tokens[0] + " " + tokens[i]);
                    continue;
                }
                // Optional arguments stand in brackets, as Usage writes them: A of drop is shown
                // as [A].
                const std::string name =
                    argument.optional ? "[" + std::string(argument.name) + "]" : argument.name;
                EXPECT_EQ(tokens[i], name) << "argument " << i << " of " << tokens[0];
            }
            // Only words without a Choice argument must show all their arguments; the others may
            // show fewer tokens, which the upper bound above allows.
            if (std::none_of(word->arguments.begin(), word->arguments.end(),
                             [](const TArgument& a) { return a.kind == TArgumentKind::Choice; })) {
                EXPECT_EQ(tokens.size() - 1, word->arguments.size()) << tokens[0];
            }
        }
    }
    // The way back: what the table holds and the README did not show is missing from `shown`.
    for (const TWord& word : ScenarioWords()) {
        EXPECT_TRUE(shown.contains(word.word)) << "README.md lacks the word " << word.word;
        for (const TArgument& argument : word.arguments) {
            for (const char* choice : argument.choices) {
                EXPECT_TRUE(shown.contains(std::string(word.word) + " " + choice))
                    << "README.md lacks " << word.word << " " << choice;
            }
        }
    }
}

// The table's ranges are the controls' and the limits'; its usage says so.
TEST(Language, TakesItsRangesFromTheControlsAndLimits) {
    const TArgument& strength = WordOf(TCommandKind::Strength).arguments[0];
    EXPECT_EQ(strength.least, kStrengthControl.minimum);
    EXPECT_EQ(strength.most, kStrengthControl.maximum);
    EXPECT_EQ(WordOf(TCommandKind::Step).arguments[0].most, kMaxStepTicks);
    EXPECT_EQ(WordOf(TCommandKind::Drop).arguments[2].fallback, kDropAmplitude);
    EXPECT_EQ(Usage(WordOf(TCommandKind::Drop)), "drop X Y [A]");
    EXPECT_EQ(Usage(WordOf(TCommandKind::Obstacle)), "obstacle none|square|slit|walls|barrier");
    // Texture shares the word `picture` with the kind Picture, so its usage lists both forms.
    EXPECT_EQ(Usage(WordOf(TCommandKind::Texture)), "picture FILE|texture");
    EXPECT_EQ(Usage(WordOf(TCommandKind::Step)), "step [N]");
    EXPECT_EQ(Usage(WordOf(TCommandKind::Release)), "release");
}

// Every kind of command, at the ends of its ranges, is written as a line
// that reads back as the same command; an optional value at its fallback is
// left out unless the table keeps it.
TEST(Language, WritesLinesThatReadBackAsTheirCommands) {
    const auto command = [](TCommandKind kind, std::int64_t a = 0, std::int64_t b = 0,
                            std::int64_t c = 0, std::int64_t d = 0, std::string path = {}) {
        // Numbers a case does not give stay 0 and the path stays empty, and the comparison below
        // expects the same of the parsed command.
        TCommand made;
        made.kind = kind;
        made.a = a;
        made.b = b;
        made.c = c;
        made.d = d;
        made.path = std::move(path);
        return made;
    };
    // The drop at kDropAmplitude loses its third number, while `step 1` keeps its number. The name
    // a#b is quoted with # as \x23, because a bare # would start a comment.
    const struct {
        TCommand command;
        std::string line;
    } cases[] = {
        {command(TCommandKind::Strength, 1), "strength 1"},
        {command(TCommandKind::Damping, 100), "damping 100"},
        {command(TCommandKind::Background, bgPlain), "background plain"},
        {command(TCommandKind::Obstacle, omWalls), "obstacle walls"},
        {command(TCommandKind::Drop, INT_MIN, INT_MAX, kDropAmplitude),
         "drop -2147483648 2147483647"},
        {command(TCommandKind::Drop, 3, 4, -5), "drop 3 4 -5"},
        {command(TCommandKind::Press, -1, 511), "press -1 511"},
        {command(TCommandKind::Move, 0, 0), "move 0 0"},
        {command(TCommandKind::Release), "release"},
        {command(TCommandKind::Step, 1), "step 1"},
        {command(TCommandKind::Step, kMaxStepTicks), "step 1000000000"},
        {command(TCommandKind::Reset), "reset"},
        {command(TCommandKind::SaveFrame, 0, 0, 0, 0, "out/a.png"), "save-frame out/a.png"},
        {command(TCommandKind::SaveFields, 0, 0, 0, 0, "f.bin"), "save-fields f.bin"},
        {command(TCommandKind::Wall, INT_MIN, 1, 2, INT_MAX), "wall -2147483648 1 2 2147483647"},
        {command(TCommandKind::Unwall, 5, 6, 7, 8), "unwall 5 6 7 8"},
        {command(TCommandKind::Picture, 0, 0, 0, 0, "See im Mai.jpg"), "picture See im Mai.jpg"},
        {command(TCommandKind::Picture, 0, 0, 0, 0, "a#b"), "picture \"a\\x23b\""},
        {command(TCommandKind::Texture), "picture texture"},
    };
    // Repeated kinds, such as the two drops, count once here.
    std::set<TCommandKind> kinds;
    for (const auto& c : cases) {
        const std::string line = CommandLine(c.command);
        EXPECT_EQ(line, c.line);
        // The line has no line end, which the parser must accept on the last line. The size is
        // asserted before read[0] is touched.
        const std::vector<TCommand> read = ParseScenario(line);
        ASSERT_EQ(read.size(), 1u) << line;
        EXPECT_EQ(read[0].kind, c.command.kind) << line;
        // For the drop written without its third number, the parser has to fill kDropAmplitude
        // back in.
        EXPECT_EQ(std::vector({read[0].a, read[0].b, read[0].c, read[0].d}),
                  std::vector({c.command.a, c.command.b, c.command.c, c.command.d}))
            << line;
        EXPECT_EQ(read[0].path, c.command.path) << line;
        kinds.insert(c.command.kind);
    }
    // Relies on the kinds being numbered from 0 without gaps, so that Texture's number plus one
    // counts the kinds up to it.
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(TCommandKind::Texture) + 1)
        << "a kind of command is left out";
}

}  // namespace
}  // namespace kt
