// The constant tables of the fast kernels, the same for every instruction
// set: the rows the step writes, the stencil, the columns the frame
// displaces and the byte shuffles. Private to kernels/.
#pragma once

#include <cstdint>

#include "render/picture.h"
#include "sim/height_field.h"

namespace kt::tables {

// A row of the field and a row of the picture alike: the frame reads the
// heights at the pixel's own cell.
inline constexpr int kRow = kFieldSize;
static_assert(kPictureSize == kFieldSize);

inline constexpr int kFirstStepRow = 2;
inline constexpr int kLastStepRow = kFieldSize - 3;

// --- Columns the frame displaces ------------------------------------------

// Per column: -1 where the pixel is displaced sideways (0 for the two edge
// columns) and the column's own number, in 16-bit lanes. Per 128-bit lane:
// the byte shuffle that repeats height j of the lane's four pixels over that
// pixel's four bytes, and the one that interleaves the lane's eight columns
// with its eight rows into indices.
struct TColumns {
    alignas(64) std::int16_t displaced16[kRow];
    alignas(64) std::int16_t column16[kRow];
    alignas(64) std::int8_t spread[64];
    alignas(64) std::int8_t interleave[64];

    constexpr TColumns() : displaced16{}, column16{}, spread{}, interleave{} {
        for (int x = 0; x < kRow; ++x) {
            displaced16[x] = x != 0 && x != kRow - 1 ? -1 : 0;
            column16[x] = static_cast<std::int16_t>(x);
        }
        for (int lane = 0; lane < 4; ++lane) {
            for (int byte = 0; byte < 16; ++byte) {
                spread[16 * lane + byte] = static_cast<std::int8_t>(4 * lane + byte / 4);
                interleave[16 * lane + byte] = static_cast<std::int8_t>(byte / 2 + 8 * (byte % 2));
            }
        }
    }
};

inline constexpr TColumns kColumns;

// --- Shuffles of 64-byte vectors -------------------------------------------

// Byte 4 i of a vector pair: the low byte of each 32-bit lane, in order.
struct TLowBytes {
    alignas(64) std::uint8_t index[64];

    constexpr TLowBytes() : index{} {
        for (int i = 0; i < 64; ++i) index[i] = static_cast<std::uint8_t>(4 * (i % 32));
    }
};

inline constexpr TLowBytes kLowBytes;

// Byte 2 i and 2 i + 1 of a vector pair: the low bytes of lane i of each.
struct TPairBytes {
    alignas(64) std::uint8_t index[64];

    constexpr TPairBytes() : index{} {
        for (int i = 0; i < 64; ++i)
            index[i] = static_cast<std::uint8_t>(4 * (i / 2 % 16) + 64 * (i % 2));
    }
};

inline constexpr TPairBytes kPairBytes;

// Byte 4 i + j of pixel i's colour bytes: height i, for the first 16 of 32
// heights and for the last 16.
struct TSpread {
    alignas(64) std::uint8_t first[64];
    alignas(64) std::uint8_t last[64];

    constexpr TSpread() : first{}, last{} {
        for (int i = 0; i < 64; ++i) {
            first[i] = static_cast<std::uint8_t>(i / 4);
            last[i] = static_cast<std::uint8_t>(16 + i / 4);
        }
    }
};

inline constexpr TSpread kSpread;

// Word permutations moving each 16-bit lane to the next one up or down.
struct TWordShifts {
    alignas(64) std::uint16_t up[32];
    alignas(64) std::uint16_t down[32];

    constexpr TWordShifts() : up{}, down{} {
        for (int i = 0; i < 32; ++i) {
            up[i] = static_cast<std::uint16_t>(i == 0 ? 0 : i - 1);
            down[i] = static_cast<std::uint16_t>(i == 31 ? 31 : i + 1);
        }
    }
};

inline constexpr TWordShifts kWordShifts;

}  // namespace kt::tables
