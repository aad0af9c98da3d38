#include "sim/source.h"

#include <algorithm>

namespace kt {

namespace {

// sin(x) for 0 <= x <= pi / 2 by its series, to far below the table's unit.
constexpr double SeriesSine(double x) {
    double term = x;
    double sum = x;
    for (int n = 1; n < 12; ++n) {
        term = -term * x * x / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// Worked out at the first call rather than while compiling: the table would
// be 2 kB of the page's first load, and the series rounds alike either way.
std::array<std::int16_t, kSineSteps> MakeTable() {
    constexpr double kPi = 3.14159265358979323846;
    constexpr int kQuarter = kSineSteps / 4;
    std::array<std::int16_t, kSineSteps> table{};
    for (int i = 0; i <= kQuarter; ++i) {
        const double value = SeriesSine(2 * kPi * i / kSineSteps) * kSineOne;
        const int whole = static_cast<int>(value);  // the value is not negative
        const auto rounded = static_cast<std::int16_t>(whole + (value - whole >= 0.5 ? 1 : 0));
        table[i] = rounded;
        table[(kSineSteps / 2 - i) % kSineSteps] = rounded;
        table[(kSineSteps / 2 + i) % kSineSteps] = static_cast<std::int16_t>(-rounded);
        table[(kSineSteps - i) % kSineSteps] = static_cast<std::int16_t>(-rounded);
    }
    table[0] = table[kSineSteps / 2] = 0;
    return table;
}

void Drive(THeightField& field, const TObstacleMask& mask, int x, int y, int height) {
    if (IsBorder(x, y) || mask.Masked(x, y)) return;
    SetCell(field, x, y, height);
}

}  // namespace

const std::array<std::int16_t, kSineSteps>& SineTable() {
    static const std::array<std::int16_t, kSineSteps> table = MakeTable();
    return table;
}

int OscillationHeight(const TOscillation& oscillation, std::uint64_t tick) {
    const std::int64_t period = oscillation.period;
    const std::int64_t within =
        static_cast<std::int64_t>(tick % static_cast<std::uint64_t>(period));
    // The step of (within / period + phase / 360) of a turn, rounded down.
    const std::int64_t turn = 360 * period;
    const std::int64_t step = (within * 360 + oscillation.phase * period) * kSineSteps / turn;
    const std::int64_t sine = SineTable()[static_cast<std::size_t>(step % kSineSteps)];
    // Halves round up, the floor of the shifted sum: -0.5 gives 0, 0.5 gives 1.
    return static_cast<int>((oscillation.amplitude * sine + kSineOne / 2) >> 14);
}

bool TSources::Place(const TPointSource& source) {
    // The place of the first source at or after the cell, row by row.
    int at = 0;
    while (at < count_ &&
           (sources_[at].y != source.y ? sources_[at].y < source.y : sources_[at].x < source.x)) {
        ++at;
    }
    if (at < count_ && sources_[at].x == source.x && sources_[at].y == source.y) {
        sources_[at] = source;
        return true;
    }
    if (count_ == kMostSources) return false;
    for (int i = count_; i > at; --i) sources_[i] = sources_[i - 1];
    sources_[at] = source;
    ++count_;
    return true;
}

bool TSources::Remove(int x, int y) {
    const TPointSource* found = At(x, y);
    if (found == nullptr) return false;
    for (auto i = static_cast<int>(found - begin()); i + 1 < count_; ++i) {
        sources_[i] = sources_[i + 1];
    }
    sources_[--count_] = {};
    return true;
}

const TPointSource* TSources::At(int x, int y) const {
    for (const TPointSource& source : *this) {
        if (source.x == x && source.y == y) return &source;
    }
    return nullptr;
}

void DriveSources(THeightField& field, const TSources& sources, const TPlaneWave& wave,
                  const TObstacleMask& mask, std::uint64_t tick) {
    if (wave.side != sideNone) {
        const int height = OscillationHeight(wave.oscillation, tick);
        // With open edges the line stands just inside the layer, which takes
        // what it sends outward.
        const int inset = mask.Absorbing(kFieldSize / 2) != nullptr ? kAbsorbingWidth : 0;
        const bool column = wave.side == sideLeft || wave.side == sideRight;
        const bool farEdge = wave.side == sideRight || wave.side == sideBottom;
        const int line = farEdge ? kFieldSize - 3 - inset : 2 + inset;
        for (int i = 2; i <= kFieldSize - 3; ++i) {
            Drive(field, mask, column ? line : i, column ? i : line, height);
        }
    }
    for (const TPointSource& source : sources) {
        const int height = OscillationHeight(source.oscillation, tick);
        for (int dy = -kSourceRadius; dy <= kSourceRadius; ++dy) {
            for (int dx = -kSourceRadius; dx <= kSourceRadius; ++dx) {
                if (dx * dx + dy * dy > kSourceRadius * kSourceRadius) continue;
                const int x = source.x + dx;
                const int y = source.y + dy;
                if (x < 0 || y < 0 || x >= kFieldSize || y >= kFieldSize) continue;
                Drive(field, mask, x, y, height);
            }
        }
    }
}

}  // namespace kt
