#include "render/picture.h"

#include <cstring>

namespace kt {

// The page copies its picture out at every frame it shows: four bytes a
// pixel go as one word, which compilers turn into vector shuffles.
namespace {

// A pixel of the picture as a canvas takes it. Little-endian words: blue,
// green, red, fourth become red, green, blue, 255.
std::uint32_t CanvasPixel(const std::uint8_t* in) {
    static_assert(kBlue == 0 && kGreen == 1 && kRed == 2);
    std::uint32_t pixel;
    std::memcpy(&pixel, in, 4);
    return (pixel & 0x0000FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16) | 0xFF000000u;
}

}  // namespace

void CopyRgb(const TPicture& picture, std::uint8_t* out, bool alpha) {
    if (alpha) {
        const std::uint8_t* in = picture.Row(0);
        for (int i = 0; i < kPictureSize * kPictureSize; ++i, in += 4, out += 4) {
            const std::uint32_t pixel = CanvasPixel(in);
            std::memcpy(out, &pixel, 4);
        }
        return;
    }
    for (int y = 0; y < kPictureSize; ++y) {
        const std::uint8_t* in = picture.Row(y);
        for (int x = 0; x < kPictureSize; ++x, in += 4) {
            *out++ = in[kRed];
            *out++ = in[kGreen];
            *out++ = in[kBlue];
        }
    }
}

// Each row is widened once and copied for the rows below it: the picture
// is read once, and most of what is written is a block copy. The scale is
// a constant of each loop, which compilers turn into vector shuffles.
template <int Scale>
void CopyRgbaScaledBy(const TPicture& picture, std::uint8_t* out) {
    constexpr std::size_t kRowBytes = std::size_t{4} * kPictureSize * Scale;
    for (int y = 0; y < kPictureSize; ++y) {
        const std::uint8_t* in = picture.Row(y);
        std::uint8_t* row = out;
        for (int x = 0; x < kPictureSize; ++x, in += 4, row += 4 * Scale) {
            const std::uint32_t pixel = CanvasPixel(in);
            std::uint32_t block[Scale];
            for (std::uint32_t& word : block) word = pixel;
            std::memcpy(row, block, sizeof block);
        }
        for (int i = 1; i < Scale; ++i) std::memcpy(out + i * kRowBytes, out, kRowBytes);
        out += Scale * kRowBytes;
    }
}

void CopyRgbaScaled(const TPicture& picture, std::uint8_t* out, int scale) {
    switch (scale) {
        case 1:
            return CopyRgb(picture, out, true);
        case 2:
            return CopyRgbaScaledBy<2>(picture, out);
        case 3:
            return CopyRgbaScaledBy<3>(picture, out);
        case 4:
            return CopyRgbaScaledBy<4>(picture, out);
        default:
            break;
    }
    const std::size_t rowBytes = std::size_t{4} * kPictureSize * static_cast<std::size_t>(scale);
    for (int y = 0; y < kPictureSize; ++y) {
        const std::uint8_t* in = picture.Row(y);
        std::uint8_t* row = out;
        for (int x = 0; x < kPictureSize; ++x, in += 4) {
            const std::uint32_t pixel = CanvasPixel(in);
            for (int i = 0; i < scale; ++i, row += 4) std::memcpy(row, &pixel, 4);
        }
        for (int i = 1; i < scale; ++i) std::memcpy(out + i * rowBytes, out, rowBytes);
        out += static_cast<std::size_t>(scale) * rowBytes;
    }
}

}  // namespace kt
