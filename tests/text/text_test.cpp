/*
 * Pins the exact output of three text functions: filling numbered places in a template, turning a
 * system error number into a German sentence, and escaping bytes for display. Each test compares
 * whole strings, so a change of a single character in the wording shows up. The longer ones walk a
 * table or a list and print the input with a failure, which tells the failing row. No state is
 * shared between the tests, but the error test builds its fallback wording with Format and so
 * depends on it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "text/catalogue.h"
#include "text/escaped.h"
#include "text/format.h"

namespace kt {
namespace {

using namespace std::string_literals;

TEST(Format, FillsEachNumberedPlaceOnce) {
    // The argument put in place 1 itself contains "{1}", and it comes out unchanged: inserted text
    // is not searched for places again.
    EXPECT_EQ(Format("Zeile {1}: {2}", {"4", "a {1} b"}), "Zeile 4: a {1} b");
    EXPECT_EQ(Format("{2}{1}{2}", {"a", "b"}), "bab");
    // Places past the arguments, and braces that are no place, stay.
    EXPECT_EQ(Format("{1} {3} {0} {x} {", {"a"}), "a {3} {0} {x} {");
    EXPECT_EQ(Format(kPictureTooManyPixelsText, {"10000", "6000", "50"}),
              "ist zu groß (10000 × 6000 Bildpunkte, höchstens 50 Megapixel)");
}

// Every errno that reading or writing a file meets is a German sentence of
// the program's own, never the C library's words; any other says its number.
TEST(SystemErrorText, IsAGermanSentenceForEachErrorOfFiles) {
    // The last two rows take the fallback with the number in it. EDOM's number is written through
    // to_string because its value belongs to the platform.
    const struct {
        int error;
        std::string text;
    } cases[] = {
        {ENOENT, "Die Datei oder der Ordner existiert nicht."},
        {EACCES, "Keine Berechtigung für diese Datei oder diesen Ordner."},
        {EROFS, "Der Ordner ist schreibgeschützt."},
        {EISDIR, "Das ist ein Ordner."},
        {ENOTDIR, "Ein Teil des Pfades ist kein Ordner."},
        {ENOSPC, "Auf dem Datenträger ist kein Platz mehr."},
        {EDQUOT, "Der zugeteilte Speicherplatz auf dem Datenträger ist aufgebraucht."},
        {ENAMETOOLONG, "Der Name ist zu lang."},
        {EMFILE, "Es sind zu viele Dateien geöffnet."},
        {ENFILE, "Es sind zu viele Dateien geöffnet."},
        {EIO, "Beim Lesen oder Schreiben ist ein Gerätefehler aufgetreten."},
        {ETXTBSY, "Die Datei wird gerade als Programm ausgeführt."},
        {EFBIG, "Die Datei wäre zu groß."},
        {ELOOP, "Der Pfad führt durch zu viele symbolische Verknüpfungen."},
        {EDOM, "Das Betriebssystem meldet den Fehler Nummer " + std::to_string(EDOM) + "."},
        {4711, "Das Betriebssystem meldet den Fehler Nummer 4711."},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.error), c.text) << c.error;

    const std::string unknown = Format(kSystemErrorUnknownText, {""});
    // Some names may share a value, as EAGAIN and EWOULDBLOCK do on Linux; listing both keeps the
    // check complete where they differ.
    for (const int error :
         {ENOENT, EACCES,    EPERM,      EISDIR,      ENOTDIR,  ENAMETOOLONG, ELOOP,
          EIO,    ENOSPC,    EDQUOT,     EROFS,       EFBIG,    EMFILE,       ENFILE,
          ENOMEM, EBADF,     EPIPE,      ECONNRESET,  ENXIO,    ENODEV,       ETXTBSY,
          EBUSY,  EINVAL,    EAGAIN,     EWOULDBLOCK, EXDEV,    EEXIST,       EOVERFLOW,
          ESTALE, ENOTEMPTY, EOPNOTSUPP, ENOTSUP,     ETIMEDOUT}) {
        const std::string text = SystemErrorText(error);
        // The words before "Nummer" open the fallback sentence whatever the number, so a text that
        // starts with them has no sentence of its own.
        EXPECT_FALSE(text.starts_with(unknown.substr(0, unknown.find("Nummer")))) << error;
        EXPECT_NE(text, std::strerror(error)) << error;
        // The first byte must be a plain capital letter. A sentence opening with an umlaut would
        // fail here, since its first byte in UTF-8 lies outside A to Z.
        EXPECT_TRUE(text.ends_with('.') && text[0] >= 'A' && text[0] <= 'Z') << text;
    }
}

TEST(Escaped, KeepsPrintableTextAndEscapesTheRest) {
    // The limit counts characters as shown, and the dots come on top of it. In the last row each
    // escape shows four characters: two make 8, a third would make 12 and pass 9, so the dots
    // follow the second. The suffix s in the third row keeps the leading zero byte, at which a
    // plain literal would end.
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
