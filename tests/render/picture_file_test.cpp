/*
 * Tests how picture files and raw pixels become a square TPicture, and which input is refused with
 * which words. The input is made in memory: Png assembles chunks around an uncompressed zlib
 * stream, Jpeg uses stb_image_write, and further helpers cut, patch or rearrange the bytes of such
 * files. Expected pixels come from a second calculation, such as Over for transparency or
 * ScaledByTheRule for cropping and scaling in exact fractions. Refusals are caught by MessageOf
 * and compared by their text. The last test runs a set of damaged files through the decoder and
 * repeats each accepted one after decoding others.
 */
#include "render/picture_file.h"

#include <gtest/gtest.h>

#include "render/backgrounds.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace kt {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<int, 3>;

// Returns the same type as TRgbImage::At, in the order red, green, blue, so that a decoded pixel
// and a source pixel compare directly whatever the byte order of TPicture.
Rgb PixelAt(const TPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.Row(y) + 4 * x;
    return {p[kRed], p[kGreen], p[kBlue]};
}

// `colour` of `alpha` laid over the textured picture's pixel (x, y),
// rounded half up.
Rgb Over(const Rgb& colour, int alpha, int x, int y) {
    const Rgb below = PixelAt(TexturedPicture(), x, y);
    Rgb result;
    for (int c = 0; c < 3; ++c) {
        // Doubling the sum and adding 255 before dividing by 510 is division by 255 with rounding,
        // done in whole numbers. A channel of 200 at alpha 1 over 0 gives (400 + 255) / 510 = 1,
        // where plain division of 200 by 255 would give 0.
        result[c] = (2 * (alpha * colour[c] + (255 - alpha) * below[c]) + 255) / 510;
    }
    return result;
}

/// width x height pixels of red, green and blue bytes, rows from the top.
struct TRgbImage {
    int width = 0, height = 0;
    Bytes rgb;

    Rgb At(int x, int y) const {
        // The rows follow each other without padding: in an image 3 wide, pixel (2, 1) begins at
        // byte (1 * 3 + 2) * 3 = 15. The caller keeps x and y within the image.
        const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

TRgbImage RandomImage(int width, int height, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, and no distribution is used, as
    // those may differ between libraries. So a seed stands for the same picture on every platform.
    std::mt19937 random(seed);
    TRgbImage image{width, height, Bytes(std::size_t(width) * height * 3)};
    for (std::uint8_t& byte : image.rgb) byte = static_cast<std::uint8_t>(random());
    return image;
}

// Smooth enough for a JPEG to keep it closely.
TRgbImage GradientImage(int width, int height) {
    TRgbImage image{width, height, Bytes(std::size_t(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgb[(std::size_t(y) * width + x) * 3];
            // Red reaches 255 in the last column and green in the last row. The divisors require
            // both sides to be at least 2. Blue stays within 64 of 128, so it cannot leave the
            // range of a byte.
            p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
            p[2] = static_cast<std::uint8_t>(128 + (x - y) * 64 / (width + height));
        }
    }
    return image;
}

// --- Picture files written here ----------------------------------------------
// A PNG writer of its own, as stb_image_write writes neither palettes nor
// 16-bit channels, and cannot forge a header: its image data is zlib's
// stored blocks, each row's filter byte 0.

void PutBigEndian(Bytes& out, std::uint32_t value) {
    // PNG keeps its numbers with the highest byte first; zlib's closing checksum in Zlib has the
    // same order.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction makes a mask of the lowest bit: all ones if it is 1, zero if it is 0.
        // The polynomial is thus applied only when a one is shifted out, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
    PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
    // Kept as an index, not a pointer, because the insertions below may move the vector's memory.
    // The checksum starts here: it covers the type and the data but not the length before them.
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBigEndian(png, Crc32(&png[typeAt], png.size() - typeAt));
}

Bytes Zlib(const Bytes& data) {
    // The two header bytes read as one number, 0x7801 = 30721 = 31 * 991, must be divisible by 31,
    // or a zlib reader refuses the stream.
    Bytes out{0x78, 0x01};
    std::size_t at = 0;
    // A stored block holds at most 65535 bytes, since its length has 16 bits. The rows of a 256 x
    // 256 RGB picture take 256 * 769 = 196864 bytes: three full blocks and one of 259. The loop
    // tests at its end so that empty data still gets the one final block a stream needs.
    do {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
        // The lowest bit marks the last block and the next two, zero, say that it is stored. The
        // rest of the byte is padding, as the length must begin on a byte boundary.
        out.push_back(at + n == data.size() ? 1 : 0);
        out.push_back(std::uint8_t(n));
        out.push_back(std::uint8_t(n >> 8));
        // The length is repeated with its bits inverted, low byte first like the length itself; a
        // decoder compares the two.
        out.push_back(std::uint8_t(~n));
        out.push_back(std::uint8_t(~n >> 8));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
        at += n;
    } while (at < data.size());
    // The Adler-32 checksum of the uncompressed data: a is one plus the sum of the bytes, b the
    // sum of the values a takes, both modulo 65521. A decoder may check it after the last block.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

// The numbers go into the PNG header as they stand. The one-byte underlying type also lets a value
// take its place in the braced list of bytes in Png without a narrowing conversion.
enum TColourType : std::uint8_t {
    kGrey = 0,
    kTrueColour = 2,
    kPalette = 3,
    kGreyAlpha = 4,
    kRgba = 6
};

struct TPngChunk {
    // Must have exactly four characters, as PutChunk copies that many and looks for no end.
    const char* type;
    Bytes data;
};

/// A PNG of `rows`, each the bytes of one row without its filter byte;
/// `before` are chunks between the header and the image data. Without rows,
/// the header alone and the end.
Bytes Png(int width, int height, int bitDepth, TColourType colour, const std::vector<Bytes>& rows,
          const std::vector<TPngChunk>& before = {}) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    // The three zeros are the compression, the filter method and no interlacing. The header data
    // is 13 bytes, so its chunk takes 4 + 4 + 13 + 4 = 25 and ends at byte 33 of the file. Other
    // tests count on this: width stands at byte 16, height at 20.
    header.insert(header.end(), {std::uint8_t(bitDepth), colour, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    // Chunks go out in the order given. PNG wants PLTE before tRNS and both before the image data,
    // so a caller lists the palette first.
    for (const TPngChunk& chunk : before) PutChunk(png, chunk.type, chunk.data);
    if (!rows.empty()) {
        Bytes filtered;
        for (const Bytes& row : rows) {
            // Filter 0 says that the row's bytes stand as they are, so what a test writes into a
            // row is what a decoder must find there.
            filtered.push_back(0);
            filtered.insert(filtered.end(), row.begin(), row.end());
        }
        PutChunk(png, "IDAT", Zlib(filtered));
    }
    PutChunk(png, "IEND", {});
    return png;
}

Bytes RgbPng(const TRgbImage& image) {
    std::vector<Bytes> rows;
    for (int y = 0; y < image.height; ++y) {
        // Widened before multiplying, so that the offset is not computed in int.
        const auto row = image.rgb.begin() + std::ptrdiff_t(y) * image.width * 3;
        rows.emplace_back(row, row + image.width * 3);
    }
    return Png(image.width, image.height, 8, kTrueColour, rows);
}

Bytes Jpeg(const TRgbImage& image, int quality) {
    Bytes jpeg;
    // The writer hands over the file in pieces, so each call appends to the same vector. The
    // lambda captures nothing because it has to convert to a plain function pointer; the vector
    // comes in through the context argument.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<Bytes*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    EXPECT_TRUE(stbi_write_jpg_to_func(append, &jpeg, image.width, image.height, 3,
                                       image.rgb.data(), quality));
    return jpeg;
}

// --- The scaling rule, written out --------------------------------------------
// Exact fractions, kept in lowest terms.
struct TFraction {
    std::int64_t num = 0, den = 1;

    // Left implicit on purpose of use: whole numbers such as `step * j` and `sy + 1` turn into
    // fractions by themselves. The denominator must be positive, as operator< multiplies across by
    // it and Floor divides by it; the sums and products keep it so, and a quotient does when its
    // divisor is positive.
    TFraction(std::int64_t n = 0, std::int64_t d = 1) : num(n), den(d) {
        // Reducing at once keeps the numbers small through long sums, where the denominators would
        // otherwise multiply with each term. For zero the gcd is the denominator, so 0/5 becomes
        // 0/1.
        const std::int64_t g = std::gcd(num, den);
        num /= g;
        den /= g;
    }
    friend TFraction operator+(TFraction a, TFraction b) {
        return {a.num * b.den + b.num * a.den, a.den * b.den};
    }
    friend TFraction operator-(TFraction a, TFraction b) { return a + TFraction{-b.num, b.den}; }
    friend TFraction operator*(TFraction a, TFraction b) { return {a.num * b.num, a.den * b.den}; }
    friend TFraction operator/(TFraction a, TFraction b) { return {a.num * b.den, a.den * b.num}; }
    friend bool operator<(TFraction a, TFraction b) { return a.num * b.den < b.num * a.den; }
    // Whole-number division rounds towards zero, so negatives are rounded up in size and negated:
    // -3/2 gives -((3 + 1) / 2) = -2.
    std::int64_t Floor() const { return num >= 0 ? num / den : -((-num + den - 1) / den); }
};

TFraction Min(TFraction a, TFraction b) {
    return a < b ? a : b;
}
TFraction Max(TFraction a, TFraction b) {
    return a < b ? b : a;
}

// Output pixel (i, j) covers the square of side / 256 source pixels at the
// crop's corner plus (i, j) * side / 256; each channel is the mean of the
// values under it, weighted by the area of each source pixel covered,
// rounded half up.
TPicture ScaledByTheRule(const TRgbImage& image) {
    const int side = std::min(image.width, image.height);
    // An odd remainder leaves the larger strip on the right or at the bottom: of 301 columns with
    // side 256, (301 - 256) / 2 = 22 go on the left and 23 on the right.
    const int left = (image.width - side) / 2, top = (image.height - side) / 2;
    const TFraction step{side, kPictureSize};
    TPicture picture;
    for (int j = 0; j < kPictureSize; ++j) {
        const TFraction y0 = TFraction{top} + step * j, y1 = y0 + step;
        for (int i = 0; i < kPictureSize; ++i) {
            const TFraction x0 = TFraction{left} + step * i, x1 = x0 + step;
            std::array<TFraction, 3> sum{};
            // Visits the source rows that the output row touches. With side 257 a step is 257/256,
            // so output row 0 covers source row 0 wholly and 1/256 of row 1. When enlarging, a
            // step is below 1 and one or two rows are visited. The strict comparison leaves out a
            // row that is merely touched at its edge, which for the last output row may lie
            // outside the image.
            for (std::int64_t sy = y0.Floor(); TFraction{sy} < y1; ++sy) {
                const TFraction height = Min(y1, sy + 1) - Max(y0, sy);
                for (std::int64_t sx = x0.Floor(); TFraction{sx} < x1; ++sx) {
                    const TFraction area = (Min(x1, sx + 1) - Max(x0, sx)) * height;
                    const Rgb value = image.At(int(sx), int(sy));
                    for (int c = 0; c < 3; ++c) sum[c] = sum[c] + area * value[c];
                }
            }
            std::uint8_t* out = picture.Row(j) + 4 * i;
            const int channel[3] = {kRed, kGreen, kBlue};
            for (int c = 0; c < 3; ++c) {
                // The covered areas add up to step * step, so this division turns the weighted sum
                // into a mean. Only here is anything rounded.
                const TFraction mean = sum[c] / (step * step);
                out[channel[c]] = std::uint8_t((mean + TFraction{1, 2}).Floor());
            }
            out[3] = 255;
        }
    }
    return picture;
}

// --- The scaling --------------------------------------------------------------

TEST(PictureFile, TakesA256SquareAsItIs) {
    // With a side of 256 the scale is one to one, so neither cropping nor averaging may change a
    // value, even in noise.
    const TRgbImage image = RandomImage(256, 256, 1);
    const TPicture picture = DecodePictureFile(RgbPng(image));
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            ASSERT_EQ(PixelAt(picture, x, y), image.At(x, y)) << x << "," << y;
            ASSERT_EQ(picture.Row(y)[4 * x + 3], 255);
        }
    }
}

TEST(PictureFile, AveragesEach2x2BlockOf512RoundingHalvesUp) {
    TRgbImage image = RandomImage(512, 512, 2);
    // A block whose sums are 2 (a half, up), 1 and 3 quarters over a whole.
    const std::array<std::array<std::uint8_t, 3>, 4> block{
        {{1, 1, 2}, {1, 0, 1}, {0, 0, 0}, {0, 0, 0}}};
    for (int k = 0; k < 4; ++k) {
        // Index k runs through the top left block of the image: k / 2 is the row, k % 2 the
        // column.
        std::copy(block[k].begin(), block[k].end(), &image.rgb[((k / 2) * 512 + k % 2) * 3]);
    }
    const TPicture picture = DecodePictureFile(RgbPng(image));
    // Red sums to 2, and 2/4 is a half that goes up to 1; green has 1/4 and goes down to 0; blue
    // has 3/4 and goes up to 1. In the formula below, (2 + 2) / 4 = 1, (1 + 2) / 4 = 0 and (3 + 2)
    // / 4 = 1.
    EXPECT_EQ(PixelAt(picture, 0, 0), (Rgb{1, 0, 1}));
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            Rgb expected;
            for (int c = 0; c < 3; ++c) {
                expected[c] =
                    (image.At(2 * x, 2 * y)[c] + image.At(2 * x + 1, 2 * y)[c] +
                     image.At(2 * x, 2 * y + 1)[c] + image.At(2 * x + 1, 2 * y + 1)[c] + 2) /
                    4;
            }
            ASSERT_EQ(PixelAt(picture, x, y), expected) << x << "," << y;
        }
    }
}

// Sizes that cover source pixels in part, crop an odd number of columns or
// rows (of a square of 256 too), or enlarge.
TEST(PictureFile, ScalesAnySizeByTheAreaRule) {
    const struct {
        int width, height;
    } sizes[] = {{300, 257}, {257, 300}, {1000, 600}, {601, 1000}, {257, 257}, {511, 513},
                 {255, 255}, {301, 256}, {256, 259},  {3, 2},      {1, 1}};
    unsigned seed = 10;
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // A seed of its own for each size keeps one size's pixels from being the beginning of
        // another's.
        const TRgbImage image = RandomImage(size.width, size.height, seed++);
        EXPECT_TRUE(DecodePictureFile(RgbPng(image)) == ScaledByTheRule(image));
    }
}

// --- Kinds of file ------------------------------------------------------------

// Every pixel a colour the file's form can hold; the picture, 256 x 256,
// must show exactly the colour intended.
TEST(PictureFile, DecodesEveryFormOfPng) {
    struct Case {
        const char* what;
        int bitDepth;
        TColourType colour;
        int bytesPerPixel;
        // Writes one pixel's bytes as the file holds them; `expected` gives the colour the
        // finished picture must show at the same place. The picture has the output size, so no
        // scaling comes between the two.
        std::function<void(int x, int y, std::uint8_t* pixel)> write;
        std::function<Rgb(int x, int y)> expected;
        // Palette and transparency for the palette case. The last grey case has a tRNS of {0, 7}:
        // one grey value in two bytes, so that pixels of value 7 show the texture and others stay
        // opaque.
        std::vector<TPngChunk> before;
    };
    // As 7 is odd, a row's 256 columns take each byte value once, so every grey value and palette
    // index occurs in each row.
    const auto v = [](int x, int y) { return (x * 7 + y * 3) & 0xFF; };
    Bytes palette, transparency;
    for (int i = 0; i < 256; ++i) {
        // Entry i is (i, 255 - i, 5i modulo 256): index 100 gives 100, 155, 244, which
        // paletteColour works out again. Odd indices are fully transparent, even ones opaque.
        palette.insert(palette.end(),
                       {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 5)});
        transparency.push_back(std::uint8_t(i & 1 ? 0 : 255));
    }
    const auto grey = [&](int x, int y) { return Rgb{v(x, y), v(x, y), v(x, y)}; };
    const auto colour = [&](int x, int y) { return Rgb{x, y, v(x, y)}; };
    const auto paletteColour = [&](int x, int y) {
        return Rgb{v(x, y), 255 - v(x, y), (v(x, y) * 5) & 0xFF};
    };
    // clang-format off
    const Case cases[] = {
        {"grey", 8, kGrey, 1,
         [&](int x, int y, std::uint8_t* p) { p[0] = std::uint8_t(v(x, y)); }, grey, {}},
        {"grey with alpha, over the texture", 8, kGreyAlpha, 2,
         [&](int x, int y, std::uint8_t* p) {
             // The alpha is the column, so each value from 0 to 255 occurs.
             p[0] = std::uint8_t(v(x, y)); p[1] = std::uint8_t(x);
         },
         [&](int x, int y) { return Over(grey(x, y), x, x, y); }, {}},
        {"RGBA, the texture where transparent", 8, kRgba, 4,
         [&](int x, int y, std::uint8_t* p) {
             p[0] = std::uint8_t(x); p[1] = std::uint8_t(y); p[2] = std::uint8_t(v(x, y));
             p[3] = std::uint8_t((x & 1) * 255);
         },
         [&](int x, int y) { return Over(colour(x, y), (x & 1) * 255, x, y); }, {}},
        {"palette with transparency", 8, kPalette, 1,
         [&](int x, int y, std::uint8_t* p) { p[0] = std::uint8_t(v(x, y)); },
         [&](int x, int y) { return Over(paletteColour(x, y), v(x, y) & 1 ? 0 : 255, x, y); },
         {{"PLTE", palette}, {"tRNS", transparency}}},
        {"16-bit RGB, high bytes", 16, kTrueColour, 6,
         [&](int x, int y, std::uint8_t* p) {
             const Rgb high = colour(x, y);
             for (int c = 0; c < 3; ++c) {
                 // The low byte is the inverse of the high one, which tells apart taking the high
                 // byte from rounding or from reading the wrong byte: 0x00FF must show as 0, not
                 // as 1.
                 p[2 * c] = std::uint8_t(high[c]); p[2 * c + 1] = std::uint8_t(~high[c]);
             }
         },
         colour, {}},
        {"16-bit grey with alpha, high bytes", 16, kGreyAlpha, 4,
         [&](int x, int y, std::uint8_t* p) {
             // Low bytes of 0x80 and 0xFF would show in the result if they were used or rounded
             // in; the expected colour is made from the high bytes v(x, y) and y alone.
             p[0] = std::uint8_t(v(x, y)); p[1] = 0x80; p[2] = std::uint8_t(y); p[3] = 0xFF;
         },
         [&](int x, int y) { return Over(grey(x, y), y, x, y); }, {}},
        {"grey with a transparent value", 8, kGrey, 1,
         [&](int x, int y, std::uint8_t* p) { p[0] = std::uint8_t(v(x, y)); },
         [&](int x, int y) { return v(x, y) == 7 ? PixelAt(TexturedPicture(), x, y) : grey(x, y); },
         {{"tRNS", {0, 7}}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> rows(kPictureSize, Bytes(std::size_t(kPictureSize) * c.bytesPerPixel));
        for (int y = 0; y < kPictureSize; ++y) {
            for (int x = 0; x < kPictureSize; ++x) c.write(x, y, &rows[y][x * c.bytesPerPixel]);
        }
        const TPicture picture = DecodePictureFile(
            Png(kPictureSize, kPictureSize, c.bitDepth, c.colour, rows, c.before));
        for (int y = 0; y < kPictureSize; ++y) {
            for (int x = 0; x < kPictureSize; ++x) {
                ASSERT_EQ(PixelAt(picture, x, y), c.expected(x, y)) << x << "," << y;
            }
        }
    }
}

// A JPEG loses a little; it must still show the picture, and give the same
// bytes every time.
TEST(PictureFile, DecodesAJpegCloseToItsPngAndAlwaysAlike) {
    // The first size needs no scaling; the second is cropped to a square of 480 and reduced, so
    // the loss is also measured after averaging.
    for (const TRgbImage& image : {GradientImage(256, 256), GradientImage(640, 480)}) {
        SCOPED_TRACE(std::to_string(image.width));
        const Bytes jpeg = Jpeg(image, 95);
        const TPicture fromJpeg = DecodePictureFile(jpeg);
        const TPicture fromPng = DecodePictureFile(RgbPng(image));
        int worst = 0;
        for (int y = 0; y < kPictureSize; ++y) {
            for (int x = 0; x < kPictureSize; ++x) {
                for (int c = 0; c < 3; ++c) {
                    worst = std::max(
                        worst, std::abs(PixelAt(fromJpeg, x, y)[c] - PixelAt(fromPng, x, y)[c]));
                }
            }
        }
        // The bound is on the largest difference of any single channel, not on a mean, so one
        // wrong block is enough to fail. The second decoding must match to the byte.
        EXPECT_LE(worst, 8);
        EXPECT_TRUE(DecodePictureFile(jpeg) == fromJpeg);
    }
}

// --- Bad files ----------------------------------------------------------------

// A JPEG's header alone: the start of the picture and the frame of a
// baseline one of that size, 8 bits, three components sampled 1 x 1.
Bytes JpegHeader(int width, int height) {
    // The frame's height comes before its width. Its length of 17 counts the two length bytes
    // themselves, six for precision, size and number of components, and three for each of the
    // three components.
    const auto high = [](int n) { return std::uint8_t(n >> 8); };
    const auto low = [](int n) { return std::uint8_t(n); };
    // clang-format off
    return {0xFF, 0xD8,
            0xFF, 0xC0, 0, 17, 8, high(height), low(height), high(width), low(width),
            3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0};
    // clang-format on
}

// A JPEG whose Huffman table counts 17 codes of each length, 272 in all,
// before the frame of an 8 x 8 picture.
Bytes JpegOfTooManyCodes() {
    // The length 291 is 2 for itself, 1 for the table's number, 16 for the counts and 272 for the
    // values. It agrees with the bytes that follow, so the fault lies in the counts alone: values
    // are single bytes, and 272 codes are more than the 256 there can be.
    Bytes jpeg{0xFF, 0xD8, 0xFF, 0xC4, 291 >> 8, 291 & 0xFF, 0x00};
    jpeg.insert(jpeg.end(), 16, 17);
    jpeg.insert(jpeg.end(), 272, 0);
    const Bytes frame = JpegHeader(8, 8);
    // Leaves out the header's own start-of-image marker, as the file already has one.
    jpeg.insert(jpeg.end(), frame.begin() + 2, frame.end());
    return jpeg;
}

std::string MessageOf(const std::function<void()>& read) {
    // Catches the one type that carries a message for the user. Any other exception passes through
    // and fails the calling test, so a refusal of another kind cannot count as one.
    try {
        read();
    } catch (const TPictureFileError& error) {
        return error.what();
    }
    // Parentheses keep this apart from the messages the tests expect; the corpus test compares
    // with it to see that a file was decoded.
    return "(accepted)";
}

TEST(PictureFile, RefusesBadFilesSayingWhatIsWrong) {
    const Bytes png = RgbPng(RandomImage(300, 200, 3));
    const Bytes jpeg = Jpeg(GradientImage(300, 200), 90);
    Bytes badZlib = png;
    // 8 bytes of signature, 25 of the header chunk, then the data chunk's length and type. This
    // hits the first zlib header byte, 0x78, and leaves the chunk structure whole.
    badZlib[8 + 25 + 8] ^= 0xFF;  // the first byte of the image data
    const std::string text = "Kein Bild, nur Worte.\n";
    // The signature decides first: one that is cut or wrong makes the file no picture, a whole one
    // followed by too little makes it damaged. The oversized headers have no image data, so their
    // message shows that size is checked before that lack. A side of 65536 is refused for its
    // length though the picture has few pixels.
    const struct {
        const char* what;
        Bytes file;
        std::string message;
    } cases[] = {
        {"empty", {}, "ist leer"},
        {"text", Bytes(text.begin(), text.end()), "ist kein PNG- oder JPEG-Bild"},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0}, "ist kein PNG- oder JPEG-Bild"},
        {"PNG signature cut", Bytes(png.begin(), png.begin() + 7), "ist kein PNG- oder JPEG-Bild"},
        {"PNG signature alone", Bytes(png.begin(), png.begin() + 8), "ist beschädigt"},
        {"JPEG start without a marker", {0xFF, 0xD8, 0x00, 0x10}, "ist kein PNG- oder JPEG-Bild"},
        {"JPEG signature alone", {0xFF, 0xD8, 0xFF}, "ist beschädigt"},
        {"PNG cut in its header", Bytes(png.begin(), png.begin() + 20), "ist beschädigt"},
        {"PNG cut in its data", Bytes(png.begin(), png.begin() + png.size() / 2), "ist beschädigt"},
        {"PNG with damaged data", badZlib, "ist beschädigt"},
        {"PNG of no pixels", Png(0, 5, 8, kTrueColour, {}), "ist beschädigt"},
        {"JPEG cut in its header", Bytes(jpeg.begin(), jpeg.begin() + 30), "ist beschädigt"},
        {"JPEG of too many codes", JpegOfTooManyCodes(), "ist beschädigt"},
        {"JPEG cut in its data", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() * 3 / 4),
         "ist beschädigt"},
        {"PNG header of 10000 x 10000", Png(10000, 10000, 8, kTrueColour, {}),
         "ist zu groß (10000 × 10000 Bildpunkte, höchstens 50 Megapixel)"},
        {"JPEG header of 9000 x 6000", JpegHeader(9000, 6000),
         "ist zu groß (9000 × 6000 Bildpunkte, höchstens 50 Megapixel)"},
        {"PNG of a side too long", Png(1, 20'000'000, 8, kTrueColour, {}),
         "ist zu groß (1 × 20000000 Bildpunkte, höchstens 65535 Bildpunkte je Seite)"},
        {"PNG of a side too long, few pixels", Png(65'536, 1, 8, kTrueColour, {}),
         "ist zu groß (65536 × 1 Bildpunkte, höchstens 65535 Bildpunkte je Seite)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { DecodePictureFile(c.file); }), c.message) << c.what;
    }
}

// What tells a picture from a scenario, in the window and the page: the
// whole signature, however the rest of the file looks.
TEST(PictureFile, TellsAPictureByItsSignature) {
    const Bytes png = RgbPng(RandomImage(4, 4, 3));
    const Bytes jpeg = Jpeg(GradientImage(8, 8), 90);
    const std::string scenario = "drop 1 1\n";
    // Only the beginning counts here: a signature with nothing after it is still a picture,
    // although DecodePictureFile refuses that file as damaged.
    const struct {
        const char* what;
        Bytes file;
        bool picture;
    } cases[] = {
        {"PNG", png, true},
        {"JPEG", jpeg, true},
        {"PNG signature alone", Bytes(png.begin(), png.begin() + 8), true},
        {"JPEG signature alone", {0xFF, 0xD8, 0xFF}, true},
        {"empty", {}, false},
        {"PNG signature cut", Bytes(png.begin(), png.begin() + 7), false},
        {"PNG signature with a wrong last byte", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, 0}, false},
        {"JPEG start without a marker", {0xFF, 0xD8, 0x00}, false},
        {"scenario", Bytes(scenario.begin(), scenario.end()), false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasPictureSignature(c.file), c.picture) << c.what;
}

// Too large is known from the header: such a file is refused before its
// data, which these have none of, is looked at; exactly 50 megapixels pass
// the header.
TEST(PictureFile, KnowsTheSizeFromTheHeaderAlone) {
    // 10000 * 5000 is exactly the limit of 50 million, and one more row, below, is over it. The
    // sides differ so that width and height cannot be swapped unnoticed, as a JPEG stores the
    // height first.
    const TPictureFileSize png = CheckPictureFile(Png(10000, 5000, 8, kTrueColour, {}));
    EXPECT_EQ(png.width, 10000);
    EXPECT_EQ(png.height, 5000);
    const TPictureFileSize jpeg = CheckPictureFile(JpegHeader(5000, 10000));
    EXPECT_EQ(jpeg.width, 5000);
    EXPECT_EQ(jpeg.height, 10000);
    EXPECT_EQ(MessageOf([] { CheckPictureFile(Png(10000, 5001, 8, kTrueColour, {})); }),
              "ist zu groß (10000 × 5001 Bildpunkte, höchstens 50 Megapixel)");
}

// --- JPEGs taken apart ----------------------------------------------------------

/// A JPEG's segments up to and with its first scan's header: marker, where
/// it begins and where the next begins.
struct TSegment {
    int marker = 0;
    // `at` is the place of the 0xFF before the marker and `end` is one past the segment, so the
    // two can go straight to Without.
    std::size_t at = 0, end = 0;
};

std::vector<TSegment> Segments(const Bytes& jpeg) {
    std::vector<TSegment> segments;
    // Begins after the two bytes of the start marker, which has no length. The bound makes sure
    // that marker and length can be read.
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        // The stored length counts its own two bytes but not the marker's: a length of 17 at place
        // 20 ends at 20 + 2 + 17 = 39.
        const std::size_t end = at + 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
        segments.push_back({jpeg[at + 1], at, end});
        // After a scan's header comes coded data without a length, so walking on by lengths would
        // lose its way. The header itself is already in the list.
        if (jpeg[at + 1] == 0xDA) break;
        at = end;
    }
    return segments;
}

TSegment SegmentOf(const Bytes& jpeg, int marker) {
    for (const TSegment& segment : Segments(jpeg)) {
        if (segment.marker == marker) return segment;
    }
    // Notes a failure but does not stop the test; the caller goes on with a segment of zeros.
    ADD_FAILURE() << "no marker " << marker;
    return {};
}

Bytes Without(const Bytes& file, std::size_t at, std::size_t end) {
    // Leaves out the bytes from `at` up to but not including `end`. Both must lie within the file,
    // `at` not after `end`.
    Bytes out(file.begin(), file.begin() + at);
    out.insert(out.end(), file.begin() + end, file.end());
    return out;
}

/// `jpeg` with an Exif segment after its start that gives `orientation`,
/// in the byte order of Intel ("II") or Motorola ("MM").
Bytes WithOrientation(const Bytes& jpeg, int orientation, bool intel, std::uint32_t directory = 8) {
    // The directory offset is counted from the start of the TIFF block; 8 is right after its
    // header. There stand a count of one entry, the entry with tag 0x0112, type 3 for a 16-bit
    // value, count 1 and the orientation, and four zeros for no further directory: 8 + 2 + 12 + 4
    // = 26 bytes. Another `directory` points away from the entry without moving it.
    const auto o = std::uint8_t(orientation);
    const auto d = [&](int shift) { return std::uint8_t(directory >> shift); };
    // clang-format off
    const Bytes tiff = intel
        ? Bytes{'I', 'I', 42, 0, d(0), d(8), d(16), d(24), 1, 0,
                0x12, 0x01, 3, 0, 1, 0, 0, 0, o, 0, 0, 0, 0, 0, 0, 0}
        : Bytes{'M', 'M', 0, 42, d(24), d(16), d(8), d(0), 0, 1,
                0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, o, 0, 0, 0, 0, 0, 0};
    // clang-format on
    const std::size_t length = 2 + 6 + tiff.size();
    Bytes out{0xFF, 0xD8, 0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length), 'E', 'x',
              'i',  'f',  0,    0};
    out.insert(out.end(), tiff.begin(), tiff.end());
    // Skips the start marker of `jpeg`, which is already written, so that the Exif segment comes
    // first.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Each orientation on a picture a little higher than wide, so that the
// centred square is cut across the other axis once the picture is turned.
// The picture as stored, cropped, is the picture of orientation 1; every
// other is that one's pixels rearranged.
TEST(PictureFile, ShowsAJpegAsItsExifOrientationSays) {
    constexpr int kWidth = 256, kHeight = 258;
    const Bytes jpeg = Jpeg(RandomImage(kWidth, kHeight, 21), 90);
    // Of 258 rows, (258 - 256) / 2 = 1 is cut at the top, which is why the comparison below takes
    // 1 from the row.
    const TPicture stored = DecodePictureFile(jpeg);  // rows 1 to 256 of the file
    using TWhere = std::function<std::array<int, 2>(int x, int y)>;
    const int w = kWidth - 1, h = kHeight - 1;
    // Where pixel (x, y) as shown lies as stored.
    const TWhere ways[] = {
        [&](int x, int y) {
            return std::array{x, y};
        },
        [&](int x, int y) {
            return std::array{w - x, y};
        },
        [&](int x, int y) {
            return std::array{w - x, h - y};
        },
        [&](int x, int y) {
            return std::array{x, h - y};
        },
        [&](int x, int y) {
            return std::array{y, x};
        },
        [&](int x, int y) {
            return std::array{y, h - x};
        },
        [&](int x, int y) {
            return std::array{w - y, h - x};
        },
        [&](int x, int y) {
            return std::array{w - y, x};
        },
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // Shown turned, the picture is wider than high: a column is cut.
        const int left = orientation >= 5 ? 1 : 0, top = orientation >= 5 ? 0 : 1;
        for (const bool intel : {true, false}) {
            SCOPED_TRACE(std::to_string(orientation) + (intel ? " II" : " MM"));
            const TPicture shown = DecodePictureFile(WithOrientation(jpeg, orientation, intel));
            for (int y = 0; y < kPictureSize; ++y) {
                for (int x = 0; x < kPictureSize; ++x) {
                    // Shown coordinates are first moved by the crop, then mapped back to the file.
                    // Orientation 6 at (0, 0): (1, 0) maps to (0, 257 - 1) = column 0, row 256 of
                    // the file, which is row 255 of `stored`.
                    const auto [sx, sy] = ways[orientation - 1](x + left, y + top);
                    ASSERT_EQ(PixelAt(shown, x, y), PixelAt(stored, sx, sy - 1)) << x << "," << y;
                }
            }
        }
    }
    // What is no orientation leaves the picture as stored.
    const struct {
        const char* what;
        Bytes file;
    } ignored[] = {
        {"orientation 0", WithOrientation(jpeg, 0, true)},
        {"orientation 9", WithOrientation(jpeg, 9, false)},
        {"directory past the segment", WithOrientation(jpeg, 6, true, 0xFFFFFFF0u)},
        {"directory at the segment's last byte", WithOrientation(jpeg, 6, false, 25)},
    };
    for (const auto& c : ignored) EXPECT_TRUE(DecodePictureFile(c.file) == stored) << c.what;
}

TEST(PictureFile, NamesTheKindsOfJpegNotSupported) {
    const Bytes jpeg = Jpeg(GradientImage(32, 24), 90);
    const TSegment frame = SegmentOf(jpeg, 0xC0);
    const auto withFrame = [&](int marker, int precision) {
        Bytes out = jpeg;
        // The second byte of the segment is the marker's kind; the precision follows after the
        // marker and the length, two bytes each. The rest of the file stays a baseline JPEG, so
        // the refusal has to come from these two bytes.
        out[frame.at + 1] = std::uint8_t(marker);
        out[frame.at + 4] = std::uint8_t(precision);
        return out;
    };
    const std::string lossless = "ist ein verlustfreies JPEG, das nicht unterstützt wird";
    const std::string arithmetic =
        "ist ein JPEG mit arithmetischer Kodierung, das nicht unterstützt wird";
    const std::string hierarchical = "ist ein hierarchisches JPEG, das nicht unterstützt wird";
    const std::string twelveBits =
        "ist ein JPEG mit 12 Bit je Farbwert, das nicht unterstützt wird";
    Bytes conditioning = jpeg;  // arithmetic coding's conditioning table
    // Put in front of the unchanged baseline frame, so this table alone must give the coding away.
    conditioning.insert(conditioning.begin() + 2, {0xFF, 0xCC, 0, 4, 0x00, 0x10});
    // Where a frame is both arithmetic and hierarchical, from 0xCD on, the arithmetic coding is
    // what gets named. A precision of 9 belongs to no named kind and counts as damage.
    const struct {
        const char* what;
        Bytes file;
        std::string message;
    } cases[] = {
        {"lossless", withFrame(0xC3, 8), lossless},
        {"hierarchical sequential", withFrame(0xC5, 8), hierarchical},
        {"hierarchical progressive", withFrame(0xC6, 8), hierarchical},
        {"hierarchical lossless", withFrame(0xC7, 8), hierarchical},
        {"arithmetic sequential", withFrame(0xC9, 8), arithmetic},
        {"arithmetic progressive", withFrame(0xCA, 8), arithmetic},
        {"arithmetic lossless", withFrame(0xCB, 8), arithmetic},
        {"arithmetic hierarchical", withFrame(0xCD, 8), arithmetic},
        {"arithmetic hierarchical progressive", withFrame(0xCE, 8), arithmetic},
        {"arithmetic hierarchical lossless", withFrame(0xCF, 8), arithmetic},
        {"arithmetic conditioning", conditioning, arithmetic},
        {"12-bit baseline", withFrame(0xC0, 12), twelveBits},
        {"12-bit extended", withFrame(0xC1, 12), twelveBits},
        {"12-bit progressive", withFrame(0xC2, 12), twelveBits},
        {"precision 9", withFrame(0xC0, 9), "ist beschädigt"},
    };
    for (const auto& c : cases) {
        // The check of the header and the full decoding must give the same words for the same
        // file.
        EXPECT_EQ(MessageOf([&] { CheckPictureFile(c.file); }), c.message) << c.what;
        EXPECT_EQ(MessageOf([&] { DecodePictureFile(c.file); }), c.message) << c.what;
    }
}

// A JPEG whose last bytes, the end-of-image marker, are missing shows all
// the same; one whose data is cut is damaged.
TEST(PictureFile, TakesAJpegWithoutItsEndMarker) {
    const Bytes jpeg = Jpeg(GradientImage(200, 150), 85);
    // Makes sure that the file does end in the marker, or the cuts below would not remove what
    // they mean to.
    ASSERT_EQ(jpeg.end()[-2], 0xFF);
    ASSERT_EQ(jpeg.end()[-1], 0xD9);
    const TPicture whole = DecodePictureFile(jpeg);
    EXPECT_TRUE(DecodePictureFile(Bytes(jpeg.begin(), jpeg.end() - 2)) == whole);
    // Leaves a lone 0xFF at the end, half a marker, which is still no damage.
    EXPECT_TRUE(DecodePictureFile(Bytes(jpeg.begin(), jpeg.end() - 1)) == whole);
    // A cut of 3 takes the marker and a single byte of the coded data, the smallest loss that has
    // to be noticed.
    for (const std::size_t cut : {std::size_t{3}, std::size_t{40}, jpeg.size() / 2}) {
        EXPECT_EQ(MessageOf([&] { DecodePictureFile(Bytes(jpeg.begin(), jpeg.end() - cut)); }),
                  "ist beschädigt")
            << cut;
    }
}

// The structure is checked before anything is decoded: what would leave
// the decoder reading what it never wrote, or working without end, is
// damaged.
TEST(PictureFile, RefusesAJpegOfIncompleteStructure) {
    const Bytes jpeg = Jpeg(GradientImage(48, 40), 80);
    const TSegment frame = SegmentOf(jpeg, 0xC0), scan = SegmentOf(jpeg, 0xDA);
    // Start marker, frame and end marker: the size is known, but there are no tables and no scan.
    Bytes frameAlone(jpeg.begin(), jpeg.begin() + 2);
    frameAlone.insert(frameAlone.end(), jpeg.begin() + frame.at, jpeg.begin() + frame.end);
    frameAlone.insert(frameAlone.end(), {0xFF, 0xD9});
    // The first component's scan alone: its header says one component.
    Bytes firstComponent(jpeg.begin(), jpeg.begin() + scan.at);
    // The length 8 is 2 for itself, 1 for the count, 2 for the component and 3 for the coefficient
    // range. The component's number and tables are copied from the real scan header, so they fit
    // the frame; the other two components get no scan.
    firstComponent.insert(firstComponent.end(),
                          {0xFF, 0xDA, 0, 8, 1, jpeg[scan.at + 5], jpeg[scan.at + 6], 0, 63, 0});
    firstComponent.insert(firstComponent.end(), jpeg.begin() + scan.end, jpeg.end());
    // Repeats the scan's header and data, without the end marker, `count` times and closes the
    // file once. One repetition gives back the original file.
    const auto scans = [&](int count) {
        Bytes out(jpeg.begin(), jpeg.begin() + scan.at);
        for (int i = 0; i < count; ++i)
            out.insert(out.end(), jpeg.begin() + scan.at, jpeg.end() - 2);
        out.insert(out.end(), {0xFF, 0xD9});
        return out;
    };
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"frame header alone", frameAlone},
        {"no quantization tables",
         Without(jpeg, SegmentOf(jpeg, 0xDB).at, SegmentOf(jpeg, 0xDB).end)},
        {"no Huffman tables", Without(jpeg, SegmentOf(jpeg, 0xC4).at, SegmentOf(jpeg, 0xC4).end)},
        {"no frame header", Without(jpeg, frame.at, frame.end)},
        {"a component never scanned", firstComponent},
        {"a thousand scans", scans(1000)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { DecodePictureFile(c.file); }), "ist beschädigt") << c.what;
    }
    // Repeating a scan is no damage in itself: two give the same picture as one, since the second
    // brings the same values again. It is the great number above that is refused.
    EXPECT_TRUE(DecodePictureFile(scans(2)) == DecodePictureFile(jpeg));
}

// --- Palettes and transparency ---------------------------------------------------

// Indices past a palette show black: stb_image would read them from memory
// it never wrote.
TEST(PictureFile, ShowsIndicesPastThePaletteBlack) {
    std::vector<Bytes> rows(kPictureSize, Bytes(kPictureSize));
    for (int y = 0; y < kPictureSize; ++y) {
        // For a fixed y, x ^ y takes each value from 0 to 255 once, so every row has one pixel for
        // each of the two palette entries and 254 past the end.
        for (int x = 0; x < kPictureSize; ++x) rows[y][x] = std::uint8_t(x ^ y);
    }
    const Bytes png =
        Png(kPictureSize, kPictureSize, 8, kPalette, rows, {{"PLTE", {200, 100, 50, 10, 20, 30}}});
    const TPicture picture = DecodePictureFile(png);
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            const int index = x ^ y;
            const Rgb expected = index == 0   ? Rgb{200, 100, 50}
                                 : index == 1 ? Rgb{10, 20, 30}
                                              : Rgb{0, 0, 0};
            ASSERT_EQ(PixelAt(picture, x, y), expected) << x << "," << y;
        }
    }
    // A palette's transparency may not name more entries than it has.
    EXPECT_EQ(MessageOf([&] {
                  // The pixels all have index 0, which the one-entry palette covers, so the second
                  // transparency entry is the only thing wrong.
                  DecodePictureFile(Png(4, 4, 8, kPalette, std::vector<Bytes>(4, Bytes(4)),
                                        {{"PLTE", {1, 2, 3}}, {"tRNS", {0, 0}}}));
              }),
              "ist beschädigt");
}

// Transparency is laid over the textured picture after scaling: a wholly
// transparent picture of any size is the texture, and one wholly opaque is
// what it would be without alpha.
TEST(PictureFile, LaysTransparentPicturesOverTheTexture) {
    // The squares cut out have sides 256, 200 and 97: one stays as it is and two are enlarged.
    for (const auto [width, height] :
         {std::array{256, 256}, std::array{300, 200}, std::array{97, 130}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const TRgbImage image = RandomImage(width, height, 30);
        std::vector<Bytes> clear, opaque;
        for (int y = 0; y < height; ++y) {
            Bytes row;
            for (int x = 0; x < width; ++x) {
                const Rgb colour = image.At(x, y);
                row.insert(row.end(), {std::uint8_t(colour[0]), std::uint8_t(colour[1]),
                                       std::uint8_t(colour[2]), 0});
            }
            // The row is copied here before its alpha is raised, so both files hold the same
            // colours. These are noise, which would show in the clear picture if a transparent
            // pixel's colour took any part.
            clear.push_back(row);
            for (std::size_t i = 3; i < row.size(); i += 4) row[i] = 255;
            opaque.push_back(row);
        }
        EXPECT_TRUE(DecodePictureFile(Png(width, height, 8, kRgba, clear)) == TexturedPicture());
        EXPECT_TRUE(DecodePictureFile(Png(width, height, 8, kRgba, opaque)) ==
                    DecodePictureFile(RgbPng(image)));
    }
}

// A browser's bitmap is its pixels: the same crop, scale and transparency
// as a PNG of them gives.
TEST(PictureFile, ScalesPixelsAsAPngOfThemIsScaled) {
    // Squares of 256, 300 and 77: kept, reduced and enlarged.
    for (const auto [width, height] :
         {std::array{256, 256}, std::array{512, 300}, std::array{77, 130}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const TRgbImage image = RandomImage(width, height, 31);
        Bytes rgba;
        std::vector<Bytes> rows;
        for (int y = 0; y < height; ++y) {
            Bytes row;
            for (int x = 0; x < width; ++x) {
                const Rgb colour = image.At(x, y);
                // The alpha changes from pixel to pixel, so scaling has to average partly
                // transparent neighbours, and both ways must do it alike.
                row.insert(row.end(), {std::uint8_t(colour[0]), std::uint8_t(colour[1]),
                                       std::uint8_t(colour[2]), std::uint8_t((x * 5 + y) & 0xFF)});
            }
            rgba.insert(rgba.end(), row.begin(), row.end());
            rows.push_back(row);
        }
        EXPECT_TRUE(ScalePixels(rgba, width, height) ==
                    DecodePictureFile(Png(width, height, 8, kRgba, rows)));
    }
    // Refused in turn: no pixels at all, 12 bytes where 2 x 2 pixels need 16, and a side over
    // 65535 although the number of bytes is right.
    EXPECT_THROW(ScalePixels({}, 0, 0), TPictureFileError);
    EXPECT_THROW(ScalePixels(Bytes(12), 2, 2), TPictureFileError);
    EXPECT_THROW(ScalePixels(Bytes(4 * 70000), 70000, 1), TPictureFileError);
}

// --- Damaged files -----------------------------------------------------------------

bool IsARefusal(const std::string& message) {
    // These are the forms a refusal may take. Sizes and kinds vary, so the longer messages are
    // compared only by their beginning, or by beginning and end.
    const std::string notSupported = ", das nicht unterstützt wird";
    return message == "ist beschädigt" || message == "ist leer" ||
           message == "ist kein PNG- oder JPEG-Bild" || message.starts_with("ist zu groß (") ||
           (message.starts_with("ist ein ") && message.ends_with(notSupported));
}

/// Damaged forms of a few small valid files: cut short, a segment or chunk
/// left out, a byte changed, a palette too short, sizes forged.
std::vector<std::pair<std::string, Bytes>> DamagedFiles() {
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<Bytes> palette(12, Bytes(20));
    for (int y = 0; y < 12; ++y) {
        // Most of these indices lie past the three-entry palette given below, so even the
        // undamaged file exercises that case.
        for (int x = 0; x < 20; ++x) palette[y][x] = std::uint8_t(x * 13 + y * 7);
    }
    const std::pair<std::string, Bytes> valid[] = {
        {"subsampled JPEG", Jpeg(GradientImage(48, 40), 75)},
        {"JPEG", Jpeg(RandomImage(24, 16, 40), 95)},
        {"PNG", RgbPng(RandomImage(30, 20, 41))},
        {"palette PNG", Png(20, 12, 8, kPalette, palette,
                            {{"PLTE", {9, 8, 7, 6, 5, 4, 3, 2, 1}}, {"tRNS", {128}}})},
    };
    for (const auto& [name, file] : valid) {
        const bool jpeg = file[0] == 0xFF;
        // The file as it is goes in too, so the corpus also covers decoding without damage.
        files.emplace_back(name, file);
        // Spreads about 60 cuts over the file, whatever its size: 6000 bytes give a step of 100.
        // The least step of 1 keeps the loop from standing still on a file under 60 bytes. The
        // first cut leaves nothing, an empty file.
        const std::size_t cutStep = std::max<std::size_t>(1, file.size() / 60);
        for (std::size_t size = 0; size < file.size(); size += cutStep) {
            files.emplace_back(name + " cut to " + std::to_string(size),
                               Bytes(file.begin(), file.begin() + size));
        }
        const std::size_t flipStep = std::max<std::size_t>(1, file.size() / 200);
        for (std::size_t at = 0; at < file.size(); at += flipStep) {
            Bytes flipped = file;
            // Odd places have all bits inverted, even ones a single bit, for coarse and slight
            // damage.
            flipped[at] ^= at % 2 ? 0xFF : 0x10;
            files.emplace_back(name + " byte " + std::to_string(at) + " changed", flipped);
        }
        if (jpeg) {
            for (const TSegment& segment : Segments(file)) {
                files.emplace_back(name + " without marker " + std::to_string(segment.marker),
                                   Without(file, segment.at, segment.end));
            }
            const TSegment frame = SegmentOf(file, 0xC0);
            // 65535 x 65535 keeps to the side limit but not to 50 megapixels, 0 x 16 has no
            // pixels, and the other two pass on size but no longer match the coded data.
            for (const auto [width, height] : {std::array{65535, 65535}, std::array{0, 16},
                                               std::array{7, 9000}, std::array{4000, 3}}) {
                Bytes forged = file;
                // After the marker, the length and the precision, five bytes in all, come the
                // height and then the width, high byte first.
                forged[frame.at + 5] = std::uint8_t(height >> 8);
                forged[frame.at + 6] = std::uint8_t(height);
                forged[frame.at + 7] = std::uint8_t(width >> 8);
                forged[frame.at + 8] = std::uint8_t(width);
                files.emplace_back(
                    name + " forged " + std::to_string(width) + " x " + std::to_string(height),
                    forged);
            }
            Bytes frameAlone(file.begin(), file.begin() + 2);
            frameAlone.insert(frameAlone.end(), file.begin() + frame.at, file.begin() + frame.end);
            files.emplace_back(name + " frame header alone", frameAlone);
        } else {
            for (std::size_t at = 8; at + 12 <= file.size();) {
                // A chunk is its data and 12 bytes more: length, type and checksum at 4 each. The
                // first byte is widened before the shift by 24, which could overflow an int.
                const std::size_t end = at + 12 +
                                        (std::size_t(file[at]) << 24 | file[at + 1] << 16 |
                                         file[at + 2] << 8 | file[at + 3]);
                files.emplace_back(name + " without chunk at " + std::to_string(at),
                                   Without(file, at, end));
                at = end;
            }
            for (const auto [width, height] : {std::array{100000, 100000}, std::array{0, 5},
                                               std::array{3000, 20000}, std::array{5, 3000}}) {
                Bytes forged = file;
                for (int i = 0; i < 4; ++i) {
                    // Width and height begin the header chunk's data, after 8 bytes of signature
                    // and 8 of length and type. The chunk's checksum stays that of the old size.
                    forged[16 + i] = std::uint8_t(std::uint32_t(width) >> (24 - 8 * i));
                    forged[20 + i] = std::uint8_t(std::uint32_t(height) >> (24 - 8 * i));
                }
                files.emplace_back(
                    name + " forged " + std::to_string(width) + " x " + std::to_string(height),
                    forged);
            }
        }
    }
    return files;
}

// Each damaged file is refused saying what is wrong, or decodes to the same
// bytes whatever was decoded before it: a noisy photo and a PNG decoded in
// between leave other values in the memory the decoder takes. Run under
// valgrind too (picture_memcheck), which fails it for any value read from
// memory the decoder did not write.
TEST(PictureFileCorpus, DamagedFilesAreRefusedOrDecodeAlike) {
    const Bytes noisyPhoto = Jpeg(RandomImage(80, 64, 50), 60);
    const Bytes noisyPng = RgbPng(RandomImage(40, 40, 51));
    for (const auto& damaged : DamagedFiles()) {
        SCOPED_TRACE(damaged.first);
        const Bytes& file = damaged.second;
        TPicture first;
        // `first` is assigned only if the decoding returns; after a refusal it keeps its initial
        // state and is not looked at.
        const std::string message = MessageOf([&] { first = DecodePictureFile(file); });
        if (message != "(accepted)") {
            EXPECT_TRUE(IsARefusal(message)) << message;
            continue;
        }
        // Both results are dropped: the calls are there for the memory they use and leave behind.
        // They must stand between the two decodings compared, or the second could find the same
        // old values as the first and agree by chance.
        DecodePictureFile(noisyPhoto);
        DecodePictureFile(noisyPng);
        EXPECT_TRUE(DecodePictureFile(file) == first);
    }
}

}  // namespace
}  // namespace kt
