// Text from the user (scenario lines, file names) as it may appear in a message.
#pragma once

#include <string>
#include <string_view>

namespace kt {

/// `text` as a message may show it: control characters, backslashes and bytes
/// that are not UTF-8 become escapes (\n, \t, \\, \x1b), so that nothing a
/// scenario holds can steer the terminal. With `most`, at most that many
/// characters are shown (an escape counting as the characters it takes, so
/// that an excerpt stays short whatever it holds), followed by "..."; a
/// character or an escape is never cut.
std::string Escaped(std::string_view text, std::size_t most = std::string_view::npos);

}  // namespace kt
