// The page's way into the core: plain C functions over one event surface,
// called from web/site/kieselteich.js. The page forwards its controls, its
// pointer and its timer here, as the window forwards its widgets' signals.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "kernels/kernels.h"
#include "pond/pond_events.h"
#include "tools/scenario.h"
#include "tools/scenario_player.h"

namespace {

constexpr int kPixels = kt::kPictureSize * kt::kPictureSize;

const kt::TKernels* gKernels = nullptr;
std::unique_ptr<kt::TPondEvents> gEvents;

// The shown picture as ImageData takes it: red, green, blue, opaque alpha.
std::array<std::uint8_t, 4 * kPixels> gRgba;

// What the last play() left for the page to read.
std::vector<std::uint8_t> gPlayedFrame;
std::vector<std::uint8_t> gPlayedFields;
std::string gPlayError;

}  // namespace

extern "C" {

/// Makes the page's pond as the window is at its first showing, on the
/// fastest kernels this module has, or on the plain ones when `plain`.
/// Returns the kernels' name.
EMSCRIPTEN_KEEPALIVE const char* kt_start(int plain) {
    gKernels = &kt::ChooseKernels(plain != 0 ? "plain" : nullptr);
    gEvents = std::make_unique<kt::TPondEvents>(*gKernels);
    return gKernels->name;
}

EMSCRIPTEN_KEEPALIVE void kt_press(int x, int y) {
    gEvents->Press(x, y);
}

EMSCRIPTEN_KEEPALIVE void kt_move(int x, int y) {
    gEvents->Move(x, y);
}

EMSCRIPTEN_KEEPALIVE void kt_release() {
    gEvents->Release();
}

EMSCRIPTEN_KEEPALIVE void kt_change_settings(int strength, int damping) {
    gEvents->ChangeSettings(strength, damping);
}

EMSCRIPTEN_KEEPALIVE void kt_set_plain_background(int plain) {
    gEvents->SetPlainBackground(plain != 0);
}

EMSCRIPTEN_KEEPALIVE void kt_set_obstacle(int mode) {
    if (mode < kt::omNone || mode > kt::omSlit) return;
    gEvents->SetObstacle(static_cast<kt::TObstacleMode>(mode));
}

EMSCRIPTEN_KEEPALIVE void kt_reset_water() {
    gEvents->ResetWater();
}

EMSCRIPTEN_KEEPALIVE void kt_drop(int x, int y, int amplitude) {
    gEvents->DropAt(x, y, amplitude);
}

/// `count` timer ticks at once: only the last one's frame will be seen, so
/// the others skip composing, which gives the same picture.
EMSCRIPTEN_KEEPALIVE void kt_ticks(int count) {
    for (int i = 1; i <= count; ++i) {
        if (i == count) {
            gEvents->Tick();
        } else {
            gEvents->TickUnseen();
        }
    }
}

EMSCRIPTEN_KEEPALIVE int kt_strength() {
    return gEvents->Controls().strength;
}

EMSCRIPTEN_KEEPALIVE int kt_damping() {
    return gEvents->Controls().damping;
}

EMSCRIPTEN_KEEPALIVE int kt_plain_background() {
    return gEvents->Controls().plainBackground ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kt_obstacle() {
    return gEvents->Controls().obstacle;
}

/// The shown picture as 256 x 256 RGBA bytes; the buffer stays in place.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_rgba() {
    const kt::TPicture& shown = gEvents->Pond().Shown();
    std::uint8_t* out = gRgba.data();
    for (int y = 0; y < kt::kPictureSize; ++y) {
        const std::uint8_t* in = shown.Row(y);
        for (int x = 0; x < kt::kPictureSize; ++x, in += 4, out += 4) {
            out[0] = in[kt::kRed];
            out[1] = in[kt::kGreen];
            out[2] = in[kt::kBlue];
            out[3] = 255;
        }
    }
    return gRgba.data();
}

/// Plays the scenario `text` (`size` bytes, NULs and all) on a fresh pond,
/// which then becomes the page's. Returns 0, or the line of the first bad
/// line (kt_play_error says what is wrong), or -1 when the run itself failed.
/// A bad scenario leaves the page's pond as it was.
EMSCRIPTEN_KEEPALIVE double kt_play(const char* text, std::size_t size) {
    gPlayError.clear();
    try {
        const std::vector<kt::TCommand> scenario = kt::ParseScenario(std::string_view(text, size));
        auto events = std::make_unique<kt::TPondEvents>(*gKernels);
        kt::TScenarioPlayer(*events).Run(scenario);
        gEvents = std::move(events);
    } catch (const kt::TScenarioError& error) {
        gPlayError = error.what();
        // Lines are counted in 64 bits; a double holds every count a 16 MiB
        // scenario can reach.
        return static_cast<double>(error.line);
    } catch (const std::bad_alloc&) {
        gPlayError = "out of memory";
        return -1;
    }

    const kt::TPond& pond = gEvents->Pond();
    gPlayedFrame.resize(3 * kPixels);
    std::uint8_t* out = gPlayedFrame.data();
    for (int y = 0; y < kt::kPictureSize; ++y) {
        const std::uint8_t* in = pond.Shown().Row(y);
        for (int x = 0; x < kt::kPictureSize; ++x, in += 4, out += 3) {
            out[0] = in[kt::kRed];
            out[1] = in[kt::kGreen];
            out[2] = in[kt::kBlue];
        }
    }
    gPlayedFields.resize(2 * kt::kFieldCells);
    const auto* cur = reinterpret_cast<const std::uint8_t*>(pond.CurField().data());
    const auto* old = reinterpret_cast<const std::uint8_t*>(pond.OldField().data());
    std::copy(cur, cur + kt::kFieldCells, gPlayedFields.begin());
    std::copy(old, old + kt::kFieldCells, gPlayedFields.begin() + kt::kFieldCells);
    return 0;
}

/// The last play()'s error message, NUL-terminated UTF-8 (escaped by the parser).
EMSCRIPTEN_KEEPALIVE const char* kt_play_error() {
    return gPlayError.c_str();
}

/// The last successful play()'s shown picture, 256 x 256 RGB bytes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_played_frame() {
    return gPlayedFrame.data();
}

/// The last successful play()'s CurField then OldField, 65,536 bytes each.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_played_fields() {
    return gPlayedFields.data();
}

}  // extern "C"
