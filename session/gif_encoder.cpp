#include "session/gif_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace kt {

namespace {

constexpr int kPixels = kPictureSize * kPictureSize;
constexpr int kPaletteEntries = 256;

struct TColour {
    std::uint8_t red = 0, green = 0, blue = 0;
};
using TPalette = std::array<TColour, kPaletteEntries>;

// Byte by byte: GCC 12 at -O3 misjudges a list inserted into a vector it
// has just cleared, and warns of an overflow.
void AppendBytes(std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> more) {
    for (const std::uint8_t byte : more) bytes.push_back(byte);
}

void AppendWord(std::vector<std::uint8_t>& bytes, int word) {
    bytes.push_back(static_cast<std::uint8_t>(word & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8 & 0xff));
}

// A frame of at most 256 colours, as calm water over the plain picture often
// is, keeps its colours exactly, numbered in the order they first appear;
// returns false when there are more.
bool ExactPalette(const TPicture& frame, TPalette& palette, std::uint8_t* indices) {
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    index.reserve(2 * kPaletteEntries);
    for (int y = 0; y < kPictureSize; ++y) {
        const std::uint8_t* pixel = frame.Row(y);
        for (int x = 0; x < kPictureSize; ++x, pixel += 4) {
            const std::uint32_t rgb = pixel[kRed] << 16 | pixel[kGreen] << 8 | pixel[kBlue];
            auto [entry, added] = index.try_emplace(rgb, static_cast<std::uint8_t>(index.size()));
            if (added) {
                if (index.size() > kPaletteEntries) return false;
                palette[entry->second] = {pixel[kRed], pixel[kGreen], pixel[kBlue]};
            }
            *indices++ = entry->second;
        }
    }
    return true;
}

// Any other frame gets the median cut of giflib's GifQuantizeBuffer (after
// Heckbert, 1982), followed step by step, since GIFs written before this
// encoder came with its palettes and the same scenario must give the same
// bytes. Its colours are counted in cells of 5 bits a channel; boxes of
// cells are split at their median along their widest side until there are
// 256; each box's colour is the mean of its cells, not weighted by their
// pixels.
namespace median_cut {

constexpr int kBits = 5;             // a cell's bits per channel
constexpr int kDropped = 8 - kBits;  // the bits of a channel a cell ignores
constexpr int kMaxChannel = (1 << kBits) - 1;
constexpr int kCells = 1 << (3 * kBits);  // 32,768
constexpr int kNone = -1;

int CellOf(const std::uint8_t* pixel) {
    return (pixel[kRed] >> kDropped) << (2 * kBits) | (pixel[kGreen] >> kDropped) << kBits |
           pixel[kBlue] >> kDropped;
}

struct TCell {
    std::array<std::uint8_t, 3> rgb{};  ///< the cell's channels, 0 to 31
    std::uint8_t entry = 0;             ///< its palette entry
    std::int64_t pixels = 0;
    int next = kNone;  ///< the next cell of its box
};

struct TBox {
    // Bytes, as giflib keeps them: a width may wrap around.
    std::array<std::uint8_t, 3> low{0, 0, 0};
    std::array<std::uint8_t, 3> width{255, 255, 255};
    unsigned cells = 0;
    std::int64_t pixels = 0;  ///< what the median is sought against; see Split
    int first = kNone;
};

class TMedianCut {
public:
    void Quantize(const TPicture& frame, TPalette& palette, std::uint8_t* indices) {
        for (int i = 0; i < kCells; ++i) {
            cells_[i] = {{static_cast<std::uint8_t>(i >> 2 * kBits),
                          static_cast<std::uint8_t>(i >> kBits & kMaxChannel),
                          static_cast<std::uint8_t>(i & kMaxChannel)}};
        }
        for (int y = 0; y < kPictureSize; ++y) {
            const std::uint8_t* pixel = frame.Row(y);
            for (int x = 0; x < kPictureSize; ++x, pixel += 4) ++cells_[CellOf(pixel)].pixels;
        }

        // Every used cell in one box, in the order of their numbers.
        boxes_.assign(1, TBox{});
        int* link = &boxes_[0].first;
        for (int i = 0; i < kCells; ++i) {
            if (cells_[i].pixels == 0) continue;
            *link = i;
            link = &cells_[i].next;
            ++boxes_[0].cells;
        }
        boxes_[0].pixels = kPixels;

        bool split = true;
        while (split && boxes_.size() < kPaletteEntries) split = SplitWidest();

        palette = {};
        for (std::size_t b = 0; b < boxes_.size(); ++b) {
            std::array<long, 3> sum{};
            for (int i = boxes_[b].first; i != kNone; i = cells_[i].next) {
                cells_[i].entry = static_cast<std::uint8_t>(b);
                for (int c = 0; c < 3; ++c) sum[c] += cells_[i].rgb[c];
            }
            const long cells = boxes_[b].cells;
            palette[b] = {static_cast<std::uint8_t>((sum[0] << kDropped) / cells),
                          static_cast<std::uint8_t>((sum[1] << kDropped) / cells),
                          static_cast<std::uint8_t>((sum[2] << kDropped) / cells)};
        }
        for (int y = 0; y < kPictureSize; ++y) {
            const std::uint8_t* pixel = frame.Row(y);
            for (int x = 0; x < kPictureSize; ++x, pixel += 4)
                *indices++ = cells_[CellOf(pixel)].entry;
        }
    }

private:
    // Splits the box of more than one cell with the widest side, the first
    // such box and side on a tie; false when every box is a single cell.
    bool SplitWidest() {
        int widest = -1;
        std::size_t chosen = 0;
        int axis = 0;
        for (std::size_t b = 0; b < boxes_.size(); ++b) {
            for (int c = 0; c < 3; ++c) {
                if (boxes_[b].width[c] > widest && boxes_[b].cells > 1) {
                    widest = boxes_[b].width[c];
                    chosen = b;
                    axis = c;
                }
            }
        }
        if (widest == -1) return false;
        Split(chosen, axis);
        return true;
    }

    void Split(std::size_t chosen, int axis) {
        // Sorted along the axis, then the two others in turn: no two cells
        // are equal, so the order is the same whatever the sort.
        const int second = (axis + 1) % 3, third = (axis + 2) % 3;
        sorted_.clear();
        for (int i = boxes_[chosen].first; i != kNone; i = cells_[i].next) sorted_.push_back(i);
        std::sort(sorted_.begin(), sorted_.end(), [&](int a, int b) {
            const auto& p = cells_[a].rgb;
            const auto& q = cells_[b].rgb;
            return std::tie(p[axis], p[second], p[third]) < std::tie(q[axis], q[second], q[third]);
        });
        for (std::size_t i = 0; i + 1 < sorted_.size(); ++i)
            cells_[sorted_[i]].next = sorted_[i + 1];
        cells_[sorted_.back()].next = kNone;
        boxes_[chosen].first = sorted_.front();

        // The lower half takes cells while their pixels stay within half the
        // box's count; the upper half keeps at least one.
        int last = sorted_.front();
        std::int64_t rest = boxes_[chosen].pixels / 2 - cells_[last].pixels;
        unsigned lowerCells = 1;
        std::int64_t lowerPixels = cells_[last].pixels;
        while (cells_[last].next != kNone && (rest -= cells_[cells_[last].next].pixels) >= 0 &&
               cells_[cells_[last].next].next != kNone) {
            last = cells_[last].next;
            ++lowerCells;
            lowerPixels += cells_[last].pixels;
        }
        const unsigned lowerTop = cells_[last].rgb[axis] << kDropped;
        const unsigned upperBottom = cells_[cells_[last].next].rgb[axis] << kDropped;

        TBox upper = boxes_[chosen];
        TBox& lower = boxes_[chosen];
        upper.first = cells_[last].next;
        cells_[last].next = kNone;
        // giflib hands the lower half's pixel count to the upper box and the
        // rest to the lower one; later medians depend on it, so it stays.
        upper.pixels = lowerPixels;
        lower.pixels -= lowerPixels;
        upper.cells = lower.cells - lowerCells;
        lower.cells = lowerCells;
        upper.width[axis] =
            static_cast<std::uint8_t>(upper.low[axis] + upper.width[axis] - upperBottom);
        upper.low[axis] = static_cast<std::uint8_t>(upperBottom);
        lower.width[axis] = static_cast<std::uint8_t>(lowerTop - lower.low[axis]);
        boxes_.push_back(upper);
    }

    std::array<TCell, kCells> cells_;
    std::vector<TBox> boxes_;
    std::vector<int> sorted_;
};

}  // namespace median_cut

// The variable-length LZW of GIF, as giflib writes it: codes from 9 bits up
// to 12, a clear code first and whenever the table holds 4,095 codes, the
// whole frame in one run of codes, cut into sub-blocks of 255 bytes.
class TLzwWriter {
public:
    static constexpr int kCodeSize = 8;  // bits of a pixel
    static constexpr int kClear = 1 << kCodeSize;
    static constexpr int kEnd = kClear + 1;
    static constexpr int kFirstFree = kEnd + 1;
    static constexpr int kTableFull = 4095;

    void Write(std::span<const std::uint8_t> pixels, std::vector<std::uint8_t>& bytes) {
        packed_.clear();
        bits_ = 0;
        bitCount_ = 0;
        Restart();
        Put(kClear);
        int current = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const std::uint8_t pixel = pixels[i];
            const std::uint32_t key = static_cast<std::uint32_t>(current) << 8 | pixel;
            const int known = Find(key);
            if (known != kNone) {
                current = known;
                continue;
            }
            Put(current);
            current = pixel;
            if (nextCode_ >= kTableFull) {
                Put(kClear);
                Restart();
            } else {
                Insert(key, nextCode_++);
            }
        }
        Put(current);
        Put(kEnd);
        for (; bitCount_ > 0; bitCount_ -= 8, bits_ >>= 8)
            packed_.push_back(static_cast<std::uint8_t>(bits_ & 0xff));

        bytes.push_back(kCodeSize);
        for (std::size_t at = 0; at < packed_.size(); at += kSubBlock) {
            const std::size_t length = std::min(kSubBlock, packed_.size() - at);
            bytes.push_back(static_cast<std::uint8_t>(length));
            bytes.insert(bytes.end(), packed_.begin() + at, packed_.begin() + at + length);
        }
        bytes.push_back(0);
    }

private:
    static constexpr int kNone = -1;
    static constexpr std::size_t kSubBlock = 255;
    // Twice the codes there can be, so that probes stay short.
    static constexpr std::uint32_t kSlots = 8192;
    static constexpr std::uint32_t kEmpty = 0xffffffff;

    void Restart() {
        nextCode_ = kFirstFree;
        codeBits_ = kCodeSize + 1;
        codeLimit_ = 1 << codeBits_;
        slots_.fill(kEmpty);
    }

    void Put(int code) {
        bits_ |= static_cast<std::uint64_t>(code) << bitCount_;
        bitCount_ += codeBits_;
        for (; bitCount_ >= 8; bitCount_ -= 8, bits_ >>= 8)
            packed_.push_back(static_cast<std::uint8_t>(bits_ & 0xff));
        if (nextCode_ >= codeLimit_) codeLimit_ = 1 << ++codeBits_;
    }

    // A slot holds a key (20 bits) above its code (12 bits).
    static std::uint32_t SlotOf(std::uint32_t key) { return (key * 2654435761u) >> 19; }

    int Find(std::uint32_t key) const {
        for (std::uint32_t s = SlotOf(key);; s = (s + 1) % kSlots) {
            if (slots_[s] == kEmpty) return kNone;
            if (slots_[s] >> 12 == key) return static_cast<int>(slots_[s] & 0xfff);
        }
    }

    void Insert(std::uint32_t key, int code) {
        std::uint32_t s = SlotOf(key);
        while (slots_[s] != kEmpty) s = (s + 1) % kSlots;
        slots_[s] = key << 12 | static_cast<std::uint32_t>(code);
    }

    std::array<std::uint32_t, kSlots> slots_;
    std::vector<std::uint8_t> packed_;
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;
    int nextCode_ = kFirstFree;
    int codeBits_ = kCodeSize + 1;
    int codeLimit_ = 1 << (kCodeSize + 1);
};

// Each of the 256 x 256 indices as a scale x scale block of `scaled`: each
// row widened once, then copied down its block.
void ScaleIndices(const std::array<std::uint8_t, kPixels>& indices, int scale,
                  std::vector<std::uint8_t>& scaled) {
    const std::size_t rowLength = std::size_t{kPictureSize} * scale;
    std::uint8_t* out = scaled.data();
    for (int y = 0; y < kPictureSize; ++y) {
        const std::uint8_t* in = indices.data() + std::size_t{kPictureSize} * y;
        std::uint8_t* row = out;
        for (int x = 0; x < kPictureSize; ++x) out = std::fill_n(out, scale, in[x]);
        for (int copy = 1; copy < scale; ++copy) out = std::copy_n(row, rowLength, out);
    }
}

}  // namespace

// Half a megabyte, too much for the stack of the page's threads.
struct TGifEncoder::TTables {
    std::array<std::uint8_t, kPixels> indices;  ///< the frame's pixels' palette entries
    std::vector<std::uint8_t> scaled;           ///< the indices scaled, at a scale above 1
    median_cut::TMedianCut medianCut;
    TLzwWriter lzw;
};

int DelayCentiseconds(double framesPerSecond) {
    return static_cast<int>(std::lround(100.0 / framesPerSecond));
}

TGifEncoder::TGifEncoder(TGifSink sink, double framesPerSecond, int scale)
    : sink_(std::move(sink)),
      delayCentiseconds_(DelayCentiseconds(framesPerSecond)),
      scale_(scale),
      tables_(std::make_unique<TTables>()) {
    if (scale_ > 1) tables_->scaled.resize(std::size_t{kPixels} * scale_ * scale_);
    // The screen: no global palette, 8 bits of colour resolution.
    const char header[] = "GIF89a";
    bytes_.assign(header, header + 6);
    AppendWord(bytes_, kPictureSize * scale_);
    AppendWord(bytes_, kPictureSize * scale_);
    AppendBytes(bytes_, {0x77, 0, 0});
    // The NETSCAPE2.0 application block: loop for ever.
    const char application[] = "NETSCAPE2.0";
    AppendBytes(bytes_, {0x21, 0xff, 11});
    bytes_.insert(bytes_.end(), application, application + 11);
    AppendBytes(bytes_, {3, 1, 0, 0, 0});
    sink_(bytes_);
}

void TGifEncoder::AddFrame(const TPicture& frame) {
    TPalette palette{};
    std::uint8_t* indices = tables_->indices.data();
    if (!ExactPalette(frame, palette, indices))
        tables_->medianCut.Quantize(frame, palette, indices);
    bytes_.clear();
    // The graphics control block: keep the frame, no transparency.
    AppendBytes(bytes_, {0x21, 0xf9, 4, 1 << 2});
    AppendWord(bytes_, delayCentiseconds_);
    AppendBytes(bytes_, {0xff, 0});
    // The image, all of the screen, with a palette of 256 entries.
    bytes_.push_back(0x2c);
    AppendWord(bytes_, 0);
    AppendWord(bytes_, 0);
    AppendWord(bytes_, kPictureSize * scale_);
    AppendWord(bytes_, kPictureSize * scale_);
    bytes_.push_back(0x80 | 7);
    for (const TColour& colour : palette)
        AppendBytes(bytes_, {colour.red, colour.green, colour.blue});
    if (scale_ == 1) {
        tables_->lzw.Write(tables_->indices, bytes_);
    } else {
        ScaleIndices(tables_->indices, scale_, tables_->scaled);
        tables_->lzw.Write(tables_->scaled, bytes_);
    }
    sink_(bytes_);
}

TGifEncoder::~TGifEncoder() = default;

void TGifEncoder::Finish() {
    const std::uint8_t trailer = 0x3b;
    sink_({&trailer, 1});
}

}  // namespace kt
