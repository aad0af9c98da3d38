// The checks an output's name gets before anything is written: what the
// scenario language can check with no file system at hand.
#pragma once

#include <string>
#include <string_view>

namespace kt {

/// What follows the last slash of `path` (all of it where there is none).
std::string_view LastName(std::string_view path);

/// What makes `path` unusable as the name of an output file before anything
/// is tried (empty, a NUL byte, too long, a folder's name), or "" when nothing.
std::string OutputNameProblem(std::string_view path);

}  // namespace kt
