// The double-slit lesson measured as a class would measure it: the
// wavelength from its probes, the bright bands from its screen, and their
// angles seen from the midpoint between the slits.
//
// The geometry: the slits' centres stand at rows 88 and 168 (80 cells
// apart), and the waves leave them at column 52, the barrier's last; the
// screen is column 175, so L = 123 cells, and a band y rows from row 128
// lies at sin θ = y / sqrt(y² + L²). The screen is not far enough for
// Fraunhofer's parallel rays (d / L is 0.65), so the bands are predicted
// from the paths themselves: the two slits' waves summed at every cell of
// the screen, cell by cell of each slit.
//
// What the prediction cannot take from a textbook is the water itself.
// Its step reaches twelve neighbours, and its waves run slightly faster
// along the diagonals than along the rows, by up to one percent at this
// wavelength. A wave's energy therefore runs a little off its crests'
// normal, and the bright directions open outward: d · sin θ = m · λ holds
// for the crests' normals, but the bright bands stand further out on the
// screen, by 5 to 10 % in sin θ here. The prediction below takes the phase
// of every path from the step's own dispersion (the wavelength in each
// direction for the measured period, scaled to the wavelength measured
// along the rows).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "session/session.h"
#include "tests/support/played.h"

namespace kt {
namespace {

using test::Played;

constexpr double kPi = std::numbers::pi;

// The lesson's geometry, as examples/double-slit.txt sets it.
constexpr int kSlitWidth = 13;
constexpr int kSlitRows[] = {88 - kSlitWidth / 2, 168 - kSlitWidth / 2};  // first open rows
constexpr double kSlitSpacing = 80;
constexpr double kMiddleRow = 128;
constexpr double kSlitColumn = 52;
constexpr double kScreenColumn = 175;
constexpr double kScreenDistance = kScreenColumn - kSlitColumn;

// Rows of a CSV after its header, split at commas.
std::vector<std::vector<double>> Rows(const std::string& csv) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<double> row;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) row.push_back(std::stod(field));
        rows.push_back(row);
    }
    return rows;
}

// The places of the local maxima of `values` (sampled at `places`), each
// between cells by the parabola through it and its neighbours; those below
// a quarter of the highest are ripples, not bands.
std::vector<double> Peaks(const std::vector<double>& places, const std::vector<double>& values) {
    const double highest = *std::max_element(values.begin(), values.end());
    std::vector<double> peaks;
    for (std::size_t i = 1; i + 1 < values.size(); ++i) {
        const double a = values[i - 1], b = values[i], c = values[i + 1];
        if (!(b > a && b >= c) || b < highest / 4) continue;
        const double curvature = a - 2 * b + c;
        peaks.push_back(places[i] + (curvature != 0 ? 0.5 * (a - c) / curvature : 0));
    }
    return peaks;
}

// The times of a probe's crests.
std::vector<double> Crests(const std::string& csv) {
    std::vector<double> ticks, heights;
    for (const auto& row : Rows(csv)) {
        ticks.push_back(row[0]);
        heights.push_back(row[1]);
    }
    std::vector<double> crests;
    for (std::size_t i = 1; i + 1 < heights.size(); ++i) {
        const double a = heights[i - 1], b = heights[i], c = heights[i + 1];
        if (!(b > a && b >= c)) continue;
        const double curvature = a - 2 * b + c;
        crests.push_back(ticks[i] + (curvature != 0 ? 0.5 * (a - c) / curvature : 0));
    }
    return crests;
}

// How long after each crest at one probe the next crest passes another, on average.
double Delay(const std::vector<double>& from, const std::vector<double>& to) {
    double sum = 0;
    int count = 0;
    for (const double t : from) {
        const auto next = std::upper_bound(to.begin(), to.end(), t);
        if (next == to.end()) continue;
        sum += *next - t;
        ++count;
    }
    return sum / count;
}

struct TWave {
    double period;      // ticks
    double wavelength;  // cells
};

// The period from the crests at the first probe; the speed of a crest
// from the first probe to the far one, 130 cells on, which it takes some
// periods to cross: how many, the near probe 5 cells on tells. The long
// way makes the crests' times, read between ticks, count for little.
TWave Measured(const std::string& at60, const std::string& at65, const std::string& at190) {
    const std::vector<double> first = Crests(at60);
    const double period = (first.back() - first.front()) / static_cast<double>(first.size() - 1);
    const double roughSpeed = 5 / Delay(first, Crests(at65));
    const double farDelay = Delay(first, Crests(at190));
    const double periods = std::round((130 / roughSpeed - farDelay) / period);
    const double speed = 130 / (farDelay + periods * period);
    return {period, speed * period};
}

// The water's wavenumber, per cell, for angular frequency `omega` in
// direction `angle`: the root of cos ω = (its twelve neighbours' sum) / 12
// for a plane wave, which is how the step moves one.
double StepWavenumber(double omega, double angle) {
    const auto sum = [&](double k) {
        const double x = k * std::cos(angle), y = k * std::sin(angle);
        return (2 * std::cos(x) + 2 * std::cos(y) + 4 * std::cos(x) * std::cos(y) +
                2 * std::cos(2 * x) + 2 * std::cos(2 * y)) /
               12;
    };
    double low = 0, high = 2;
    for (int i = 0; i < 60; ++i) {
        const double k = (low + high) / 2;
        (sum(k) > std::cos(omega) ? low : high) = k;
    }
    return (low + high) / 2;
}

// The phase a wave gains per cell along direction `angle` from its source:
// of all the water's plane waves of the period, the one whose crests run
// furthest along that direction sets it (stationary phase). A table over
// directions, the wavenumbers scaled so that along the rows it is 2π / λ.
class TPhasePerCell {
public:
    explicit TPhasePerCell(const TWave& wave) {
        const double omega = 2 * kPi / wave.period;
        const double scale = 2 * kPi / wave.wavelength / StepWavenumber(omega, 0);
        for (int i = 0; i < kSteps; ++i) {
            const double angle = kLeast + kStep * i;
            const auto along = [&](double b) {
                return scale * StepWavenumber(omega, b) * std::cos(b - angle);
            };
            double low = angle - 0.3, high = angle + 0.3;
            for (int j = 0; j < 60; ++j) {
                const double a = low + (high - low) / 3, b = high - (high - low) / 3;
                if (along(a) < along(b)) {
                    low = a;
                } else {
                    high = b;
                }
            }
            table_.push_back(along((low + high) / 2));
        }
    }

    double operator()(double angle) const {
        const double at = (angle - kLeast) / kStep;
        const auto i = std::clamp(static_cast<int>(at), 0, kSteps - 2);
        const double t = at - i;
        return table_[i] * (1 - t) + table_[i + 1] * t;
    }

private:
    static constexpr double kLeast = -1.2;  // radians
    static constexpr double kStep = 0.002;
    static constexpr int kSteps = 1201;
    std::vector<double> table_;
};

// The bands the lesson's slits make on its screen, at the screen's rows:
// every open cell of each slit a source, its wave falling off as 1 / sqrt(r).
std::vector<double> PredictedPeaks(const TWave& wave, const std::vector<double>& rows) {
    const TPhasePerCell phase(wave);
    std::vector<double> intensity;
    for (const double row : rows) {
        std::complex<double> sum;
        for (const int first : kSlitRows) {
            for (int y = first; y < first + kSlitWidth; ++y) {
                const double dy = row - y;
                const double r = std::hypot(kScreenDistance, dy);
                sum += std::polar(1 / std::sqrt(r), r * phase(std::atan2(dy, kScreenDistance)));
            }
        }
        intensity.push_back(std::norm(sum));
    }
    return Peaks(rows, intensity);
}

// The m-th band on each side of the middle, as sin θ seen from the slits' midpoint.
std::array<double, 2> Band(const std::vector<double>& peaks, int m) {
    const auto central = std::min_element(peaks.begin(), peaks.end(), [](double a, double b) {
        return std::abs(a - kMiddleRow) < std::abs(b - kMiddleRow);
    });
    const auto sine = [](double row) {
        const double y = std::abs(row - kMiddleRow);
        return y / std::hypot(y, kScreenDistance);
    };
    const auto index = central - peaks.begin();
    if (index < m || index + m >= static_cast<std::ptrdiff_t>(peaks.size())) return {0, 0};
    return {sine(*(central - m)), sine(*(central + m))};
}

std::string Lesson() {
    const std::filesystem::path path =
        std::filesystem::path(KT_README_PATH).parent_path() / "examples" / "double-slit.txt";
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct TPlayedLesson {
    TWave wave;
    std::vector<double> rows;
    std::vector<double> measured;
};

TPlayedLesson PlayLesson() {
    TSession session;
    std::map<std::string, std::string> csv;
    Played(session, Lesson(), {}, &csv);
    TPlayedLesson lesson;
    lesson.wave = Measured(csv["double-slit-probe-60.csv"], csv["double-slit-probe-65.csv"],
                           csv["double-slit-probe-190.csv"]);
    std::vector<double> intensity;
    for (const auto& row : Rows(csv["double-slit-screen.csv"])) {
        lesson.rows.push_back(row[2]);
        intensity.push_back(row[3]);
    }
    lesson.measured = Peaks(lesson.rows, intensity);
    return lesson;
}

// The probes time a wave of the lesson's period, whose wavelength is what
// the step's dispersion gives that period along the rows (the damping
// lengthens it by a fraction of a percent).
TEST(DoubleSlit, ProbesMeasureTheWavesWavelength) {
    const TPlayedLesson lesson = PlayLesson();
    EXPECT_NEAR(lesson.wave.period, 12, 0.05);
    const double along = 2 * kPi / StepWavenumber(2 * kPi / 12, 0);
    EXPECT_NEAR(lesson.wave.wavelength / along, 1, 0.01)
        << lesson.wave.wavelength << " cells against " << along;
}

// The first three bands on either side lie, as sin θ from the slits'
// midpoint, within 2 % of where the slits' waves put them, and outward of
// where d · sin θ = m · λ would put them.
TEST(DoubleSlit, BandsLieWhereTheSlitsWavesPutThem) {
    const TPlayedLesson lesson = PlayLesson();
    const std::vector<double> predicted = PredictedPeaks(lesson.wave, lesson.rows);
    for (int m = 1; m <= 3; ++m) {
        const std::array<double, 2> measured = Band(lesson.measured, m);
        const std::array<double, 2> expected = Band(predicted, m);
        const double textbook = m * lesson.wave.wavelength / kSlitSpacing;
        for (int side = 0; side < 2; ++side) {
            ASSERT_GT(expected[side], 0) << "m = " << m;
            EXPECT_NEAR(measured[side] / expected[side], 1, 0.02)
                << "m = " << m << (side == 0 ? " above" : " below") << ": sin θ " << measured[side]
                << " against " << expected[side] << " (d sin θ = m λ: " << textbook << ")";
            EXPECT_GT(measured[side], textbook) << "m = " << m;
        }
    }
}

}  // namespace
}  // namespace kt
