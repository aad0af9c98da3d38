// A picture of the user's own as the background: a PNG or JPEG file of any
// size made into the 256 x 256 picture the water lies over.
//
// The same decoder and the same integer arithmetic run in every front-end,
// so that one file gives the same background bytes in the window, the runner
// and the page:
// - The file is decoded by stb_image's integer code paths alone (its SIMD
//   paths are left out). Colours are taken as stored: no gamma or colour
//   profile is applied. Grey becomes equal red, green and blue; a palette
//   gives its colours, and an index past its entries black; 16-bit channels
//   keep their high byte.
// - A JPEG is shown turned and mirrored as the orientation of its Exif
//   segment says (1 to 8), before anything is cut.
// - The largest square centred in the picture is kept. Where the difference
//   of width and height is odd, the extra column or row is cut on the right
//   or at the bottom: the square starts at floor((width - side) / 2),
//   floor((height - side) / 2).
// - The square of `side` pixels is scaled to 256 x 256 by area averaging:
//   output pixel (i, j) covers the source area from (i, j) * side / 256 to
//   (i + 1, j + 1) * side / 256, and each of its channels is the mean of that
//   area's values, each source pixel weighted by the part of it covered,
//   rounded to the nearest whole value with halves up. A 256 x 256 picture is
//   taken as it is; a 512 x 512 one gives (a + b + c + d + 2) / 4 of each
//   2 x 2 block; a smaller one is enlarged by the same rule.
// - A picture that may be transparent (a PNG with alpha or tRNS) lies over
//   the textured picture (render/backgrounds.h), in the scaling itself: a
//   source pixel of alpha a weighs a / 255 of its part with its colour and
//   the rest with the texture's pixel (i, j). With the weights w of output
//   pixel (i, j), its area A = side * side and the texture's value t there,
//   each channel is (sum w a c + t (255 A - sum w a)) / (255 A), rounded
//   half up: a wholly transparent picture gives the texture, and an opaque
//   one exactly what it gives without alpha.
// - A file is refused when its header or structure is damaged (checked
//   before any pixel is decoded), of a kind not supported (JPEGs lossless,
//   arithmetic-coded, hierarchical, or of 12 bits) or too large. A JPEG
//   whose coded data alone is damaged shows what the decoder makes of it, as
//   browsers show such files; that is the same in every front-end too, as
//   the decoder reads no memory it did not write. One without its end
//   marker is taken when its data is all there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "render/picture.h"

namespace kt {

/// The most pixels a picture file may have: a larger one is refused by its
/// header, before anything is decoded.
inline constexpr std::int64_t kMaxPictureFilePixels = 50'000'000;
/// The most pixels a side may have, refused by the header too.
inline constexpr std::int64_t kMaxPictureFileSide = 65'535;

/// The most bytes a picture file is read to: far more than any PNG or JPEG
/// of kMaxPictureFilePixels takes, so that a device or an endless file ends
/// in an error, and the page refuses a larger file by its size alone.
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t{256} << 20;

/// A file that cannot become the background. The message says what is wrong
/// with it in words that follow the file's name (text/catalogue.h): "ist
/// leer", "ist kein PNG- oder JPEG-Bild", "ist beschädigt", "ist zu groß (W ×
/// H Bildpunkte, höchstens 50 Megapixel)", "ist zu groß (… höchstens 65535
/// Bildpunkte je Seite)", "ist ein hierarchisches JPEG, das nicht unterstützt
/// wird", …. German() is the same for the
/// window and the page, but for words of the system's, which the runner
/// gives as the C library says them and German() in German.
struct TPictureFileError : std::runtime_error {
    explicit TPictureFileError(const std::string& what, std::string german = {})
        : std::runtime_error(what), german_(std::move(german)) {}
    std::string German() const { return german_.empty() ? what() : german_; }

private:
    std::string german_;
};

/// The most bytes HasPictureSignature looks at: a PNG's signature.
inline constexpr std::size_t kPictureSignatureBytes = 8;

/// Whether `file` begins as a PNG does (its eight-byte signature) or a JPEG
/// (FF D8 FF: the start of the image and the next marker's first byte). A
/// scenario, being text, never does; a file that does but cannot be
/// decoded is a damaged picture.
bool HasPictureSignature(std::span<const std::uint8_t> file);

/// Width and height of a picture file.
struct TPictureFileSize {
    int width = 0;
    int height = 0;
};

/// Reads width and height from the header of a PNG or JPEG file, decoding
/// nothing, so that a caller can refuse a file before it changes anything.
/// Throws TPictureFileError for an empty file, one that is neither PNG nor
/// JPEG, a damaged header, a kind of JPEG not supported, no pixels, a side
/// longer than kMaxPictureFileSide or more than kMaxPictureFilePixels.
TPictureFileSize CheckPictureFile(std::span<const std::uint8_t> file);

/// Checks the header as CheckPictureFile does, and the structure (a JPEG's
/// tables and scans, a PNG's palette), then decodes the file into
/// the 256 x 256 background, cropped and scaled as described above, the
/// fourth byte of every pixel 255. Throws TPictureFileError as
/// CheckPictureFile does and for damaged data; std::bad_alloc when there is
/// not the memory to decode it.
TPicture DecodePictureFile(std::span<const std::uint8_t> file);

/// Crops and scales pixels someone else decoded (a browser's bitmap) as
/// DecodePictureFile does a file's: `rgba` holds `width` x `height` pixels
/// of red, green, blue and alpha, not premultiplied, row by row from the
/// top, and lies over the textured picture where it is transparent. Throws
/// TPictureFileError for no pixels or more than a file may have.
TPicture ScalePixels(std::span<const std::uint8_t> rgba, int width, int height);

}  // namespace kt
