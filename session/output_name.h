// The checks an output's name gets before anything is written: what the
// scenario language can check with no file system at hand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kt {

/// What follows the last slash of `path` (all of it where there is none).
std::string_view LastName(std::string_view path);

/// What makes a path unusable as the name of an output file before anything
/// is tried.
enum class TOutputNameProblem : std::uint8_t { None, Empty, HoldsNul, TooLong, Folder };

/// The most bytes an output's name may have.
std::size_t MaxOutputNameBytes();

/// What is wrong with `path` as an output's name, or None.
TOutputNameProblem CheckOutputName(std::string_view path);

/// What is wrong with `path` as an output's name in the runner's words ("the
/// file name is empty", "the name is a folder's, not a file's"), or "" when
/// nothing.
std::string OutputNameProblem(std::string_view path);

/// The runner's words for `problem`.
std::string OutputNameProblemText(TOutputNameProblem problem);

/// What is wrong with `path` as an output's name in German, naming it:
/// "„out/“ ist der Name eines Ordners, nicht einer Datei"; "" when nothing.
std::string OutputNameProblemGerman(std::string_view path);

}  // namespace kt
