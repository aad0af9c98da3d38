// Writes the table of what the program offers as an ES module for the page
// (core-table.js): the controls' texts, ranges and start values, the
// obstacles, backgrounds and tools with their scenario words, the timing,
// sizes and limits the page needs, the example scenarios, and under "texts"
// every text of text/catalogue.h that the page shows, keyed by its
// constant's name without the k (lineText is a pattern: "Zeile {1}: {2}").
// The page restates none of them, so that a new obstacle or range shows on
// it with no change to the page; and since the table comes with the page's
// scripts, the page has its words before the core's module has loaded.
//
// The tank's controls and texts are a second module (tank-table.js), and
// the help's texts a third (help-table.js), which the page loads when
// their groups, closed at first, are first opened.
//
//   node table_writer.js OUTPUT TANK_OUTPUT HELP_OUTPUT
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "pond/controls.h"
#include "render/picture_file.h"
#include "session/gif_encoder.h"
#include "session/gif_frames.h"
#include "session/instruments.h"
#include "session/scenario.h"
#include "session/scenario_error.h"
#include "session/session.h"
#include "sim/drop.h"
#include "sim/height_field.h"
#include "sim/obstacle.h"
#include "text/catalogue.h"
#include "text/format.h"

namespace {

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            out += c;
        }
    }
    return out + '"';
}

// Only the name is quoted here. The value must be finished JSON already: a text has to come
// through Quoted, while numbers, true, false, objects and arrays go in as they are.
std::string Field(std::string_view name, const std::string& value) {
    return Quoted(name) + ':' + value;
}

// Joins finished fields, as Field makes them, in the order given; no field gives {}.
std::string Object(std::initializer_list<std::string> fields) {
    std::string out = "{";
    for (const std::string& field : fields) {
        // More than the opening brace in the output means that a field went before. This holds
        // because a field is never empty: it has at least its quotes and colon.
        if (out.size() > 1) out += ',';
        out += field;
    }
    return out + '}';
}

// As Object does, for the elements of a range: `item` is called with each element and returns its
// finished JSON, so one function serves words, obstacles and examples. An empty range gives [].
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

// A rate of frames a second, which the runner takes in hundredths, as JSON
// writes it.
std::string Hundredths(double value) {
    // Rounded rather than cut off, because a decimal fraction is seldom exact in binary: 0.29 *
    // 100 comes out just below 29 and would lose a hundredth. The value must not be negative, as
    // the remainder below would then carry a minus sign of its own into the fraction.
    const auto hundredths = std::llround(value * 100);
    std::string fraction = std::to_string(hundredths % 100);
    // Without the padding 5.05, which is 505 hundredths with remainder 5, would be written as 5.5.
    if (fraction.size() == 1) fraction.insert(0, "0");
    // A whole rate gets no decimal point: 5000 hundredths give 50.
    if (fraction == "00") return std::to_string(hundredths / 100);
    // One zero at most is left to drop, since "00" has returned above: 12.5 is 1250 hundredths,
    // whose "50" becomes "5".
    if (fraction.back() == '0') fraction.pop_back();
    return std::to_string(hundredths / 100) + '.' + fraction;
}

// The page's texts that its help shows, which come when it is first opened.
bool InHelp(std::string_view name) {
    return name != "helpHeading" && name.starts_with("help");
}

// The page's texts that only the tank's group shows, which come with it.
bool InTank(std::string_view name) {
    return name == "saveProbeDownloadLabel" || name == "saveScreenDownloadLabel";
}

// The help's texts, keyed as TextsJson's.
std::string HelpJson() {
    std::string out = "{";
    for (const kt::TPageText& text : kt::kPageTexts) {
        if (!InHelp(text.name)) continue;
        if (out.size() > 1) out += ',';
        out += Field(text.name, Quoted(text.text));
    }
    return out + '}';
}

// Every text of the catalogue that the page shows, keyed by its constant's
// name without the k, but the help's. lineText is a pattern: "Zeile {1}: {2}".
std::string TextsJson() {
    struct TText {
        const char* name;
        std::string value;
    };
    const TText texts[] = {
        {"programTitle", kt::kProgramTitle},
        {"strengthLabel", kt::kStrengthLabel},
        {"dampingLabel", kt::kDampingLabel},
        {"plainBackgroundLabel", kt::kPlainBackgroundLabel},
        {"resetLabel", kt::kResetLabel},
        {"hintText", kt::kHintText},
        {"touchHintText", kt::kTouchHintText},
        {"keyboardHintText", kt::kKeyboardHintText},
        {"pauseLabel", kt::kPauseLabel},
        {"resumeLabel", kt::kResumeLabel},
        {"stepLabel", kt::kStepLabel},
        {"openScenarioLabel", kt::kOpenScenarioLabel},
        {"loadPictureLabel", kt::kLoadPictureLabel},
        {"startRecordingLabel", kt::kStartRecordingLabel},
        {"stopRecordingLabel", kt::kStopRecordingLabel},
        {"copyLinkLabel", kt::kCopyLinkLabel},
        {"scenarioFileName", kt::kScenarioFileName},
        {"pictureFileName", kt::kPictureFileName},
        {"gifFileName", kt::kGifFileName},
        {"cannotOpenScenarioText", kt::kCannotOpenScenarioText},
        {"lineText", kt::kLineText},
        {"scenarioTooLongText", kt::GermanText(kt::ScenarioTooLongMessage())},
        {"linkDamagedText", kt::kLinkDamagedText},
        {"linkTooLongText", kt::kLinkTooLongText},
        {"linkCopiedText", kt::kLinkCopiedText},
        {"linkInAddressBarText", kt::kLinkInAddressBarText},
        {"linkLacksPictureText", kt::kLinkLacksPictureText},
        {"linkOpenedWithoutPictureText", kt::kLinkOpenedWithoutPictureText},
        {"openingScenarioText", kt::kOpeningScenarioText},
        {"makingGifText", kt::kMakingGifText},
        {"loadingPictureText", kt::kLoadingPictureText},
        {"cancelLabel", kt::kCancelLabel},
        {"playAnywayLabel", kt::kPlayAnywayLabel},
        {"longScenarioQuestionText", kt::kLongScenarioQuestionText},
        {"aboutMinutesText", kt::kAboutMinutesText},
        {"aboutHoursText", kt::kAboutHoursText},
        {"aboutDaysText", kt::kAboutDaysText},
        {"recordingText", kt::kRecordingText},
        {"recordedText", kt::kRecordedText},
        {"recordedNothingStillText", kt::kRecordedNothingStillText},
        {"recordedNothingShortText", kt::kRecordedNothingShortText},
        {"pictureRefusedText", kt::kPictureRefusedText},
        {"pictureFileTooLongText",
         kt::Format(kt::kPictureFileTooLongText, {std::to_string(kt::kMaxPictureFileBytes >> 20)})},
        {"undoLabel", kt::kUndoLabel},
        {"redoLabel", kt::kRedoLabel},
        {"clearWallsLabel", kt::kClearWallsLabel},
        {"removePictureLabel", kt::kRemovePictureLabel},
        {"wallsHintText", kt::kWallsHintText},
        {"erasingHintText", kt::kErasingHintText},
        {"keyboardDropsHintText", kt::kKeyboardDropsHintText},
        {"keyboardWallsHintText", kt::kKeyboardWallsHintText},
        {"drawWallsLabel", kt::kDrawWallsLabel},
        {"timerHeading", kt::kTimerHeading},
        {"scenarioHeading", kt::kScenarioHeading},
        {"tankHeading", kt::kTankHeading},
    };
    std::string out = "{";
    for (const TText& text : texts) {
        if (out.size() > 1) out += ',';
        out += Field(text.name, Quoted(text.value));
    }
    for (const kt::TPageText& text : kt::kPageTexts) {
        if (InHelp(text.name) || InTank(text.name)) continue;
        out += ',';
        out += Field(text.name, Quoted(text.text));
    }
    return out + '}';
}

// A range of whole numbers with its label, as the page's spin buttons take it.
std::string Range(const char* label, int minimum, int maximum, int start) {
    return Object({Field("label", Quoted(label)), Field("minimum", std::to_string(minimum)),
                   Field("maximum", std::to_string(maximum)),
                   Field("start", std::to_string(start))});
}

// The tank's controls with their ranges and start values, its choices'
// labels, and the texts its group, graphs and overlays show.
std::string TankJson() {
    const auto text = [](const char* const& t) { return Quoted(t); };
    const kt::TOscillation oscillation;
    const kt::TBarrier barrier;
    struct TText {
        const char* name;
        const char* value;
    };
    const TText texts[] = {
        {"sourcesToolLabel", kt::kSourcesToolLabel},
        {"probeToolLabel", kt::kProbeToolLabel},
        {"screenToolLabel", kt::kScreenToolLabel},
        {"planeWaveLabel", kt::kPlaneWaveLabel},
        {"edgesLabel", kt::kEdgesLabel},
        {"barrierLabel", kt::kBarrierLabel},
        {"slowMotionLabel", kt::kSlowMotionLabel},
        {"probeGraphHeading", kt::kProbeGraphHeading},
        {"screenGraphHeading", kt::kScreenGraphHeading},
        {"probeGraphText", kt::kProbeGraphText},
        {"screenGraphText", kt::kScreenGraphText},
        {"noProbeText", kt::kNoProbeText},
        {"noScreenText", kt::kNoScreenText},
        {"probeFileName", kt::kProbeFileName},
        {"screenFileName", kt::kScreenFileName},
        {"clockText", kt::kClockText},
        {"oneTickText", kt::kOneTickText},
        {"ticksText", kt::kTicksText},
        {"rulerText", kt::kRulerText},
        {"sourcesFullText", kt::kSourcesFullText},
        {"sourcesHintText", kt::kSourcesHintText},
        {"probeHintText", kt::kProbeHintText},
        {"screenHintText", kt::kScreenHintText},
        {"touchSourcesHintText", kt::kTouchSourcesHintText},
        {"touchProbeHintText", kt::kTouchProbeHintText},
        {"touchScreenHintText", kt::kTouchScreenHintText},
        {"keyboardSourcesHintText", kt::kKeyboardSourcesHintText},
        {"keyboardProbeHintText", kt::kKeyboardProbeHintText},
        {"keyboardScreenHintText", kt::kKeyboardScreenHintText},
    };
    std::string textsJson = "{";
    for (const TText& t : texts) {
        if (textsJson.size() > 1) textsJson += ',';
        textsJson += Field(t.name, Quoted(t.value));
    }
    for (const kt::TPageText& text : kt::kPageTexts) {
        if (InTank(text.name)) textsJson += ',' + Field(text.name, Quoted(text.text));
    }
    textsJson += '}';
    return Object({
        Field("period",
              Range(kt::kPeriodLabel, kt::kLeastPeriod, kt::kMostPeriod, oscillation.period)),
        Field("amplitude",
              Range(kt::kAmplitudeLabel, 1, kt::kMostAmplitude, oscillation.amplitude)),
        Field("phase", Range(kt::kPhaseLabel, 0, kt::kMostPhase, oscillation.phase)),
        Field("barrierX", Range(kt::kBarrierPlaceLabel, kt::kLeastBarrierColumn,
                                kt::kMostBarrierColumn, barrier.x)),
        Field("slits", Range(kt::kSlitsLabel, 1, kt::kMostSlits, barrier.slits)),
        Field("slitWidth", Range(kt::kSlitWidthLabel, 1, kt::kMostSlitWidth, barrier.width)),
        Field("slitSpacing",
              Range(kt::kSlitSpacingLabel, 0, kt::kMostSlitSpacing, barrier.spacing)),
        Field("sideLabels", Array(kt::kPlaneWaveSideLabels, text)),
        Field("edgeLabels", Array(kt::kEdgeLabels, text)),
        Field("slowMotionLabels", Array(kt::kSlowMotionLabels, text)),
        Field("texts", textsJson),
    });
}

std::string TableJson() {
    const auto obstacle = [](const kt::TObstacle& o) {
        return Object({Field("label", Quoted(o.label)), Field("word", Quoted(o.word))});
    };
    const auto word = [](const char* const& w) { return Quoted(w); };
    const auto example = [](const kt::TExample& e) {
        return Object({Field("file", Quoted(e.file)), Field("title", Quoted(e.title))});
    };
    const kt::TSettings start;
    return Object({
        Field("strength", SpinControl(kt::kStrengthControl)),
        Field("damping", SpinControl(kt::kDampingControl)),
        Field("backgroundWords", Array(kt::kBackgroundWords, word)),
        Field("toolWords", Array(kt::kToolWords, word)),
        Field("sideWords", Array(kt::kSideWords, word)),
        Field("edgeWords", Array(kt::kEdgeWords, word)),
        Field("slowMotions",
              Array(kt::kSlowMotions, [](const int& factor) { return std::to_string(factor); })),
        Field("grabRadius", std::to_string(kt::kGrabRadius)),
        Field("mostSources", std::to_string(kt::kMostSources)),
        Field("probeGraphTicks", std::to_string(kt::kProbeGraphTicks)),
        Field("leastGraphHeight", std::to_string(kt::kLeastGraphHeight)),
        Field("obstacles", Array(kt::kObstacles, obstacle)),
        Field("obstacleButtons", std::to_string(kt::kObstacleButtons)),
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
        Field("maxPicturePixels", std::to_string(kt::kMaxPictureFilePixels)),
        Field("mostTicksSavedAsDone", std::to_string(kt::kMostTicksSavedAsDone)),
        // The runner's words, beside the German ones of "texts", as a failed
        // run gives both.
        Field("runnerScenarioTooLong", Quoted(kt::RunnerText(kt::ScenarioTooLongMessage()))),
        Field("gifMostEvery", std::to_string(kt::TGifFrames::kMaxEvery)),
        Field("gifMostFrom", std::to_string(kt::TGifFrames::kMaxFrom)),
        Field("gifLeastFps", Hundredths(kt::kMinFramesPerSecond)),
        Field("gifMostFps", Hundredths(kt::kMaxFramesPerSecond)),
        Field("examples", Array(kt::kExamples, example)),
        Field("texts", TextsJson()),
    });
}

// Writes `json` to the file `name` as an ES module exporting it as `name`.
bool WriteModule(const char* file, const char* name, const std::string& json) {
    const std::string module =
        "// Written by web/table_writer.cpp when the page is built.\n"
        "export const " +
        std::string(name) + " = Object.freeze(" + json + ");\n";
    std::FILE* out = std::fopen(file, "wb");
    if (!out || std::fwrite(module.data(), 1, module.size(), out) != module.size() ||
        std::fclose(out) != 0) {
        std::perror(file);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: table_writer OUTPUT TANK_OUTPUT HELP_OUTPUT\n", stderr);
        return 2;
    }
    return WriteModule(argv[1], "table", TableJson()) && WriteModule(argv[2], "tank", TankJson()) &&
                   WriteModule(argv[3], "help", HelpJson())
               ? 0
               : 1;
}
