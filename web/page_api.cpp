// The page's way into the core: plain C functions over one session, called
// from web/site/pond-core.js alone; these EMSCRIPTEN_KEEPALIVE functions are
// all the module exports. The page hands its controls, its raw pointer and
// keys and its timer here, as the window hands its widgets' events to its
// session, and builds its controls from kt_table(); the session keeps all of
// it as a scenario, which the page saves, links and records GIFs from.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kernels/kernels.h"
#include "pond/controls.h"
#include "render/picture.h"
#include "render/picture_file.h"
#include "session/gif_encoder.h"
#include "session/gif_frames.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"
#include "sim/drop.h"
#include "sim/height_field.h"
#include "sim/obstacle.h"
#include "text/catalogue.h"
#include "text/escaped.h"
#include "text/format.h"

namespace {

constexpr int kPixels = kt::kPictureSize * kt::kPictureSize;
// A decoded picture's bytes, as TPicture holds them.
constexpr std::size_t kPictureBytes = kt::TPicture::kBytesPerLine * kt::kPictureSize;

const kt::TKernels* gKernels = nullptr;
std::unique_ptr<kt::TSession> gSession;
// The start of the stretch being recorded, while one is.
std::optional<kt::TCheckpoint> gRecordingStart;
// The text kt_saved_scenario or kt_recording_scenario gave last.
std::string gSaved;

// The shown picture as ImageData takes it: red, green, blue, opaque alpha.
std::array<std::uint8_t, 4 * kPixels> gRgba;

// A scenario being read and then played, in pieces, on a session of its
// own: for play(), to become the page's; for gif(), into a GIF in memory.
struct TRun {
    explicit TRun(std::size_t size, std::optional<kt::TGifFrames> gif = std::nullopt)
        : text(size, '\0'), session(std::make_unique<kt::TSession>(*gKernels)), gif(gif) {}

    std::string text;  // until it has been read
    std::optional<kt::TScenarioReader> reader;
    std::vector<kt::TCommand> scenario;
    std::unique_ptr<kt::TSession> session;
    std::optional<kt::TScenarioPlayer> player;  // once read
    std::optional<kt::TGifFrames> gif;
    std::unique_ptr<kt::TGifEncoder> encoder;
    std::vector<std::uint8_t> gifBytes;  // made and not yet taken (kt_gif_clear)
    // A link's scenario comes without its pictures: those not loaded here
    // play as the texture.
    bool texturesForMissing = false;
    // The scenario's ticks, once it has been read, and those played so far.
    std::optional<std::uint64_t> ticks;
    std::uint64_t ticksDone = 0;
};
// How many lines are read for one unit of a piece's work: a line costs far
// less than a tick.
constexpr std::uint64_t kLinesPerUnit = 64;
std::unique_ptr<TRun> gPlay;
std::unique_ptr<TRun> gGif;

// A state the page reads: the end of the last play(), or a snapshot.
std::vector<std::uint8_t> gKeptFrame;
std::vector<std::uint8_t> gKeptFields;
// Why the last run failed, in German and in the runner's words.
std::string gRunError;
std::string gRunErrorRunner;
double gRunErrorLine = 0;

// The pictures of one's own loaded in the tab, under the names their
// `picture` lines give them, for a scenario's lines to find.
kt::TScenarioPictures gPictures;
// A picture file the page is loading: the UTF-8 of its name, then its bytes.
std::vector<std::uint8_t> gPictureFile;
std::size_t gPictureNameSize = 0;
// Why the last picture was refused.
std::string gPictureRefusal;
// A picture decoded for another instance of the module (the page's worker).
kt::TPicture gDecodedPicture;
// The pictures the last play lacked and showed as the texture, one name a line.
std::string gMissingPictures;
// The first bytes of a file the page asks the kind of.
std::array<std::uint8_t, kt::kPictureSignatureBytes> gFileHead;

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

// A number as JSON writes it, as short as it stays exact.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    for (int digits = 1; digits < 17; ++digits) {
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*g", digits, value);
        if (std::strtod(shorter, nullptr) == value) return shorter;
    }
    return text;
}

// Every text of the catalogue that the page shows, keyed by its constant's
// name without the k. lineText is a pattern: "Zeile {1}: {2}".
std::string TextsJson() {
    const auto text = [](std::string_view name, const std::string& value) {
        return Field(name, Quoted(value));
    };
    return Object({
        text("programTitle", kt::kProgramTitle),
        text("strengthLabel", kt::kStrengthLabel),
        text("dampingLabel", kt::kDampingLabel),
        text("plainBackgroundLabel", kt::kPlainBackgroundLabel),
        text("resetLabel", kt::kResetLabel),
        text("hintText", kt::kHintText),
        text("touchHintText", kt::kTouchHintText),
        text("keyboardHintText", kt::kKeyboardHintText),
        text("pauseLabel", kt::kPauseLabel),
        text("resumeLabel", kt::kResumeLabel),
        text("stepLabel", kt::kStepLabel),
        text("openScenarioLabel", kt::kOpenScenarioLabel),
        text("saveScenarioLabel", kt::kSaveScenarioLabel),
        text("savePictureLabel", kt::kSavePictureLabel),
        text("startRecordingLabel", kt::kStartRecordingLabel),
        text("stopRecordingLabel", kt::kStopRecordingLabel),
        text("saveGifLabel", kt::kSaveGifLabel),
        text("drawWallsLabel", kt::kDrawWallsLabel),
        text("loadPictureLabel", kt::kLoadPictureLabel),
        text("copyLinkLabel", kt::kCopyLinkLabel),
        text("scenarioFileName", kt::kScenarioFileName),
        text("pictureFileName", kt::kPictureFileName),
        text("gifFileName", kt::kGifFileName),
        text("cannotOpenScenarioText", kt::kCannotOpenScenarioText),
        text("lineText", kt::kLineText),
        text("scenarioTooLongText", kt::GermanText(kt::ScenarioTooLongMessage())),
        text("linkDamagedText", kt::kLinkDamagedText),
        text("linkTooLongText", kt::kLinkTooLongText),
        text("linkCopiedText", kt::kLinkCopiedText),
        text("linkInAddressBarText", kt::kLinkInAddressBarText),
        text("linkLacksPictureText", kt::kLinkLacksPictureText),
        text("linkOpenedWithoutPictureText", kt::kLinkOpenedWithoutPictureText),
        text("openingScenarioText", kt::kOpeningScenarioText),
        text("makingGifText", kt::kMakingGifText),
        text("loadingPictureText", kt::kLoadingPictureText),
        text("cancelLabel", kt::kCancelLabel),
        text("playAnywayLabel", kt::kPlayAnywayLabel),
        text("longScenarioQuestionText", kt::kLongScenarioQuestionText),
        text("aboutMinutesText", kt::kAboutMinutesText),
        text("aboutHoursText", kt::kAboutHoursText),
        text("aboutDaysText", kt::kAboutDaysText),
        text("recordingText", kt::kRecordingText),
        text("recordedText", kt::kRecordedText),
        text("recordedNothingStillText", kt::kRecordedNothingStillText),
        text("recordedNothingShortText", kt::kRecordedNothingShortText),
        text("pictureRefusedText", kt::kPictureRefusedText),
        text("pictureFileTooLongText",
             kt::Format(kt::kPictureFileTooLongText,
                        {std::to_string(kt::kMaxPictureFileBytes >> 20)})),
    });
}

std::string TableJson() {
    const auto obstacle = [](const kt::TObstacle& o) {
        return Object({Field("label", Quoted(o.label)), Field("word", Quoted(o.word))});
    };
    const auto word = [](const char* const& w) { return Quoted(w); };
    const kt::TSettings start;
    return Object({
        Field("strength", SpinControl(kt::kStrengthControl)),
        Field("damping", SpinControl(kt::kDampingControl)),
        Field("backgroundWords", Array(kt::kBackgroundWords, word)),
        Field("obstacles", Array(kt::kObstacles, obstacle)),
        Field("startObstacle", std::to_string(start.obstacle)),
        Field("startPlainBackground", start.plainBackground ? "true" : "false"),
        Field("maxLinkLength", std::to_string(kt::kMaxLinkLength)),
        Field("recordingEvery", std::to_string(kt::kRecordingEvery)),
        Field("recordingFps", std::to_string(kt::kRecordingFramesPerSecond)),
        Field("dropAmplitude", std::to_string(kt::kDropAmplitude)),
        Field("tickIntervalMs", std::to_string(kt::kTickIntervalMs)),
        Field("viewScale", std::to_string(kt::kViewScale)),
        Field("pictureSize", std::to_string(kt::kPictureSize)),
        Field("fieldCells", std::to_string(kt::kFieldCells)),
        Field("pictureSignatureBytes", std::to_string(kt::kPictureSignatureBytes)),
        Field("maxScenarioBytes", std::to_string(kt::kMaxScenarioBytes)),
        Field("maxPictureFileBytes", std::to_string(kt::kMaxPictureFileBytes)),
        // The runner's words, beside the German ones of "texts", as a failed
        // run gives both.
        Field("runnerScenarioTooLong", Quoted(kt::RunnerText(kt::ScenarioTooLongMessage()))),
        Field("gifMostEvery", std::to_string(kt::TGifFrames::kMaxEvery)),
        Field("gifMostFrom", std::to_string(kt::TGifFrames::kMaxFrom)),
        Field("gifLeastFps", Number(kt::kMinFramesPerSecond)),
        Field("gifMostFps", Number(kt::kMaxFramesPerSecond)),
        Field("texts", TextsJson()),
    });
}

// --- Runs in pieces ------------------------------------------------------------------

// Keeps the state of `pond` for the page to read: its shown picture as RGB
// and its fields as save-fields writes them.
void KeepState(const kt::TPond& pond) {
    gKeptFrame.resize(3 * kPixels);
    kt::CopyRgb(pond.Shown(), gKeptFrame.data(), false);
    gKeptFields.resize(2 * kt::kFieldCells);
    const auto* cur = reinterpret_cast<const std::uint8_t*>(pond.CurField().data());
    const auto* old = reinterpret_cast<const std::uint8_t*>(pond.OldField().data());
    std::copy(cur, cur + kt::kFieldCells, gKeptFields.begin());
    std::copy(old, old + kt::kFieldCells, gKeptFields.begin() + kt::kFieldCells);
}

// The page's picture of `name`, for a scenario's `picture` line: one loaded
// in the tab under that name, as a file is the runner's.
kt::TPicture LoadedPicture(const std::string& name) {
    const auto loaded = gPictures.find(name);
    if (loaded == gPictures.end()) {
        throw std::runtime_error(kt::Format(kt::kPictureNotLoadedHereText, {kt::Escaped(name)}));
    }
    return loaded->second;
}

// A whole number the page passes as a double, or 0 where it is none that
// 64 bits hold.
std::uint64_t WholeNumber(double value) {
    return value >= 0 && value < 0x1p64 && value == std::floor(value)
               ? static_cast<std::uint64_t>(value)
               : 0;
}

// Makes the run's player once its scenario has been read, with the pictures
// its lines name: for a GIF, the frames the choice keeps go into the
// encoder, after the same check as the runner's that there is one at all.
void StartPlayer(TRun& run) {
    run.ticks = kt::CountStepTicks(run.scenario);
    const auto progress = [&run](std::uint64_t done) { run.ticksDone = done; };
    if (!run.gif) {
        kt::TScenarioPictures pictures;
        if (run.texturesForMissing) {
            for (const kt::TCommand& command : run.scenario) {
                const auto loaded = gPictures.find(command.path);
                if (command.kind == kt::TCommandKind::Picture && loaded != gPictures.end()) {
                    pictures.insert(*loaded);
                }
            }
        } else {
            pictures = kt::LoadScenarioPictures(run.scenario, LoadedPicture);
        }
        run.player.emplace(*run.session, kt::TScenarioPlayer::TFrameSink{}, progress);
        run.player->UsePictures(std::move(pictures));
        if (run.texturesForMissing) run.player->UseTextureForMissingPictures();
        return;
    }
    kt::TScenarioPictures pictures = kt::LoadScenarioPictures(run.scenario, LoadedPicture);
    const kt::TGifFrames frames = *run.gif;
    // The page checks the choices as the runner does; this is for other callers.
    if (!frames.WithinLimits()) {
        throw kt::TScenarioError(0, "the GIF's every, from or fps is outside its limits");
    }
    const std::string problem =
        frames.NoFrameProblem(kt::CountTicks(run.scenario), kt::kPageGifWords);
    if (!problem.empty()) throw kt::TScenarioError(0, problem);
    run.encoder = std::make_unique<kt::TGifEncoder>(
        [&bytes = run.gifBytes](std::span<const std::uint8_t> part) {
            bytes.insert(bytes.end(), part.begin(), part.end());
        },
        frames.framesPerSecond);
    run.player.emplace(
        *run.session,
        [&encoder = *run.encoder, frames](std::uint64_t tick, const kt::TPicture& frame) {
            if (frames.Keeps(tick)) encoder.AddFrame(frame);
        },
        progress);
    run.player->UsePictures(std::move(pictures));
}

// Reads or plays `run` on for at most `units` units of work. Returns 0 while
// there is more to do, 1 when it is done, 2 when it failed: gRunError says
// why, gRunErrorLine names the bad line (0 when the run itself failed).
int Resume(TRun& run, std::uint64_t units) {
    gRunError.clear();
    gRunErrorRunner.clear();
    gRunErrorLine = 0;
    try {
        if (!run.player) {
            if (!run.reader) run.reader.emplace(run.text);
            if (!run.reader->Read(units * kLinesPerUnit)) return 0;
            run.scenario = std::move(run.reader->Commands());
            run.reader.reset();
            std::string().swap(run.text);
            StartPlayer(run);
            run.player->Start(run.scenario);
            return 0;
        }
        if (!run.player->Resume(units)) return 0;
        run.ticksDone = *run.ticks;
        if (run.encoder) run.encoder->Finish();
    } catch (const kt::TScenarioError& error) {
        gRunError = error.German();
        gRunErrorRunner = error.what();
        // Lines are counted in 64 bits; a double holds every count a 16 MiB
        // scenario can reach.
        gRunErrorLine = static_cast<double>(error.line);
        return 2;
    } catch (const std::exception&) {
        // bad_alloc, or a length_error of a vector asked for more than it holds.
        gRunError = kt::kOutOfMemoryText;
        gRunErrorRunner = "out of memory";
        return 2;
    }
    return 1;
}

// A new run of `size` bytes in `slot`, dropping any begun there before;
// returns where the page puts the scenario's text, or 0 without memory.
char* BeginRun(std::unique_ptr<TRun>& slot, std::size_t size,
               std::optional<kt::TGifFrames> gif = std::nullopt) {
    slot.reset();
    try {
        slot = std::make_unique<TRun>(size, gif);
    } catch (const std::exception&) {
        return nullptr;
    }
    return slot->text.data();
}

// The name and the bytes given to kt_picture_begin, taken: the core keeps
// none of them.
std::pair<std::string, std::vector<std::uint8_t>> TakePictureFile() {
    std::vector<std::uint8_t> file;
    file.swap(gPictureFile);
    std::string name(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(gPictureNameSize));
    file.erase(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(gPictureNameSize));
    return {std::move(name), std::move(file)};
}

// Why the picture of `name` was refused, for the page to read.
const char* PictureRefused(const std::string& name, const std::string& why) {
    gPictureRefusal = kt::Format(kt::kPictureRefusedText, {kt::Escaped(name), why});
    return gPictureRefusal.c_str();
}

}  // namespace

extern "C" {

/// What the program offers, as one JSON object: its controls' texts, ranges
/// and start values, the session's controls and messages, the obstacles and
/// backgrounds, the drop's amplitude, the timer's interval, the view's
/// scale, the picture's size, the number of cells of a height field, how
/// many of a file's first bytes tell a picture, how long a scenario and a
/// link may be, a recording's GIF options, the limits of a GIF's options,
/// and under "texts" every text of text/catalogue.h that the page shows
/// (see TextsJson).
EMSCRIPTEN_KEEPALIVE const char* kt_table() {
    static const std::string table = TableJson();
    return table.c_str();
}

/// Makes the page's session as the window is at its first showing, on the
/// fastest kernels this module has, or on the plain ones when `plain`.
/// Returns the kernels' name.
EMSCRIPTEN_KEEPALIVE const char* kt_start(int plain) {
    gKernels = &kt::ChooseKernels(plain != 0 ? "plain" : nullptr);
    gSession = std::make_unique<kt::TSession>(*gKernels);
    gRecordingStart.reset();
    return gKernels->name;
}

/// Raw input on the view, in view positions: what it does is the session's
/// decision. `pointer` is the browser's pointer id, `button` 2 for the
/// right button (any other is the primary one), `shift` 1 while Shift is down.
EMSCRIPTEN_KEEPALIVE void kt_pointer_down(int pointer, int x, int y, int button, int shift) {
    gSession->PointerDown(pointer, x, y,
                          button == 2 ? kt::TButton::Secondary : kt::TButton::Primary, shift != 0);
}

EMSCRIPTEN_KEEPALIVE void kt_pointer_move(int pointer, int x, int y) {
    gSession->PointerMove(pointer, x, y);
}

EMSCRIPTEN_KEEPALIVE void kt_pointer_up(int pointer) {
    gSession->PointerUp(pointer);
}

/// A key on the view, numbered as kt::TViewKey (0 left, 1 right, 2 up, 3
/// down, 4 Space, 5 Enter); returns 1 when the view takes it.
EMSCRIPTEN_KEEPALIVE int kt_key_down(int key, int shift) {
    if (key < 0 || key > static_cast<int>(kt::TViewKey::Enter)) return 0;
    return gSession->KeyDown(static_cast<kt::TViewKey>(key), shift != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kt_key_up(int key) {
    if (key < 0 || key > static_cast<int>(kt::TViewKey::Enter)) return 0;
    return gSession->KeyUp(static_cast<kt::TViewKey>(key)) ? 1 : 0;
}

/// The view lost the keyboard.
EMSCRIPTEN_KEEPALIVE void kt_lose_keys() {
    gSession->LoseKeys();
}

/// The keyboard's cursor cell: its column for `axis` 0, its row for 1.
EMSCRIPTEN_KEEPALIVE int kt_cursor(int axis) {
    return gSession->Cursor()[axis != 0 ? 1 : 0];
}

/// What pressing on the view does: 0 drops, 1 draws walls ("Wände zeichnen").
EMSCRIPTEN_KEEPALIVE void kt_set_tool(int tool) {
    if (tool < 0 || tool >= static_cast<int>(std::size(kt::kToolWords))) return;
    gSession->SetTool(static_cast<kt::TTool>(tool));
}

EMSCRIPTEN_KEEPALIVE int kt_tool() {
    return gSession->Settings().tool;
}

/// Makes room for a picture file of `size` bytes whose name takes
/// `nameSize` bytes of UTF-8; returns where the page puts the name and,
/// right after it, the file, or 0 when there is no memory for them.
EMSCRIPTEN_KEEPALIVE std::uint8_t* kt_picture_begin(std::size_t nameSize, std::size_t size) {
    std::vector<std::uint8_t>().swap(gPictureFile);
    try {
        if (size > kt::kMaxPictureFileBytes + kPictureBytes) return nullptr;
        gPictureFile.resize(nameSize + size);
    } catch (const std::exception&) {
        return nullptr;
    }
    gPictureNameSize = nameSize;
    return gPictureFile.data();
}

/// Judges a picture file by its first bytes, before it is read whole: the
/// name and those bytes were given to kt_picture_begin, the file has
/// `fileSize` bytes. Returns why it cannot be a picture (larger than
/// kMaxPictureFileBytes, empty, neither PNG nor JPEG, or over 50 megapixels
/// by its header), NUL-terminated UTF-8 as kt_picture_decode says it, or 0
/// when its first bytes leave it possible.
EMSCRIPTEN_KEEPALIVE const char* kt_picture_check_head(double fileSize) {
    const auto [name, head] = TakePictureFile();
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

/// Decodes the picture file given to kt_picture_begin into the 256 x 256
/// background (kt_decoded_picture), touching no session: for the page's
/// worker, whose memory goes when it ends. Returns 0, or why the file was
/// refused ("Das Bild „NAME“ ist kein PNG- oder JPEG-Bild", …),
/// NUL-terminated UTF-8.
EMSCRIPTEN_KEEPALIVE const char* kt_picture_decode() {
    try {
        const auto [name, file] = TakePictureFile();
        try {
            gDecodedPicture = kt::DecodePictureFile(file);
        } catch (const kt::TPictureFileError& error) {
            return PictureRefused(name, error.German());
        } catch (const std::exception&) {
            gPictureRefusal = kt::Format(kt::kPictureOutOfMemoryText, {kt::Escaped(name)});
            return gPictureRefusal.c_str();
        }
    } catch (const std::exception&) {
        gPictureRefusal = kt::kOutOfMemoryText;
        return gPictureRefusal.c_str();
    }
    return nullptr;
}

/// The picture kt_picture_decode made: kt_table's pictureSize squared
/// pixels of four bytes, red, green, blue and a fourth.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_decoded_picture() {
    return gDecodedPicture.Bytes().data();
}

/// Puts a decoded picture under the water in place of the textured one, and
/// keeps it under its name for the `picture` lines of scenarios played
/// later: given to kt_picture_begin as the name and then the bytes
/// kt_decoded_picture gave. Returns 1, or 0 when they are not such bytes.
EMSCRIPTEN_KEEPALIVE int kt_picture_put() {
    const auto [name, bytes] = TakePictureFile();
    if (bytes.size() != kPictureBytes) return 0;
    kt::TPicture picture;
    std::copy(bytes.begin(), bytes.end(), picture.Row(0));
    gPictures.insert_or_assign(gSession->SetPicture(name, picture), picture);
    return 1;
}

/// Room for the first kPictureSignatureBytes bytes of a file (kt_table's
/// pictureSignatureBytes), for kt_is_picture.
EMSCRIPTEN_KEEPALIVE std::uint8_t* kt_file_head() {
    return gFileHead.data();
}

/// 1 when the first `size` bytes of a file, put at kt_file_head, begin as a
/// PNG or a JPEG does (HasPictureSignature): a file dropped onto the page is
/// then a picture, else a scenario.
EMSCRIPTEN_KEEPALIVE int kt_is_picture(std::size_t size) {
    return kt::HasPictureSignature(std::span(gFileHead).first(std::min(size, gFileHead.size())))
               ? 1
               : 0;
}

/// 1 once the session put a picture of one's own under the water: its
/// scenario names the picture, which a link of it cannot hold.
EMSCRIPTEN_KEEPALIVE int kt_used_own_picture() {
    return gSession->UsedOwnPicture() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void kt_change_settings(int strength, int damping) {
    gSession->ChangeSettings(strength, damping);
}

EMSCRIPTEN_KEEPALIVE void kt_set_plain_background(int plain) {
    gSession->SetPlainBackground(plain != 0);
}

EMSCRIPTEN_KEEPALIVE void kt_set_obstacle(int mode) {
    if (mode < 0 || mode >= kt::kObstacleModes) return;
    gSession->SetObstacle(static_cast<kt::TObstacleMode>(mode));
}

EMSCRIPTEN_KEEPALIVE void kt_reset_water() {
    gSession->ResetWater();
}

EMSCRIPTEN_KEEPALIVE void kt_drop(int x, int y, int amplitude) {
    gSession->DropAt(x, y, amplitude);
}

/// `count` timer ticks at once.
EMSCRIPTEN_KEEPALIVE void kt_ticks(int count) {
    gSession->Tick(count);
}

/// 1 while a tick would change nothing, so that the page may stop its timer.
EMSCRIPTEN_KEEPALIVE int kt_still() {
    return gSession->Pond().Still() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kt_strength() {
    return gSession->Settings().strength;
}

EMSCRIPTEN_KEEPALIVE int kt_damping() {
    return gSession->Settings().damping;
}

EMSCRIPTEN_KEEPALIVE int kt_plain_background() {
    return gSession->Settings().plainBackground ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kt_obstacle() {
    return gSession->Settings().obstacle;
}

/// The shown picture as 256 x 256 RGBA bytes; the buffer stays in place.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_rgba() {
    kt::CopyRgb(gSession->Pond().Shown(), gRgba.data(), true);
    return gRgba.data();
}

/// The session so far as scenario text (ASCII, kt_session_scenario_length
/// bytes); it stays in place until the next event.
EMSCRIPTEN_KEEPALIVE const char* kt_session_scenario() {
    return gSession->Scenario().c_str();
}

EMSCRIPTEN_KEEPALIVE std::size_t kt_session_scenario_length() {
    return gSession->Scenario().size();
}

/// What saving the session writes (TSession::SavedScenario): a scenario
/// that opens at once in the session's state, for "Szenario speichern …"
/// and links; kt_saved_scenario_length bytes, in place until the next call.
EMSCRIPTEN_KEEPALIVE const char* kt_saved_scenario() {
    gSaved = gSession->SavedScenario();
    return gSaved.c_str();
}

EMSCRIPTEN_KEEPALIVE std::size_t kt_saved_scenario_length() {
    return gSaved.size();
}

/// Marks the start of a recorded stretch: the session's state now, from
/// which its GIF is made without replaying what came before.
EMSCRIPTEN_KEEPALIVE void kt_recording_start() {
    gRecordingStart = gSession->Checkpoint();
}

/// The first tick of the stretch begun by kt_recording_start.
EMSCRIPTEN_KEEPALIVE double kt_recording_first_tick() {
    return gRecordingStart ? static_cast<double>(gRecordingStart->state.ticks + 1) : 0;
}

/// The stretch so far as a scenario: the state at its start and what was
/// done since (kt_recording_scenario_length bytes, in place until the next
/// call); the GIF of the stretch is that scenario's from its first tick.
EMSCRIPTEN_KEEPALIVE const char* kt_recording_scenario() {
    gSaved = gRecordingStart ? gSession->ScenarioSince(*gRecordingStart) : std::string();
    return gSaved.c_str();
}

EMSCRIPTEN_KEEPALIVE std::size_t kt_recording_scenario_length() {
    return gSaved.size();
}

/// The ticks the session has run; a double holds any count it reaches.
EMSCRIPTEN_KEEPALIVE double kt_session_ticks() {
    return static_cast<double>(gSession->Ticks());
}

/// Keeps the session's state now for kt_kept_frame and kt_kept_fields.
EMSCRIPTEN_KEEPALIVE void kt_keep_state() {
    KeepState(gSession->Pond());
}

/// Begins a play of a scenario of `size` bytes, dropping any begun before,
/// and returns where the page puts the scenario's text (NULs and all), or
/// 0 when there is no memory for it. It is then read and played on a fresh
/// session in pieces (kt_play_resume), so that the page stays free between
/// them; the page's session is not touched until the end.
EMSCRIPTEN_KEEPALIVE char* kt_play_begin(std::size_t size) {
    return BeginRun(gPlay, size);
}

/// Reads or plays on for at most `budget` units of work (a tick, a command,
/// or kLinesPerUnit lines each). Returns 0 while there is more to do; 1
/// when the scenario is done, its session now the page's (kt_kept_frame
/// and kt_kept_fields hold its end); 2 when it is bad or the run failed:
/// kt_run_error says why, kt_run_error_line names the bad line (0 when
/// the run failed), and the page's session is as it was.
EMSCRIPTEN_KEEPALIVE int kt_play_resume(int budget) {
    if (!gPlay) {
        gRunError = gRunErrorRunner = "no scenario is being played";
        gRunErrorLine = 0;
        return 2;
    }
    const int state = Resume(*gPlay, static_cast<std::uint64_t>(std::max(1, budget)));
    if (state == 1) {
        gMissingPictures.clear();
        for (const std::string& name : gPlay->player->MissingPictures()) {
            gMissingPictures += name + '\n';
        }
        gPlay->session->PlaceCursor(gSession->Cursor());
        gSession = std::move(gPlay->session);
        gRecordingStart.reset();  // it belonged to the session before
        KeepState(gSession->Pond());
    }
    if (state != 0) gPlay.reset();
    return state;
}

/// Drops the play begun, and its memory.
EMSCRIPTEN_KEEPALIVE void kt_play_cancel() {
    gPlay.reset();
}

/// The play begun comes without its pictures (a link's): a `picture` line
/// naming none loaded in the tab plays as the built-in texture, and the
/// play's end names it in kt_missing_pictures.
EMSCRIPTEN_KEEPALIVE void kt_play_without_pictures() {
    if (gPlay) gPlay->texturesForMissing = true;
}

/// The names of the pictures the last play done showed as the texture,
/// each followed by a newline; NUL-terminated UTF-8, empty for none.
EMSCRIPTEN_KEEPALIVE const char* kt_missing_pictures() {
    return gMissingPictures.c_str();
}

/// The ticks of the scenario being played, once it has been read (the
/// page asks before a long one plays on), else -1.
EMSCRIPTEN_KEEPALIVE double kt_play_ticks() {
    return gPlay && gPlay->ticks ? static_cast<double>(*gPlay->ticks) : -1;
}

/// The ticks of the play played so far (in steps of a few hundred).
EMSCRIPTEN_KEEPALIVE double kt_play_ticks_done() {
    return gPlay ? static_cast<double>(gPlay->ticksDone) : 0;
}

/// Begins a GIF of a scenario of `size` bytes as the runner writes it with
/// --every `every` --fps `framesPerSecond` --gif-from `from`, within the
/// runner's limits (kt_table's gifMostEvery, gifLeastFps, gifMostFps,
/// gifMostFrom), dropping any begun before; returns as kt_play_begin does.
/// The scenario plays on a session of its own.
EMSCRIPTEN_KEEPALIVE char* kt_gif_begin(std::size_t size, double every, double framesPerSecond,
                                        double from) {
    return BeginRun(gGif, size,
                    kt::TGifFrames{WholeNumber(every), WholeNumber(from), framesPerSecond});
}

/// 1 when the GIF of a stretch recorded from tick `firstTick` to tick
/// `lastTick` (ticks of its session, from 1) holds a frame, as the window's
/// "GIF speichern …" needs.
EMSCRIPTEN_KEEPALIVE int kt_recording_has_gif_frame(double firstTick, double lastTick) {
    const std::uint64_t first = WholeNumber(firstTick);
    return first >= 1 && kt::RecordingGifFrames(first).HasFrame(WholeNumber(lastTick)) ? 1 : 0;
}

/// Goes on with the GIF as kt_play_resume does with a play; at 1 the GIF is
/// kt_gif_size bytes at kt_gif_bytes, until kt_gif_cancel.
EMSCRIPTEN_KEEPALIVE int kt_gif_resume(int budget) {
    if (!gGif) {
        gRunError = gRunErrorRunner = "no GIF is being made";
        gRunErrorLine = 0;
        return 2;
    }
    const int state = Resume(*gGif, static_cast<std::uint64_t>(std::max(1, budget)));
    if (state == 2) gGif.reset();
    return state;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_gif_bytes() {
    return gGif ? gGif->gifBytes.data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t kt_gif_size() {
    return gGif ? gGif->gifBytes.size() : 0;
}

/// Lets go of the GIF's bytes made so far, which the page has taken: the
/// next are kt_gif_size bytes at kt_gif_bytes again. So a long GIF leaves
/// the module in parts as it is made.
EMSCRIPTEN_KEEPALIVE void kt_gif_clear() {
    if (gGif) gGif->gifBytes.clear();
}

/// The GIF's scenario's ticks once it has been read, else -1; and those
/// played so far.
EMSCRIPTEN_KEEPALIVE double kt_gif_ticks() {
    return gGif && gGif->ticks ? static_cast<double>(*gGif->ticks) : -1;
}

EMSCRIPTEN_KEEPALIVE double kt_gif_ticks_done() {
    return gGif ? static_cast<double>(gGif->ticksDone) : 0;
}

/// Drops the GIF begun or made, and its memory.
EMSCRIPTEN_KEEPALIVE void kt_gif_cancel() {
    gGif.reset();
}

/// The bad line of the last failed run, or 0 when the run itself failed.
EMSCRIPTEN_KEEPALIVE double kt_run_error_line() {
    return gRunErrorLine;
}

/// The last failed run's message in German, NUL-terminated UTF-8, as the
/// page shows it: "Zeile 4: unbekannter Befehl „jump“" for a bad line (the
/// line also from kt_run_error_line), the words alone when the run itself
/// failed. The GIF's checks of its options say it in the runner's words,
/// which are the script interface's: "the GIF would get no frame: …".
EMSCRIPTEN_KEEPALIVE const char* kt_run_error() {
    return gRunError.c_str();
}

/// The same in the runner's words, without the line: what kieselteich-cli
/// prints after "FILE:LINE: " ("unknown command 'jump'"), for comparing the
/// two.
EMSCRIPTEN_KEEPALIVE const char* kt_run_error_runner() {
    return gRunErrorRunner.c_str();
}

/// The kept shown picture, 256 x 256 RGB bytes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_kept_frame() {
    return gKeptFrame.data();
}

/// The kept CurField then OldField, 65,536 bytes each.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kt_kept_fields() {
    return gKeptFields.data();
}

}  // extern "C"
