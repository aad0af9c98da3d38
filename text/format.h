// Texts with arguments: the catalogue's "{1}", "{2}", … filled in.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kt {

/// `pattern` with each {N} (N from 1 to 9) replaced by the Nth of `arguments`,
/// as it is; a {N} past them, and any other text, stays as written.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments);

}  // namespace kt
