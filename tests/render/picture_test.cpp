#include "render/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/pictures.h"

namespace kt {
namespace {

// A picture whose every pixel tells where it came from, its fourth byte not
// opaque: copies must set alpha themselves.
TPicture CoordinatePicture() {
    return test::CoordinatePicture([](int x, int y) { return x ^ y; }, 7);
}

TEST(Picture, CopiesAsFilesAndCanvasesTakeIt) {
    const TPicture picture = CoordinatePicture();
    std::vector<std::uint8_t> rgb(3 * kPictureSize * kPictureSize);
    std::vector<std::uint8_t> rgba(4 * kPictureSize * kPictureSize);
    CopyRgb(picture, rgb.data(), false);
    CopyRgb(picture, rgba.data(), true);
    for (const auto [x, y] :
         {std::array{0, 0}, std::array{255, 0}, std::array{17, 200}, std::array{255, 255}}) {
        const auto i =
            static_cast<std::size_t>(x) + std::size_t{kPictureSize} * static_cast<std::size_t>(y);
        const std::uint8_t expected[] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                         static_cast<std::uint8_t>(x ^ y)};
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(rgb[3 * i + c], expected[c]) << x << ", " << y;
            EXPECT_EQ(rgba[4 * i + c], expected[c]) << x << ", " << y;
        }
        EXPECT_EQ(rgba[4 * i + 3], 255);
    }
}

// Each pixel becomes a block of scale x scale pixels, the blocks in the
// picture's order: what a canvas of the view's own device pixels shows.
TEST(Picture, ScaledCopyIsBlocksOfTheCanvasCopy) {
    const TPicture picture = CoordinatePicture();
    std::vector<std::uint8_t> rgba(4 * kPictureSize * kPictureSize);
    CopyRgb(picture, rgba.data(), true);
    for (const int scale : {1, 2, 3, 5}) {
        const int side = kPictureSize * scale;
        std::vector<std::uint8_t> scaled(4 * static_cast<std::size_t>(side) * side + 4, 0xAB);
        CopyRgbaScaled(picture, scaled.data(), scale);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const std::size_t at = 4 * static_cast<std::size_t>(x + side * y);
                const std::size_t from =
                    4 * static_cast<std::size_t>(x / scale + kPictureSize * (y / scale));
                for (int c = 0; c < 4; ++c) {
                    if (scaled[at + c] != rgba[from + c]) {
                        FAIL() << "scale " << scale << ": pixel (" << x << ", " << y << ")";
                    }
                }
            }
        }
        // Nothing is written past its end.
        EXPECT_EQ(scaled[scaled.size() - 1], 0xAB) << scale;
    }
}

}  // namespace
}  // namespace kt
