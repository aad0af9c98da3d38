/*
 * Walks the input once, taking either a whole multi-byte character that PrintableCharacter accepts
 * or a single byte, which stays as plain ASCII or becomes an escape. A zero from
 * PrintableCharacter moves on by just one byte, so decoding picks up again right after a bad one.
 */
#include "text/escaped.h"

#include <cstdint>

namespace kt {

namespace {

// The length of the well-formed UTF-8 character of a printable code point
// (U+00A0 and above) at the start of `text`, or 0.
std::size_t PrintableCharacter(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
    // The mask drops the length bits of the lead byte: E2 82 AC has length 3 and mask 0x0F, so the
    // code grows from 2 to 0x82 to 0x20AC.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    // The two-byte minimum is 0xA0 rather than 0x80 to keep out the C1 control characters: C2 85
    // returns 0 and comes out as \xc2\x85.
    const std::uint32_t least[] = {0, 0, 0xA0, 0x800, 0x10000};  // shorter forms are not UTF-8
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= least[length] && code <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

std::string Escaped(std::string_view text, std::size_t most) {
    std::string shown;
    std::size_t characters = 0;  // shown so far, an escape counting as its length
    std::size_t i = 0;
    while (i < text.size()) {
        std::string piece;
        std::size_t width = 1;
        std::size_t consumed = PrintableCharacter(text.substr(i));
        if (consumed > 0) {
            piece = text.substr(i, consumed);
        } else {
            consumed = 1;
            const char c = text[i];
            if (c == '\\') {
                piece = "\\\\";
            } else if (c == '\n') {
                piece = "\\n";
            } else if (c == '\t') {
                piece = "\\t";
            } else if (c == '\r') {
                piece = "\\r";
            } else if (c >= 0x20 && c < 0x7F) {
                piece = c;
            } else {
                constexpr char kHex[] = "0123456789abcdef";
                const auto byte = static_cast<unsigned char>(c);
                piece = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
            }
            width = piece.size();
        }
        // Tested before appending, so a piece goes in whole or not at all: "ab\n" with a limit of
        // 3 gives "ab...", the dots not being counted.
        if (characters + width > most) break;
        shown += piece;
        characters += width;
        i += consumed;
    }
    if (i < text.size()) shown += "...";
    return shown;
}

}  // namespace kt
