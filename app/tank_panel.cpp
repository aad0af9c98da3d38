/*
 * Builds the tank's window and ties its controls and graphs to a session it holds by pointer. A
 * change by the user runs from the control to its handler, which writes it to the session and then
 * emits settingsChanged; showSettings runs the other way and sets the controls from the session
 * without setting the handlers off. The slow motion is the exception: it lives in its choice alone
 * and is read with slowMotion(). The graphs get the same session through setSession and are
 * refreshed by showInstruments while the window is visible. The handlers use the session
 * unchecked, so setSession must come before any input.
 */
#include "tank_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <iterator>

#include "german_text.h"
#include "instrument_graphs.h"
#include "pond/controls.h"
#include "session/language.h"
#include "session/session.h"
#include "sim/source.h"
#include "spin_edit.h"
#include "text/catalogue.h"

namespace {

// Each choice's labels name its words, one for one.
static_assert(std::size(kt::kPlaneWaveSideLabels) == std::size(kt::kSideWords));
// A choice's index is cast to its enum value and back, so the labels must also stand in the enum's
// order; the assert compares only their number.
static_assert(std::size(kt::kEdgeLabels) == std::size(kt::kEdgeWords));
// slowMotion() looks the choice's index up in kSlowMotions, so a label without its entry would
// read past the table.
static_assert(std::size(kt::kSlowMotionLabels) == std::size(kt::kSlowMotions));

// An editor of a number of a scenario word's line, in the range the word
// takes it in: a source's period, amplitude and phase, the barrier's numbers.
kt::TSpinControl wordControl(const char* label, kt::TCommandKind kind, std::size_t argument,
                             int start) {
    // The range comes from the word's own table, so the editor offers just what a scenario line
    // may hold. `argument` counts from 0 after the word: for a source, saPhase is 4, the fifth
    // number after X, Y, PERIOD and A.
    const kt::TWord& word = kt::WordOf(kind);
    const kt::TArgument& range = word.arguments[argument];
    return {label, word.word, static_cast<int>(range.least), static_cast<int>(range.most), start};
}
// Their places in the lines `source X Y PERIOD A [PHASE]` and `barrier X SLITS WIDTH SPACING`.
enum TSourceArgument : std::uint8_t { saPeriod = 2, saAmplitude, saPhase };
enum TBarrierArgument : std::uint8_t { baColumn, baSlits, baWidth, baSpacing };

}  // namespace

// `parent` must not be null: its icon, font and palette are read here. It owns the panel, although
// the panel is a window of its own.
TTankPanel::TTankPanel(QWidget* parent) : QWidget(parent, Qt::Window) {
    // A window of its own rather than a tool window: a tool window's Alt
    // letters would be the main window's, which has none left to spare.
    setWindowTitle(kt::kTankHeading);
    setWindowIcon(parent->windowIcon());
    // The main window's font and white face.
    setFont(parent->font());
    // Qt does not hand a parent's font and palette down to a child that is a window, so both are
    // copied.
    setPalette(parent->palette());
    setAutoFillBackground(true);

    const auto heading = [this](const char* text) {
        auto* label = new QLabel(text, this);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setForegroundRole(QPalette::PlaceholderText);
        return label;
    };
    // Rows close together, as in the main window's panel; groups apart. The
    // controls stand in one grid, their labels in a column before them.
    constexpr int kRowSpacing = 4;
    constexpr int kGroupSpacing = 10;
    auto* controls = new QGridLayout;
    controls->setVerticalSpacing(kRowSpacing);
    controls->setHorizontalSpacing(kGroupSpacing);
    // rowCount() is the next free row, so each call appends. An empty grid already counts one row,
    // so the first widget lands in row 1 and row 0 stays empty, without height.
    const auto whole = [controls](QWidget* widget) {
        controls->addWidget(widget, controls->rowCount(), 0, 1, 2);
    };
    const auto group = [&](const char* title) {
        // Giving the row past the end a minimum height makes the grid one row longer, so the
        // heading goes below the gap: with 5 rows, row 5 becomes the gap and the heading takes row
        // 6. The first group gets no gap.
        if (controls->count() > 0)
            controls->setRowMinimumHeight(controls->rowCount(), kGroupSpacing);
        whole(heading(title));
    };
    // A spin editor or choice with its label, named by it for assistive tools.
    const auto labelled = [this, controls](const char* label, char16_t key, QWidget* control) {
        // The caption's Alt letter moves the focus to its buddy. The letters must differ
        // throughout the window, since Qt does not activate a control whose letter is shared.
        auto* caption = new QLabel(withMnemonic(label, key), this);
        caption->setBuddy(control);
        // A choice would be named by its choice, not its label.
        control->setAccessibleName(label);
        const int row = controls->rowCount();
        controls->addWidget(caption, row, 0);
        controls->addWidget(control, row, 1);
    };
    // An editor of a number of a scenario word's line, labelled.
    const auto wordNumber = [&](const char* name, const char* label, char16_t key,
                                kt::TCommandKind kind, std::size_t argument, int start) {
        auto* edit = new TSpinEdit(wordControl(label, kind, argument, start), this);
        edit->setObjectName(name);
        labelled(label, key, edit);
        return edit;
    };
    const auto choice = [this](const char* name, std::span<const char* const> labels) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        for (const char* label : labels) box->addItem(label);
        return box;
    };

    group(kt::kTankToolsHeading);
    struct TToolBox {
        kt::TTool tool;
        const char* name;
        const char* label;
        char16_t key;
    };
    const TToolBox tools[] = {
        {kt::toolSources, "sourcesToolBox", kt::kSourcesToolLabel, u'q'},
        {kt::toolProbe, "probeToolBox", kt::kProbeToolLabel, u'm'},
        {kt::toolScreen, "screenToolBox", kt::kScreenToolLabel, u's'},
    };
    for (const TToolBox& each : tools) {
        auto* box = new QCheckBox(withMnemonic(each.label, each.key), this);
        box->setObjectName(each.name);
        toolBoxes_[each.tool] = box;
        whole(box);
        // The tool is captured by value, as `tools` is gone once the constructor returns.
        // clicked() comes from the user's clicks and not from setChecked(), so showSettings does
        // not call the handler.
        connect(box, &QCheckBox::clicked, this,
                [this, tool = each.tool](bool ticked) { onToolClicked(tool, ticked); });
    }

    group(kt::kOscillationHeading);
    // A default-made oscillation, like the barrier below, supplies the editors' start values;
    // showSettings replaces them once there is a session.
    const kt::TOscillation start;
    constexpr kt::TCommandKind kSource = kt::TCommandKind::Source;
    periodEdit_ = wordNumber("periodEdit", kt::kPeriodLabel, u'p', kSource, saPeriod, start.period);
    amplitudeEdit_ = wordNumber("amplitudeEdit", kt::kAmplitudeLabel, u'a', kSource, saAmplitude,
                                start.amplitude);
    phaseEdit_ = wordNumber("phaseEdit", kt::kPhaseLabel, u'h', kSource, saPhase, start.phase);
    planeWaveChoice_ = choice("planeWaveChoice", kt::kPlaneWaveSideLabels);
    labelled(kt::kPlaneWaveLabel, u'e', planeWaveChoice_);

    group(kt::kBarrierAndEdgesHeading);
    edgesChoice_ = choice("edgesChoice", kt::kEdgeLabels);
    labelled(kt::kEdgesLabel, u'r', edgesChoice_);
    barrierButton_ =
        new QRadioButton(withMnemonic(kt::kObstacles[kt::omBarrier].label, u'b'), this);
    barrierButton_->setObjectName(QString(kt::kObstacles[kt::omBarrier].word) + "ObstacleButton");
    // Ticked and cleared with the main window's obstacles, by the session's choice.
    barrierButton_->setAutoExclusive(false);
    whole(barrierButton_);
    const kt::TBarrier barrier;
    constexpr kt::TCommandKind kBarrier = kt::TCommandKind::Barrier;
    barrierPlaceEdit_ =
        wordNumber("barrierPlaceEdit", kt::kBarrierPlaceLabel, u'l', kBarrier, baColumn, barrier.x);
    slitsEdit_ = wordNumber("slitsEdit", kt::kSlitsLabel, u't', kBarrier, baSlits, barrier.slits);
    slitWidthEdit_ =
        wordNumber("slitWidthEdit", kt::kSlitWidthLabel, u'i', kBarrier, baWidth, barrier.width);
    slitSpacingEdit_ = wordNumber("slitSpacingEdit", kt::kSlitSpacingLabel, u'd', kBarrier,
                                  baSpacing, barrier.spacing);

    group(kt::kTimerHeading);
    slowMotionChoice_ = choice("slowMotionChoice", kt::kSlowMotionLabels);
    labelled(kt::kSlowMotionLabel, u'z', slowMotionChoice_);
    // An empty last row takes all spare height, which keeps the rows above close together.
    controls->setRowStretch(controls->rowCount(), 1);

    auto* graphs = new QVBoxLayout;
    graphs->setSpacing(kRowSpacing);
    // `shown` and `button` are references to the panel's members, which are set here and must be
    // set before the connections below use them.
    const auto graph = [&](TInstrumentGraph::TInstrument instrument, const char* title,
                           const char* name, TInstrumentGraph*& shown, const char* buttonName,
                           const char* label, char16_t key, QPushButton*& button) {
        graphs->addWidget(heading(title));
        shown = new TInstrumentGraph(instrument, this);
        shown->setObjectName(name);
        graphs->addWidget(shown);
        button = new QPushButton(withMnemonic(label, key), this);
        button->setObjectName(buttonName);
        graphs->addWidget(button, 0, Qt::AlignLeft);
        graphs->addSpacing(kGroupSpacing);
    };
    graph(TInstrumentGraph::Probe, kt::kProbeGraphHeading, "probeGraph", probeGraph_,
          "saveProbeButton", kt::kSaveProbeLabel, u'c', saveProbeButton_);
    graph(TInstrumentGraph::Screen, kt::kScreenGraphHeading, "screenGraph", screenGraph_,
          "saveScreenButton", kt::kSaveScreenLabel, u'v', saveScreenButton_);
    graphs->addStretch();

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(12, 10, 12, 12);
    columns->setSpacing(24);
    columns->addLayout(controls);
    columns->addLayout(graphs, 1);

    // Connected only now that every editor has its start value: valueChanged also follows
    // setValue(), and there is no session yet for a handler to write to.
    for (TSpinEdit* edit : {periodEdit_, amplitudeEdit_, phaseEdit_}) {
        connect(edit, &QSpinBox::valueChanged, this, &TTankPanel::onOscillationChanged);
    }
    for (TSpinEdit* edit : {barrierPlaceEdit_, slitsEdit_, slitWidthEdit_, slitSpacingEdit_}) {
        connect(edit, &QSpinBox::valueChanged, this, &TTankPanel::onBarrierChanged);
    }
    // activated() comes only when the user chooses, so showSettings can set these two choices
    // without blocking their signals.
    connect(planeWaveChoice_, &QComboBox::activated, this, &TTankPanel::onPlaneWaveChosen);
    connect(edgesChoice_, &QComboBox::activated, this, &TTankPanel::onEdgesChosen);
    connect(barrierButton_, &QRadioButton::clicked, this, &TTankPanel::onBarrierClicked);
    connect(slowMotionChoice_, &QComboBox::currentIndexChanged, this,
            &TTankPanel::slowMotionChanged);
    connect(saveProbeButton_, &QPushButton::clicked, this, &TTankPanel::saveProbeClicked);
    connect(saveScreenButton_, &QPushButton::clicked, this, &TTankPanel::saveScreenClicked);
}

// The session stays its owner's, so a new one must be set here before the old one goes. Null
// detaches the panel and the graphs and leaves the controls as they last stood.
void TTankPanel::setSession(kt::TSession* session) {
    session_ = session;
    probeGraph_->setSession(session);
    screenGraph_->setSession(session);
    if (session_) showSettings();
}

// The index is valid from the start: adding the first item to an empty choice moves it from -1 to
// 0.
int TTankPanel::slowMotion() const {
    return kt::kSlowMotions[slowMotionChoice_->currentIndex()];
}

void TTankPanel::showSettings() {
    if (!session_) return;
    const kt::TSettings& settings = session_->Settings();
    const kt::TTankSettings& tank = settings.tank;
    for (int tool = 0; tool < kt::kTools; ++tool) {
        if (QCheckBox* box = toolBoxes_[tool]) {
            const QSignalBlocker blocker(box);
            box->setChecked(settings.tool == tool);
        }
    }
    const kt::TOscillation& oscillation = session_->Oscillation();
    const std::pair<TSpinEdit*, int> values[] = {
        {periodEdit_, oscillation.period},        {amplitudeEdit_, oscillation.amplitude},
        {phaseEdit_, oscillation.phase},          {barrierPlaceEdit_, tank.barrier.x},
        {slitsEdit_, tank.barrier.slits},         {slitWidthEdit_, tank.barrier.width},
        {slitSpacingEdit_, tank.barrier.spacing},
    };
    for (const auto& [edit, value] : values) {
        // Unblocked, each editor would send its whole group back half updated: with the period set
        // to 30 and the phase editor still showing an old 0, the session would be given 30 with
        // phase 0.
        const QSignalBlocker blocker(edit);
        edit->setValue(value);
    }
    planeWaveChoice_->setCurrentIndex(tank.wave.side);
    edgesChoice_->setCurrentIndex(tank.edges);
    // Clearing works only because auto-exclusion is off; Qt refuses to untick the ticked button of
    // an exclusive group.
    barrierButton_->setChecked(settings.obstacle == kt::omBarrier);
    // The spacing means something with two slits only.
    slitSpacingEdit_->setEnabled(tank.barrier.slits > 1);
    saveProbeButton_->setEnabled(probeGraph_->hasInstrument());
    saveScreenButton_->setEnabled(screenGraph_->hasInstrument());
}

// Does nothing while hidden, to save the work at each refresh; showEvent calls it to catch up,
// when isVisible() is already true.
void TTankPanel::showInstruments() {
    if (!isVisible()) return;
    probeGraph_->update();
    screenGraph_->update();
    // Set only when it changes: each setting tells the screen reader anew.
    for (TInstrumentGraph* graph : {probeGraph_, screenGraph_}) {
        const QString caption = graph->caption();
        if (graph->accessibleDescription() != caption) graph->setAccessibleDescription(caption);
    }
    saveProbeButton_->setEnabled(probeGraph_->hasInstrument());
    saveScreenButton_->setEnabled(screenGraph_->hasInstrument());
}

void TTankPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showInstruments();
    emit shownChanged(true);
}

void TTankPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

// The boxes are no exclusive group: a second one ticked leaves the first ticked until showSettings
// compares each with the session's one tool.
void TTankPanel::onToolClicked(kt::TTool tool, bool ticked) {
    // Clearing the tool's box goes back to dropping pebbles.
    session_->SetTool(ticked ? tool : kt::toolDrops);
    emit settingsChanged();
}

void TTankPanel::onOscillationChanged() {
    session_->SetOscillation({periodEdit_->value(), amplitudeEdit_->value(), phaseEdit_->value()});
    emit settingsChanged();
}

// The wave takes the session's oscillation, which is up to date because onOscillationChanged
// stores each edit at once.
void TTankPanel::onPlaneWaveChosen(int side) {
    session_->SetPlaneWave({static_cast<kt::TSide>(side), session_->Oscillation()});
    emit settingsChanged();
}

void TTankPanel::onEdgesChosen(int edges) {
    session_->SetEdges(static_cast<kt::TEdges>(edges));
    emit settingsChanged();
}

// Clicking the ticked button unticks it, as it is not auto-exclusive, but still chooses the
// barrier; showSettings sets the tick by the session's obstacle.
void TTankPanel::onBarrierClicked() {
    session_->SetObstacle(kt::omBarrier);
    emit settingsChanged();
}

// All four numbers go together, in the order of TBarrier's fields. The spacing is sent even while
// its editor is disabled for a single slit.
void TTankPanel::onBarrierChanged() {
    session_->SetBarrier({barrierPlaceEdit_->value(), slitsEdit_->value(), slitWidthEdit_->value(),
                          slitSpacingEdit_->value()});
    emit settingsChanged();
}
