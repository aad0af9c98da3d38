// The C functions only the page's worker calls (web/site/core-worker.js,
// through pond-core.js's Tools): pictures of one's own decoded from their
// files or a browser's pixels, and GIFs made of scenarios. They live in a
// module of their own (with pond_api.cpp's functions besides), which the
// page fetches when a picture or a GIF is first asked for: the page's own
// module carries no decoder and no encoder.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/picture.h"
#include "render/picture_file.h"
#include "session/gif_encoder.h"
#include "session/gif_frames.h"
#include "session/scenario.h"
#include "session/scenario_error.h"
#include "session/scenario_player.h"
#include "text/catalogue.h"
#include "text/escaped.h"
#include "text/format.h"
#include "web/core_runs.h"

namespace {

// What kt_named_input was last given: a name of gNameSize bytes, then a
// file, its first bytes or pixels.
std::vector<std::uint8_t> gFile;
std::size_t gNameSize = 0;

// Why the last picture was refused.
std::string gPictureRefusal;
kt::TPicture gDecodedPicture;

// A GIF being made: the run of its scenario, and its encoder's bytes made
// and not yet taken.
struct TGifRun {
    std::unique_ptr<kt::web::TRun> run;
    std::unique_ptr<kt::TGifEncoder> encoder;
    std::vector<std::uint8_t> bytes;
};

const kt::TKernels* gKernels = nullptr;
std::unique_ptr<TGifRun> gGif;
kt::web::TRunError gGifError;

// The frames of `scenario` that `frames` keeps go into the GIF's encoder,
// after the same check as the runner's that there is one at all.
kt::TScenarioPlayer::TFrameSink GifFrames(TGifRun& gif, const kt::TGifFrames& frames,
                                          const std::vector<kt::TCommand>& scenario) {
    // The page checks the choices as the runner does; this is for other callers.
    if (!frames.WithinLimits()) {
        throw kt::TScenarioError(0, "the GIF's every, from or fps is outside its limits");
    }
    const std::string problem = frames.NoFrameProblem(kt::CountTicks(scenario), kt::kPageGifWords);
    if (!problem.empty()) throw kt::TScenarioError(0, problem);
    gif.encoder = std::make_unique<kt::TGifEncoder>(
        [&bytes = gif.bytes](std::span<const std::uint8_t> part) {
            bytes.insert(bytes.end(), part.begin(), part.end());
        },
        frames.framesPerSecond);
    return [&encoder = *gif.encoder, frames](std::uint64_t tick, const kt::TPicture& frame) {
        if (frames.Keeps(tick)) encoder.AddFrame(frame);
    };
}

// Why the picture of `name` was refused, for the page to read.
const char* PictureRefused(const std::string& name, const std::string& why) {
    gPictureRefusal = kt::Format(kt::kPictureRefusedText, {kt::Escaped(name), why});
    return gPictureRefusal.c_str();
}

// The name (its first `nameSize` bytes) and the rest of what was handed in.
std::string Name() {
    return std::string(gFile.begin(), gFile.begin() + static_cast<std::ptrdiff_t>(gNameSize));
}

std::span<const std::uint8_t> Rest() {
    return std::span<const std::uint8_t>(gFile).subspan(gNameSize);
}

// Keeps the picture `make` makes of the bytes after the name, or returns why
// there is none.
template <typename Make>
const char* KeepPicture(const Make& make) {
    const std::string name = Name();
    try {
        gDecodedPicture = make(Rest());
    } catch (const kt::TPictureFileError& error) {
        return PictureRefused(name, error.German());
    } catch (const std::exception&) {
        gPictureRefusal = kt::Format(kt::kPictureOutOfMemoryText, {kt::Escaped(name)});
        return gPictureRefusal.c_str();
    }
    return nullptr;
}

}  // namespace

extern "C" {

/// Room for a name of `nameSize` bytes of UTF-8 followed by `size` bytes (a
/// file, its first bytes, or pixels), for the call that follows; 0 when
/// there is no memory for them.
EMSCRIPTEN_KEEPALIVE std::uint8_t* kt_named_input(std::size_t nameSize, std::size_t size) {
    std::vector<std::uint8_t>().swap(gFile);
    try {
        gFile.resize(nameSize + size);
    } catch (const std::exception&) {
        return nullptr;
    }
    gNameSize = nameSize;
    return gFile.data();
}

/// Judges a picture file by its first bytes, before it is read whole: the
/// name and those bytes were given to kt_named_input, the file has
/// `fileSize` bytes. Returns why it cannot be a picture (larger than
/// kMaxPictureFileBytes, empty, neither PNG nor JPEG, or too large by its
/// header), NUL-terminated UTF-8 as kt_picture_decode says it, or 0 when
/// its first bytes leave it possible.
EMSCRIPTEN_KEEPALIVE const char* kt_picture_check_head(double fileSize) {
    const std::string name = Name();
    const std::span<const std::uint8_t> head = Rest();
    if (fileSize > static_cast<double>(kt::kMaxPictureFileBytes)) {
        return PictureRefused(name, kt::Format(kt::kPictureFileTooLongText,
                                               {std::to_string(kt::kMaxPictureFileBytes >> 20)}));
    }
    const bool whole = static_cast<double>(head.size()) >= fileSize;
    try {
        kt::CheckPictureFile(head);
    } catch (const kt::TPictureFileError& error) {
        // A header cut short may be whole in the file; its size is known as
        // soon as it has been read, and a file that begins as no picture is none.
        const bool tooLarge = std::string_view(error.what()).starts_with(kt::kPictureTooLargeText);
        if (whole || tooLarge || !kt::HasPictureSignature(head)) {
            return PictureRefused(name, error.German());
        }
    }
    return nullptr;
}

/// Decodes the picture file given to kt_named_input (its name, then the
/// file) into the 256 x 256 background (kt_decoded_picture), touching no
/// pond. Returns 0, or why the file was refused ("Das Bild „NAME“ ist kein
/// PNG- oder JPEG-Bild", …), NUL-terminated UTF-8.
EMSCRIPTEN_KEEPALIVE const char* kt_picture_decode() {
    return KeepPicture(
        [](std::span<const std::uint8_t> bytes) { return kt::DecodePictureFile(bytes); });
}

/// As kt_picture_decode, for pixels a browser decoded (an ImageBitmap's):
/// given to kt_named_input as the name, then `width` x `height` pixels of
/// red, green, blue and alpha, not premultiplied.
EMSCRIPTEN_KEEPALIVE const char* kt_picture_from_pixels(int width, int height) {
    return KeepPicture(
        [=](std::span<const std::uint8_t> bytes) { return kt::ScalePixels(bytes, width, height); });
}

/// The picture kt_picture_decode or kt_picture_from_pixels made: 256 x 256
/// pixels of four bytes, red, green, blue and a fourth, as a pond's
/// kt_picture_put takes them.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_decoded_picture() {
    return gDecodedPicture.Bytes().data();
}

// --- GIFs ------------------------------------------------------------------------

/// Begins a GIF of a scenario of `size` bytes as the runner writes it with
/// --every `every` --fps `framesPerSecond` --gif-from `from`, within the
/// runner's limits (kt_table's gifMostEvery, gifLeastFps, gifMostFps,
/// gifMostFrom), dropping any begun before; returns where the page puts
/// the scenario's text, or 0 without the memory. The scenario plays on a
/// session of its own, on the kernels `plain` asks for, with the pictures
/// given to kt_gif_picture before the first kt_gif_resume.
EMSCRIPTEN_KEEPALIVE char* kt_gif_begin(std::size_t size, double every, double framesPerSecond,
                                        double from, int plain) {
    gGif.reset();
    if (!gKernels) gKernels = &kt::ChooseKernels(plain != 0 ? "plain" : nullptr);
    try {
        gGif = std::make_unique<TGifRun>();
    } catch (const std::exception&) {
        return nullptr;
    }
    gGif->run = kt::web::BeginRun(*gKernels, size);
    if (!gGif->run) {
        gGif.reset();
        return nullptr;
    }
    const kt::TGifFrames frames{kt::web::WholeNumber(every), kt::web::WholeNumber(from),
                                framesPerSecond};
    TGifRun& gif = *gGif;
    gif.run->framesFor = [&gif, frames](const std::vector<kt::TCommand>& scenario) {
        return GifFrames(gif, frames, scenario);
    };
    gif.run->finish = [&gif] { gif.encoder->Finish(); };
    return gif.run->text.data();
}

/// A picture the GIF's scenario may name: given to kt_named_input as its
/// name, then a decoded picture's bytes. Returns 1, or 0 when they are not
/// such bytes or no GIF is begun.
EMSCRIPTEN_KEEPALIVE int kt_gif_picture() {
    const std::span<const std::uint8_t> bytes = Rest();
    if (!gGif || !gGif->run->pictures ||
        bytes.size() != kt::TPicture::kBytesPerLine * kt::kPictureSize) {
        return 0;
    }
    kt::TPicture picture;
    std::copy(bytes.begin(), bytes.end(), picture.Row(0));
    gGif->run->ownPictures.insert_or_assign(Name(), picture);
    return 1;
}

/// Goes on with the GIF as a pond's kt_play_resume does with a play; at 1
/// the GIF is complete, its last bytes at kt_gif_bytes.
EMSCRIPTEN_KEEPALIVE int kt_gif_resume(int budget) {
    if (!gGif) {
        gGifError.german = gGifError.runner = "no GIF is being made";
        gGifError.line = 0;
        return 2;
    }
    const int state =
        kt::web::Resume(*gGif->run, static_cast<std::uint64_t>(budget < 1 ? 1 : budget), gGifError);
    if (state == 2) gGif.reset();
    return state;
}

/// The GIF's bytes made and not yet taken: kt_gif_size bytes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_gif_bytes() {
    return gGif ? gGif->bytes.data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t kt_gif_size() {
    return gGif ? gGif->bytes.size() : 0;
}

/// Lets go of the GIF's bytes made so far, which the page has taken: so a
/// long GIF leaves the module in parts as it is made.
EMSCRIPTEN_KEEPALIVE void kt_gif_clear() {
    if (gGif) gGif->bytes.clear();
}

/// The GIF's scenario's ticks once it has been read, else -1; and those
/// played so far.
EMSCRIPTEN_KEEPALIVE double kt_gif_ticks() {
    return gGif && gGif->run->ticks ? static_cast<double>(*gGif->run->ticks) : -1;
}

EMSCRIPTEN_KEEPALIVE double kt_gif_ticks_done() {
    return gGif ? static_cast<double>(gGif->run->ticksDone) : 0;
}

/// Drops the GIF begun or made, and its memory.
EMSCRIPTEN_KEEPALIVE void kt_gif_cancel() {
    gGif.reset();
}

/// Why the last GIF failed: as a pond's kt_run_error, kt_run_error_runner
/// and kt_run_error_line say it of a play.
EMSCRIPTEN_KEEPALIVE const char* kt_gif_error() {
    return gGifError.german.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* kt_gif_error_runner() {
    return gGifError.runner.c_str();
}

EMSCRIPTEN_KEEPALIVE double kt_gif_error_line() {
    return gGifError.line;
}

}  // extern "C"
