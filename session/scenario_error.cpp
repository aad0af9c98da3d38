/*
 * Puts a scenario's problem into words twice over: in the runner's and, from the catalogue, in
 * German. Both ways pick a pattern by the problem and hand it to Filled, which sets the message's
 * arguments in by position, so the order in which they were stored is what ties the finder of a
 * problem to its text. TScenarioError makes the runner's text at once for what() and keeps the
 * message, from which German() makes its text when asked.
 */
#include "session/scenario_error.h"

#include "session/output_name.h"
#include "text/catalogue.h"
#include "text/format.h"

namespace kt {

namespace {

// The argument at `index`, or nothing when the message lacks it.
std::string_view Argument(const TScenarioMessage& message, std::size_t index) {
    // A view into the message, so it must not outlive it. A missing argument counts as empty text
    // instead of being read past the end.
    return index < message.arguments.size() ? std::string_view(message.arguments[index])
                                            : std::string_view();
}

// The words after the first two, as the runner lists them: "a, b, c".
std::string RunnerList(const TScenarioMessage& message, std::size_t first) {
    std::string list;
    for (std::size_t i = first; i < message.arguments.size(); ++i) {
        list.append(i > first ? ", " : "").append(message.arguments[i]);
    }
    return list;
}

// The same in German: "„a“, „b“ oder „c“".
std::string GermanList(const TScenarioMessage& message, std::size_t first) {
    std::string list;
    const std::size_t end = message.arguments.size();
    for (std::size_t i = first; i < end; ++i) {
        // The last word gets the text for "or" before it and the others a comma; a single word
        // gets neither, as the first takes no separator.
        if (i > first) list += i + 1 == end ? kOrText : ", ";
        list += Format(kQuotedText, {message.arguments[i]});
    }
    return list;
}

// Returned as a string, since some patterns are joined from parts. {1} to {4} are the message's
// arguments from the first, except that for UnknownWord {2} is the whole list of words.
std::string RunnerPattern(TScenarioProblem problem) {
    // There is no default, so compilers that warn about enum values a switch leaves out can point
    // to a problem without a pattern.
    switch (problem) {
        case TScenarioProblem::Given:
            return "{1}";
        case TScenarioProblem::UnknownCommand:
            return "unknown command '{1}'";
        case TScenarioProblem::NoArgument:
            return "'{1}' takes 0 arguments, got {2}";
        case TScenarioProblem::OneArgument:
            return "'{1}' takes 1 argument, got {2}";
        case TScenarioProblem::Arguments:
            return "'{1}' takes {2} arguments, got {3}";
        case TScenarioProblem::ArgumentRange:
            return "'{1}' takes {2} to {3} arguments, got {4}";
        case TScenarioProblem::OutOfRange:
            return "'{1}' is out of range {2} to {3}";
        case TScenarioProblem::NotWholeNumber:
            return "'{1}' is not a whole number";
        case TScenarioProblem::UnknownWord:
            return "unknown word '{1}': expected {2}";
        case TScenarioProblem::PictureNameMissing:
            return "'{1}' takes a picture's name or {2}, got nothing";
        case TScenarioProblem::NameHoldsNul:
            return "'{1}': the name holds a NUL byte";
        case TScenarioProblem::UnclosedQuote:
            return "'{1}': the quoted name has no closing quote";
        case TScenarioProblem::UnknownEscape:
            return "'{1}': '{2}' is no escape a quoted name may hold";
        case TScenarioProblem::TextAfterQuote:
            return "'{1}': more follows the quoted name";
        case TScenarioProblem::FileNameEmpty:
            return "'{1}': " + OutputNameProblemText(TOutputNameProblem::Empty);
        case TScenarioProblem::FileNameHoldsNul:
            return "'{1}': " + OutputNameProblemText(TOutputNameProblem::HoldsNul);
        case TScenarioProblem::FileNameTooLong:
            return "'{1}': " + OutputNameProblemText(TOutputNameProblem::TooLong);
        case TScenarioProblem::FolderName:
            return "'{1}': " + OutputNameProblemText(TOutputNameProblem::Folder);
        case TScenarioProblem::ScenarioTooLong:
            return "the scenario is longer than {1} MiB";
        case TScenarioProblem::LineTooLong:
            return "the line is longer than {1} bytes";
        case TScenarioProblem::PictureNotLoaded:
            // The runner loads every picture before it plays; the player's
            // other callers show this one, in German.
            return kPictureNotLoadedText;
        case TScenarioProblem::StateDamaged:
            return "the session's state is damaged";
        case TScenarioProblem::StateUnknown:
            return "the session's state is of a later version";
    }
    return {};
}

// The counterpart of RunnerPattern, filled with the same arguments in the same places, so a
// catalogue text has to number its places by the order given in scenario_error.h.
const char* GermanPattern(TScenarioProblem problem) {
    switch (problem) {
        case TScenarioProblem::Given:
            return "{2}";
        case TScenarioProblem::UnknownCommand:
            return kUnknownCommandText;
        case TScenarioProblem::NoArgument:
            return kNoArgumentText;
        case TScenarioProblem::OneArgument:
            return kOneArgumentText;
        case TScenarioProblem::Arguments:
            return kArgumentsText;
        case TScenarioProblem::ArgumentRange:
            return kArgumentRangeText;
        case TScenarioProblem::OutOfRange:
            return kOutOfRangeText;
        case TScenarioProblem::NotWholeNumber:
            return kNotWholeNumberText;
        case TScenarioProblem::UnknownWord:
            return kUnknownWordText;
        case TScenarioProblem::PictureNameMissing:
            return kPictureNameMissingText;
        case TScenarioProblem::NameHoldsNul:
            return kNameHoldsNulText;
        case TScenarioProblem::UnclosedQuote:
            return kUnclosedQuoteText;
        case TScenarioProblem::UnknownEscape:
            return kUnknownEscapeText;
        case TScenarioProblem::TextAfterQuote:
            return kTextAfterQuoteText;
        case TScenarioProblem::FileNameEmpty:
            return kFileNameEmptyText;
        case TScenarioProblem::FileNameHoldsNul:
            return kFileNameHoldsNulText;
        case TScenarioProblem::FileNameTooLong:
            return kFileNameTooLongText;
        case TScenarioProblem::FolderName:
            return kFolderNameText;
        case TScenarioProblem::ScenarioTooLong:
            return kScenarioTooLongText;
        case TScenarioProblem::LineTooLong:
            return kLineTooLongText;
        case TScenarioProblem::PictureNotLoaded:
            return kPictureNotLoadedText;
        case TScenarioProblem::StateDamaged:
            return kStateDamagedText;
        case TScenarioProblem::StateUnknown:
            return kStateUnknownText;
    }
    return "";
}

// `pattern` with the message's first four arguments, or its list of words
// in the place of the second for an unknown word.
std::string Filled(const std::string& pattern, const TScenarioMessage& message,
                   const std::string& list) {
    // For `x` where `a` or `b` was expected, the arguments x, a, b become {1} = x and {2} = the
    // list of a and b. For other problems four places are enough: ArgumentRange, the longest, has
    // four.
    if (message.problem == TScenarioProblem::UnknownWord) {
        return Format(pattern, {Argument(message, 0), list});
    }
    return Format(pattern, {Argument(message, 0), Argument(message, 1), Argument(message, 2),
                            Argument(message, 3)});
}

}  // namespace

std::string RunnerText(const TScenarioMessage& message) {
    // The list starts at 1 because the argument at 0 is the word objected to. It is made for each
    // message, though only UnknownWord uses it.
    return Filled(RunnerPattern(message.problem), message, RunnerList(message, 1));
}

std::string GermanText(const TScenarioMessage& message) {
    // A message made elsewhere without German words has one argument; that wording then serves,
    // where the pattern `{2}` would find nothing to show.
    if (message.problem == TScenarioProblem::Given && message.arguments.size() < 2) {
        return std::string(Argument(message, 0));
    }
    return Filled(GermanPattern(message.problem), message, GermanList(message, 1));
}

// The base is built first, while the parameter is still whole; only then is it moved into the
// member of the same name.
TScenarioError::TScenarioError(std::uint64_t line, TScenarioMessage message)
    : std::runtime_error(RunnerText(message)), line(line), message(std::move(message)) {}

// An empty `german` is not stored at all: GermanText goes by the number of arguments, and an empty
// second one would count as the German text.
TScenarioError::TScenarioError(std::uint64_t line, const std::string& what,
                               const std::string& german)
    : TScenarioError(line, {TScenarioProblem::Given,
                            german.empty() ? std::vector{what} : std::vector{what, german}}) {}

std::string TScenarioError::German() const {
    // what() leaves the line's number out, whereas this puts it in front, unless it is 0 and the
    // error is the whole run's.
    const std::string text = GermanText(message);
    return line > 0 ? Format(kLineText, {std::to_string(line), text}) : text;
}

}  // namespace kt
