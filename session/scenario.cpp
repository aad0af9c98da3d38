#include "session/scenario.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <optional>
#include <span>

#include "pond/controls.h"
#include "session/message_text.h"
#include "session/output_name.h"
#include "sim/drop.h"
#include "sim/obstacle.h"

namespace kt {

namespace {

// Enough of a word to recognise it, however long the line.
constexpr std::size_t kExcerptCharacters = 40;

// The obstacles' words, in the order of their modes.
constexpr auto kObstacleWords = [] {
    std::array<const char*, kObstacleModes> words{};
    for (int i = 0; i < kObstacleModes; ++i) words[i] = kObstacles[i].word;
    return words;
}();

std::string Quoted(std::string_view word) {
    // Appended rather than added up: GCC 12 at -O3 takes "'" + text for an
    // overlapping copy and warns.
    std::string quoted(1, '\'');
    quoted += Escaped(word, kExcerptCharacters);
    quoted += '\'';
    return quoted;
}

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

class TLineReader {
public:
    TLineReader(std::uint64_t line, std::vector<std::string_view> words)
        : line_(line), words_(std::move(words)) {}

    // Checks the number of words after the command: between `least` and `most`.
    void ExpectArguments(std::size_t least, std::size_t most) const {
        const std::size_t given = words_.size() - 1;
        if (given >= least && given <= most) return;
        std::string expected = std::to_string(least);
        if (most != least) expected += " to " + std::to_string(most);
        Fail(Quoted(words_[0]) + " takes " + expected + " argument" +
             (least == 1 && most == 1 ? "" : "s") + ", got " + std::to_string(given));
    }

    bool Has(std::size_t index) const { return index < words_.size(); }
    std::string_view Word(std::size_t index) const { return words_[index]; }

    std::int64_t Number(std::size_t index, std::int64_t least, std::int64_t most) const {
        const std::string_view word = words_[index];
        std::int64_t value = 0;
        const char* end = word.data() + word.size();
        const auto [stop, error] = std::from_chars(word.data(), end, value);
        if (error == std::errc::result_out_of_range) {
            Fail(Quoted(word) + " is out of range " + Range(least, most));
        }
        if (error != std::errc() || stop != end) Fail(Quoted(word) + " is not a whole number");
        if (value < least || value > most) {
            Fail(Quoted(word) + " is out of range " + Range(least, most));
        }
        return value;
    }

    // The position of the word among `names`.
    std::int64_t Choice(std::size_t index, std::span<const char* const> names) const {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (words_[index] == names[i]) return static_cast<std::int64_t>(i);
        }
        std::string known;
        for (std::size_t i = 0; i < names.size(); ++i) {
            known += (i ? ", " : "") + std::string(names[i]);
        }
        Fail("unknown word " + Quoted(words_[index]) + ": expected " + known);
    }

    [[noreturn]] void Fail(const std::string& what) const { throw TScenarioError(line_, what); }

private:
    static std::string Range(std::int64_t least, std::int64_t most) {
        return std::to_string(least) + " to " + std::to_string(most);
    }

    std::uint64_t line_;
    std::vector<std::string_view> words_;
};

std::optional<TCommand> ParseLine(std::uint64_t number, std::string_view line) {
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
        line = line.substr(0, hash);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) return std::nullopt;
    const TLineReader in(number, words);
    const std::string_view name = words[0];
    TCommand command;
    command.line = number;
    if (name == kStrengthControl.word || name == kDampingControl.word) {
        in.ExpectArguments(1, 1);
        const bool strength = name == kStrengthControl.word;
        const TSpinControl& control = strength ? kStrengthControl : kDampingControl;
        command.kind = strength ? TCommandKind::Strength : TCommandKind::Damping;
        command.a = in.Number(1, control.minimum, control.maximum);
    } else if (name == "background") {
        in.ExpectArguments(1, 1);
        command.kind = TCommandKind::Background;
        command.a = in.Choice(1, kBackgroundWords);
    } else if (name == "obstacle") {
        in.ExpectArguments(1, 1);
        command.kind = TCommandKind::Obstacle;
        command.a = in.Choice(1, kObstacleWords);
    } else if (name == "tool") {
        in.ExpectArguments(1, 1);
        command.kind = TCommandKind::Tool;
        command.a = in.Choice(1, kToolWords);
    } else if (name == "drop") {
        in.ExpectArguments(2, 3);
        command.kind = TCommandKind::Drop;
        command.a = in.Number(1, INT_MIN, INT_MAX);
        command.b = in.Number(2, INT_MIN, INT_MAX);
        command.c = in.Has(3) ? in.Number(3, INT_MIN, INT_MAX) : kDropAmplitude;
    } else if (name == "press" || name == "move") {
        in.ExpectArguments(2, 2);
        command.kind = name == "press" ? TCommandKind::Press : TCommandKind::Move;
        command.a = in.Number(1, INT_MIN, INT_MAX);
        command.b = in.Number(2, INT_MIN, INT_MAX);
    } else if (name == "release" || name == "reset") {
        in.ExpectArguments(0, 0);
        command.kind = name == "release" ? TCommandKind::Release : TCommandKind::Reset;
    } else if (name == "step") {
        in.ExpectArguments(0, 1);
        command.kind = TCommandKind::Step;
        command.a = in.Has(1) ? in.Number(1, 0, kMaxStepTicks) : 1;
    } else if (name == "save-frame" || name == "save-fields") {
        in.ExpectArguments(1, 1);
        command.kind = name == "save-frame" ? TCommandKind::SaveFrame : TCommandKind::SaveFields;
        command.path = std::string(in.Word(1));
        if (const std::string problem = OutputNameProblem(command.path); !problem.empty()) {
            in.Fail(Quoted(command.path) + ": " + problem);
        }
    } else if (name == "wall" || name == "unwall") {
        in.ExpectArguments(4, 4);
        command.kind = name == "wall" ? TCommandKind::Wall : TCommandKind::Unwall;
        command.a = in.Number(1, INT_MIN, INT_MAX);
        command.b = in.Number(2, INT_MIN, INT_MAX);
        command.c = in.Number(3, INT_MIN, INT_MAX);
        command.d = in.Number(4, INT_MIN, INT_MAX);
    } else if (name == "picture") {
        if (!in.Has(1)) in.Fail("'picture' takes a picture's name or texture, got nothing");
        // The name runs to the end of the line, blanks and all.
        std::string_view rest =
            line.substr(static_cast<std::size_t>(words[1].data() - line.data()));
        while (rest.back() == ' ' || rest.back() == '\t') rest.remove_suffix(1);
        if (rest.find('\0') != std::string_view::npos) {
            in.Fail(Quoted(rest) + ": the name holds a NUL byte");
        }
        command.kind = rest == kTextureWord ? TCommandKind::Texture : TCommandKind::Picture;
        if (command.kind == TCommandKind::Picture) command.path = std::string(rest);
    } else {
        in.Fail("unknown command " + Quoted(name));
    }
    return command;
}

}  // namespace

std::string ScenarioTooLongMessage() {
    return "the scenario is longer than " + std::to_string(kMaxScenarioBytes >> 20) + " MiB";
}

std::vector<TCommand> ParseScenario(std::string_view text) {
    TScenarioReader reader(text);
    reader.Read();
    return std::move(reader.Commands());
}

TScenarioReader::TScenarioReader(std::string_view text) : rest_(text) {
    if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
    if (rest_.size() > kMaxScenarioBytes) {
        // The line that holds the first byte past the limit.
        const std::string_view allowed = rest_.substr(0, kMaxScenarioBytes);
        throw TScenarioError(
            1 + static_cast<std::uint64_t>(std::count(allowed.begin(), allowed.end(), '\n')),
            ScenarioTooLongMessage());
    }
}

bool TScenarioReader::Read(std::uint64_t lines) {
    for (std::uint64_t read = 0; !rest_.empty() && (lines == 0 || read < lines); ++read) {
        const std::size_t end = rest_.find('\n');
        const std::string_view line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        ++number_;
        if (line.size() > kMaxLineBytes) {
            throw TScenarioError(
                number_, "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        }
        if (std::optional<TCommand> command = ParseLine(number_, line)) {
            scenario_.push_back(std::move(*command));
        }
    }
    return rest_.empty();
}

std::string PictureLine(std::string_view name) {
    std::string written(name);
    for (char& c : written) {
        if (c == '\n' || c == '\r' || c == '\0' || c == '#') c = '_';
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!written.empty() && blank(written.back())) written.pop_back();
    written.erase(0, std::min(written.find_first_not_of(" \t"), written.size()));
    if (written.empty()) written.assign(1, '_');
    if (written == kTextureWord) written.insert(0, "./");
    return std::string("picture ").append(written);
}

std::uint64_t CountTicks(const std::vector<TCommand>& scenario) {
    std::uint64_t ticks = 0;
    for (const TCommand& command : scenario) {
        if (command.kind == TCommandKind::Step) ticks += static_cast<std::uint64_t>(command.a);
    }
    return ticks;
}

}  // namespace kt
