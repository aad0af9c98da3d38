#include "render/picture_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// Declarations only: render/stb_image.cpp holds the decoder.
#define STBI_NO_STDIO
#include <stb_image.h>

#include "text/catalogue.h"
#include "text/format.h"

namespace kt {
namespace {

constexpr int kChannels = 3;  // red, green, blue, as stb_image gives them

constexpr std::array<std::uint8_t, kPictureSignatureBytes> kPngSignature{0x89, 'P',  'N',  'G',
                                                                         '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 3> kJpegSignature{0xFF, 0xD8, 0xFF};

bool StartsWith(std::span<const std::uint8_t> file, std::span<const std::uint8_t> signature) {
    return file.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), file.begin());
}

/// Whether no Huffman table of a JPEG holds more than 256 codes. stb_image
/// trusts the counts it reads and writes past its tables' arrays for more,
/// in reading the header as much as in decoding. Walks the markers as a
/// decoder does: segments by their length, entropy-coded data byte by byte.
bool HuffmanTablesFit(std::span<const std::uint8_t> jpeg) {
    const auto byteAt = [&](std::size_t at) -> int { return at < jpeg.size() ? jpeg[at] : 0; };
    std::size_t at = 2;  // after the start of image
    while (at + 1 < jpeg.size()) {
        const int marker = jpeg[at + 1];
        if (jpeg[at] != 0xFF || marker == 0xFF) {  // coded data, or a fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) return true;  // the end of the image
        // A stuffed zero, and markers without a segment.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        const auto end = at + 2 + static_cast<std::size_t>(byteAt(at + 2) << 8 | byteAt(at + 3));
        if (marker == 0xC4) {
            // Tables follow each other to the segment's end: a class and
            // number, the counts of codes of each length 1 to 16, the codes.
            for (std::size_t table = at + 4; table < end;) {
                int codes = 0;
                for (int length = 1; length <= 16; ++length) codes += byteAt(table + length);
                if (codes > 256) return false;
                table += 17 + codes;
            }
        }
        at = end;
    }
    return true;
}

/// The source pixels one output pixel covers along an axis, with the part of
/// each that it covers in 256ths of a source pixel.
struct TCoverage {
    std::size_t first = 0;             ///< the first source pixel covered
    std::vector<std::uint32_t> parts;  ///< of `first`, `first` + 1, ...
};

/// Along an axis of `side` source pixels, output pixel i covers the interval
/// [i * side, (i + 1) * side) and source pixel s the interval
/// [256 * s, 256 * (s + 1)), both in 256ths of a source pixel.
std::vector<TCoverage> CoverageAlong(int side) {
    std::vector<TCoverage> coverage(kPictureSize);
    for (int i = 0; i < kPictureSize; ++i) {
        const std::int64_t begin = std::int64_t{i} * side;
        const std::int64_t end = begin + side;
        const std::int64_t first = begin / kPictureSize;
        const std::int64_t last = (end - 1) / kPictureSize;
        coverage[i].first = static_cast<std::size_t>(first);
        for (std::int64_t s = first; s <= last; ++s) {
            const std::int64_t from = std::max(begin, s * kPictureSize);
            const std::int64_t to = std::min(end, (s + 1) * kPictureSize);
            coverage[i].parts.push_back(static_cast<std::uint32_t>(to - from));
        }
    }
    return coverage;
}

/// Crops and scales `width` x `height` pixels of red, green and blue bytes,
/// rows packed from the top, as the header says.
TPicture ScalePicture(const std::uint8_t* rgb, int width, int height) {
    const int side = std::min(width, height);
    const std::size_t left = static_cast<std::size_t>(width - side) / 2;
    const std::size_t top = static_cast<std::size_t>(height - side) / 2;
    const std::size_t bytesPerLine = static_cast<std::size_t>(width) * kChannels;
    TPicture picture;
    if (side == kPictureSize) {
        // Each output pixel covers one source pixel whole: the rule's mean is
        // that pixel. The built-in backgrounds, decoded at every start, take
        // this way.
        for (int y = 0; y < kPictureSize; ++y) {
            const std::uint8_t* in = rgb + (top + y) * bytesPerLine + left * kChannels;
            std::uint8_t* out = picture.Row(y);
            for (int x = 0; x < kPictureSize; ++x, in += kChannels, out += 4) {
                out[kRed] = in[0];
                out[kGreen] = in[1];
                out[kBlue] = in[2];
                out[3] = 255;
            }
        }
        return picture;
    }
    // The square is the same along both axes.
    const std::vector<TCoverage> coverage = CoverageAlong(side);
    // The weights of an output pixel add up to side * side (in 65536ths of a
    // source pixel): the mean rounded half up is (2 sum + area) / (2 area).
    const std::uint64_t area = static_cast<std::uint64_t>(side) * side;

    // Sums of one source row over each output column, at most 255 * side;
    // then of the output row, at most 255 * area.
    std::vector<std::uint32_t> rowSums(kPictureSize * kChannels);
    std::vector<std::uint64_t> sums(kPictureSize * kChannels);
    for (int y = 0; y < kPictureSize; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const TCoverage& rows = coverage[y];
        for (std::size_t r = 0; r < rows.parts.size(); ++r) {
            const std::uint8_t* line =
                rgb + (top + rows.first + r) * bytesPerLine + left * kChannels;
            std::fill(rowSums.begin(), rowSums.end(), 0);
            for (int x = 0; x < kPictureSize; ++x) {
                const TCoverage& columns = coverage[x];
                const std::uint8_t* pixel = line + columns.first * kChannels;
                std::uint32_t* sum = &rowSums[x * kChannels];
                for (const std::uint32_t part : columns.parts) {
                    for (int c = 0; c < kChannels; ++c) sum[c] += part * pixel[c];
                    pixel += kChannels;
                }
            }
            const std::uint64_t rowPart = rows.parts[r];
            for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += rowPart * rowSums[i];
        }
        std::uint8_t* out = picture.Row(y);
        for (int x = 0; x < kPictureSize; ++x, out += 4) {
            const std::uint64_t* sum = &sums[x * kChannels];
            out[kRed] = static_cast<std::uint8_t>((2 * sum[0] + area) / (2 * area));
            out[kGreen] = static_cast<std::uint8_t>((2 * sum[1] + area) / (2 * area));
            out[kBlue] = static_cast<std::uint8_t>((2 * sum[2] + area) / (2 * area));
            out[3] = 255;
        }
    }
    return picture;
}

}  // namespace

bool HasPictureSignature(std::span<const std::uint8_t> file) {
    return StartsWith(file, kPngSignature) || StartsWith(file, kJpegSignature);
}

TPictureFileSize CheckPictureFile(std::span<const std::uint8_t> file) {
    if (file.empty()) throw TPictureFileError(kPictureEmptyText);
    // stb_image counts bytes in an int.
    if (file.size() > static_cast<std::size_t>(INT_MAX))
        throw TPictureFileError(kPictureTooLargeText);
    // Files that begin as a PNG or a JPEG does but cannot be read are damaged.
    if (StartsWith(file, kJpegSignature) && !HuffmanTablesFit(file)) {
        throw TPictureFileError(kPictureDamagedText);
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                               &channels)) {
        throw TPictureFileError(HasPictureSignature(file) ? kPictureDamagedText
                                                          : kPictureNotPngOrJpegText);
    }
    if (width <= 0 || height <= 0) throw TPictureFileError(kPictureDamagedText);
    if (std::int64_t{width} * height > kMaxPictureFilePixels) {
        throw TPictureFileError(
            Format(kPictureTooManyPixelsText, {std::to_string(width), std::to_string(height),
                                               std::to_string(kMaxPictureFilePixels / 1'000'000)}));
    }
    return {width, height};
}

TPicture DecodePictureFile(std::span<const std::uint8_t> file) {
    const TPictureFileSize size = CheckPictureFile(file);
    int width = 0, height = 0, channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> rgb(
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                              &channels, kChannels),
        stbi_image_free);
    if (!rgb) {
        // Memory a large picture cannot have is no fault of the file.
        if (std::string_view(stbi_failure_reason()) == "outofmem") throw std::bad_alloc();
        throw TPictureFileError(kPictureDamagedText);
    }
    if (width != size.width || height != size.height) throw TPictureFileError(kPictureDamagedText);
    return ScalePicture(rgb.get(), width, height);
}

}  // namespace kt
