#include "render/picture.h"

#include <cstring>

namespace kt {

// The page copies its picture out at every frame it shows: four bytes a
// pixel go as one word, which compilers turn into vector shuffles.
void CopyRgb(const TPicture& picture, std::uint8_t* out, bool alpha) {
    static_assert(kBlue == 0 && kGreen == 1 && kRed == 2);
    if (alpha) {
        const std::uint8_t* in = picture.Row(0);
        for (int i = 0; i < kPictureSize * kPictureSize; ++i, in += 4, out += 4) {
            std::uint32_t pixel;
            std::memcpy(&pixel, in, 4);
            // Little-endian words: blue, green, red, fourth become red, green, blue, 255.
            pixel = (pixel & 0x0000FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16) |
                    0xFF000000u;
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

}  // namespace kt
