// A session's whole state at one tick, exactly: what its future and its
// shown picture depend on. Taking one copies the fields; writing one as the
// word of a `state` line packs it into a few kilobytes of letters, so that a
// saved session or a link opens at once however long the session ran,
// instead of replaying it from its start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pond/controls.h"
#include "sim/height_field.h"

namespace kt {

/// What the shown picture is: the chosen background as it is (after a reset
/// or a new background), the frame of CurField with the obstacle in effect
/// drawn over it (after a tick), or that frame with other pixels where an
/// obstacle or walls changed since the last tick: then the difference is kept.
enum class TShownKind : std::uint8_t { Background, Frame, Pixels };

/// A stroke of the wall brush in progress: whether it erases, and the cell
/// of its last dab, from which the next move walks.
struct TStrokeState {
    bool erase = false;
    std::optional<std::array<int, 2>> cell;

    friend bool operator==(const TStrokeState&, const TStrokeState&) = default;
};

struct TSessionState {
    std::uint64_t ticks = 0;  ///< run since the session began
    TSettings settings;
    /// The name of the own picture in the textured one's place, as its
    /// `picture` line reads back; empty while the textured one is in use.
    std::string pictureName;
    bool held = false;  ///< the mouse is down and drops
    std::optional<TStrokeState> stroke;
    THeightField cur{};
    THeightField old{};
    std::array<bool, kFieldCells> walls{};
    TShownKind shown = TShownKind::Background;
    /// With TShownKind::Pixels: for each shown pixel, row by row, its blue,
    /// green and red less the frame's (modulo 256).
    std::vector<std::uint8_t> shownPixels;

    friend bool operator==(const TSessionState&, const TSessionState&) = default;
};

/// The most ticks a state may hold: far beyond any session's.
inline constexpr std::uint64_t kMaxStateTicks = 1'000'000'000'000'000'000;

/// The most bytes a `state` line may have: its word for the busiest water
/// there can be, with the shown picture's pixels.
inline constexpr std::size_t kMaxStateLineBytes = 1 << 20;

/// The word of a `state` line for `state`: its bytes compressed, with a
/// check sum, in the letters, digits, '-' and '_' of base64url.
std::string EncodeState(const TSessionState& state);

/// Why a word is no state.
enum class TStateProblem : std::uint8_t { Damaged, Unknown };

/// The state of a `state` line's word, or why it is none: a word that was
/// changed or cut is Damaged (its check sum or structure does not hold), one
/// of a later version Unknown. A state that passes its check but holds
/// values no session can have (a setting out of its range, a name with a NUL
/// byte) is Damaged too.
struct TDecodedState {
    std::optional<TSessionState> state;
    TStateProblem problem = TStateProblem::Damaged;
};
TDecodedState DecodeState(std::string_view word);

}  // namespace kt
