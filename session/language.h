// The scenario language as a table: each command's word and its arguments
// with their kinds and ranges (taken from the controls, the obstacles and
// the limits, never restated), a line of help beside each. The parser reads
// lines by it and the session writes them by it; the fuzzer's dictionary is
// made from it, and a test holds README.md's table of commands to it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "session/scenario.h"

namespace kt {

enum class TArgumentKind : std::uint8_t {
    Number,       ///< a whole number from `least` to `most`
    Choice,       ///< one of `choices`, taken as its position among them
    FileName,     ///< a file to write: one word, checked as an output's name
    PictureName,  ///< the rest of the line, or a name in quotes; unquoted,
                  ///< the word in `choices` means the built-in picture
    State,        ///< a session's whole state, as EncodeState writes it
};

struct TArgument {
    const char* name;  ///< what the help calls it: N, X0, FILE
    TArgumentKind kind;
    std::int64_t least = 0;
    std::int64_t most = 0;
    std::span<const char* const> choices = {};
    /// An optional argument (only ever the last) is `fallback` when left out;
    /// a line written with that value leaves it out too unless `writtenAlways`.
    bool optional = false;
    std::int64_t fallback = 0;
    bool writtenAlways = false;
};

struct TWord {
    const char* word;
    TCommandKind kind;
    std::span<const TArgument> arguments;
    /// The command a PictureName argument's keyword gives instead of `kind`.
    TCommandKind keywordKind = kind;
};

/// Every command of the language, in the order README.md lists them.
std::span<const TWord> ScenarioWords();

/// The entry of the word that makes commands of `kind`.
const TWord& WordOf(TCommandKind kind);

/// The entry of `word`, or nullptr for none.
const TWord* FindWord(std::string_view word);

/// How a command is written: "drop X Y [A]", "background textured|plain".
std::string Usage(const TWord& word);

/// The line that reads back as `command` (its kind, numbers and path), with
/// no newline: "drop 10 20", "picture \"a#b.png\"".
std::string CommandLine(const TCommand& command);

/// How the line of a `picture` command holds `name`: as it is where the
/// unquoted rule reads it back (the rest of the line, up to a `#`, blanks at
/// its ends left out), else in quotes, with `"`, `\`, `#`, line breaks, tabs,
/// control characters and bytes that are not UTF-8 escaped (\" \\ \n \r \t
/// \xhh). A NUL byte, which no file's name holds, is written as `_`.
std::string PictureArgument(std::string_view name);

}  // namespace kt
