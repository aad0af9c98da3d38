// Pictures the render tests compose and copy: each pixel tells where it
// came from, so that a pixel out of place shows as a wrong number.
#pragma once

#include <cstdint>

#include "render/picture.h"

namespace kt::test {

/// A picture whose pixel (x, y) is red x and green y, its blue
/// `blue(x, y)` and its fourth byte `fourth`.
template <typename TBlue>
TPicture CoordinatePicture(TBlue blue, std::uint8_t fourth) {
    TPicture picture;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            std::uint8_t* p = picture.Row(y) + 4 * x;
            p[kRed] = static_cast<std::uint8_t>(x);
            p[kGreen] = static_cast<std::uint8_t>(y);
            p[kBlue] = static_cast<std::uint8_t>(blue(x, y));
            p[3] = fourth;
        }
    }
    return picture;
}

}  // namespace kt::test
