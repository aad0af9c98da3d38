#include <gtest/gtest.h>

#include <string>

#include "text/catalogue.h"
#include "text/escaped.h"
#include "text/format.h"

namespace kt {
namespace {

using namespace std::string_literals;

TEST(Format, FillsEachNumberedPlaceOnce) {
    EXPECT_EQ(Format("Zeile {1}: {2}", {"4", "a {1} b"}), "Zeile 4: a {1} b");
    EXPECT_EQ(Format("{2}{1}{2}", {"a", "b"}), "bab");
    // Places past the arguments, and braces that are no place, stay.
    EXPECT_EQ(Format("{1} {3} {0} {x} {", {"a"}), "a {3} {0} {x} {");
    EXPECT_EQ(Format(kPictureTooManyPixelsText, {"10000", "6000", "50"}),
              "ist zu groß (10000 × 6000 Bildpunkte, höchstens 50 Megapixel)");
}

TEST(Escaped, KeepsPrintableTextAndEscapesTheRest) {
    const struct {
        std::string text;
        std::size_t most;
        std::string shown;
    } cases[] = {
        {"plain words, 100% (ok)", std::string::npos, "plain words, 100% (ok)"},
        {"a\\b\n\t\r", std::string::npos, "a\\\\b\\n\\t\\r"},
        {"\0\x1b\x7f"s, std::string::npos, "\\x00\\x1b\\x7f"},
        {"Stärke ≈ 🌊", std::string::npos, "Stärke ≈ 🌊"},
        {"\xC2\x85", std::string::npos, "\\xc2\\x85"},                    // a C1 control
        {"\xC0\xAF", std::string::npos, "\\xc0\\xaf"},                    // an overlong '/'
        {"\xED\xA0\x80", std::string::npos, "\\xed\\xa0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", std::string::npos, "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xE2\x82", std::string::npos, "\\xe2\\x82"},                    // cut short
        {"abcdef", 3, "abc..."},
        {"äbc", 1, "ä..."},  // a character is never cut
        {"abc", 3, "abc"},
        {"\x01\x02\x03", 9, "\\x01\\x02..."},  // escapes count as what they show
    };
    for (const auto& c : cases) EXPECT_EQ(Escaped(c.text, c.most), c.shown) << c.text;
}

}  // namespace
}  // namespace kt
