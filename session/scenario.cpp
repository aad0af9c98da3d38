/*
 * Turns scenario text into commands and a few values back into scenario lines. TScenarioReader
 * cuts the text into lines and keeps its place between calls; ParseLine drops the comment and
 * splits the rest into words, which TLineReader checks against the language table's entry for the
 * first one while it fills a TCommand. Words are views into the caller's text, but a command keeps
 * copies or decoded values and so outlives it. A fault leaves as a TScenarioError with the line's
 * number.
 */
#include "session/scenario.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>

#include "session/language.h"
#include "session/output_name.h"
#include "text/escaped.h"

namespace kt {

namespace {

// Enough of a word to recognise it, however long the line.
constexpr std::size_t kExcerptCharacters = 40;

std::string Excerpt(std::string_view word) {
    return Escaped(word, kExcerptCharacters);
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Runs of blanks count as one gap. The words are views into `line`, which PictureName relies on to
// find a word's place in it.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && Blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !Blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The value of a hexadecimal digit, or -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether the line is a `state` line, which may be longer than others.
bool IsStateLine(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    // The word comes from the language's table, so the longer limit follows the command's
    // spelling. A blank has to come after it: `states` and a bare `state` keep the ordinary limit.
    const std::string_view word = WordOf(TCommandKind::State).word;
    return line.substr(start).starts_with(word) && line.size() > start + word.size() &&
           Blank(line[start + word.size()]);
}

// Reads one line's command by its entry in the language's table.
class TLineReader {
public:
    TLineReader(std::uint64_t number, std::string_view line, std::vector<std::string_view> words)
        : number_(number), line_(line), words_(std::move(words)) {}

    // Walks the table's arguments in order: numbers and choices fill a to e from the left, names
    // and states go to their own fields. A Drop line with 3, 4 and 50 gets a = 3, b = 4, c = 50.
    std::optional<TCommand> Read() {
        const TWord* word = FindWord(words_[0]);
        if (word == nullptr) Fail(TScenarioProblem::UnknownCommand, {Excerpt(words_[0])});
        TCommand command;
        command.kind = word->kind;
        command.line = number_;
        const std::span<const TArgument> arguments = word->arguments;
        // A picture's name may hold blanks, as in `picture my pond.png`, so the number of words on
        // such a line is not checked.
        const bool nameToTheEnd =
            !arguments.empty() && arguments.back().kind == TArgumentKind::PictureName;
        if (!nameToTheEnd) ExpectArguments(*word);
        // The fields by position, so that one counter serves numbers and choices alike. The table
        // must not give a command more than five of these, or the index would run past the end.
        std::int64_t* const values[] = {&command.a, &command.b, &command.c, &command.d, &command.e};
        std::size_t next = 0;  // the value the next number or choice goes to
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const TArgument& argument = arguments[i];
            const std::size_t index = i + 1;  // of its word on the line
            switch (argument.kind) {
                case TArgumentKind::Number:
                    *values[next++] = index < words_.size()
                                          ? Number(words_[index], argument.least, argument.most)
                                          : argument.fallback;
                    break;
                // Unlike a number, a choice is read without a look at how many words there are, so
                // the table must not make it optional.
                case TArgumentKind::Choice:
                    *values[next++] = Choice(words_[index], argument.choices);
                    break;
                case TArgumentKind::FileName:
                    command.path = FileName(words_[index]);
                    break;
                case TArgumentKind::State:
                    command.state = State(words_[index]);
                    command.path = words_[index];
                    break;
                case TArgumentKind::PictureName:
                    if (index >= words_.size()) {
                        Fail(TScenarioProblem::PictureNameMissing,
                             {words_[0], argument.choices.front()});
                    }
                    command.path = PictureName(index, argument.choices);
                    if (keyword_) command.kind = word->keywordKind;
                    break;
            }
        }
        return command;
    }

private:
    // Copies its arguments into the message, so temporaries and views may be passed. It does not
    // return, and callers go on as if their check had held.
    [[noreturn]] void Fail(TScenarioProblem problem,
                           std::initializer_list<std::string_view> arguments) const {
        TScenarioMessage message{problem, {}};
        for (const std::string_view argument : arguments) message.arguments.emplace_back(argument);
        throw TScenarioError(number_, std::move(message));
    }

    // Checks the number of words after the command against its arguments.
    void ExpectArguments(const TWord& word) const {
        // Without optional arguments the two bounds are equal and the message names one number;
        // with two needed and one optional, a line giving 4 fails as taking 2 to 3.
        const std::size_t most = word.arguments.size();
        const std::size_t least = static_cast<std::size_t>(
            std::count_if(word.arguments.begin(), word.arguments.end(),
                          [](const TArgument& argument) { return !argument.optional; }));
        const std::size_t given = words_.size() - 1;
        if (given >= least && given <= most) return;
        const std::string command = Excerpt(words_[0]);
        const std::string got = std::to_string(given);
        if (least != most) {
            Fail(TScenarioProblem::ArgumentRange,
                 {command, std::to_string(least), std::to_string(most), got});
        }
        if (least == 0) Fail(TScenarioProblem::NoArgument, {command, got});
        if (least == 1) Fail(TScenarioProblem::OneArgument, {command, got});
        Fail(TScenarioProblem::Arguments, {command, std::to_string(least), got});
    }

    std::int64_t Number(std::string_view word, std::int64_t least, std::int64_t most) const {
        std::int64_t value = 0;
        const char* end = word.data() + word.size();
        const auto [stop, error] = std::from_chars(word.data(), end, value);
        // Too many digits for 64 bits still make a number, so `99999999999999999999` is reported
        // as out of range, while `12x` parses to 12 with a rest and is reported as no whole
        // number.
        const bool whole = error == std::errc() && stop == end;
        if (error != std::errc::result_out_of_range && !whole) {
            Fail(TScenarioProblem::NotWholeNumber, {Excerpt(word)});
        }
        if (!whole || value < least || value > most) {
            Fail(TScenarioProblem::OutOfRange,
                 {Excerpt(word), std::to_string(least), std::to_string(most)});
        }
        return value;
    }

    // The state is shared and const, so copies of the command point to one state. Failures other
    // than an unknown state are all reported as damage.
    std::shared_ptr<const TSessionState> State(std::string_view word) const {
        TDecodedState decoded = DecodeState(word);
        if (!decoded.state) {
            Fail(decoded.problem == TStateProblem::Unknown ? TScenarioProblem::StateUnknown
                                                           : TScenarioProblem::StateDamaged,
                 {});
        }
        return std::make_shared<const TSessionState>(std::move(*decoded.state));
    }

    // The position of the word among `choices`.
    std::int64_t Choice(std::string_view word, std::span<const char* const> choices) const {
        for (std::size_t i = 0; i < choices.size(); ++i) {
            if (word == choices[i]) return static_cast<std::int64_t>(i);
        }
        TScenarioMessage message{TScenarioProblem::UnknownWord, {Excerpt(word)}};
        for (const char* choice : choices) message.arguments.emplace_back(choice);
        throw TScenarioError(number_, std::move(message));
    }

    std::string FileName(std::string_view word) const {
        // Indexed by TOutputNameProblem, so the order here has to follow that enum's. The first
        // entry stands for None and is never used.
        constexpr TScenarioProblem kProblems[] = {
            TScenarioProblem::Given, TScenarioProblem::FileNameEmpty,
            TScenarioProblem::FileNameHoldsNul, TScenarioProblem::FileNameTooLong,
            TScenarioProblem::FolderName};
        const TOutputNameProblem problem = CheckOutputName(word);
        if (problem != TOutputNameProblem::None) {
            Fail(kProblems[static_cast<std::size_t>(problem)],
                 {Excerpt(word), std::to_string(MaxOutputNameBytes())});
        }
        return std::string(word);
    }

    // The name from the word at `index` to the end of the line: in quotes,
    // or as it stands, blanks at its end left out. An unquoted keyword
    // gives an empty name, and keyword_ set.
    std::string PictureName(std::size_t index, std::span<const char* const> keywords) {
        // Cut out of the line itself, not joined from words, so that blanks inside the name stay
        // as they are. The difference of the pointers is the word's offset. The rest begins with a
        // word, so taking blanks off its end stops before it is empty.
        std::string_view rest =
            line_.substr(static_cast<std::size_t>(words_[index].data() - line_.data()));
        while (Blank(rest.back())) rest.remove_suffix(1);
        std::string name;
        if (rest.front() == '"') {
            name = Unquoted(rest);
        } else {
            if (std::find(keywords.begin(), keywords.end(), rest) != keywords.end()) {
                keyword_ = true;
                return {};
            }
            name = rest;
        }
        // A NUL can stand in the line itself or come from `\x00` in quotes, so the test waits
        // until the escapes are resolved.
        if (name.find('\0') != std::string::npos) {
            Fail(TScenarioProblem::NameHoldsNul, {Excerpt(rest)});
        }
        return name;
    }

    // The name in the quotes that `written` begins with, which must end it.
    std::string Unquoted(std::string_view written) const {
        std::string name;
        // Starts past the opening quote. A plain character moves on by one, a short escape by two,
        // and `\x41` by four: 4 * 16 + 1 gives 65, the letter A.
        for (std::size_t i = 1; i < written.size(); ++i) {
            const char c = written[i];
            if (c == '"') {
                if (i + 1 < written.size())
                    Fail(TScenarioProblem::TextAfterQuote, {Excerpt(written)});
                return name;
            }
            if (c != '\\') {
                name += c;
                continue;
            }
            const std::string_view escape = written.substr(i, 2);
            if (escape == "\\\\" || escape == "\\\"") {
                name += escape[1];
            } else if (escape == "\\n") {
                name += '\n';
            } else if (escape == "\\r") {
                name += '\r';
            } else if (escape == "\\t") {
                name += '\t';
            } else if (escape == "\\x" && i + 3 < written.size() && HexDigit(written[i + 2]) >= 0 &&
                       HexDigit(written[i + 3]) >= 0) {
                name += static_cast<char>(HexDigit(written[i + 2]) * 16 + HexDigit(written[i + 3]));
                i += 2;
            } else {
                Fail(TScenarioProblem::UnknownEscape,
                     {Excerpt(written), Escaped(written.substr(i, escape == "\\x" ? 4 : 2))});
            }
            ++i;
        }
        Fail(TScenarioProblem::UnclosedQuote, {Excerpt(written)});
    }

    std::uint64_t number_;
    std::string_view line_;
    std::vector<std::string_view> words_;
    bool keyword_ = false;
};

std::optional<TCommand> ParseLine(std::uint64_t number, std::string_view line) {
    // The comment goes first, whatever the quotes, so a `#` in a picture's name has to be written
    // `\x23`. A carriage return goes with the comment or, without one, in the next step.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
        line = line.substr(0, hash);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) return std::nullopt;
    return TLineReader(number, line, std::move(words)).Read();
}

}  // namespace

TScenarioMessage ScenarioTooLongMessage() {
    return {TScenarioProblem::ScenarioTooLong, {std::to_string(kMaxScenarioBytes >> 20)}};
}

std::vector<TCommand> ParseScenario(std::string_view text) {
    TScenarioReader reader(text);
    reader.Read();
    return std::move(reader.Commands());
}

TScenarioReader::TScenarioReader(std::string_view text) : rest_(text) {
    // The mark is taken off before the size is checked, so its three bytes do not count against
    // the limit.
    if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
    if (rest_.size() > kMaxScenarioBytes) {
        // The line that holds the first byte past the limit.
        const std::string_view allowed = rest_.substr(0, kMaxScenarioBytes);
        throw TScenarioError(
            1 + static_cast<std::uint64_t>(std::count(allowed.begin(), allowed.end(), '\n')),
            ScenarioTooLongMessage());
    }
}

// Keeps what it has not read for the next call: of 25 lines, Read(10) returns false, false and
// then true. When a line fails, the commands before it stay in scenario_.
bool TScenarioReader::Read(std::uint64_t lines) {
    for (std::uint64_t read = 0; !rest_.empty() && (lines == 0 || read < lines); ++read) {
        const std::size_t end = rest_.find('\n');
        // Without a line end, the line is all that is left. A line end that closes the text begins
        // no further line, since rest_ is then empty.
        const std::string_view line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        ++number_;
        if (line.size() > (IsStateLine(line) ? kMaxStateLineBytes : kMaxLineBytes)) {
            throw TScenarioError(number_,
                                 {TScenarioProblem::LineTooLong, {std::to_string(kMaxLineBytes)}});
        }
        if (std::optional<TCommand> command = ParseLine(number_, line)) {
            scenario_.push_back(std::move(*command));
        }
    }
    return rest_.empty();
}

std::string PictureLine(std::string_view name) {
    TCommand command;
    command.kind = TCommandKind::Picture;
    command.path = name;
    return CommandLine(command);
}

std::string WrittenPictureName(std::string_view name) {
    std::string written(name);
    std::replace(written.begin(), written.end(), '\0', '_');
    return written;
}

std::string StateLine(const TSessionState& state) {
    TCommand command;
    command.kind = TCommandKind::State;
    command.path = EncodeState(state);
    return CommandLine(command);
}

std::uint64_t CountStepTicks(const std::vector<TCommand>& scenario) {
    std::uint64_t ticks = 0;
    for (const TCommand& command : scenario) {
        if (command.kind == TCommandKind::Step) ticks += static_cast<std::uint64_t>(command.a);
    }
    return ticks;
}

// A state line replaces the sum so far by its own count: step 10, a state at 100 ticks and step 5
// give 105, where CountStepTicks gives 15. A State command must hold its state here.
std::uint64_t CountTicks(const std::vector<TCommand>& scenario) {
    std::uint64_t ticks = 0;
    for (const TCommand& command : scenario) {
        if (command.kind == TCommandKind::Step) ticks += static_cast<std::uint64_t>(command.a);
        if (command.kind == TCommandKind::State) ticks = command.state->ticks;
    }
    return ticks;
}

}  // namespace kt
