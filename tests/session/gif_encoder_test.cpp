// The GIF encoder writes what giflib writes for the same frames: the runner's
// GIFs were giflib's, and a scenario gives the same bytes as it always did.
#include "session/gif_encoder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"

namespace kt {
namespace {

using TBytes = std::vector<std::uint8_t>;
using TFrames = std::vector<TPicture>;

// The runner's GIF as it was written through giflib: the same palettes, then
// giflib's calls.

int AppendToBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    // giflib hands back the vector passed to EGifOpen as UserData. The return value must equal the
    // length asked for, since giflib takes a shorter count as a failed write.
    auto* out = static_cast<TBytes*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// Numbers the colours in the order a row-by-row scan first meets them, so the palette order and
// every index follow from the picture alone. On the 257th colour it gives up with false and leaves
// both outputs half filled; the caller then has GiflibQuantizedPalette write them again.
bool GiflibExactPalette(const TPicture& frame, GifColorType* palette, GifByteType* indices) {
    std::unordered_map<std::uint32_t, GifByteType> index;
    for (int y = 0; y < kPictureSize; ++y) {
        const std::uint8_t* pixel = frame.Row(y);
        for (int x = 0; x < kPictureSize; ++x, pixel += 4) {
            const std::uint32_t rgb = pixel[kRed] << 16 | pixel[kGreen] << 8 | pixel[kBlue];
            // The size is read before the insertion, so the first new colour gets 0, the second 1
            // and the 256th 255.
            auto [entry, added] = index.try_emplace(rgb, static_cast<GifByteType>(index.size()));
            if (added) {
                // This must come before the palette write: a 257th colour has its number 256 cut
                // to 0 by the cast and would overwrite the first entry.
                if (index.size() > 256) return false;
                palette[entry->second] = {pixel[kRed], pixel[kGreen], pixel[kBlue]};
            }
            indices[y * kPictureSize + x] = entry->second;
        }
    }
    return true;
}

// GifQuantizeBuffer wants each channel as a plane of its own, so the interleaved pixels are split
// first. The function returns void because ASSERT_NE needs that; a failed assertion leaves only
// this function, and GiflibGif carries on.
void GiflibQuantizedPalette(const TPicture& frame, GifColorType* palette, GifByteType* indices) {
    constexpr int kPixels = kPictureSize * kPictureSize;
    std::vector<GifByteType> red(kPixels), green(kPixels), blue(kPixels);
    for (int y = 0; y < kPictureSize; ++y) {
        const std::uint8_t* pixel = frame.Row(y);
        for (int x = 0; x < kPictureSize; ++x, pixel += 4) {
            red[y * kPictureSize + x] = pixel[kRed];
            green[y * kPictureSize + x] = pixel[kGreen];
            blue[y * kPictureSize + x] = pixel[kBlue];
        }
    }
    // Passed by pointer: the most colours allowed going in, the number the cut made coming out.
    // The result isn't read, since the caller writes a 256-entry palette either way.
    int colours = 256;
    ASSERT_NE(GifQuantizeBuffer(kPictureSize, kPictureSize, &colours, red.data(), green.data(),
                                blue.data(), indices, palette),
              GIF_ERROR);
}

// The order of calls is the order of bytes in the file: version and screen, the loop extension,
// then for each frame its control block, descriptor with palette, and pixels. Moving a call
// changes the reference the encoder is held to.
TBytes GiflibGif(const TFrames& frames, double framesPerSecond) {
    TBytes bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendToBytes, &error);
    EXPECT_NE(gif, nullptr);
    // Must come before the screen descriptor, which writes the signature; the extensions below
    // belong to the 89a version of the format.
    EGifSetGifVersion(gif, true);
    // No global palette is given, so every frame has to bring its own.
    EXPECT_NE(EGifPutScreenDesc(gif, kPictureSize, kPictureSize, 8, 0, nullptr), GIF_ERROR);
    const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // A 1, then the 16-bit repeat count with its low byte first; a count of 0 repeats without end.
    const GifByteType loop[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, sizeof application, application);
    EGifPutExtensionBlock(gif, sizeof loop, loop);
    EGifPutExtensionTrailer(gif);
    for (const TPicture& frame : frames) {
        std::vector<GifByteType> indices(kPictureSize * kPictureSize);
        // Zeroed because all 256 entries go into the file: a frame of one colour still writes 255
        // unused ones, which have to be the same on every run.
        GifColorType palette[256]{};
        if (!GiflibExactPalette(frame, palette, indices.data()))
            GiflibQuantizedPalette(frame, palette, indices.data());
        // giflib accepts only a power of two as the size here. It copies the palette into a map
        // the caller owns, hence the GifFreeMapObject at the end of each turn.
        ColorMapObject* map = GifMakeMapObject(256, palette);
        // giflib takes the delay in hundredths of a second: at 50 frames a second a frame lasts 2
        // of them.
        GraphicsControlBlock control{.DisposalMode = DISPOSE_DO_NOT,
                                     .UserInputFlag = false,
                                     .DelayTime = DelayCentiseconds(framesPerSecond),
                                     .TransparentColor = NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        EXPECT_NE(
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension),
            GIF_ERROR);
        EXPECT_NE(EGifPutImageDesc(gif, 0, 0, kPictureSize, kPictureSize, false, map), GIF_ERROR);
        // One call may carry the whole picture, as giflib counts the pixels still due and not the
        // rows.
        EXPECT_NE(EGifPutLine(gif, indices.data(), kPictureSize * kPictureSize), GIF_ERROR);
        GifFreeMapObject(map);
    }
    // Closing writes the trailer byte and frees the handle, so the bytes are complete only after
    // it.
    EXPECT_NE(EGifCloseFile(gif, &error), GIF_ERROR);
    return bytes;
}

// Collects what the encoder hands to its sink, which may come in pieces of any size. The frames go
// in order, and the bytes are read only after Finish.
TBytes EncodedGif(const TFrames& frames, double framesPerSecond, int scale = 1) {
    TBytes bytes;
    TGifEncoder encoder(
        [&](std::span<const std::uint8_t> more) {
            bytes.insert(bytes.end(), more.begin(), more.end());
        },
        framesPerSecond, scale);
    for (const TPicture& frame : frames) encoder.AddFrame(frame);
    encoder.Finish();
    return bytes;
}

// Calls rgbAt once for each pixel, row by row from the top left, with 0xRRGGBB expected back.
// Scattered relies on that order, as its random draws happen inside the callback.
TPicture Painted(const std::function<std::uint32_t(int x, int y)>& rgbAt) {
    TPicture picture;
    for (int y = 0; y < kPictureSize; ++y) {
        std::uint8_t* pixel = picture.Row(y);
        for (int x = 0; x < kPictureSize; ++x, pixel += 4) {
            const std::uint32_t rgb = rgbAt(x, y);
            pixel[kRed] = static_cast<std::uint8_t>(rgb >> 16);
            pixel[kGreen] = static_cast<std::uint8_t>(rgb >> 8);
            pixel[kBlue] = static_cast<std::uint8_t>(rgb);
        }
    }
    return picture;
}

// `count` colours scattered over the picture, every one of them used: the
// first `count` pixels show each once, the rest are drawn at random.
TPicture Scattered(int count, std::uint32_t seed) {
    // The standard fixes the output of mt19937, so a seed gives the same picture on every
    // platform. The raw draws are cut with a mask and a remainder because the library's
    // distributions may differ between implementations.
    std::mt19937 random(seed);
    std::vector<std::uint32_t> colours(count);
    for (std::uint32_t& colour : colours) colour = random() & 0xffffff;
    return Painted([&](int x, int y) {
        const int i = y * kPictureSize + x;
        return colours[i < count ? i : random() % count];
    });
}

// A GIF as giflib reads it: its screen's side, and each frame's colours
// (red, green, blue) row by row.
struct TDecodedGif {
    int width = 0, height = 0;
    std::vector<TBytes> frames;
    // In hundredths of a second, one for each entry of frames.
    std::vector<int> delays;
};

// Looks every index up in its frame's palette, so two GIFs are compared by the colours they show
// and not by how their palettes are ordered.
TDecodedGif DecodedGif(const TBytes& gif) {
    struct TReader {
        const TBytes* bytes;
        std::size_t at = 0;
    } reader{&gif};
    const auto read = [](GifFileType* file, GifByteType* out, int length) {
        auto* from = static_cast<TReader*>(file->UserData);
        // Never more than what is left, so a GIF cut short gives giflib a short read, which it
        // reports as an error, and not a read past the vector's end.
        const std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(length), from->bytes->size() - from->at);
        std::copy_n(from->bytes->data() + from->at, count, out);
        from->at += count;
        return static_cast<int>(count);
    };
    int error = 0;
    GifFileType* file = DGifOpen(&reader, read, &error);
    TDecodedGif decoded;
    if (file == nullptr) {
        ADD_FAILURE() << "giflib cannot open the GIF: " << error;
        return decoded;
    }
    EXPECT_EQ(DGifSlurp(file), GIF_OK);
    decoded.width = file->SWidth;
    decoded.height = file->SHeight;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        EXPECT_EQ(image.ImageDesc.Width, file->SWidth);
        EXPECT_EQ(image.ImageDesc.Height, file->SHeight);
        const ColorMapObject* map = image.ImageDesc.ColorMap;
        TBytes& rgb = decoded.frames.emplace_back();
        for (int p = 0; p < image.ImageDesc.Width * image.ImageDesc.Height; ++p) {
            const GifColorType colour = map->Colors[image.RasterBits[p]];
            rgb.insert(rgb.end(), {colour.Red, colour.Green, colour.Blue});
        }
        // A frame without a control block reads as a delay of 0.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(file, i, &control);
        decoded.delays.push_back(control.DelayTime);
    }
    DGifCloseFile(file, &error);
    return decoded;
}

// The frame of each `every`th tick of a scenario.
TFrames Played(const std::string& scenario, std::uint64_t every) {
    TFrames frames;
    TSession session;
    // Keeps the ticks that `every` divides: with 10 those are 10, 20, 30 and so on. It must not be
    // 0, as it is the divisor.
    TScenarioPlayer(session, [&](std::uint64_t tick, const TPicture& frame) {
        if (tick % every == 0) frames.emplace_back().CopyFrom(frame);
    }).Run(ParseScenario(scenario));
    return frames;
}

// The frames are a function, so a case's pictures are painted or played when its test runs and not
// while the suite is being registered.
struct TCase {
    std::string name;
    std::function<TFrames()> frames;
    double framesPerSecond = 50;
};

// googletest finds this by the argument's namespace and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const TCase& gif, std::ostream* out) {
    *out << gif.name;
}

class GifEncoder : public testing::TestWithParam<TCase> {};

TEST_P(GifEncoder, WritesGiflibsBytes) {
    const TFrames frames = GetParam().frames();
    ASSERT_FALSE(frames.empty());
    const TBytes expected = GiflibGif(frames, GetParam().framesPerSecond);
    const TBytes encoded = EncodedGif(frames, GetParam().framesPerSecond);
    // Equal sizes are asserted first, as the loop below checks its position against only one of
    // the two vectors.
    ASSERT_EQ(encoded.size(), expected.size());
    std::size_t differ = 0;
    while (differ < encoded.size() && encoded[differ] == expected[differ]) ++differ;
    EXPECT_EQ(differ, encoded.size()) << "the first byte that differs";
}

// A scaled GIF shows each pixel of the picture's GIF as a block of its
// colour: the same palettes, exact or cut, whatever the scale.
TEST_P(GifEncoder, ScalesEachPixelToABlock) {
    const TFrames frames = GetParam().frames();
    // The yardstick is the encoder's own GIF at scale 1, which WritesGiflibsBytes ties to giflib.
    const TDecodedGif plain = DecodedGif(EncodedGif(frames, GetParam().framesPerSecond));
    for (const int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        const TDecodedGif scaled =
            DecodedGif(EncodedGif(frames, GetParam().framesPerSecond, scale));
        ASSERT_EQ(scaled.width, kPictureSize * scale);
        ASSERT_EQ(scaled.height, kPictureSize * scale);
        ASSERT_EQ(scaled.frames.size(), frames.size());
        EXPECT_EQ(scaled.delays, plain.delays);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const TBytes& big = scaled.frames[f];
            const TBytes& small = plain.frames[f];
            std::size_t wrong = 0;
            for (int y = 0; y < scaled.height; ++y) {
                for (int x = 0; x < scaled.width; ++x) {
                    const std::size_t at = 3 * (static_cast<std::size_t>(y) * scaled.width + x);
                    // Integer division finds the source pixel: at scale 3 the pixel at x 7, y 4
                    // comes from x 2, y 1, as does the rest of the block from x 6 to 8 and y 3 to
                    // 5.
                    const std::size_t from =
                        3 * (static_cast<std::size_t>(y / scale) * kPictureSize + x / scale);
                    // Counts the channels that differ, so a bad frame gives one failure and not
                    // one for each pixel.
                    for (int c = 0; c < 3; ++c) wrong += big[at + c] != small[from + c];
                }
            }
            EXPECT_EQ(wrong, 0u) << "frame " << f;
        }
    }
}

const std::string kRipples = "drop 128 128\ndrop 40 200 -30\nstep 30\n";

// The rates vary the delay as well: 0.01 frames a second is 10000 hundredths, which needs both
// bytes of the field, while 3 and 7 give no whole number of hundredths.
INSTANTIATE_TEST_SUITE_P(
    Frames, GifEncoder,
    testing::Values(
        TCase{"OneColour", [] { return TFrames{Painted([](int, int) { return 0x0c2238u; })}; }},
        // The most an exact palette holds, and one colour more: the median cut
        // of few cells.
        TCase{"ExactColours", [] { return TFrames{Scattered(256, 1)}; }},
        TCase{"JustOverExact", [] { return TFrames{Scattered(257, 2)}; }},
        TCase{"Noise", [] { return TFrames{Scattered(1 << 24, 3)}; }, 0.01},
        // Many cells of equal counts: the median falls on ties.
        TCase{"Gradient",
              [] {
                  // Both x and y are in the colour, so no two pixels share one and an exact
                  // palette cannot hold the picture.
                  return TFrames{Painted([](int x, int y) {
                      return static_cast<std::uint32_t>(x << 16 | y << 8 | (x + y) / 2);
                  })};
              },
              3},
        TCase{"TexturedRipples", [] { return Played(kRipples, 10); }, 25},
        TCase{"PlainRipples",
              [] { return Played("background plain\nobstacle square\n" + kRipples, 10); }},
        // Calm frames of exact palettes, then rippled ones of median cuts.
        TCase{"ManyFrames",
              [] {
                  // One encoder takes every tick's frame in turn, so anything it wrongly carried
                  // from one frame to the next would show as a differing byte.
                  return Played(
                      "background plain\nstep 5\ndrop 60 60\nstep 40\nbackground "
                      "textured\nstep 15\n",
                      1);
              },
              7}),
    [](const testing::TestParamInfo<TCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kt
