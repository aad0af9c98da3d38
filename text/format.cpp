/*
 * Builds the result in one pass over the pattern, and since inserted arguments are not scanned
 * again, an argument that itself holds "{1}" comes out unchanged.
 */
#include "text/format.h"

namespace kt {

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool placeholder = pattern[i] == '{' && i + 2 < pattern.size() &&
                                 pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
                                 pattern[i + 2] == '}';
        const auto index = placeholder ? static_cast<std::size_t>(pattern[i + 1] - '1') : 0;
        if (placeholder && index < arguments.size()) {
            text += arguments.begin()[index];
            // Passes the digit and the closing brace; the loop's own step passes the opening one.
            i += 2;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

}  // namespace kt
