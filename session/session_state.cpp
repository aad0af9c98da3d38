#include "session/session_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "render/picture.h"
#include "session/scenario.h"
#include "sim/obstacle.h"

namespace kt {

namespace {

// The layout of a state word's bytes, before base64url:
//   the version (one byte), the length of the packed state (four bytes,
//   little end first), the CRC-32 of the packed state (four bytes), then
//   the packed state range-coded.
// The packed state: the ticks (eight bytes), strength, damping, plain,
// obstacle, tool, held, stroke (0 none, 1 drawing, 2 erasing), whether the
// stroke has a cell, its x and y (four bytes each), the shown kind, the
// picture's name's length (two bytes) and its bytes; then CurField, OldField,
// the walls one bit a cell, and with TShownKind::Pixels the shown pixels.
// The header goes in plain bytes through the coder; the fields, walls and
// pixels each by a model of its own.
// A state whose ripple tank has anything set is of version 2: its header
// goes on after the name with the tank's settings (PackTank).
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kTankVersion = 2;
// The tank's bytes: the number of sources, each source's bytes, then the
// plane wave's, the barrier's and the edges'.
constexpr std::size_t kSourceBytes = 1 + 1 + 2 + 1 + 2;
constexpr std::size_t kWaveAndBarrierBytes = 1 + 2 + 1 + 1 + 1 + 1 + 1 + 1;
// A picture's name is no longer than the line that gave it.
constexpr std::size_t kMaxNameBytes = kMaxLineBytes;
constexpr std::size_t kShownBytes = 3 * kFieldCells;
// The header's one-byte numbers, from the strength to the stroke's cell flag.
constexpr std::size_t kSmallNumbers = 8;
// The header's bytes before the picture's name.
constexpr std::size_t kFixedHeaderBytes = 8 + kSmallNumbers + 2 * 4 + 1 + 2;

// --- CRC-32 (the polynomial of zlib and PNG) ---------------------------------

constexpr auto kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// --- base64url, without padding ------------------------------------------------

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string ToLetters(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (const std::uint8_t byte : bytes) {
        bits = (bits << 8) | byte;
        count += 8;
        while (count >= 6) {
            count -= 6;
            text += kLetters[(bits >> count) & 63];
        }
    }
    if (count > 0) text += kLetters[(bits << (6 - count)) & 63];
    return text;
}

int LetterValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// The bytes of base64url letters, or nothing for a letter that is none or
// bits left over that a writer never leaves.
std::optional<std::vector<std::uint8_t>> FromLetters(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int value = LetterValue(c);
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    if (count >= 6 || (bits & ((1u << count) - 1)) != 0) return std::nullopt;
    return bytes;
}

// --- An adaptive binary range coder -------------------------------------------

constexpr int kProbabilityBits = 11;
constexpr std::uint16_t kHalf = 1 << (kProbabilityBits - 1);
constexpr int kAdaptShift = 5;
constexpr std::uint32_t kTop = 1u << 24;

class TEncoder {
public:
    void Bit(std::uint16_t& probability, int bit) {
        const std::uint32_t bound = (range_ >> kProbabilityBits) * probability;
        if (bit == 0) {
            range_ = bound;
            probability += ((1 << kProbabilityBits) - probability) >> kAdaptShift;
        } else {
            low_ += bound;
            range_ -= bound;
            probability -= probability >> kAdaptShift;
        }
        while (range_ < kTop) {
            range_ <<= 8;
            ShiftLow();
        }
    }
    std::vector<std::uint8_t> Finish() {
        for (int i = 0; i < 5; ++i) ShiftLow();
        return std::move(out_);
    }

private:
    void ShiftLow() {
        if (static_cast<std::uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
            const auto carry = static_cast<std::uint8_t>(low_ >> 32);
            std::uint8_t byte = cache_;
            do {
                out_.push_back(static_cast<std::uint8_t>(byte + carry));
                byte = 0xFF;
            } while (--pending_ != 0);
            cache_ = static_cast<std::uint8_t>(low_ >> 24);
        }
        ++pending_;
        low_ = (low_ & 0x00FFFFFFu) << 8;
    }

    std::uint64_t low_ = 0;
    std::uint32_t range_ = 0xFFFFFFFFu;
    std::uint8_t cache_ = 0;
    std::uint64_t pending_ = 1;
    std::vector<std::uint8_t> out_;
};

class TDecoder {
public:
    explicit TDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
        for (int i = 0; i < 5; ++i) code_ = (code_ << 8) | Next();
    }
    int Bit(std::uint16_t& probability) {
        const std::uint32_t bound = (range_ >> kProbabilityBits) * probability;
        int bit = 0;
        if (code_ < bound) {
            range_ = bound;
            probability += ((1 << kProbabilityBits) - probability) >> kAdaptShift;
        } else {
            code_ -= bound;
            range_ -= bound;
            probability -= probability >> kAdaptShift;
            bit = 1;
        }
        while (range_ < kTop) {
            range_ <<= 8;
            code_ = (code_ << 8) | Next();
        }
        return bit;
    }
    /// Whether the decoding read no further than the bytes written.
    bool WithinBytes() const { return next_ <= bytes_.size(); }

private:
    std::uint32_t Next() { return next_ < bytes_.size() ? bytes_[next_++] : (++next_, 0u); }

    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
    std::uint32_t code_ = 0;
    std::uint32_t range_ = 0xFFFFFFFFu;
};

// A byte's model: a bit tree of probabilities, the high bit first.
using TByteModel = std::array<std::uint16_t, 256>;

TByteModel FreshByteModel() {
    TByteModel model;
    model.fill(kHalf);
    return model;
}

void PutByte(TEncoder& coder, TByteModel& model, std::uint8_t value) {
    unsigned node = 1;
    for (int i = 7; i >= 0; --i) {
        const int bit = (value >> i) & 1;
        coder.Bit(model[node], bit);
        node = (node << 1) | static_cast<unsigned>(bit);
    }
}

std::uint8_t GetByte(TDecoder& coder, TByteModel& model) {
    unsigned node = 1;
    while (node < 256) node = (node << 1) | static_cast<unsigned>(coder.Bit(model[node]));
    return static_cast<std::uint8_t>(node);
}

// A small signed number's model: whether it is zero, its sign, then its
// magnitude in unary up to kUnary and beyond that in seven bits.
struct TNumberModel {
    static constexpr int kUnary = 12;
    std::uint16_t zero = kHalf;
    std::uint16_t sign = kHalf;
    std::array<std::uint16_t, kUnary> more;
    TByteModel beyond = FreshByteModel();  // the first 128 nodes: seven bits
    TNumberModel() { more.fill(kHalf); }
};

// `value` from -128 to 127.
int PutSmall(TEncoder& coder, TNumberModel& model, int value) {
    coder.Bit(model.zero, value != 0 ? 1 : 0);
    if (value == 0) return 0;
    coder.Bit(model.sign, value < 0 ? 1 : 0);
    const int magnitude = std::abs(value);
    for (int k = 1; k <= TNumberModel::kUnary; ++k) {
        coder.Bit(model.more[k - 1], magnitude > k ? 1 : 0);
        if (magnitude == k) return value;
    }
    const int rest = magnitude - TNumberModel::kUnary - 1;
    unsigned node = 1;
    for (int i = 6; i >= 0; --i) {
        const int bit = (rest >> i) & 1;
        coder.Bit(model.beyond[node], bit);
        node = (node << 1) | static_cast<unsigned>(bit);
    }
    return value;
}

int GetSmall(TDecoder& coder, TNumberModel& model) {
    if (coder.Bit(model.zero) == 0) return 0;
    const bool negative = coder.Bit(model.sign) != 0;
    int magnitude = 1;
    while (magnitude <= TNumberModel::kUnary && coder.Bit(model.more[magnitude - 1]) != 0) {
        ++magnitude;
    }
    if (magnitude > TNumberModel::kUnary) {
        unsigned node = 1;
        while (node < 128)
            node = (node << 1) | static_cast<unsigned>(coder.Bit(model.beyond[node]));
        magnitude = static_cast<int>(node - 128) + TNumberModel::kUnary + 1;
    }
    return negative ? -magnitude : magnitude;
}

// --- The models of the parts ----------------------------------------------------

// Small buckets of a magnitude: the water's rounding keeps most cells within
// a few units of rest, the rings reach far beyond.
int Bucket(int magnitude) {
    if (magnitude == 0) return 0;
    if (magnitude <= 2) return 1;
    if (magnitude <= 6) return 2;
    if (magnitude <= 14) return 3;
    if (magnitude <= 30) return 4;
    return 5;
}
constexpr int kBuckets = 6;

// A field's cells. Where the neighbours before a cell are near rest, as the
// water's rounding leaves most cells, its value is coded in the context of
// theirs; elsewhere, in a ring, its difference from the median prediction of
// its left, upper and upper left neighbours, in the context of how much those
// differ. `beside` is the other field, whose cell at the same place moves
// with it; without one, the upper right neighbour stands in.
struct TFieldModel {
    static constexpr int kNear = 2;  // the largest height near rest
    static constexpr int kNearValues = 2 * kNear + 1;
    static constexpr int kNearContexts = kNearValues * kNearValues * kNearValues;
    std::array<TNumberModel, kNearContexts + kBuckets * kBuckets> contexts;

    template <class Code>
    void Cells(THeightField& field, const THeightField* beside, Code code) {
        for (int y = 0; y < kFieldSize; ++y) {
            for (int x = 0; x < kFieldSize; ++x) {
                const int i = x + kFieldSize * y;
                const int left = x > 0 ? field[i - 1] : 0;
                const int up = y > 0 ? field[i - kFieldSize] : 0;
                const int corner = x > 0 && y > 0 ? field[i - kFieldSize - 1] : 0;
                const int upRight = y > 0 && x + 1 < kFieldSize ? field[i - kFieldSize + 1] : 0;
                const int other = beside ? (*beside)[i] : upRight;
                int predicted = 0;
                int context = 0;
                if (std::max({std::abs(left), std::abs(up), std::abs(corner)}) <= kNear) {
                    const auto near = [](int value) {
                        return std::clamp(value, -kNear, kNear) + kNear;
                    };
                    context = (near(left) * kNearValues + near(up)) * kNearValues + near(other);
                } else {
                    predicted = left + up - corner;
                    if (corner >= std::max(left, up)) {
                        predicted = std::min(left, up);
                    } else if (corner <= std::min(left, up)) {
                        predicted = std::max(left, up);
                    }
                    const int activity = std::abs(left - corner) + std::abs(up - corner);
                    context = kNearContexts + Bucket(activity) * kBuckets + Bucket(std::abs(other));
                }
                // The difference as the cells wrap: -128 to 127.
                const auto difference = static_cast<std::int8_t>(field[i] - predicted);
                field[i] =
                    static_cast<std::int8_t>(code(contexts[context], difference) + predicted);
            }
        }
    }
};

// The walls, a bit a cell, in the context of the four cells before it that touch it.
struct TWallModel {
    std::array<std::uint16_t, 16> contexts;
    TWallModel() { contexts.fill(kHalf); }

    template <class Code>
    void Cells(std::array<bool, kFieldCells>& walls, Code code) {
        for (int y = 0; y < kFieldSize; ++y) {
            for (int x = 0; x < kFieldSize; ++x) {
                const int i = x + kFieldSize * y;
                const bool above = y > 0;
                const int context =
                    (x > 0 && walls[i - 1] ? 1 : 0) | (above && walls[i - kFieldSize] ? 2 : 0) |
                    (above && x > 0 && walls[i - kFieldSize - 1] ? 4 : 0) |
                    (above && x + 1 < kFieldSize && walls[i - kFieldSize + 1] ? 8 : 0);
                walls[i] = code(contexts[context], walls[i] ? 1 : 0) != 0;
            }
        }
    }
};

// The shown picture's difference from its frame, a channel a byte: zero but
// where an obstacle was drawn that is no longer in effect, or was not yet.
struct TPixelModel {
    std::array<TNumberModel, 6> contexts;  // by channel, and whether the one before was zero

    template <class Code>
    void Pixels(std::vector<std::uint8_t>& pixels, Code code) {
        bool zero = true;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            TNumberModel& model = contexts[(i % 3) * 2 + (zero ? 1 : 0)];
            const auto value = static_cast<std::int8_t>(pixels[i]);
            pixels[i] = static_cast<std::uint8_t>(code(model, value));
            zero = pixels[i] == 0;
        }
    }
};

// --- Packing the few numbers -----------------------------------------------------

void PutNumber(std::vector<std::uint8_t>& bytes, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

class TNumberReader {
public:
    explicit TNumberReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::optional<std::uint64_t> Number(int count) {
        if (bytes_.size() - next_ < static_cast<std::size_t>(count)) return std::nullopt;
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) value |= std::uint64_t{bytes_[next_++]} << (8 * i);
        return value;
    }
    std::span<const std::uint8_t> Rest() const { return bytes_.subspan(next_); }
    void Skip(std::size_t count) { next_ += count; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

void PutOscillation(std::vector<std::uint8_t>& bytes, const TOscillation& oscillation, bool phase) {
    PutNumber(bytes, static_cast<std::uint64_t>(oscillation.period), 2);
    PutNumber(bytes, static_cast<std::uint64_t>(oscillation.amplitude), 1);
    if (phase) PutNumber(bytes, static_cast<std::uint64_t>(oscillation.phase), 2);
}

void PackTank(std::vector<std::uint8_t>& bytes, const TTankSettings& tank) {
    bytes.push_back(static_cast<std::uint8_t>(tank.sources.size()));
    for (const TPointSource& source : tank.sources) {
        bytes.push_back(static_cast<std::uint8_t>(source.x));
        bytes.push_back(static_cast<std::uint8_t>(source.y));
        PutOscillation(bytes, source.oscillation, true);
    }
    bytes.push_back(tank.wave.side);
    PutOscillation(bytes, tank.wave.oscillation, false);
    for (const int value : {tank.barrier.x, tank.barrier.slits, tank.barrier.width,
                            tank.barrier.spacing, static_cast<int>(tank.edges)}) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
}

bool HasTank(const TSessionState& state) {
    return state.settings.tank != TTankSettings{};
}

std::vector<std::uint8_t> PackHeader(const TSessionState& state) {
    std::vector<std::uint8_t> bytes;
    PutNumber(bytes, state.ticks, 8);
    const TSettings& settings = state.settings;
    for (const int value : {settings.strength, settings.damping, settings.plainBackground ? 1 : 0,
                            static_cast<int>(settings.obstacle), static_cast<int>(settings.tool),
                            state.held ? 1 : 0}) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    bytes.push_back(!state.stroke ? 0 : state.stroke->erase ? 2 : 1);
    const bool hasCell = state.stroke && state.stroke->cell;
    bytes.push_back(hasCell ? 1 : 0);
    for (int axis : {0, 1}) {
        PutNumber(bytes, static_cast<std::uint32_t>(hasCell ? (*state.stroke->cell)[axis] : 0), 4);
    }
    bytes.push_back(static_cast<std::uint8_t>(state.shown));
    PutNumber(bytes, state.pictureName.size(), 2);
    bytes.insert(bytes.end(), state.pictureName.begin(), state.pictureName.end());
    if (HasTank(state)) PackTank(bytes, state.settings.tank);
    return bytes;
}

std::optional<TOscillation> UnpackOscillation(TNumberReader& reader, bool phase) {
    const auto period = reader.Number(2);
    const auto amplitude = reader.Number(1);
    const auto degrees = phase ? reader.Number(2) : std::optional<std::uint64_t>(0);
    if (!period || !amplitude || !degrees || *period < kLeastPeriod || *period > kMostPeriod ||
        *amplitude < 1 || *amplitude > kMostAmplitude || *degrees > kMostPhase) {
        return std::nullopt;
    }
    return TOscillation{static_cast<int>(*period), static_cast<int>(*amplitude),
                        static_cast<int>(*degrees)};
}

// Reads what PackTank writes; nothing when it holds what no session has.
std::optional<TTankSettings> UnpackTank(TNumberReader& reader) {
    TTankSettings tank;
    const auto count = reader.Number(1);
    if (!count || *count > kMostSources) return std::nullopt;
    std::int64_t lastCell = -1;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto x = reader.Number(1);
        const auto y = reader.Number(1);
        const auto oscillation = UnpackOscillation(reader, true);
        if (!x || !y || !oscillation) return std::nullopt;
        // One a cell, row by row, as sessions keep them.
        const auto cell = static_cast<std::int64_t>(*y * kFieldSize + *x);
        if (*x >= kFieldSize || *y >= kFieldSize || cell <= lastCell) return std::nullopt;
        lastCell = cell;
        tank.sources.Place({static_cast<int>(*x), static_cast<int>(*y), *oscillation});
    }
    const auto side = reader.Number(1);
    const auto wave = UnpackOscillation(reader, false);
    if (!side || *side > sideBottom || !wave) return std::nullopt;
    tank.wave = {static_cast<TSide>(*side), *wave};
    std::array<int, 5> tail{};  // the barrier's four numbers and the edges
    for (int& value : tail) {
        const auto read = reader.Number(1);
        if (!read) return std::nullopt;
        value = static_cast<int>(*read);
    }
    tank.barrier = {tail[0], tail[1], tail[2], tail[3]};
    if (tail[4] > edOpen) return std::nullopt;
    tank.edges = static_cast<TEdges>(tail[4]);
    if (tank.barrier.x < kLeastBarrierColumn || tank.barrier.x > kMostBarrierColumn ||
        tank.barrier.slits < 1 || tank.barrier.slits > kMostSlits || tank.barrier.width < 1 ||
        tank.barrier.width > kMostSlitWidth || tank.barrier.spacing > kMostSlitSpacing) {
        return std::nullopt;
    }
    return tank;
}

// Reads the header PackHeader writes; nothing when it holds what no session has.
std::optional<TSessionState> UnpackHeader(TNumberReader& reader, bool withTank) {
    TSessionState state;
    const auto ticks = reader.Number(8);
    std::array<std::uint64_t, kSmallNumbers> small{};
    for (std::uint64_t& value : small) {
        const auto read = reader.Number(1);
        if (!read) return std::nullopt;
        value = *read;
    }
    const auto x = reader.Number(4);
    const auto y = reader.Number(4);
    const auto shown = reader.Number(1);
    const auto nameBytes = reader.Number(2);
    if (!ticks || !x || !y || !shown || !nameBytes) return std::nullopt;
    const auto [strength, damping, plain, obstacle, tool, held, stroke, hasCell] = small;
    const bool valid = *ticks <= kMaxStateTicks && strength >= kStrengthControl.minimum &&
                       strength <= kStrengthControl.maximum && damping >= kDampingControl.minimum &&
                       damping <= kDampingControl.maximum && plain <= 1 &&
                       obstacle < static_cast<std::uint64_t>(kObstacleModes) && tool < kTools &&
                       held <= 1 && stroke <= 2 && hasCell <= 1 && (stroke != 0 || hasCell == 0) &&
                       *shown <= static_cast<std::uint64_t>(TShownKind::Pixels) &&
                       *nameBytes <= kMaxNameBytes && reader.Rest().size() >= *nameBytes;
    if (!valid) return std::nullopt;
    state.ticks = *ticks;
    state.settings = {static_cast<int>(strength),           static_cast<int>(damping), plain == 1,
                      static_cast<TObstacleMode>(obstacle), static_cast<TTool>(tool),  {}};
    state.held = held == 1;
    if (stroke != 0) {
        state.stroke = TStrokeState{stroke == 2, std::nullopt};
        if (hasCell == 1) {
            state.stroke->cell = {static_cast<int>(static_cast<std::int32_t>(*x)),
                                  static_cast<int>(static_cast<std::int32_t>(*y))};
        }
    }
    state.shown = static_cast<TShownKind>(*shown);
    const std::span<const std::uint8_t> name = reader.Rest().first(*nameBytes);
    state.pictureName.assign(name.begin(), name.end());
    if (state.pictureName.find('\0') != std::string::npos) return std::nullopt;
    reader.Skip(*nameBytes);
    if (withTank) {
        std::optional<TTankSettings> tank = UnpackTank(reader);
        // A tank of nothing set is written as version 1.
        if (!tank || *tank == TTankSettings{}) return std::nullopt;
        state.settings.tank = *tank;
    }
    return state;
}

}  // namespace

std::string EncodeState(const TSessionState& state) {
    TSessionState copy = state;  // the models read and write the cells in place
    const std::vector<std::uint8_t> header = PackHeader(copy);
    TEncoder coder;
    TByteModel headerModel = FreshByteModel();
    for (const std::uint8_t byte : header) PutByte(coder, headerModel, byte);
    const auto putSmall = [&coder](TNumberModel& model, int value) {
        return PutSmall(coder, model, value);
    };
    auto curModel = std::make_unique<TFieldModel>();
    auto oldModel = std::make_unique<TFieldModel>();
    curModel->Cells(copy.cur, nullptr, putSmall);
    oldModel->Cells(copy.old, &state.cur, putSmall);
    TWallModel wallModel;
    wallModel.Cells(copy.walls, [&coder](std::uint16_t& probability, int bit) {
        coder.Bit(probability, bit);
        return bit;
    });
    if (copy.shown == TShownKind::Pixels) {
        copy.shownPixels.resize(kShownBytes);  // as the decoder reads them, whatever was given
        auto pixelModel = std::make_unique<TPixelModel>();
        pixelModel->Pixels(copy.shownPixels, putSmall);
    }
    // The check sum covers what the coder was given: the header and every
    // cell, in the order coded.
    std::vector<std::uint8_t> packed = header;
    const auto append = [&packed](const auto& cells) {
        for (const auto cell : cells) packed.push_back(static_cast<std::uint8_t>(cell));
    };
    append(state.cur);
    append(state.old);
    append(state.walls);
    if (copy.shown == TShownKind::Pixels) append(copy.shownPixels);

    std::vector<std::uint8_t> bytes{HasTank(state) ? kTankVersion : kVersion};
    PutNumber(bytes, packed.size(), 4);
    PutNumber(bytes, Crc32(packed), 4);
    const std::vector<std::uint8_t> coded = coder.Finish();
    bytes.insert(bytes.end(), coded.begin(), coded.end());
    return ToLetters(bytes);
}

TDecodedState DecodeState(std::string_view word) {
    const auto bytes = FromLetters(word);
    if (!bytes || bytes->empty()) return {};
    const std::uint8_t version = (*bytes)[0];
    if (version != kVersion && version != kTankVersion)
        return {std::nullopt, TStateProblem::Unknown};
    TNumberReader head(*bytes);
    head.Skip(1);
    const auto packedBytes = head.Number(4);
    const auto crc = head.Number(4);
    if (!packedBytes || !crc) return {};
    TDecoder coder(head.Rest());
    // The header first: its length is its name's, which it holds.
    TByteModel headerModel = FreshByteModel();
    std::vector<std::uint8_t> packed;
    for (std::size_t i = 0; i < kFixedHeaderBytes; ++i) {
        packed.push_back(GetByte(coder, headerModel));
    }
    const std::size_t nameBytes =
        packed[kFixedHeaderBytes - 2] | (packed[kFixedHeaderBytes - 1] << 8);
    if (nameBytes > kMaxNameBytes) return {};
    for (std::size_t i = 0; i < nameBytes; ++i) packed.push_back(GetByte(coder, headerModel));
    if (version == kTankVersion) {
        const std::size_t sources = packed.emplace_back(GetByte(coder, headerModel));
        if (sources > kMostSources) return {};
        for (std::size_t i = 0; i < sources * kSourceBytes + kWaveAndBarrierBytes; ++i) {
            packed.push_back(GetByte(coder, headerModel));
        }
    }
    TNumberReader reader(packed);
    std::optional<TSessionState> state = UnpackHeader(reader, version == kTankVersion);
    if (!state) return {};
    const auto getSmall = [&coder](TNumberModel& model, int) { return GetSmall(coder, model); };
    auto curModel = std::make_unique<TFieldModel>();
    auto oldModel = std::make_unique<TFieldModel>();
    curModel->Cells(state->cur, nullptr, getSmall);
    oldModel->Cells(state->old, &state->cur, getSmall);
    TWallModel wallModel;
    wallModel.Cells(state->walls,
                    [&coder](std::uint16_t& probability, int) { return coder.Bit(probability); });
    if (state->shown == TShownKind::Pixels) {
        state->shownPixels.resize(kShownBytes);
        auto pixelModel = std::make_unique<TPixelModel>();
        pixelModel->Pixels(state->shownPixels, getSmall);
    }
    const auto append = [&packed](const auto& cells) {
        for (const auto cell : cells) packed.push_back(static_cast<std::uint8_t>(cell));
    };
    append(state->cur);
    append(state->old);
    append(state->walls);
    append(state->shownPixels);
    if (!coder.WithinBytes() || packed.size() != *packedBytes || Crc32(packed) != *crc) return {};
    return {std::move(state), TStateProblem::Damaged};
}

}  // namespace kt
