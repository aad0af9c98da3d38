// Steady sources: cells the water is made to follow, each tick, along a
// sine of a set period, amplitude and phase; a point source drives a small
// disc, a plane wave a whole edge. Their heights come from an integer table
// and integer arithmetic alone, so that every processor, compiler and
// browser drives the same bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "sim/height_field.h"
#include "sim/obstacle.h"

namespace kt {

/// Steps of the sine table over a whole period.
inline constexpr int kSineSteps = 1024;
/// The table's unit: sin(x) is held as kSineOne * sin(x), rounded.
inline constexpr int kSineOne = 1 << 14;

/// round(kSineOne * sin(2 pi i / kSineSteps)) for i = 0 .. kSineSteps - 1,
/// worked out from a series in the four basic operations of double
/// precision, which every processor and compiler rounds alike.
const std::array<std::int16_t, kSineSteps>& SineTable();

/// The limits a source's numbers are kept in, as the scenario's words take them.
inline constexpr int kLeastPeriod = 4;     ///< ticks
inline constexpr int kMostPeriod = 1000;   ///< ticks
inline constexpr int kMostAmplitude = 60;  ///< half the field's range: two may meet
inline constexpr int kMostPhase = 359;     ///< degrees

/// The oscillation every source follows: the height at `tick` is
/// amplitude * sin(2 pi (tick / period + phase / 360)), the sine looked up
/// at the table's step below it, rounded to the nearest whole height.
struct TOscillation {
    int period = 20;     ///< ticks, kLeastPeriod..kMostPeriod
    int amplitude = 30;  ///< cells' height, 1..kMostAmplitude
    int phase = 0;       ///< degrees, 0..kMostPhase

    friend bool operator==(const TOscillation&, const TOscillation&) = default;
};

/// The height of `oscillation` at the session's tick `tick`.
int OscillationHeight(const TOscillation& oscillation, std::uint64_t tick);

/// A point source: the cells within kSourceRadius of (x, y) follow its oscillation.
struct TPointSource {
    int x = 128, y = 128;
    TOscillation oscillation;

    friend bool operator==(const TPointSource&, const TPointSource&) = default;
};
inline constexpr int kSourceRadius = 1;
/// At most this many point sources stand in the water at once.
inline constexpr int kMostSources = 16;

/// The point sources in the water: one a cell, in the order of their cells
/// row by row, at most kMostSources; a plain value, copied as settings are.
class TSources {
public:
    /// Puts `source` at its cell, in place of one there; false, and nothing
    /// changed, when kMostSources stand elsewhere.
    bool Place(const TPointSource& source);
    /// Takes the source at cell (x, y) away; false when none stands there.
    bool Remove(int x, int y);
    /// The source at cell (x, y), or nullptr.
    const TPointSource* At(int x, int y) const;

    const TPointSource* begin() const { return sources_.data(); }
    const TPointSource* end() const { return sources_.data() + count_; }
    std::size_t size() const { return static_cast<std::size_t>(count_); }
    bool empty() const { return count_ == 0; }

    friend bool operator==(const TSources& a, const TSources& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::array<TPointSource, kMostSources> sources_{};
    int count_ = 0;
};

/// The edges a plane wave may enter from, and their scenario words.
enum TSide : std::uint8_t { sideNone, sideLeft, sideTop, sideRight, sideBottom };
inline constexpr const char* kSideWords[] = {"none", "left", "top", "right", "bottom"};

/// A plane wave: the first row or column the step writes along one edge
/// follows the oscillation, or with open edges the first inside their
/// layer; sideNone for none.
struct TPlaneWave {
    TSide side = sideNone;
    TOscillation oscillation;

    friend bool operator==(const TPlaneWave&, const TPlaneWave&) = default;
};

/// Sets every driven cell of `field`, the state at `tick`, to its source's
/// height; masked cells and the border band are left alone. The plane wave
/// first, then the point sources in order, so a later one wins a shared cell.
void DriveSources(THeightField& field, const TSources& sources, const TPlaneWave& wave,
                  const TObstacleMask& mask, std::uint64_t tick);

}  // namespace kt
