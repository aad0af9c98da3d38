#include "render/picture_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// Declarations only: render/stb_image.cpp holds the decoder.
#define STBI_NO_STDIO
#include <stb_image.h>

#include "render/backgrounds.h"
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

[[noreturn]] void Damaged() {
    throw TPictureFileError(kPictureDamagedText);
}

[[noreturn]] void NotSupported(const char* kind) {
    throw TPictureFileError(Format(kPictureNotSupportedText, {kind}));
}

std::uint32_t BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 8 | bytes[at + 1];
}

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return BigEndian16(bytes, at) << 16 | BigEndian16(bytes, at + 2);
}

// --- PNG --------------------------------------------------------------------------

enum : int { kPngGrey = 0, kPngTrueColour = 2, kPngPalette = 3, kPngGreyAlpha = 4, kPngRgba = 6 };

struct TPngHeader {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colour = 0;
};

/// The header chunk, which must come first, with a combination of colour
/// type and bit depth that PNG allows.
TPngHeader ReadPngHeader(std::span<const std::uint8_t> png) {
    constexpr std::size_t kHeaderEnd = 8 + 8 + 13;
    if (png.size() < kHeaderEnd || BigEndian32(png, 8) != 13 ||
        !std::equal(png.begin() + 12, png.begin() + 16, "IHDR")) {
        Damaged();
    }
    TPngHeader header{BigEndian32(png, 16), BigEndian32(png, 20), png[24], png[25]};
    const int depth = header.bitDepth;
    const bool lowDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    const bool depthFits = header.colour == kPngGrey      ? lowDepth || depth == 16
                           : header.colour == kPngPalette ? lowDepth
                           : header.colour == kPngTrueColour || header.colour == kPngGreyAlpha ||
                                   header.colour == kPngRgba
                               ? depth == 8 || depth == 16
                               : false;
    if (!depthFits || png[26] != 0 || png[27] != 0 || png[28] > 1) Damaged();
    if (header.width == 0 || header.height == 0 || header.width > INT32_MAX ||
        header.height > INT32_MAX) {
        Damaged();
    }
    return header;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

/// A PNG as the decoder is given it, and whether its pixels may be
/// transparent.
struct TPreparedPng {
    std::vector<std::uint8_t> padded;  ///< the file with its palette padded; empty if unchanged
    bool alpha = false;
};

/// stb_image keeps a palette in an array it does not clear and reads it at
/// any index the pixels give. A palette of fewer than 256 colours is padded
/// to 256 with black in a copy of the file, so that an index past the
/// palette is black. Its transparency may give no more entries than the
/// palette has. Chunks are walked as long as they fit the file; the decoder
/// refuses one that does not.
TPreparedPng PreparePng(std::span<const std::uint8_t> png, const TPngHeader& header) {
    TPreparedPng prepared;
    prepared.alpha = header.colour == kPngGreyAlpha || header.colour == kPngRgba;
    std::size_t paletteEntries = 0;
    std::vector<std::size_t> shortPalettes;  // where their chunks begin
    for (std::size_t at = 8; png.size() - at >= 12;) {
        const std::uint32_t length = BigEndian32(png, at);
        if (length > png.size() - at - 12) break;
        const std::string_view type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        if (type == "PLTE") {
            if (length == 0 || length % 3 != 0 || length > 3 * 256) Damaged();
            paletteEntries = length / 3;
            if (header.colour == kPngPalette && paletteEntries < 256) shortPalettes.push_back(at);
        } else if (type == "tRNS") {
            if (header.colour == kPngPalette && length > paletteEntries) Damaged();
            prepared.alpha = true;
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (shortPalettes.empty()) return prepared;
    std::vector<std::uint8_t>& out = prepared.padded;
    out.reserve(png.size() + shortPalettes.size() * 3 * 256);
    std::size_t copied = 0;
    for (const std::size_t at : shortPalettes) {
        const std::size_t length = BigEndian32(png, at);
        out.insert(out.end(), png.begin() + copied, png.begin() + at);
        const std::size_t typeAt = out.size() + 4;
        out.insert(out.end(), {0x00, 0x00, 0x03, 0x00, 'P', 'L', 'T', 'E'});
        out.insert(out.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        out.resize(out.size() + 3 * 256 - length, 0);
        const std::uint32_t crc = Crc32(&out[typeAt], out.size() - typeAt);
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(crc >> shift));
        copied = at + 12 + length;
    }
    out.insert(out.end(), png.begin() + copied, png.end());
    return prepared;
}

// --- JPEG -------------------------------------------------------------------------

/// More scans than any encoder writes (a progressive JPEG has about ten);
/// each costs a pass over the whole picture.
constexpr int kMaxJpegScans = 100;

/// The Exif orientation of a TIFF structure (the APP1 segment after its
/// "Exif\0\0"): the tag 0x0112 of its first directory, 1 to 8; 1 when it is
/// missing, malformed or out of range. Every offset is checked against the
/// segment.
int ExifOrientation(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < 8) return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    const auto read16 = [&](std::size_t at) -> std::uint32_t {
        return little ? tiff[at] | std::uint32_t{tiff[at + 1]} << 8 : BigEndian16(tiff, at);
    };
    const auto read32 = [&](std::size_t at) -> std::uint32_t {
        return little ? read16(at) | read16(at + 2) << 16 : BigEndian32(tiff, at);
    };
    if (read16(2) != 42) return 1;
    const std::uint64_t directory = read32(4);
    if (directory + 2 > tiff.size()) return 1;
    const std::uint32_t entries = read16(directory);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = directory + 2 + 12 * i;
        if (entry + 12 > tiff.size()) break;
        if (read16(entry) != 0x0112) continue;
        constexpr std::uint32_t kShort = 3;
        if (read16(entry + 2) != kShort || read32(entry + 4) != 1) return 1;
        const std::uint32_t orientation = read16(entry + 8);
        return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 1;
    }
    return 1;
}

struct TJpegComponent {
    int id = 0, horizontal = 1, vertical = 1, quantTable = 0;
    bool scanned = false;  ///< by a scan that decodes its first values
};

/// What a walk over a JPEG's markers found.
struct TJpegLayout {
    bool progressive = false;
    int width = 0, height = 0;
    std::vector<TJpegComponent> components;  ///< empty until the frame's header
    int scans = 0;
    bool ended = false;  ///< by the end-of-image marker
    int orientation = 1;
};

/// Walks the markers of a JPEG as a decoder does, segments by their length
/// and entropy-coded data byte by byte, to the frame's header when
/// `headerOnly`, else to the end of the image. Throws for the kinds of JPEG
/// that are not supported, and as damaged for what is not a JPEG's
/// structure or would have the decoder read what it never wrote:
/// - a segment that does not fit the file, or a second frame header;
/// - a Huffman table of more than 256 codes (stb_image writes past its
///   arrays for more);
/// - a scan of a component before its quantization table is defined, or
///   before the Huffman tables it decodes with are;
/// - more than kMaxJpegScans scans.
TJpegLayout WalkJpeg(std::span<const std::uint8_t> jpeg, bool headerOnly) {
    TJpegLayout layout;
    unsigned quantTables = 0, dcTables = 0, acTables = 0;  // defined, a bit each
    std::size_t at = 2;                                    // after the start of image
    while (at < jpeg.size()) {
        if (jpeg[at] != 0xFF) {  // coded data
            ++at;
            continue;
        }
        while (at + 1 < jpeg.size() && jpeg[at + 1] == 0xFF) ++at;  // fill bytes
        if (at + 1 >= jpeg.size()) break;
        const int marker = jpeg[at + 1];
        // A stuffed zero, restart markers, and the one other without a segment.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9) {
            layout.ended = true;
            break;
        }
        if (marker == 0xC3) NotSupported(kLosslessJpegText);
        if ((marker >= 0xC5 && marker <= 0xC7) || marker == 0xDE || marker == 0xDF) {
            NotSupported(kHierarchicalJpegText);
        }
        if ((marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF) ||
            marker == 0xCC) {
            NotSupported(kArithmeticJpegText);
        }
        if (jpeg.size() - at < 4) Damaged();
        const std::size_t length = BigEndian16(jpeg, at + 2);
        if (length < 2 || length > jpeg.size() - at - 2) Damaged();
        const std::span<const std::uint8_t> segment = jpeg.subspan(at + 4, length - 2);
        at += 2 + length;
        if (marker == 0xDB) {  // quantization tables
            for (std::size_t table = 0; table < segment.size();) {
                const int precision = segment[table] >> 4, number = segment[table] & 15;
                if (precision > 1 || number > 3) Damaged();
                table += 1 + 64 * static_cast<std::size_t>(precision + 1);
                if (table > segment.size()) Damaged();
                quantTables |= 1u << number;
            }
        } else if (marker == 0xC4) {  // Huffman tables
            for (std::size_t table = 0; table < segment.size();) {
                const int kind = segment[table] >> 4, number = segment[table] & 15;
                if (kind > 1 || number > 3 || segment.size() - table < 17) Damaged();
                std::size_t codes = 0;
                for (int length = 1; length <= 16; ++length) codes += segment[table + length];
                if (codes > 256) Damaged();
                table += 17 + codes;
                if (table > segment.size()) Damaged();
                (kind == 0 ? dcTables : acTables) |= 1u << number;
            }
        } else if (marker >= 0xC0 && marker <= 0xC2) {  // the frame's header
            if (!layout.components.empty() || segment.size() < 6) Damaged();
            const int precision = segment[0];
            if (precision == 12) NotSupported(kTwelveBitJpegText);
            if (precision != 8) Damaged();
            layout.progressive = marker == 0xC2;
            layout.height = static_cast<int>(BigEndian16(segment, 1));
            layout.width = static_cast<int>(BigEndian16(segment, 3));
            const std::size_t count = segment[5];
            if ((count != 1 && count != 3 && count != 4) || segment.size() != 6 + 3 * count) {
                Damaged();
            }
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* c = &segment[6 + 3 * i];
                TJpegComponent component{c[0], c[1] >> 4, c[1] & 15, c[2]};
                if (component.horizontal < 1 || component.horizontal > 4 ||
                    component.vertical < 1 || component.vertical > 4 || component.quantTable > 3) {
                    Damaged();
                }
                layout.components.push_back(component);
            }
            if (layout.width == 0 || layout.height == 0) Damaged();
            if (headerOnly) return layout;
        } else if (marker == 0xDA) {  // a scan
            if (layout.components.empty() || ++layout.scans > kMaxJpegScans) Damaged();
            const std::size_t count = segment.empty() ? 0 : segment[0];
            if (count < 1 || count > layout.components.size() || segment.size() != 4 + 2 * count) {
                Damaged();
            }
            const int first = segment[1 + 2 * count], high = segment[3 + 2 * count] >> 4;
            for (std::size_t i = 0; i < count; ++i) {
                const int id = segment[1 + 2 * i];
                const int dc = segment[2 + 2 * i] >> 4, ac = segment[2 + 2 * i] & 15;
                const auto component =
                    std::find_if(layout.components.begin(), layout.components.end(),
                                 [&](const TJpegComponent& c) { return c.id == id; });
                if (component == layout.components.end()) Damaged();
                // Baseline scans decode both kinds of value; a progressive
                // one the DC values (first, or refined without a table) or
                // AC values.
                const bool needsDc = !layout.progressive || (first == 0 && high == 0);
                const bool needsAc = !layout.progressive || first > 0;
                if (!(quantTables >> component->quantTable & 1) ||
                    (needsDc && (dc > 3 || !(dcTables >> dc & 1))) ||
                    (needsAc && (ac > 3 || !(acTables >> ac & 1)))) {
                    Damaged();
                }
                if (!layout.progressive || (first == 0 && high == 0)) component->scanned = true;
            }
        } else if (marker == 0xE1 && layout.orientation == 1 && segment.size() >= 6 &&
                   std::equal(segment.begin(), segment.begin() + 6, "Exif\0\0")) {
            layout.orientation = ExifOrientation(segment.subspan(6));
        } else if (marker == 0xDD || marker == 0xDC) {  // restart interval, number of lines
            if (segment.size() != 2) Damaged();
        } else if (!(marker >= 0xE0 && marker <= 0xEF) && marker != 0xFE) {
            Damaged();  // no marker a decoder knows
        }
    }
    if (layout.components.empty()) Damaged();
    return layout;
}

/// Whether every component of the frame is decoded by some scan: the
/// decoder would show what it never wrote for one that is not.
bool EveryComponentScanned(const TJpegLayout& layout) {
    return layout.scans > 0 && std::all_of(layout.components.begin(), layout.components.end(),
                                           [](const TJpegComponent& c) { return c.scanned; });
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

/// A decoded picture as it is shown: its pixel (x, y) lies at
/// origin + x * xStep + y * yStep, so that Exif's turns and mirrors cost no
/// copy.
struct TShownPixels {
    const std::uint8_t* origin = nullptr;
    std::ptrdiff_t xStep = 0, yStep = 0;
    int width = 0, height = 0;
};

/// Stored rows of `width` x `height` pixels of `channels` bytes, shown as
/// Exif's `orientation` says: 1 as stored, 2 mirrored left to right, 3
/// turned half round, 4 mirrored top to bottom, 5 mirrored about the
/// diagonal from the top left, 6 turned a quarter clockwise, 7 mirrored about
/// the other diagonal, 8 turned a quarter anticlockwise.
TShownPixels Shown(const std::uint8_t* stored, int width, int height, int channels,
                   int orientation) {
    const std::ptrdiff_t pixel = channels, line = std::ptrdiff_t{width} * channels;
    const std::ptrdiff_t right = (width - 1) * pixel, bottom = (height - 1) * line;
    struct TWay {
        std::ptrdiff_t origin, xStep, yStep;
    };
    const TWay ways[] = {
        {0, pixel, line},
        {right, -pixel, line},
        {right + bottom, -pixel, -line},
        {bottom, pixel, -line},
        {0, line, pixel},
        {bottom, -line, pixel},
        {right + bottom, -line, -pixel},
        {right, line, -pixel},
    };
    const TWay& way = ways[orientation - 1];
    const bool turned = orientation >= 5;
    return {stored + way.origin, way.xStep, way.yStep, turned ? height : width,
            turned ? width : height};
}

/// Crops and scales the shown pixels, of red, green and blue bytes, with an
/// alpha byte after them when `kAlpha`, laid over `under` then.
template <bool kAlpha>
TPicture ScalePicture(const TShownPixels& source, const TPicture* under) {
    constexpr int kSums = kAlpha ? 4 : 3;  // colours, weighted by alpha, and alpha
    const int side = std::min(source.width, source.height);
    const std::size_t left = static_cast<std::size_t>(source.width - side) / 2;
    const std::size_t top = static_cast<std::size_t>(source.height - side) / 2;
    const auto at = [&](std::size_t x, std::size_t y) {
        return source.origin + static_cast<std::ptrdiff_t>(x) * source.xStep +
               static_cast<std::ptrdiff_t>(y) * source.yStep;
    };
    const int channel[3] = {kRed, kGreen, kBlue};
    TPicture picture;
    if (side == kPictureSize) {
        // Each output pixel covers one source pixel whole: the rule's mean is
        // that pixel. The built-in backgrounds, decoded at every start, take
        // this way.
        for (int y = 0; y < kPictureSize; ++y) {
            std::uint8_t* out = picture.Row(y);
            for (int x = 0; x < kPictureSize; ++x, out += 4) {
                const std::uint8_t* in = at(left + x, top + y);
                for (int c = 0; c < 3; ++c) {
                    if constexpr (kAlpha) {
                        const int alpha = in[3], below = under->Row(y)[4 * x + channel[c]];
                        out[channel[c]] = static_cast<std::uint8_t>(
                            (2 * (alpha * in[c] + (255 - alpha) * below) + 255) / 510);
                    } else {
                        out[channel[c]] = in[c];
                    }
                }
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

    // Sums of one source row over each output column, at most 255 * 255 *
    // side; then of the output row, at most 255 * 255 * area.
    std::vector<std::uint32_t> rowSums(kPictureSize * kSums);
    std::vector<std::uint64_t> sums(kPictureSize * kSums);
    for (int y = 0; y < kPictureSize; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const TCoverage& rows = coverage[y];
        for (std::size_t r = 0; r < rows.parts.size(); ++r) {
            std::fill(rowSums.begin(), rowSums.end(), 0);
            for (int x = 0; x < kPictureSize; ++x) {
                const TCoverage& columns = coverage[x];
                const std::uint8_t* pixel = at(left + columns.first, top + rows.first + r);
                std::uint32_t* sum = &rowSums[x * kSums];
                for (const std::uint32_t part : columns.parts) {
                    if constexpr (kAlpha) {
                        const std::uint32_t weight = part * pixel[3];
                        for (int c = 0; c < 3; ++c) sum[c] += weight * pixel[c];
                        sum[3] += weight;
                    } else {
                        for (int c = 0; c < 3; ++c) sum[c] += part * pixel[c];
                    }
                    pixel += source.xStep;
                }
            }
            const std::uint64_t rowPart = rows.parts[r];
            for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += rowPart * rowSums[i];
        }
        std::uint8_t* out = picture.Row(y);
        for (int x = 0; x < kPictureSize; ++x, out += 4) {
            const std::uint64_t* sum = &sums[x * kSums];
            for (int c = 0; c < 3; ++c) {
                if constexpr (kAlpha) {
                    // As if each source pixel were laid over the background's
                    // pixel here, then averaged.
                    const std::uint64_t whole = 255 * area;
                    const std::uint64_t below = under->Row(y)[4 * x + channel[c]];
                    const std::uint64_t value = sum[c] + below * (whole - sum[3]);
                    out[channel[c]] = static_cast<std::uint8_t>((2 * value + whole) / (2 * whole));
                } else {
                    out[channel[c]] = static_cast<std::uint8_t>((2 * sum[c] + area) / (2 * area));
                }
            }
            out[3] = 255;
        }
    }
    return picture;
}

using TDecoded = std::unique_ptr<stbi_uc, void (*)(void*)>;

/// The file's pixels as stb_image decodes them, of `channels` bytes each.
TDecoded DecodeWithStb(std::span<const std::uint8_t> file, int channels,
                       const TPictureFileSize& size) {
    int width = 0, height = 0, stored = 0;
    TDecoded pixels(stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width,
                                          &height, &stored, channels),
                    stbi_image_free);
    if (!pixels) {
        // Memory a large picture cannot have is no fault of the file.
        if (std::string_view(stbi_failure_reason()) == "outofmem") throw std::bad_alloc();
        Damaged();
    }
    if (width != size.width || height != size.height) Damaged();
    return pixels;
}

std::size_t HashOf(const stbi_uc* pixels, const TPictureFileSize& size, int channels) {
    const std::size_t bytes = static_cast<std::size_t>(size.width) * size.height * channels;
    return std::hash<std::string_view>()({reinterpret_cast<const char*>(pixels), bytes});
}

// Refuses a picture of `width` x `height` pixels that is too large.
void CheckSize(std::uint32_t width, std::uint32_t height) {
    const auto tooLarge = [&](const char* text, std::int64_t most) {
        return TPictureFileError(
            Format(text, {std::to_string(width), std::to_string(height), std::to_string(most)}));
    };
    if (width > kMaxPictureFileSide || height > kMaxPictureFileSide) {
        throw tooLarge(kPictureSideTooLongText, kMaxPictureFileSide);
    }
    if (std::int64_t{width} * height > kMaxPictureFilePixels) {
        throw tooLarge(kPictureTooManyPixelsText, kMaxPictureFilePixels / 1'000'000);
    }
}

}  // namespace

bool HasPictureSignature(std::span<const std::uint8_t> file) {
    return StartsWith(file, kPngSignature) || StartsWith(file, kJpegSignature);
}

TPictureFileSize CheckPictureFile(std::span<const std::uint8_t> file) {
    if (file.empty()) throw TPictureFileError(kPictureEmptyText);
    if (!HasPictureSignature(file)) throw TPictureFileError(kPictureNotPngOrJpegText);
    // stb_image counts bytes in an int.
    if (file.size() > static_cast<std::size_t>(INT_MAX) - 2) {
        throw TPictureFileError(kPictureTooLargeText);
    }
    std::uint32_t width = 0, height = 0;
    if (StartsWith(file, kPngSignature)) {
        const TPngHeader header = ReadPngHeader(file);
        width = header.width;
        height = header.height;
    } else {
        const TJpegLayout layout = WalkJpeg(file, true);
        width = static_cast<std::uint32_t>(layout.width);
        height = static_cast<std::uint32_t>(layout.height);
    }
    CheckSize(width, height);
    return {static_cast<int>(width), static_cast<int>(height)};
}

TPicture DecodePictureFile(std::span<const std::uint8_t> file) {
    const TPictureFileSize size = CheckPictureFile(file);
    if (StartsWith(file, kPngSignature)) {
        const TPreparedPng png = PreparePng(file, ReadPngHeader(file));
        const int channels = png.alpha ? 4 : kChannels;
        const TDecoded pixels =
            DecodeWithStb(png.padded.empty() ? file : png.padded, channels, size);
        const TShownPixels shown = Shown(pixels.get(), size.width, size.height, channels, 1);
        // The textured picture is an opaque PNG: decoding it asks for no picture.
        return png.alpha ? ScalePicture<true>(shown, &TexturedPicture())
                         : ScalePicture<false>(shown, nullptr);
    }
    const TJpegLayout layout = WalkJpeg(file, false);
    if (!EveryComponentScanned(layout)) Damaged();
    if (layout.ended) {
        const TDecoded pixels = DecodeWithStb(file, kChannels, size);
        return ScalePicture<false>(
            Shown(pixels.get(), size.width, size.height, kChannels, layout.orientation), nullptr);
    }
    // Without its end-of-image marker, a JPEG is taken when its data is all
    // there: when what follows it makes no difference to its pixels. It is
    // decoded once with the marker right after it, the decoder reading zero
    // bits past the end, and once with other bits before the marker.
    // A 0xFF at the end, the first byte of the marker, is a fill byte.
    std::size_t data = file.size();
    while (file[data - 1] == 0xFF) --data;
    std::vector<std::uint8_t> ended(file.begin(), file.begin() + data);
    ended.insert(ended.end(), {0xFF, 0xD9});
    TPicture picture;
    std::size_t hash = 0;
    {
        const TDecoded pixels = DecodeWithStb(ended, kChannels, size);
        picture = ScalePicture<false>(
            Shown(pixels.get(), size.width, size.height, kChannels, layout.orientation), nullptr);
        hash = HashOf(pixels.get(), size, kChannels);
    }
    ended.resize(data);
    ended.insert(ended.end(), 64, 0x5A);
    ended.insert(ended.end(), {0xFF, 0xD9});
    if (HashOf(DecodeWithStb(ended, kChannels, size).get(), size, kChannels) != hash) Damaged();
    return picture;
}

TPicture ScalePixels(std::span<const std::uint8_t> rgba, int width, int height) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != 4 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        Damaged();
    }
    CheckSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    return ScalePicture<true>(Shown(rgba.data(), width, height, 4, 1), &TexturedPicture());
}

}  // namespace kt
