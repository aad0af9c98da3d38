// 32-bit pictures: the working background and the shown frame.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace kt {

inline constexpr int kPictureSize = 256;

/// How many times as large a written picture (a PNG or a GIF) may be: each
/// cell K x K pixels, exact copies of the 256 x 256 picture's, K from 1 to 8.
inline constexpr int kMinPictureScale = 1;
inline constexpr int kMaxPictureScale = 8;

/// Byte offsets within a 32-bit pixel; the fourth byte is never read.
enum TChannel : int { kBlue = 0, kGreen = 1, kRed = 2 };

/// Rows of 256 pixels of four bytes (blue, green, red, unused), owned
/// elsewhere: a TPicture, or the picture a window shows.
struct TPixelRows {
    std::uint8_t* first = nullptr;    ///< row 0, the top
    std::ptrdiff_t bytesPerLine = 0;  ///< from one row to the next

    std::uint8_t* Row(int y) const { return first + y * bytesPerLine; }
};

/// Allocates on cache-line boundaries, so that the kernels' 64-byte stores
/// of a row's pixels never straddle two lines.
template <class T>
struct TCacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};

    TCacheLineAllocator() = default;
    template <class U>
    TCacheLineAllocator(const TCacheLineAllocator<U>&) {}

    T* allocate(std::size_t n) {
        return static_cast<T*>(::operator new(n * sizeof(T), kAlignment));
    }
    void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }
    friend bool operator==(const TCacheLineAllocator&, const TCacheLineAllocator&) { return true; }
};

/// A 256 x 256 picture at 32 bits per pixel, rows packed top to bottom.
class TPicture {
public:
    static constexpr std::ptrdiff_t kBytesPerLine = 4 * kPictureSize;

    TPicture() : bytes_(kBytesPerLine * kPictureSize) {}

    std::uint8_t* Row(int y) { return bytes_.data() + y * kBytesPerLine; }
    const std::uint8_t* Row(int y) const { return bytes_.data() + y * kBytesPerLine; }
    TPixelRows Rows() { return {bytes_.data(), kBytesPerLine}; }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    /// Copies the pixels of `other` into this picture's own storage, which
    /// stays where it is: a view onto this picture stays valid.
    void CopyFrom(const TPicture& other) {
        std::copy(other.bytes_.begin(), other.bytes_.end(), bytes_.begin());
    }

    friend bool operator==(const TPicture&, const TPicture&) = default;

private:
    std::vector<std::uint8_t, TCacheLineAllocator<std::uint8_t>> bytes_;
};

/// The picture's pixels as red, green and blue bytes, row by row from the
/// top, as PNG files take them; with `alpha`, an opaque fourth byte after
/// each pixel, as the browser's ImageData takes them. `out` holds 3 or 4
/// bytes a pixel.
void CopyRgb(const TPicture& picture, std::uint8_t* out, bool alpha);

/// The picture as CopyRgb writes it with alpha, each pixel a block of
/// `scale` x `scale` pixels: 256 * `scale` pixels a row, as a canvas of
/// the view's own device pixels takes them. `out` holds 4 * (256 *
/// `scale`)^2 bytes.
void CopyRgbaScaled(const TPicture& picture, std::uint8_t* out, int scale);

}  // namespace kt
