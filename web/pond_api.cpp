// The page's way into the core: plain C functions over ponds, called from
// web/site/pond-core.js alone; these EMSCRIPTEN_KEEPALIVE functions, with
// tools_api.cpp's in the worker's module, are all a module exports. What
// the program offers (its controls, texts and limits) reaches the page as
// table_writer.cpp's table instead, written when the page is built.
//
// A pond is one session with what the page asks of it besides (its picture
// as ImageData takes it, a scenario being played, the state kept for the
// page to read, the pictures loaded into it): each <kiesel-teich> element
// has one, and any number live in one instance of the module. The element
// hands its raw pointer and keys, its properties and its timer here, as the
// window hands its widgets' events to its session; the session keeps all of
// it as a scenario, which the page saves, links and records GIFs from.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "pond/controls.h"
#include "render/picture.h"
#include "render/picture_file.h"
#include "session/gif_frames.h"
#include "session/instruments.h"
#include "session/session.h"
#include "sim/height_field.h"
#include "sim/obstacle.h"
#include "sim/source.h"
#include "web/core_runs.h"

namespace {

using kt::web::TRun;
using kt::web::TRunError;

constexpr int kPixels = kt::kPictureSize * kt::kPictureSize;
// The largest block of pixels a cell is shown as from the module: beyond
// it the browser scales the picture up, as it costs less than the bytes.
constexpr int kLargestShownScale = 4;
// The most numbers a call gives the page: the tank's settings and its sources' cells.
constexpr std::size_t kNumbers = 10 + 2 * kt::kMostSources;
// A decoded picture's bytes, as TPicture holds them.
constexpr std::size_t kPictureBytes = kt::TPicture::kBytesPerLine * kt::kPictureSize;

const kt::TKernels* gKernels = nullptr;

// Bytes the page hands in (a name, a picture, a file's head), for the call
// that follows.
std::vector<std::uint8_t> gInput;

}  // namespace

/// One element's pond: its session and all the page reads of it.
struct TPagePond {
    TPagePond() : session(std::make_unique<kt::TSession>(*gKernels)) {}

    std::unique_ptr<kt::TSession> session;
    // The start of the stretch being recorded, while one is.
    std::optional<kt::TCheckpoint> recordingStart;
    // The text a call gave last (a saved scenario, a recording's).
    std::string text;
    // The shown picture as ImageData takes it: red, green, blue, opaque
    // alpha, each cell a block of pixels at the scale last asked for.
    std::vector<std::uint8_t> rgba;
    // A scenario being read and played, to become this pond's session.
    std::unique_ptr<TRun> play;
    // A state the page reads: the end of the last play, or a snapshot.
    std::vector<std::uint8_t> keptFrame;
    std::vector<std::uint8_t> keptFields;
    TRunError error;
    // The pictures of one's own loaded into this pond, under the names
    // their `picture` lines give them, for a scenario's lines to find.
    kt::TScenarioPictures pictures;
    // The pictures the last play lacked and showed as the texture, one name a line.
    std::string missingPictures;
    // The numbers a call gave last: the tank's settings, an instrument's place.
    std::array<double, kNumbers> numbers{};
};

namespace {

// --- States the page reads ------------------------------------------------------

// Keeps the state of `pond` for the page to read: the session's shown
// picture as RGB and its fields as save-fields writes them.
void KeepState(TPagePond& pond) {
    const kt::TPond& water = pond.session->Pond();
    pond.keptFrame.resize(3 * kPixels);
    kt::CopyRgb(water.Shown(), pond.keptFrame.data(), false);
    pond.keptFields.resize(2 * kt::kFieldCells);
    const auto* cur = reinterpret_cast<const std::uint8_t*>(water.CurField().data());
    const auto* old = reinterpret_cast<const std::uint8_t*>(water.OldField().data());
    std::copy(cur, cur + kt::kFieldCells, pond.keptFields.begin());
    std::copy(old, old + kt::kFieldCells, pond.keptFields.begin() + kt::kFieldCells);
}

const char* Text(TPagePond* pond, std::string text) {
    pond->text = std::move(text);
    return pond->text.c_str();
}

// `numbers` for the page to read as doubles, in place until the next such call.
const double* Numbers(TPagePond* pond, std::initializer_list<double> numbers) {
    std::copy(numbers.begin(), numbers.end(), pond->numbers.begin());
    return pond->numbers.data();
}

// An address in the module's memory, as the page reads it among numbers.
double Address(const void* data) {
    return static_cast<double>(reinterpret_cast<std::uintptr_t>(data));
}

}  // namespace

extern "C" {

// --- The module ------------------------------------------------------------------

/// Chooses the kernels every pond of this module runs on: the fastest it
/// has, or the plain ones when `plain`. Returns their name. Called once,
/// before the first pond.
EMSCRIPTEN_KEEPALIVE const char* kt_kernels(int plain) {
    gKernels = &kt::ChooseKernels(plain != 0 ? "plain" : nullptr);
    return gKernels->name;
}

/// Room for `size` bytes the next call takes (a name, a picture's bytes, a
/// file's first bytes); 0 when there is no memory for them.
EMSCRIPTEN_KEEPALIVE std::uint8_t* kt_input(std::size_t size) {
    try {
        std::vector<std::uint8_t>(size).swap(gInput);
    } catch (const std::exception&) {
        return nullptr;
    }
    return gInput.data();
}

/// 1 when the `size` bytes given to kt_input, a file's first ones, begin as
/// a PNG or a JPEG does (HasPictureSignature): a file dropped onto the page
/// is then a picture, else a scenario.
EMSCRIPTEN_KEEPALIVE int kt_is_picture(std::size_t size) {
    return kt::HasPictureSignature(std::span(gInput).first(std::min(size, gInput.size()))) ? 1 : 0;
}

/// 1 when the GIF of a stretch recorded from tick `firstTick` to tick
/// `lastTick` (ticks of its session, from 1) holds a frame.
EMSCRIPTEN_KEEPALIVE int kt_recording_has_gif_frame(double firstTick, double lastTick) {
    const std::uint64_t first = kt::web::WholeNumber(firstTick);
    return first >= 1 && kt::RecordingGifFrames(first).HasFrame(kt::web::WholeNumber(lastTick)) ? 1
                                                                                                : 0;
}

// --- A pond's life ---------------------------------------------------------------

/// A new pond, as the window is at its first showing; 0 without the memory.
EMSCRIPTEN_KEEPALIVE TPagePond* kt_pond_new() {
    try {
        return new TPagePond();
    } catch (const std::exception&) {
        return nullptr;
    }
}

/// Ends a pond and gives back all its memory.
EMSCRIPTEN_KEEPALIVE void kt_pond_free(TPagePond* pond) {
    delete pond;
}

// --- Raw input on the view, in view positions ------------------------------------

/// A pointer goes down: what it does is the session's decision. `pointer`
/// is the browser's pointer id, `button` 2 for the right button (any other
/// is the primary one), `shift` 1 while Shift is down.
EMSCRIPTEN_KEEPALIVE void kt_pointer_down(TPagePond* pond, int pointer, int x, int y, int button,
                                          int shift) {
    pond->session->PointerDown(
        pointer, x, y, button == 2 ? kt::TButton::Secondary : kt::TButton::Primary, shift != 0);
}

EMSCRIPTEN_KEEPALIVE void kt_pointer_move(TPagePond* pond, int pointer, int x, int y) {
    pond->session->PointerMove(pointer, x, y);
}

EMSCRIPTEN_KEEPALIVE void kt_pointer_up(TPagePond* pond, int pointer) {
    pond->session->PointerUp(pointer);
}

/// A key on the view, numbered as kt::TViewKey (0 left, 1 right, 2 up, 3
/// down, 4 Space, 5 Enter); returns 1 when the view takes it.
EMSCRIPTEN_KEEPALIVE int kt_key_down(TPagePond* pond, int key, int shift) {
    if (key < 0 || key > static_cast<int>(kt::TViewKey::Enter)) return 0;
    return pond->session->KeyDown(static_cast<kt::TViewKey>(key), shift != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kt_key_up(TPagePond* pond, int key) {
    if (key < 0 || key > static_cast<int>(kt::TViewKey::Enter)) return 0;
    return pond->session->KeyUp(static_cast<kt::TViewKey>(key)) ? 1 : 0;
}

/// The view lost the keyboard.
EMSCRIPTEN_KEEPALIVE void kt_lose_keys(TPagePond* pond) {
    pond->session->LoseKeys();
}

/// The keyboard's cursor cell: its column for `axis` 0, its row for 1.
EMSCRIPTEN_KEEPALIVE int kt_cursor(TPagePond* pond, int axis) {
    return pond->session->Cursor()[axis != 0 ? 1 : 0];
}

/// The pebbles dropped so far (by input and kt_drop), and the last one's
/// cell: its column for `axis` 0, its row for 1.
EMSCRIPTEN_KEEPALIVE double kt_drops(TPagePond* pond) {
    return static_cast<double>(pond->session->Drops());
}

EMSCRIPTEN_KEEPALIVE int kt_last_drop(TPagePond* pond, int axis) {
    return pond->session->LastDropCell()[axis != 0 ? 1 : 0];
}

/// 1 just after a press of the sources tool that found kMostSources
/// standing and placed none, until the pointer's next event; else 0.
EMSCRIPTEN_KEEPALIVE int kt_source_refused(TPagePond* pond) {
    return pond->session->SourceRefused() ? 1 : 0;
}

// --- The controls and the timer --------------------------------------------------

EMSCRIPTEN_KEEPALIVE void kt_change_settings(TPagePond* pond, int strength, int damping) {
    pond->session->ChangeSettings(strength, damping);
}

EMSCRIPTEN_KEEPALIVE void kt_set_plain_background(TPagePond* pond, int plain) {
    pond->session->SetPlainBackground(plain != 0);
}

EMSCRIPTEN_KEEPALIVE void kt_set_obstacle(TPagePond* pond, int mode) {
    if (mode < 0 || mode >= kt::kObstacleModes) return;
    pond->session->SetObstacle(static_cast<kt::TObstacleMode>(mode));
}

/// What pressing on the view does, numbered as kt::TTool: 0 drops, 1 draws
/// walls ("Wände zeichnen"), 2, 3 and 4 set the tank's sources, probe and screen.
EMSCRIPTEN_KEEPALIVE void kt_set_tool(TPagePond* pond, int tool) {
    if (tool < 0 || tool >= static_cast<int>(std::size(kt::kToolWords))) return;
    pond->session->SetTool(static_cast<kt::TTool>(tool));
}

EMSCRIPTEN_KEEPALIVE void kt_reset_water(TPagePond* pond) {
    pond->session->ResetWater();
}

EMSCRIPTEN_KEEPALIVE void kt_drop(TPagePond* pond, int x, int y, int amplitude) {
    pond->session->DropAt(x, y, amplitude);
}

/// `count` timer ticks at once.
EMSCRIPTEN_KEEPALIVE void kt_ticks(TPagePond* pond, int count) {
    pond->session->Tick(count);
}

/// 1 while a tick would change nothing, so that the page may stop its timer.
EMSCRIPTEN_KEEPALIVE int kt_still(TPagePond* pond) {
    return pond->session->Pond().Still() ? 1 : 0;
}

/// Shows the frame of the water as it stands without a tick (`redraw`):
/// a change made while the timer stands shows at once.
EMSCRIPTEN_KEEPALIVE void kt_redraw(TPagePond* pond) {
    pond->session->Redraw();
}

EMSCRIPTEN_KEEPALIVE int kt_strength(TPagePond* pond) {
    return pond->session->Settings().strength;
}

EMSCRIPTEN_KEEPALIVE int kt_damping(TPagePond* pond) {
    return pond->session->Settings().damping;
}

EMSCRIPTEN_KEEPALIVE int kt_plain_background(TPagePond* pond) {
    return pond->session->Settings().plainBackground ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kt_obstacle(TPagePond* pond) {
    return pond->session->Settings().obstacle;
}

EMSCRIPTEN_KEEPALIVE int kt_tool(TPagePond* pond) {
    return pond->session->Settings().tool;
}

// --- The ripple tank and its instruments -------------------------------------------

/// What the tank's controls set: the oscillation (`period` and
/// `amplitude` drive every source and the plane wave, `phase` is that of
/// sources placed from now on), the plane wave's `side` (kt::TSide: 0
/// none, 1 left, 2 top, 3 right, 4 bottom), the `edges` (0 mirroring, 1
/// open) and the barrier's column, slits, their width and spacing in
/// cells; each kept within the range its scenario line takes. The session
/// writes what changed.
EMSCRIPTEN_KEEPALIVE void kt_set_tank(TPagePond* pond, int period, int amplitude, int phase,
                                      int side, int edges, int x, int slits, int width,
                                      int spacing) {
    kt::TSession& session = *pond->session;
    const kt::TOscillation oscillation{std::clamp(period, kt::kLeastPeriod, kt::kMostPeriod),
                                       std::clamp(amplitude, 1, kt::kMostAmplitude),
                                       std::clamp(phase, 0, kt::kMostPhase)};
    if (!(oscillation == session.Oscillation())) session.SetOscillation(oscillation);
    kt::TTankSettings tank = session.Settings().tank;
    const auto choice = [](int value, std::size_t count) {
        return static_cast<std::uint8_t>(
            value >= 0 && static_cast<std::size_t>(value) < count ? value : 0);
    };
    // A wave that stays follows the oscillation already; a new one takes it.
    const auto wave = static_cast<kt::TSide>(choice(side, std::size(kt::kSideWords)));
    if (wave != tank.wave.side) tank.wave = {wave, oscillation};
    tank.edges = static_cast<kt::TEdges>(choice(edges, std::size(kt::kEdgeWords)));
    tank.barrier = {std::clamp(x, kt::kLeastBarrierColumn, kt::kMostBarrierColumn),
                    std::clamp(slits, 1, kt::kMostSlits), std::clamp(width, 1, kt::kMostSlitWidth),
                    std::clamp(spacing, 0, kt::kMostSlitSpacing)};
    session.SetTank(tank);
}

/// The tank as the controls show it: the oscillation they set (period,
/// amplitude, phase), the plane wave's side, the edges, the barrier
/// (column, slits, width, spacing), then the number of point sources and
/// each one's column and row. In place until the next such call.
EMSCRIPTEN_KEEPALIVE const double* kt_tank(TPagePond* pond) {
    const kt::TOscillation& oscillation = pond->session->Oscillation();
    const kt::TTankSettings& tank = pond->session->Settings().tank;
    Numbers(pond, {1.0 * oscillation.period, 1.0 * oscillation.amplitude, 1.0 * oscillation.phase,
                   static_cast<double>(tank.wave.side), static_cast<double>(tank.edges),
                   1.0 * tank.barrier.x, 1.0 * tank.barrier.slits, 1.0 * tank.barrier.width,
                   1.0 * tank.barrier.spacing, static_cast<double>(tank.sources.size())});
    std::size_t at = 10;
    for (const kt::TPointSource& source : tank.sources) {
        pond->numbers[at++] = source.x;
        pond->numbers[at++] = source.y;
    }
    return pond->numbers.data();
}

/// The probe at cell (x0, y0) (`screen` 0), or the screen from cell (x0,
/// y0) to (x1, y1) (1), recording afresh from the next tick; with `place`
/// 0, takes it away.
EMSCRIPTEN_KEEPALIVE void kt_place_instrument(TPagePond* pond, int screen, int place, int x0,
                                              int y0, int x1, int y1) {
    kt::TSession& session = *pond->session;
    if (screen != 0) {
        if (place != 0) {
            session.PlaceScreen(x0, y0, x1, y1);
        } else {
            session.RemoveScreen();
        }
    } else if (place != 0) {
        session.PlaceProbe(x0, y0);
    } else {
        session.RemoveProbe();
    }
}

/// The probe (`screen` 0): where its heights are (signed bytes, one a
/// tick recorded, oldest first), its column and row, and how many; or the
/// screen (1): where its sums are (each cell's sum of squared heights, 64
/// bits unsigned), its first and last cell (x0, y0, x1, y1), how many cells
/// and the ticks the sums hold. 0 without it. The numbers are in place
/// until the next such call, the record until the next tick or change.
EMSCRIPTEN_KEEPALIVE const double* kt_instrument(TPagePond* pond, int screen) {
    const kt::TSession& session = *pond->session;
    if (screen != 0) {
        if (!session.Screen()) return nullptr;
        const auto& cells = session.Screen()->Cells();
        return Numbers(pond, {Address(session.Screen()->Sums().data()), 1.0 * cells.front()[0],
                              1.0 * cells.front()[1], 1.0 * cells.back()[0], 1.0 * cells.back()[1],
                              static_cast<double>(cells.size()),
                              static_cast<double>(session.Screen()->Ticks())});
    }
    if (!session.Probe()) return nullptr;
    const kt::TProbe& probe = *session.Probe();
    return Numbers(pond, {Address(probe.Heights().data()), 1.0 * probe.X(), 1.0 * probe.Y(),
                          static_cast<double>(probe.Heights().size())});
}

/// The probe's (`screen` 0) or the screen's (1) record as CSV, as the
/// runner's `probe` and `screen` write it (kt_text_length bytes); empty
/// without one.
EMSCRIPTEN_KEEPALIVE const char* kt_instrument_csv(TPagePond* pond, int screen) {
    const kt::TSession& session = *pond->session;
    if (screen != 0) return Text(pond, session.Screen() ? session.Screen()->Csv() : std::string());
    return Text(pond, session.Probe() ? session.Probe()->Csv() : std::string());
}

// --- Undo, clearing, one's own picture ----------------------------------------------

EMSCRIPTEN_KEEPALIVE int kt_can_undo(TPagePond* pond) {
    return pond->session->CanUndo() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kt_can_redo(TPagePond* pond) {
    return pond->session->CanRedo() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void kt_undo(TPagePond* pond) {
    pond->session->Undo();
}

EMSCRIPTEN_KEEPALIVE void kt_redo(TPagePond* pond) {
    pond->session->Redo();
}

/// "Wände löschen", written as one `unwall` line of the whole field.
EMSCRIPTEN_KEEPALIVE void kt_clear_walls(TPagePond* pond) {
    pond->session->ClearWalls();
}

/// 1 while any drawn wall stands, in effect or not.
EMSCRIPTEN_KEEPALIVE int kt_has_walls(TPagePond* pond) {
    const auto cells = pond->session->Pond().Walls().Cells();
    return std::find(cells.begin(), cells.end(), true) != cells.end() ? 1 : 0;
}

/// Puts a decoded picture under the water in place of the textured one, and
/// keeps it under its name for the `picture` lines of scenarios played
/// later: given to kt_input as the `nameSize` bytes of its name's UTF-8,
/// then the bytes the worker's kt_decoded_picture gave. Returns 1, or 0
/// when they are not such bytes.
EMSCRIPTEN_KEEPALIVE int kt_picture_put(TPagePond* pond, std::size_t nameSize) {
    if (nameSize > gInput.size() || gInput.size() - nameSize != kPictureBytes) return 0;
    const std::string name(gInput.begin(), gInput.begin() + static_cast<std::ptrdiff_t>(nameSize));
    kt::TPicture picture;
    std::copy(gInput.begin() + static_cast<std::ptrdiff_t>(nameSize), gInput.end(), picture.Row(0));
    std::vector<std::uint8_t>().swap(gInput);
    pond->pictures.insert_or_assign(pond->session->SetPicture(name, picture), picture);
    return 1;
}

/// "Eigenes Bild entfernen": the built-in texture again, written as
/// `picture texture`.
EMSCRIPTEN_KEEPALIVE void kt_remove_picture(TPagePond* pond) {
    pond->session->SetTexture();
}

/// 1 while a picture of one's own lies under the water.
EMSCRIPTEN_KEEPALIVE int kt_has_own_picture(TPagePond* pond) {
    return pond->session->Pond().HasOwnPicture() ? 1 : 0;
}

/// 1 once the session put a picture of one's own under the water: its
/// scenario names the picture, which a link of it cannot hold.
EMSCRIPTEN_KEEPALIVE int kt_used_own_picture(TPagePond* pond) {
    return pond->session->UsedOwnPicture() ? 1 : 0;
}

/// The shown picture as RGBA bytes, each cell a block of `scale` x `scale`
/// pixels (1 to kt_largest_shown_scale()): 256 * `scale` pixels a side; 0
/// where there is no memory for it. The buffer stays in place until a call
/// at another scale.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_rgba(TPagePond* pond, int scale) {
    if (scale < 1 || scale > kLargestShownScale) return nullptr;
    const std::size_t side = std::size_t{kt::kPictureSize} * static_cast<std::size_t>(scale);
    try {
        pond->rgba.resize(4 * side * side);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    kt::CopyRgbaScaled(pond->session->Pond().Shown(), pond->rgba.data(), scale);
    return pond->rgba.data();
}

/// The largest scale kt_rgba takes.
EMSCRIPTEN_KEEPALIVE int kt_largest_shown_scale() {
    return kLargestShownScale;
}

// --- The session -------------------------------------------------------------------

/// The session so far as scenario text (ASCII, kt_session_scenario_length
/// bytes); it stays in place until the next event.
EMSCRIPTEN_KEEPALIVE const char* kt_session_scenario(TPagePond* pond) {
    return pond->session->Scenario().c_str();
}

EMSCRIPTEN_KEEPALIVE std::size_t kt_session_scenario_length(TPagePond* pond) {
    return pond->session->Scenario().size();
}

/// What saving the session writes (TSession::SavedScenario): a scenario
/// that opens at once in the session's state, for "Szenario speichern" and
/// links; kt_text_length bytes, in place until the next such call.
EMSCRIPTEN_KEEPALIVE const char* kt_saved_scenario(TPagePond* pond) {
    return Text(pond, pond->session->SavedScenario());
}

/// The length of the text the last call gave.
EMSCRIPTEN_KEEPALIVE std::size_t kt_text_length(TPagePond* pond) {
    return pond->text.size();
}

/// Marks the start of a recorded stretch: the session's state now, from
/// which its GIF is made without replaying what came before. Returns its
/// first tick.
EMSCRIPTEN_KEEPALIVE double kt_recording_start(TPagePond* pond) {
    pond->recordingStart = pond->session->Checkpoint();
    return static_cast<double>(pond->recordingStart->state.ticks + 1);
}

/// The stretch so far as a scenario: the state at its start and what was
/// done since (kt_text_length bytes); the GIF of the stretch is that
/// scenario's from its first tick.
EMSCRIPTEN_KEEPALIVE const char* kt_recording_scenario(TPagePond* pond) {
    return Text(pond, pond->recordingStart ? pond->session->ScenarioSince(*pond->recordingStart)
                                           : std::string());
}

/// The ticks the session has run; a double holds any count it reaches.
EMSCRIPTEN_KEEPALIVE double kt_session_ticks(TPagePond* pond) {
    return static_cast<double>(pond->session->Ticks());
}

/// Keeps the session's state now for kt_kept_frame and kt_kept_fields.
EMSCRIPTEN_KEEPALIVE void kt_keep_state(TPagePond* pond) {
    KeepState(*pond);
}

/// The kept shown picture, 256 x 256 RGB bytes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_kept_frame(TPagePond* pond) {
    return pond->keptFrame.data();
}

/// The kept CurField then OldField, 65,536 bytes each.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_kept_fields(TPagePond* pond) {
    return pond->keptFields.data();
}

// --- Plays of scenarios in pieces ---------------------------------------------------

/// Begins a play of a scenario of `size` bytes, dropping any begun before,
/// and returns where the page puts the scenario's text (NULs and all), or
/// 0 when there is no memory for it. It is then read and played on a fresh
/// session in pieces (kt_play_resume), so that the page stays free between
/// them; the pond's session is not touched until the end.
EMSCRIPTEN_KEEPALIVE char* kt_play_begin(TPagePond* pond, std::size_t size) {
    pond->play.reset();
    pond->play = kt::web::BeginRun(*gKernels, size);
    if (!pond->play) return nullptr;
    pond->play->pictures = &pond->pictures;
    return pond->play->text.data();
}

/// Reads or plays on for at most `budget` units of work (a tick, a command,
/// or some lines each). Returns 0 while there is more to do; 1 when the
/// scenario is done, its session now the pond's (kt_kept_frame and
/// kt_kept_fields hold its end); 2 when it is bad or the run failed:
/// kt_run_error says why, kt_run_error_line names the bad line (0 when the
/// run failed), and the pond's session is as it was.
EMSCRIPTEN_KEEPALIVE int kt_play_resume(TPagePond* pond, int budget) {
    if (!pond->play) {
        pond->error.german = pond->error.runner = "no scenario is being played";
        pond->error.line = 0;
        return 2;
    }
    const int state =
        kt::web::Resume(*pond->play, static_cast<std::uint64_t>(std::max(1, budget)), pond->error);
    if (state == 1) {
        pond->missingPictures.clear();
        for (const std::string& name : pond->play->player->MissingPictures()) {
            pond->missingPictures += name + '\n';
        }
        pond->play->session->PlaceCursor(pond->session->Cursor());
        pond->session = std::move(pond->play->session);
        pond->recordingStart.reset();  // it belonged to the session before
        KeepState(*pond);
    }
    if (state != 0) pond->play.reset();
    return state;
}

/// Drops the play begun, and its memory.
EMSCRIPTEN_KEEPALIVE void kt_play_cancel(TPagePond* pond) {
    pond->play.reset();
}

/// The play begun comes without its pictures (a link's): a `picture` line
/// naming none loaded into the pond plays as the built-in texture, and the
/// play's end names it in kt_missing_pictures.
EMSCRIPTEN_KEEPALIVE void kt_play_without_pictures(TPagePond* pond) {
    if (pond->play) pond->play->texturesForMissing = true;
}

/// The names of the pictures the last play done showed as the texture,
/// each followed by a newline; NUL-terminated UTF-8, empty for none.
EMSCRIPTEN_KEEPALIVE const char* kt_missing_pictures(TPagePond* pond) {
    return pond->missingPictures.c_str();
}

/// The ticks of the scenario being played, once it has been read (the
/// page asks before a long one plays on), else -1.
EMSCRIPTEN_KEEPALIVE double kt_play_ticks(TPagePond* pond) {
    return pond->play && pond->play->ticks ? static_cast<double>(*pond->play->ticks) : -1;
}

/// The ticks of the play played so far (in steps of a few hundred).
EMSCRIPTEN_KEEPALIVE double kt_play_ticks_done(TPagePond* pond) {
    return pond->play ? static_cast<double>(pond->play->ticksDone) : 0;
}

/// The bad line of the pond's last failed run, or 0 when the run itself failed.
EMSCRIPTEN_KEEPALIVE double kt_run_error_line(TPagePond* pond) {
    return pond->error.line;
}

/// The last failed run's message in German, NUL-terminated UTF-8, as the
/// page shows it: "Zeile 4: unbekannter Befehl „jump“" for a bad line (the
/// line also from kt_run_error_line), the words alone when the run itself
/// failed.
EMSCRIPTEN_KEEPALIVE const char* kt_run_error(TPagePond* pond) {
    return pond->error.german.c_str();
}

/// The same in the runner's words, without the line: what kieselteich-cli
/// prints after "FILE:LINE: " ("unknown command 'jump'").
EMSCRIPTEN_KEEPALIVE const char* kt_run_error_runner(TPagePond* pond) {
    return pond->error.runner.c_str();
}

}  // extern "C"
