/*
 * Checks pixel by pixel how a height field becomes a picture, how obstacles are drawn over it, and
 * that the PNG coding behind the backgrounds loses nothing. The composition tests fetch the
 * function under test with GetParam, give it a field, a background and a picture's rows, and read
 * the result back. The drawing tests work on a copy of the plain background, since the built-in
 * pictures are shared and must stay unchanged.
 */
#include "render/frame.h"

#include <gtest/gtest.h>

#include <array>

#include "embedded_assets.h"
#include "render/backgrounds.h"
#include "render/png_file.h"
#include "tests/support/levels.h"
#include "tests/support/pictures.h"

namespace kt {
namespace {

using Rgb = std::array<int, 3>;

Rgb PixelAt(const TPicture& picture, int x, int y) {
    // A pixel takes four bytes. The fourth is left out here so that colours compare alone; tests
    // that care about it read it themselves.
    const std::uint8_t* p = picture.Row(y) + 4 * x;
    return {p[kRed], p[kGreen], p[kBlue]};
}

// The composition at every level.
using ComposeFrame = test::TLevelTest;

// Runs each TEST_P of this suite once per level, so a new composition test covers them all without
// further registration.
INSTANTIATE_TEST_SUITE_P(Every, ComposeFrame, testing::ValuesIn(test::EveryLevel()),
                         test::LevelName);

TEST_P(ComposeFrame, FlatWaterShowsTheBackgroundAndKeepsTheFourthByte) {
    const TPicture& background = TexturedPicture();
    TPicture shown;
    // The mark goes in before the frame is composed, so a composition that wrote its own fourth
    // byte would be caught.
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) shown.Row(y)[4 * x + 3] = 0x5A;
    }
    GetParam().frame(THeightField{}, background, shown.Rows());
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            ASSERT_EQ(PixelAt(shown, x, y), PixelAt(background, x, y)) << x << "," << y;
            ASSERT_EQ(shown.Row(y)[4 * x + 3], 0x5A);
        }
    }
}

TEST_P(ComposeFrame, DisplacesBySlopeAndShadesByHeight) {
    struct Case {
        const char* what;
        int x, y;
        std::array<std::array<int, 3>, 5> cells;  // (x, y, height) set around the pixel
        Rgb expected;
    };
    // The background's red is its column and its green its row, so the expected colour tells which
    // pixel was fetched, plus the height. In the first case the slope is 3 - (-2) = 5, so column
    // 15 of row 10 is read, (15, 10, 100), and height 5 makes it (20, 15, 105). On the left edge
    // only the sideways shift is dropped: row 30 + 9 - 0 = 39 is still read, and height 4 gives
    // (4, 43, 104).
    const Case cases[] = {
        {"slope to the right",
         10,
         10,
         {{{10, 10, 5}, {11, 10, 3}, {9, 10, -2}, {10, 9, 0}, {10, 11, 0}}},
         {20, 15, 105}},
        {"slope downwards",
         40,
         40,
         {{{40, 40, -3}, {40, 41, 7}, {40, 39, 1}, {0, 0, 0}, {0, 0, 0}}},
         {40 - 3, 46 - 3, 97}},
        {"left edge column is not displaced",
         0,
         30,
         {{{0, 30, 4}, {1, 30, 50}, {0, 31, 9}, {0, 29, 0}, {0, 0, 0}}},
         {4, 43, 104}},
        {"bottom row is not displaced",
         30,
         255,
         {{{30, 255, -6}, {31, 255, 20}, {29, 255, 0}, {30, 254, 90}, {0, 0, 0}}},
         {44, 249, 94}},
        {"beyond the left edge clamps to column 0",
         5,
         5,
         {{{4, 5, 60}, {6, 5, -60}, {5, 5, 0}, {0, 0, 0}, {0, 0, 0}}},
         {0, 5, 100}},
        {"beyond the bottom clamps to row 255",
         200,
         250,
         {{{200, 251, 100}, {200, 249, -20}, {200, 250, 2}, {0, 0, 0}, {0, 0, 0}}},
         {202, 255, 102}},
        {"channels clamp at 255",
         150,
         200,
         {{{150, 200, 127}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
         {255, 255, 227}},
        {"channels clamp at 0",
         20,
         30,
         {{{20, 30, -128}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
         {0, 0, 0}},
    };
    // A background whose every pixel tells where it came from.
    const TPicture background = test::CoordinatePicture([](int, int) { return 100; }, 255);
    for (const Case& c : cases) {
        THeightField cur{};
        // Cases with fewer cells are padded with {0, 0, 0}, which only writes 0 to the corner cell
        // that is 0 already.
        for (const auto& cell : c.cells) SetCell(cur, cell[0], cell[1], cell[2]);
        TPicture shown;
        GetParam().frame(cur, background, shown.Rows());
        EXPECT_EQ(PixelAt(shown, c.x, c.y), c.expected) << c.what;
    }
}

TEST_P(ComposeFrame, ShadesThePlainBackgroundWithClamping) {
    THeightField cur{};
    SetCell(cur, 50, 50, 40);
    SetCell(cur, 80, 80, -30);
    TPicture shown;
    GetParam().frame(cur, PlainPicture(), shown.Rows());
    // The background is one colour, so displacement can't show and only the shading is tested: 220
    // + 40 stops at 255, and below, 26 - 30 stops at 0.
    EXPECT_EQ(PixelAt(shown, 50, 50), (Rgb{66, 241, 255}));
    EXPECT_EQ(PixelAt(shown, 80, 80), (Rgb{0, 171, 190}));
    EXPECT_EQ(PixelAt(shown, 60, 60), (Rgb{26, 201, 220}));
}

TEST(DrawObstacle, DrawsEdgesBlackAndInsidesWhite) {
    const Rgb black{0, 0, 0}, white{255, 255, 255}, water{26, 201, 220};
    struct Case {
        TObstacleMode mode;
        int x, y;
        Rgb expected;
    };
    // Points come in pairs on both sides of a border: the square's last black column is 155 and
    // 156 is water. The slit's gap is rows 118 to 137, between black rows 117 and 138. At rows 0
    // and 255 the wall's inside is white, as it has no black end at the picture's border.
    const Case cases[] = {
        {omSquare, 100, 100, black}, {omSquare, 155, 155, black}, {omSquare, 120, 120, white},
        {omSquare, 156, 156, water}, {omSquare, 99, 120, water},  {omSquare, 120, 155, black},
        {omSlit, 118, 0, black},     {omSlit, 120, 0, white},     {omSlit, 120, 117, black},
        {omSlit, 120, 118, water},   {omSlit, 137, 50, black},    {omSlit, 138, 50, water},
        {omSlit, 120, 138, black},   {omSlit, 120, 255, white},   {omSlit, 137, 255, black},
        {omNone, 120, 120, water},
    };
    for (const Case& c : cases) {
        TPicture picture;
        picture.CopyFrom(PlainPicture());
        DrawObstacle(kObstacles[c.mode], picture.Rows());
        EXPECT_EQ(PixelAt(picture, c.x, c.y), c.expected)
            << "mode " << c.mode << " at " << c.x << "," << c.y;
    }
}

TEST(DrawRectangle, ClipsAtEveryEdge) {
    TPicture picture;
    picture.CopyFrom(PlainPicture());
    DrawRectangle(picture.Rows(), -5, -5, 300, 300);  // all edges outside: all white
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            ASSERT_EQ(PixelAt(picture, x, y), (Rgb{255, 255, 255})) << x << "," << y;
            ASSERT_EQ(picture.Row(y)[4 * x + 3], 255);
        }
    }
}

// The backgrounds were decoded by libpng before stb_image decoded them in
// every build: the pictures, and so every frame over them, stay the same.
TEST(Backgrounds, AreWhatLibpngDecodesOfTheirPngs) {
    EXPECT_EQ(TexturedPicture(), DecodePng(kTexturedPng));
    EXPECT_EQ(PlainPicture(), DecodePng(kPlainPng));
}

TEST(Png, RoundTripsAPictureAndRejectsOtherSizes) {
    const TPicture& texture = TexturedPicture();
    // Pictures are compared, not PNG bytes, as the same pixels can be compressed in different
    // ways.
    EXPECT_EQ(DecodePng(EncodePng(texture)), texture);
    const std::vector<std::uint8_t> garbage = {1, 2, 3, 4};
    EXPECT_THROW(DecodePng(garbage), std::runtime_error);
}

}  // namespace
}  // namespace kt
