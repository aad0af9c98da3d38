/*
 * Converts between PNG bytes in memory and four-byte pixels through libpng's simplified interface.
 * Both directions set the version of a zeroed png_image before the first call, and turn a failed
 * call into an exception with libpng's message. Reading checks the size between its two calls,
 * before any pixel is written.
 */
#include "render/png_file.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace kt {

TPicture DecodePng(std::span<const std::uint8_t> png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        throw std::runtime_error(std::string("PNG: ") + image.message);
    }
    if (image.width != kPictureSize || image.height != kPictureSize) {
        // The begun read holds memory that only the finishing call would release, so leaving early
        // has to free it here.
        png_image_free(&image);
        throw std::runtime_error("PNG: the picture is not 256 x 256 pixels");
    }
    // Set after the header is read, since that call fills in the file's own format; libpng
    // converts to this one.
    image.format = PNG_FORMAT_BGRA;
    TPicture picture;
    // Opaque pictures come out with 255 in the fourth byte.
    if (!png_image_finish_read(&image, nullptr, picture.Row(0), TPicture::kBytesPerLine, nullptr)) {
        throw std::runtime_error(std::string("PNG: ") + image.message);
    }
    return picture;
}

std::vector<std::uint8_t> EncodePng(const TPicture& picture, int scale) {
    // The simple write interface wants packed rows; ours carry a fourth byte.
    const std::size_t side = static_cast<std::size_t>(kPictureSize) * scale;
    std::vector<std::uint8_t> rgb(3 * side * side);
    // Each row widened once, then copied down its block.
    const std::size_t rowBytes = 3 * side;
    for (int y = 0; y < kPictureSize; ++y) {
        // At scale 2 a row takes 1536 bytes, so y = 1 starts at byte 3072, below the two rows of y
        // = 0.
        std::uint8_t* out = rgb.data() + static_cast<std::size_t>(y) * scale * rowBytes;
        std::uint8_t* pixel = out;
        const std::uint8_t* in = picture.Row(y);
        for (int x = 0; x < kPictureSize; ++x, in += 4) {
            for (int copy = 0; copy < scale; ++copy) {
                *pixel++ = in[kRed];
                *pixel++ = in[kGreen];
                *pixel++ = in[kBlue];
            }
        }
        for (int copy = 1; copy < scale; ++copy) std::memcpy(out + copy * rowBytes, out, rowBytes);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the length needed; the second one writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("PNG: ") + image.message);
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("PNG: ") + image.message);
    }
    out.resize(size);
    return out;
}

}  // namespace kt
