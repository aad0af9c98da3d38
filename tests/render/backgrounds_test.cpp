// The built-in backgrounds as every build decodes them, the page's under
// node among them: the same bytes as always, so every frame over them is.
#include "render/backgrounds.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

namespace kt {
namespace {

// FNV-1a, 64 bits: enough to tell any change of the pictures' bytes.
std::uint64_t Digest(std::span<const std::uint8_t> bytes) {
    std::uint64_t digest = 0xcbf29ce484222325;
    for (const std::uint8_t byte : bytes) digest = (digest ^ byte) * 0x100000001b3;
    return digest;
}

// The digest of the bytes libpng gives for assets/textured.png, which the
// page carried raw before it decoded the PNG itself.
TEST(Backgrounds, TheTexturedOneDecodesToTheBytesItAlwaysHad) {
    EXPECT_EQ(Digest(TexturedPicture().Bytes()), 0x223c9f543c0666e9u);
}

TEST(Backgrounds, ThePlainOneIsTurquoise) {
    for (int y = 0; y < kPictureSize; ++y) {
        const std::uint8_t* pixel = PlainPicture().Row(y);
        for (int x = 0; x < kPictureSize; ++x, pixel += 4) {
            ASSERT_EQ((std::array<int, 4>{pixel[kRed], pixel[kGreen], pixel[kBlue], pixel[3]}),
                      (std::array<int, 4>{26, 201, 220, 255}))
                << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace kt
