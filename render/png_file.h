// PNG files through libpng, in the desktop builds: the pictures save-frame
// and --frames write, and the decoder the tests compare the backgrounds'
// decoding with.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/picture.h"

namespace kt {

/// Decodes a 256 x 256 PNG into a picture, keeping blue, green and red and
/// setting the fourth byte to 255. Throws std::runtime_error for anything else.
TPicture DecodePng(std::span<const std::uint8_t> png);

/// Encodes the blue, green and red of a picture as an 8-bit RGB PNG, `scale`
/// times as large (kMinPictureScale to kMaxPictureScale): each pixel a
/// scale x scale block of its colour.
std::vector<std::uint8_t> EncodePng(const TPicture& picture, int scale = 1);

}  // namespace kt
