// What is wrong with a scenario, kept as what it is and its arguments, so
// that the runner says it in its own words (which scripts read) and the
// window and the page in German.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kt {

/// What can be wrong with a line; the arguments each takes, in order. Words
/// of the scenario come as short escaped excerpts, numbers in digits.
enum class TScenarioProblem : std::uint8_t {
    Given,               ///< a message made elsewhere: as the runner says it, and in German
    UnknownCommand,      ///< the command
    NoArgument,          ///< the command, how many arguments the line gives it
    OneArgument,         ///< the command, how many the line gives
    Arguments,           ///< the command, how many it takes, how many the line gives
    ArgumentRange,       ///< the command, the fewest and most it takes, how many the line gives
    OutOfRange,          ///< the word, the least and the most it may be
    NotWholeNumber,      ///< the word
    UnknownWord,         ///< the word, then each word it may be
    PictureNameMissing,  ///< the command, the word of the built-in picture
    NameHoldsNul,        ///< the name
    UnclosedQuote,       ///< the name as written
    UnknownEscape,       ///< the name as written, the escape
    TextAfterQuote,      ///< the name as written
    FileNameEmpty,       ///< the name
    FileNameHoldsNul,    ///< the name
    FileNameTooLong,     ///< the name, the most bytes a name may have
    FolderName,          ///< the name
    ScenarioTooLong,     ///< the most MiB a scenario may have
    LineTooLong,         ///< the most bytes a line may have
    PictureNotLoaded,    ///< the picture's name
    StateDamaged,        ///< (none)
    StateUnknown,        ///< (none)
};

struct TScenarioMessage {
    TScenarioProblem problem = TScenarioProblem::Given;
    std::vector<std::string> arguments;
};

/// The message in the runner's words: "'strength' takes 1 argument, got 2".
std::string RunnerText(const TScenarioMessage& message);

/// The message in German: "„strength“ nimmt genau ein Argument, die Zeile hat 2".
std::string GermanText(const TScenarioMessage& message);

/// A bad line: what() says what is wrong with it in the runner's words.
struct TScenarioError : std::runtime_error {
    TScenarioError(std::uint64_t line, TScenarioMessage message);
    /// A message made elsewhere, `german` its German words (`what`'s when empty).
    TScenarioError(std::uint64_t line, const std::string& what, const std::string& german = {});

    /// What is wrong in German, after the line's number where there is one:
    /// "Zeile 4: unbekannter Befehl „jump“".
    std::string German() const;

    std::uint64_t line;  ///< from 1; 0 for a whole run's error
    TScenarioMessage message;
};

}  // namespace kt
