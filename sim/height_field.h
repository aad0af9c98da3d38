// The water surface: a square of small signed heights.
#pragma once

#include <array>
#include <cstdint>

namespace kt {

inline constexpr int kFieldSize = 256;
inline constexpr int kFieldCells = kFieldSize * kFieldSize;

/// 256 x 256 signed heights, row after row: cell (x, y) at index x + 256 * y.
using THeightField = std::array<std::int8_t, kFieldCells>;

/// The signed height of cell (x, y).
inline int GetCell(const THeightField& field, int x, int y) {
    return field[x + kFieldSize * y];
}

/// Stores the low eight bits of `value` in cell (x, y): 130 becomes -126.
inline void SetCell(THeightField& field, int x, int y, int value) {
    field[x + kFieldSize * y] = static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
}

/// True for the band two cells wide along the edges, which the step reads but never writes.
constexpr bool IsBorder(int x, int y) {
    return x < 2 || y < 2 || x > kFieldSize - 3 || y > kFieldSize - 3;
}

}  // namespace kt
