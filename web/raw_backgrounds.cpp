// The background pictures for the build without a PNG decoder: their pixels
// were decoded when the program was built (web/raw_pictures.py), into the
// bytes DecodePng gives, so that every frame equals the desktop program's.
#include <algorithm>

#include "raw_pictures.h"
#include "render/backgrounds.h"

namespace kt {

namespace {

TPicture FromPixels(const std::uint8_t (&pixels)[TPicture::kBytesPerLine * kPictureSize]) {
    TPicture picture;
    std::copy(std::begin(pixels), std::end(pixels), picture.Row(0));
    return picture;
}

}  // namespace

const TPicture& TexturedPicture() {
    static const TPicture picture = FromPixels(kTexturedPixels);
    return picture;
}

const TPicture& PlainPicture() {
    static const TPicture picture = FromPixels(kPlainPixels);
    return picture;
}

}  // namespace kt
