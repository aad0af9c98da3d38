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

constexpr auto kTable = [] {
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
}();

void Drive(THeightField& field, const TObstacleMask& mask, int x, int y, int height) {
    if (IsBorder(x, y) || mask.Masked(x, y)) return;
    SetCell(field, x, y, height);
}

}  // namespace

const std::array<std::int16_t, kSineSteps>& SineTable() {
    return kTable;
}

int OscillationHeight(const TOscillation& oscillation, std::uint64_t tick) {
    const std::int64_t period = oscillation.period;
    const std::int64_t within =
        static_cast<std::int64_t>(tick % static_cast<std::uint64_t>(period));
    // The step of (within / period + phase / 360) of a turn, rounded down.
    const std::int64_t turn = 360 * period;
    const std::int64_t step = (within * 360 + oscillation.phase * period) * kSineSteps / turn;
    const std::int64_t sine = kTable[static_cast<std::size_t>(step % kSineSteps)];
    // Halves round up, the floor of the shifted sum: -0.5 gives 0, 0.5 gives 1.
    return static_cast<int>((oscillation.amplitude * sine + kSineOne / 2) >> 14);
}

void DriveSources(THeightField& field, std::span<const TPointSource> sources,
                  const TPlaneWave& wave, const TObstacleMask& mask, std::uint64_t tick) {
    if (wave.side != sideNone) {
        const int height = OscillationHeight(wave.oscillation, tick);
        constexpr int kNear = 2;
        constexpr int kFar = kFieldSize - 3;
        for (int i = kNear; i <= kFar; ++i) {
            switch (wave.side) {
                case sideLeft:
                    Drive(field, mask, kNear, i, height);
                    break;
                case sideRight:
                    Drive(field, mask, kFar, i, height);
                    break;
                case sideTop:
                    Drive(field, mask, i, kNear, height);
                    break;
                case sideBottom:
                    Drive(field, mask, i, kFar, height);
                    break;
                case sideNone:
                    break;
            }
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
