// The page's way into the core: plain C functions over one event surface,
// called from web/site/kieselteich.js. The page forwards its controls, its
// pointer and its timer here, as the window forwards its widgets' signals,
// and builds its controls from kt_table().
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kernels/kernels.h"
#include "pond/controls.h"
#include "render/picture.h"
#include "sim/drop.h"
#include "sim/height_field.h"
#include "sim/obstacle.h"
#include "tools/message_text.h"
#include "tools/scenario.h"
#include "tools/scenario_player.h"
#include "tools/session.h"

namespace {

constexpr int kPixels = kt::kPictureSize * kt::kPictureSize;

const kt::TKernels* gKernels = nullptr;
std::unique_ptr<kt::TSession> gEvents;

// The shown picture as ImageData takes it: red, green, blue, opaque alpha.
std::array<std::uint8_t, 4 * kPixels> gRgba;

// A scenario being read and then played, in pieces, on a pond of its own.
struct TPlay {
    explicit TPlay(std::size_t size)
        : text(size, '\0'), events(std::make_unique<kt::TSession>(*gKernels)), player(*events) {}

    std::string text;  // until it has been read
    std::optional<kt::TScenarioReader> reader;
    std::vector<kt::TCommand> scenario;
    std::unique_ptr<kt::TSession> events;
    kt::TScenarioPlayer player;
    bool read = false;
};
// How many lines are read for one unit of a piece's work: a line costs far
// less than a tick.
constexpr std::uint64_t kLinesPerUnit = 64;
std::unique_ptr<TPlay> gPlay;

// What the last play() left for the page to read.
std::vector<std::uint8_t> gPlayedFrame;
std::vector<std::uint8_t> gPlayedFields;
std::string gPlayError;
double gPlayErrorLine = 0;

// --- The table as JSON -----------------------------------------------------------

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string Field(std::string_view name, const std::string& value) {
    return Quoted(name) + ':' + value;
}

std::string Object(std::initializer_list<std::string> fields) {
    std::string out = "{";
    for (const std::string& field : fields) {
        if (out.size() > 1) out += ',';
        out += field;
    }
    return out + '}';
}

template <class Items, class Item>
std::string Array(const Items& items, Item item) {
    std::string out = "[";
    for (const auto& each : items) {
        if (out.size() > 1) out += ',';
        out += item(each);
    }
    return out + ']';
}

std::string SpinControl(const kt::TSpinControl& control) {
    return Object({Field("label", Quoted(control.label)), Field("word", Quoted(control.word)),
                   Field("minimum", std::to_string(control.minimum)),
                   Field("maximum", std::to_string(control.maximum)),
                   Field("start", std::to_string(control.start))});
}

std::string TableJson() {
    const auto obstacle = [](const kt::TObstacle& o) {
        return Object({Field("label", Quoted(o.label)), Field("word", Quoted(o.word))});
    };
    const auto word = [](const char* const& w) { return Quoted(w); };
    const kt::TSettings start;
    return Object({
        Field("title", Quoted(kt::kProgramTitle)),
        Field("strength", SpinControl(kt::kStrengthControl)),
        Field("damping", SpinControl(kt::kDampingControl)),
        Field("plainBackgroundLabel", Quoted(kt::kPlainBackgroundLabel)),
        Field("backgroundWords", Array(kt::kBackgroundWords, word)),
        Field("obstacles", Array(kt::kObstacles, obstacle)),
        Field("startObstacle", std::to_string(start.obstacle)),
        Field("startPlainBackground", start.plainBackground ? "true" : "false"),
        Field("hint", Quoted(kt::kHintText)),
        Field("resetLabel", Quoted(kt::kResetLabel)),
        Field("pauseLabel", Quoted(kt::kPauseLabel)),
        Field("resumeLabel", Quoted(kt::kResumeLabel)),
        Field("stepLabel", Quoted(kt::kStepLabel)),
        Field("openScenarioLabel", Quoted(kt::kOpenScenarioLabel)),
        Field("saveScenarioLabel", Quoted(kt::kSaveScenarioLabel)),
        Field("savePictureLabel", Quoted(kt::kSavePictureLabel)),
        Field("startRecordingLabel", Quoted(kt::kStartRecordingLabel)),
        Field("stopRecordingLabel", Quoted(kt::kStopRecordingLabel)),
        Field("saveGifLabel", Quoted(kt::kSaveGifLabel)),
        Field("copyLinkLabel", Quoted(kt::kCopyLinkLabel)),
        Field("cannotOpenScenario", Quoted(kt::kCannotOpenScenarioText)),
        Field("linkDamaged", Quoted(kt::kLinkDamagedText)),
        Field("linkTooLong", Quoted(kt::kLinkTooLongText)),
        Field("linkCopied", Quoted(kt::kLinkCopiedText)),
        Field("maxLinkLength", std::to_string(kt::kMaxLinkLength)),
        Field("recordingEvery", std::to_string(kt::kRecordingEvery)),
        Field("recordingFps", std::to_string(kt::kRecordingFramesPerSecond)),
        Field("dropAmplitude", std::to_string(kt::kDropAmplitude)),
        Field("tickIntervalMs", std::to_string(kt::kTickIntervalMs)),
        Field("viewScale", std::to_string(kt::kViewScale)),
        Field("pictureSize", std::to_string(kt::kPictureSize)),
        Field("fieldCells", std::to_string(kt::kFieldCells)),
        Field("maxScenarioBytes", std::to_string(kt::kMaxScenarioBytes)),
        Field("scenarioTooLong", Quoted(kt::ScenarioTooLongMessage())),
    });
}

}  // namespace

extern "C" {

/// What the program offers, as one JSON object: its controls' texts, ranges
/// and start values, the session's controls and messages, the obstacles and
/// backgrounds, the drop's amplitude,
/// the timer's interval, the view's scale, the picture's size, the number
/// of cells of a height field, and how long a scenario may be.
EMSCRIPTEN_KEEPALIVE const char* kt_table() {
    static const std::string table = TableJson();
    return table.c_str();
}

/// Makes the page's pond as the window is at its first showing, on the
/// fastest kernels this module has, or on the plain ones when `plain`.
/// Returns the kernels' name.
EMSCRIPTEN_KEEPALIVE const char* kt_start(int plain) {
    gKernels = &kt::ChooseKernels(plain != 0 ? "plain" : nullptr);
    gEvents = std::make_unique<kt::TSession>(*gKernels);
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
    if (mode < 0 || mode >= kt::kObstacleModes) return;
    gEvents->SetObstacle(static_cast<kt::TObstacleMode>(mode));
}

EMSCRIPTEN_KEEPALIVE void kt_reset_water() {
    gEvents->ResetWater();
}

EMSCRIPTEN_KEEPALIVE void kt_drop(int x, int y, int amplitude) {
    gEvents->DropAt(x, y, amplitude);
}

/// `count` timer ticks at once.
EMSCRIPTEN_KEEPALIVE void kt_ticks(int count) {
    gEvents->Tick(count);
}

/// 1 while a tick would change nothing, so that the page may stop its timer.
EMSCRIPTEN_KEEPALIVE int kt_still() {
    return gEvents->Pond().Still() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kt_strength() {
    return gEvents->Settings().strength;
}

EMSCRIPTEN_KEEPALIVE int kt_damping() {
    return gEvents->Settings().damping;
}

EMSCRIPTEN_KEEPALIVE int kt_plain_background() {
    return gEvents->Settings().plainBackground ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kt_obstacle() {
    return gEvents->Settings().obstacle;
}

/// The shown picture as 256 x 256 RGBA bytes; the buffer stays in place.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_rgba() {
    kt::CopyRgb(gEvents->Pond().Shown(), gRgba.data(), true);
    return gRgba.data();
}

/// Begins a play of a scenario of `size` bytes, dropping any begun before,
/// and returns where the page puts the scenario's text (NULs and all), or
/// 0 when there is no memory for it. It is then read and played on a fresh
/// pond in pieces (kt_play_resume), so that the page stays free between
/// them; the page's pond is not touched until the end.
EMSCRIPTEN_KEEPALIVE char* kt_play_begin(std::size_t size) {
    gPlay.reset();
    try {
        gPlay = std::make_unique<TPlay>(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return gPlay->text.data();
}

/// Reads or plays on for at most `budget` units of work (a tick, a command,
/// or kLinesPerUnit lines each). Returns 0 while there is more to do; 1
/// when the scenario is done, its pond now the page's (kt_played_frame and
/// kt_played_fields hold its end); 2 when it is bad or the run failed:
/// kt_play_error says why, kt_play_error_line names the bad line (0 when
/// the run failed), and the page's pond is as it was.
EMSCRIPTEN_KEEPALIVE int kt_play_resume(int budget) {
    const auto units = static_cast<std::uint64_t>(std::max(1, budget));
    gPlayError.clear();
    gPlayErrorLine = 0;
    if (!gPlay) {
        gPlayError = "no scenario is being played";
        return 2;
    }
    try {
        if (!gPlay->read) {
            if (!gPlay->reader) gPlay->reader.emplace(gPlay->text);
            if (!gPlay->reader->Read(units * kLinesPerUnit)) return 0;
            gPlay->scenario = std::move(gPlay->reader->Commands());
            gPlay->reader.reset();
            gPlay->player.UsePictures(kt::LoadScenarioPictures(
                gPlay->scenario, [](const std::string& name) -> kt::TPicture {
                    throw std::runtime_error("Bild „" + kt::Escaped(name) +
                                             "“ ist hier nicht geladen");
                }));
            std::string().swap(gPlay->text);
            gPlay->player.Start(gPlay->scenario);
            gPlay->read = true;
            return 0;
        }
        if (!gPlay->player.Resume(units)) return 0;
    } catch (const kt::TScenarioError& error) {
        gPlay.reset();
        gPlayError = error.what();
        // Lines are counted in 64 bits; a double holds every count a 16 MiB
        // scenario can reach.
        gPlayErrorLine = static_cast<double>(error.line);
        return 2;
    } catch (const std::bad_alloc&) {
        gPlay.reset();
        gPlayError = "out of memory";
        return 2;
    }
    gEvents = std::move(gPlay->events);
    gPlay.reset();

    const kt::TPond& pond = gEvents->Pond();
    gPlayedFrame.resize(3 * kPixels);
    kt::CopyRgb(pond.Shown(), gPlayedFrame.data(), false);
    gPlayedFields.resize(2 * kt::kFieldCells);
    const auto* cur = reinterpret_cast<const std::uint8_t*>(pond.CurField().data());
    const auto* old = reinterpret_cast<const std::uint8_t*>(pond.OldField().data());
    std::copy(cur, cur + kt::kFieldCells, gPlayedFields.begin());
    std::copy(old, old + kt::kFieldCells, gPlayedFields.begin() + kt::kFieldCells);
    return 1;
}

/// Drops the play begun, and its memory.
EMSCRIPTEN_KEEPALIVE void kt_play_cancel() {
    gPlay.reset();
}

/// The bad line of the last failed play, or 0 when the run itself failed.
EMSCRIPTEN_KEEPALIVE double kt_play_error_line() {
    return gPlayErrorLine;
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
