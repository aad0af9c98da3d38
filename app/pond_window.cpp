#include "pond_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "background_job.h"
#include "file_dialogs.h"
#include "files/output_file.h"
#include "files/scenario_files.h"
#include "focus_ring.h"
#include "german_text.h"
#include "pond/controls.h"
#include "program_settings.h"
#include "recent_scenarios.h"
#include "render/picture.h"
#include "render/picture_file.h"
#include "session/gif_frames.h"
#include "session/scenario.h"
#include "sim/obstacle.h"
#include "spin_edit.h"
#include "tank_panel.h"
#include "text/catalogue.h"
#include "text/format.h"
#include "water_view.h"
#include "window_layout.h"

namespace {

// Places in the panel at the ordinary font, relative to the top left of the
// group they stand in. The first group holds the controls beside the top of
// the view; the session's buttons follow in groups with a heading each.
constexpr int kRowHeight = 29;
// The session's buttons share one width, the least that holds their
// longest text, "Szenario speichern …"; the reset button keeps its own.
constexpr int kButtonWidth = 142;
constexpr int kResetWidth = 126;
constexpr int kButtonHeight = 25;
constexpr int kHeadingHeight = 18;
QRect rowPlace(int row) {
    return {0, kHeadingHeight + kRowHeight * row, kButtonWidth, kButtonHeight};
}

// The obstacles' option buttons stand in a column, one every 20 px. Each is
// 113 px wide, room for its mark and 14 characters; a longer label widens it
// by 11 px a character, so "Quadrathindernis" gets 135 px.
constexpr int kObstacleColumnTop = 101;
constexpr int kObstacleRowHeight = 20;
QRect obstacleButtonPlace(int mode, const QString& label) {
    constexpr int kRoomyLength = 14;
    const int width = 113 + 11 * std::max(0, static_cast<int>(label.size()) - kRoomyLength);
    return {0, kObstacleColumnTop + kObstacleRowHeight * mode, width, 17};
}

// The hint and the reset button stand below the column, which has room
// above the hint for four buttons.
constexpr int kHintTop = 193;
constexpr int kHintWidth = 130;
constexpr int kResetTop = kHintTop + 44;
static_assert(kObstacleColumnTop + kObstacleRowHeight * (kt::kObstacleButtons - 1) + 17 < kHintTop,
              "the obstacles' column runs into the hint");

// The groups' heights at the ordinary font.
constexpr int kGroupHeights[] = {
    kResetTop + kButtonHeight,                        // the first controls
    kHeadingHeight + kRowHeight + kButtonHeight,      // the timer
    kHeadingHeight + kRowHeight + kButtonHeight,      // the scenario
    kHeadingHeight + 2 * kRowHeight + kButtonHeight,  // the pictures
    kHeadingHeight + kRowHeight + kButtonHeight,      // walls and a picture of one's own
};
enum TGroup { kFirstGroup, kTimerGroup, kScenarioGroup, kPicturesGroup, kDrawingGroup };

// The font everything is measured against: 12 px, as the panel's places are.
constexpr int kOrdinaryFontPixels = 12;

// The letter each control answers to with Alt, none twice and none a menu's.
constexpr char16_t kFileMenuKey = u'D';
constexpr char16_t kEditMenuKey = u'B';
constexpr char16_t kViewMenuKey = u'A';
constexpr char16_t kHelpMenuKey = u'H';

// Where the window's place on the screen is remembered between runs.
constexpr const char* kGeometryKey = "window/geometry";
constexpr const char* kFullScreenKey = "window/fullScreen";
// Whether the tank's panel shows, and where.
constexpr const char* kTankShownKey = "window/tankShown";
constexpr const char* kTankGeometryKey = "window/tankGeometry";
// The examples are built into the program, so that they are there wherever it is installed.
constexpr const char* kExamplesFolder = ":/examples/";

// A button's new text, and its menu entry's.
void retitle(QPushButton* button, QAction* entry, const char* label, char16_t key) {
    button->setText(withMnemonic(label, key));
    entry->setText(label);
}

// Longer work shows its progress dialog once it has taken this long.
constexpr int kShowProgressAfterMs = 400;

// An opened scenario that would play for longer than this asks first.
constexpr double kLongScenarioSeconds = 60;

// About how many bytes a recorded frame takes in the GIF, as measured by
// bench/runner_bench's GifFile (rings spreading, every 7th tick): over the
// textured picture, 29.5 KB a frame (a picture of one's own is taken as
// alike), over the plain one, 16.1 KB.
constexpr double kGifBytesPerTexturedFrame = 29'500;
constexpr double kGifBytesPerPlainFrame = 16'100;

// How long `seconds` take, in the words of a sentence: "einer Minute",
// "12 Minuten", "3 Stunden", "34 Tagen".
QString durationWords(double seconds) {
    const auto rounded = [](double value) {
        return germanNumber(static_cast<std::uint64_t>(std::llround(value)));
    };
    const double minutes = seconds / 60;
    if (minutes < 1.5) return kt::kOneMinuteText;
    if (minutes < 120) return filledIn(kt::kMinutesText, {rounded(minutes)});
    const double hours = minutes / 60;
    if (hours < 48) return filledIn(kt::kHoursText, {rounded(hours)});
    return filledIn(kt::kDaysText, {rounded(hours / 24)});
}

// A path as the file system takes it.
std::string fileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

TPondWindow::TPondWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(kt::kProgramTitle);
    setWindowIcon(QIcon(":/kieselteich.png"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // The desktop's font; where it is larger than the ordinary one, the
    // panel grows with it.
    QFont font = QApplication::font();
    const int fontPixels = QFontInfo(font).pixelSize();
    fontScale_ = std::max(1.0, static_cast<double>(fontPixels) / kOrdinaryFontPixels);
    if (fontPixels <= kOrdinaryFontPixels) font.setPixelSize(kOrdinaryFontPixels);
    setFont(font);
    buildLayout();
    buildTankPanel();
    recentScenarios_ = new TRecentScenarios(this);
    connect(recentScenarios_, &TRecentScenarios::chosen, this, &TPondWindow::openScenario);
    buildMenus();

    // Repainting at every 3 ms tick would cost more than all the rest; the
    // screen shows at most one frame a refresh, so repaints wait for that.
    repaintTimer_ = new QTimer(this);
    repaintTimer_->setObjectName("repaintTimer");
    repaintTimer_->setSingleShot(true);
    repaintTimer_->setTimerType(Qt::PreciseTimer);
    connect(repaintTimer_, &QTimer::timeout, view_, qOverload<>(&QWidget::update));
    connect(repaintTimer_, &QTimer::timeout, tankPanel_, &TTankPanel::showInstruments);

    // Started at the first showing, when there is a pond to tick.
    tickTimer_ = new QTimer(this);
    tickTimer_->setObjectName("tickTimer");
    tickTimer_->setTimerType(Qt::PreciseTimer);
    tickTimer_->setInterval(kt::kTickIntervalMs);
    connect(tickTimer_, &QTimer::timeout, this, &TPondWindow::onTimer);

    fitToScreen();
    resize(DefaultFaceSize(devicePixelRatioF(), panelShape()) +
           QSize(0, menuBar_->sizeHint().height()));
}

TPondWindow::~TPondWindow() {
    onDestroying();
}

TPanelShape TPondWindow::panelShape() const {
    return {kGroupHeights, fontScale_};
}

QRect TPondWindow::scaledPlace(const QRect& place) const {
    const auto scaled = [this](int length) {
        return static_cast<int>(std::lround(length * fontScale_));
    };
    return {scaled(place.x()), scaled(place.y()), scaled(place.width()), scaled(place.height())};
}

void TPondWindow::fitToScreen() {
    const double ratio = devicePixelRatioF();
    const int menuHeight = menuBar_->sizeHint().height();
    setMinimumSize(MinimumFaceSize(ratio, panelShape()) + QSize(0, menuHeight));
}

QMenu* TPondWindow::recentScenariosMenu() const {
    return recentScenarios_->menu();
}

void TPondWindow::buildLayout() {
    const kt::TSettings start;
    // Everything but the menus stands on the face, whose places are those
    // of the window without menus.
    face_ = new QWidget(this);
    face_->setObjectName("face");
    viewFrame_ = new QFrame(face_);
    viewFrame_->setObjectName("viewFrame");
    viewFrame_->setFrameStyle(QFrame::Box | QFrame::Plain);
    viewFrame_->setForegroundRole(QPalette::Mid);
    view_ = new TWaterView(face_);
    view_->setObjectName("view");
    const auto place = [this](auto* widget, const char* name, TGroup group, QRect where) {
        widget->setObjectName(name);
        places_.push_back({widget, group, where});
        return widget;
    };
    strengthLabel_ = place(new QLabel(withMnemonic(kt::kStrengthControl.label, u'k'), face_),
                           "strengthLabel", kFirstGroup, {-1, 5, 41, 14});
    dampingLabel_ = place(new QLabel(withMnemonic(kt::kDampingControl.label, u'm'), face_),
                          "dampingLabel", kFirstGroup, {-1, 37, 64, 14});
    hintLabel_ = place(new QLabel(kt::kHintText, face_), "hintLabel", kFirstGroup,
                       {0, kHintTop, kHintWidth, 28});
    hintLabel_->setWordWrap(true);
    hintLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    strengthEdit_ = place(new TSpinEdit(kt::kStrengthControl, face_), "strengthEdit", kFirstGroup,
                          {72, 6, 54, 21});
    dampingEdit_ = place(new TSpinEdit(kt::kDampingControl, face_), "dampingEdit", kFirstGroup,
                         {72, 38, 54, 21});
    plainBackgroundBox_ = place(new QCheckBox(withMnemonic(kt::kPlainBackgroundLabel, u'g'), face_),
                                "plainBackgroundBox", kFirstGroup, {0, 73, 140, 17});
    plainBackgroundBox_->setChecked(start.plainBackground);
    obstacleButtons_ = new QButtonGroup(this);
    obstacleButtons_->setObjectName("obstacleButtons");
    // Each obstacle's letter: the first of its label that no other control has.
    constexpr char16_t kObstacleKeys[] = {u'r', u'q', u'p', u'e'};
    static_assert(std::size(kObstacleKeys) == kt::kObstacleButtons);
    QWidget* previous = dampingEdit_;
    setTabOrder(strengthEdit_, dampingEdit_);
    setTabOrder(dampingEdit_, plainBackgroundBox_);
    previous = plainBackgroundBox_;
    for (int mode = 0; mode < kt::kObstacleButtons; ++mode) {
        const kt::TObstacle& obstacle = kt::kObstacles[mode];
        auto* button = new QRadioButton(withMnemonic(obstacle.label, kObstacleKeys[mode]), face_);
        place(button, "", kFirstGroup, obstacleButtonPlace(mode, obstacle.label));
        button->setObjectName(QString(obstacle.word) + "ObstacleButton");
        button->setChecked(mode == start.obstacle);
        obstacleButtons_->addButton(button, mode);
        setTabOrder(previous, button);
        previous = button;
    }
    resetButton_ = place(new QPushButton(withMnemonic(kt::kResetLabel, u'z'), face_), "resetButton",
                         kFirstGroup, {0, kResetTop, kResetWidth, kButtonHeight});
    setTabOrder(previous, resetButton_);
    // Every control is named for assistive tools: by its text, or by the
    // label that stands beside it.
    strengthLabel_->setBuddy(strengthEdit_);
    dampingLabel_->setBuddy(dampingEdit_);
    hintLabel_->setBuddy(view_);
    buildSessionControls();

    connect(view_, &TWaterView::inputTaken, this, &TPondWindow::onViewInput);
    connect(view_, &TWaterView::cursorShownChanged, this, &TPondWindow::showHint);
    connect(strengthEdit_, &QSpinBox::valueChanged, this, &TPondWindow::onSettingsChanged);
    connect(dampingEdit_, &QSpinBox::valueChanged, this, &TPondWindow::onSettingsChanged);
    connect(plainBackgroundBox_, &QCheckBox::clicked, this, &TPondWindow::onPlainBackgroundClicked);
    connect(obstacleButtons_, &QButtonGroup::idToggled, this, [this](int mode, bool ticked) {
        if (ticked) onObstacleChosen(mode);
    });
    connect(resetButton_, &QPushButton::clicked, this, &TPondWindow::onResetClicked);
    focusRing_ = new TFocusRing(face_);
}

void TPondWindow::buildTankPanel() {
    tankPanel_ = new TTankPanel(this);
    tankPanel_->setObjectName("tankPanel");
    tankPanel_->hide();
    connect(tankPanel_, &TTankPanel::settingsChanged, this, &TPondWindow::onTankChanged);
    connect(tankPanel_, &TTankPanel::shownChanged, this, &TPondWindow::onTankShownChanged);
    connect(tankPanel_, &TTankPanel::slowMotionChanged, this, &TPondWindow::onSlowMotionChanged);
    connect(tankPanel_, &TTankPanel::saveProbeClicked, this, &TPondWindow::onSaveProbeClicked);
    connect(tankPanel_, &TTankPanel::saveScreenClicked, this, &TPondWindow::onSaveScreenClicked);
}

void TPondWindow::buildExamplesMenu(QMenu* file) {
    QMenu* examples = file->addMenu(kt::kExamplesMenuLabel);
    examples->setObjectName("examplesMenu");
    for (int index = 0; index < static_cast<int>(std::size(kt::kExamples)); ++index) {
        QAction* entry = examples->addAction(kt::kExamples[index].title);
        connect(entry, &QAction::triggered, this, [this, index] { openExample(index); });
    }
}

void TPondWindow::buildSessionControls() {
    struct TButton {
        QPushButton*& button;
        const char* name;
        const char* label;
        char16_t key;
        TGroup group;
        int row;
        void (TPondWindow::*clicked)();
    };
    const TButton buttons[] = {
        {pauseButton_, "pauseButton", kt::kPauseLabel, u'n', kTimerGroup, 0,
         &TPondWindow::onPauseClicked},
        {stepButton_, "stepButton", kt::kStepLabel, u'c', kTimerGroup, 1,
         &TPondWindow::onStepClicked},
        {openScenarioButton_, "openScenarioButton", kt::kOpenScenarioLabel, u'o', kScenarioGroup, 0,
         &TPondWindow::onOpenScenarioClicked},
        {saveScenarioButton_, "saveScenarioButton", kt::kSaveScenarioLabel, u's', kScenarioGroup, 1,
         &TPondWindow::onSaveScenarioClicked},
        {savePictureButton_, "savePictureButton", kt::kSavePictureLabel, u'i', kPicturesGroup, 0,
         &TPondWindow::onSavePictureClicked},
        {recordButton_, "recordButton", kt::kStartRecordingLabel, u'u', kPicturesGroup, 1,
         &TPondWindow::onRecordClicked},
        {saveGifButton_, "saveGifButton", kt::kSaveGifLabel, u'f', kPicturesGroup, 2,
         &TPondWindow::onSaveGifClicked},
        {loadPictureButton_, "loadPictureButton", kt::kLoadPictureLabel, u'l', kDrawingGroup, 1,
         &TPondWindow::onLoadPictureClicked},
    };
    const std::pair<const char*, TGroup> headings[] = {
        {kt::kTimerHeading, kTimerGroup},
        {kt::kScenarioHeading, kScenarioGroup},
        {kt::kPicturesHeading, kPicturesGroup},
        {kt::kDrawingHeading, kDrawingGroup},
    };
    for (const auto& [text, group] : headings) {
        auto* heading = new QLabel(text, face_);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        heading->setForegroundRole(QPalette::PlaceholderText);
        places_.push_back({heading, group, {0, 0, kButtonWidth, 16}});
    }
    QWidget* previous = resetButton_;
    for (const TButton& each : buttons) {
        if (each.group == kDrawingGroup) {
            // "Wände zeichnen" stands above "Bild laden …", in its row as the buttons' texts do.
            drawWallsBox_ = new QCheckBox(withMnemonic(kt::kDrawWallsLabel, u'w'), face_);
            drawWallsBox_->setObjectName("drawWallsBox");
            const QRect row = rowPlace(0);
            places_.push_back({drawWallsBox_, kDrawingGroup, {0, row.top() + 4, kButtonWidth, 17}});
            setTabOrder(previous, drawWallsBox_);
            previous = drawWallsBox_;
            connect(drawWallsBox_, &QCheckBox::clicked, this, &TPondWindow::onDrawWallsClicked);
        }
        each.button = new QPushButton(withMnemonic(each.label, each.key), face_);
        each.button->setObjectName(each.name);
        places_.push_back({each.button, each.group, rowPlace(each.row)});
        connect(each.button, &QPushButton::clicked, this, each.clicked);
        setTabOrder(previous, each.button);
        previous = each.button;
    }
    stepButton_->setEnabled(false);
    saveGifButton_->setEnabled(false);
    setTabOrder(loadPictureButton_, view_);
    statusLabel_ = new QLabel(face_);
    statusLabel_->setObjectName("statusLabel");
    statusLabel_->setWordWrap(true);
    statusLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAcceptDrops(true);
}

void TPondWindow::buildMenus() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName("menuBar");
    // A menu entry for a button: its shortcut clicks the button once for
    // each press, however fast they come, while the button can be clicked.
    const auto entry = [this](QMenu* menu, QPushButton* button, const char* label,
                              const QKeySequence& shortcut) {
        QAction* action = menu->addAction(label);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, button, [button] {
            if (button->isEnabled()) button->click();
        });
        buttonActions_.push_back({action, button});
        button->installEventFilter(this);
        button->setToolTip(shortcut.toString(QKeySequence::NativeText));
        return action;
    };
    QMenu* file = menuBar_->addMenu(withMnemonic(kt::kFileMenuLabel, kFileMenuKey));
    file->setObjectName("fileMenu");
    entry(file, openScenarioButton_, kt::kOpenScenarioLabel, QKeySequence::Open);
    file->addMenu(recentScenariosMenu());
    buildExamplesMenu(file);
    entry(file, saveScenarioButton_, kt::kSaveScenarioLabel, QKeySequence::Save);
    file->addSeparator();
    entry(file, loadPictureButton_, kt::kLoadPictureLabel, Qt::CTRL | Qt::Key_L);
    removePictureAction_ =
        addEntry(file, kt::kRemovePictureLabel, &TPondWindow::onRemovePictureTriggered);
    removePictureAction_->setObjectName("removePictureAction");
    file->addSeparator();
    entry(file, savePictureButton_, kt::kSavePictureLabel, Qt::CTRL | Qt::Key_B);
    entry(file, saveGifButton_, kt::kSaveGifLabel, Qt::CTRL | Qt::Key_G);
    file->addSeparator();
    QAction* quit = file->addAction(kt::kQuitLabel);
    quit->setShortcut(Qt::CTRL | Qt::Key_Q);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar_->addMenu(withMnemonic(kt::kEditMenuLabel, kEditMenuKey));
    edit->setObjectName("editMenu");
    undoAction_ = addEntry(edit, kt::kUndoLabel, &TPondWindow::onUndoTriggered);
    undoAction_->setObjectName("undoAction");
    undoAction_->setShortcut(Qt::CTRL | Qt::Key_Z);
    redoAction_ = addEntry(edit, kt::kRedoLabel, &TPondWindow::onRedoTriggered);
    redoAction_->setObjectName("redoAction");
    redoAction_->setShortcuts({Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y});
    edit->addSeparator();
    clearWallsAction_ = addEntry(edit, kt::kClearWallsLabel, &TPondWindow::onClearWallsTriggered);
    clearWallsAction_->setObjectName("clearWallsAction");

    QMenu* view = menuBar_->addMenu(withMnemonic(kt::kViewMenuLabel, kViewMenuKey));
    view->setObjectName("viewMenu");
    pauseAction_ = entry(view, pauseButton_, kt::kPauseLabel, Qt::CTRL | Qt::Key_P);
    entry(view, stepButton_, kt::kStepLabel, Qt::CTRL | Qt::Key_N);
    recordAction_ = entry(view, recordButton_, kt::kStartRecordingLabel, Qt::CTRL | Qt::Key_R);
    view->addSeparator();
    fullScreenAction_ = view->addAction(kt::kFullScreenLabel);
    fullScreenAction_->setObjectName("fullScreenAction");
    fullScreenAction_->setCheckable(true);
    fullScreenAction_->setShortcut(Qt::Key_F11);
    connect(fullScreenAction_, &QAction::toggled, this, &TPondWindow::showFullScreenAs);
    tankAction_ = view->addAction(kt::kTankHeading);
    tankAction_->setObjectName("tankAction");
    tankAction_->setCheckable(true);
    tankAction_->setShortcut(Qt::Key_F9);
    connect(tankAction_, &QAction::toggled, tankPanel_, &QWidget::setVisible);
    auto* leaveFullScreen = new QShortcut(Qt::Key_Escape, this);
    connect(leaveFullScreen, &QShortcut::activated, this, [this] {
        if (isFullScreen()) fullScreenAction_->setChecked(false);
    });

    QMenu* help = menuBar_->addMenu(withMnemonic(kt::kHelpMenuLabel, kHelpMenuKey));
    help->setObjectName("helpMenu");
    QAction* helpAction = addEntry(help, kt::kHelpLabel, &TPondWindow::showHelp);
    helpAction->setShortcut(QKeySequence::HelpContents);
    addEntry(help, kt::kAboutLabel, &TPondWindow::showAbout);

    for (const auto& [action, button] : buttonActions_) action->setEnabled(button->isEnabled());
    // The menus' keys work in the tank's panel too, which is a window of its own.
    for (QMenu* menu : {file, edit, view, help}) tankPanel_->addActions(menu->actions());
    // Entries no key reaches are judged when their menu opens, not at every change.
    for (QMenu* menu : {file, edit}) {
        connect(menu, &QMenu::aboutToShow, this, &TPondWindow::updateEntriesWithoutShortcut);
    }
}

QAction* TPondWindow::addEntry(QMenu* menu, const char* label, void (TPondWindow::*slot)()) {
    QAction* action = menu->addAction(label);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

bool TPondWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        for (const auto& [action, button] : buttonActions_) {
            if (button == watched) action->setEnabled(button->isEnabled());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPondWindow::updateMenus() {
    if (!session_) return;
    undoAction_->setEnabled(session_->CanUndo());
    redoAction_->setEnabled(session_->CanRedo());
}

void TPondWindow::updateEntriesWithoutShortcut() {
    if (!session_) return;
    const auto walls = session_->Pond().Walls().Cells();
    clearWallsAction_->setEnabled(std::ranges::any_of(walls, [](bool wall) { return wall; }));
    removePictureAction_->setEnabled(session_->Pond().HasOwnPicture());
}

void TPondWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void TPondWindow::arrange() {
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    face_->setGeometry(0, menuHeight, width(), height() - menuHeight);
    const TWindowArrangement arrangement =
        ArrangeWindow(face_->size(), devicePixelRatioF(), panelShape());
    view_->setGeometry(arrangement.view);
    view_->setCellPixels(arrangement.cellPixels);
    viewFrame_->setGeometry(arrangement.view.adjusted(-1, -1, 1, 1));
    statusLabel_->setGeometry(arrangement.status);
    for (const TPlacedControl& each : places_) {
        each.widget->setGeometry(
            scaledPlace(each.place).translated(arrangement.groups[each.group]));
    }
    // The hint takes the lines its text needs, down to the reset button.
    const QRect hint = hintLabel_->geometry();
    hintLabel_->resize(hint.width(), std::clamp(hintLabel_->heightForWidth(hint.width()),
                                                hint.height(), resetButton_->y() - hint.y() - 2));
    focusRing_->follow();
}

void TPondWindow::showFullScreenAs(bool fullScreen) {
    if (fullScreen == isFullScreen()) return;
    if (fullScreen) {
        showFullScreen();
    } else {
        showNormal();
    }
}

void TPondWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const QSignalBlocker blocker(fullScreenAction_);
        fullScreenAction_->setChecked(isFullScreen());
    }
}

void TPondWindow::showHint() {
    // For each tool, by TTool: what the mouse does, and what the keys do.
    constexpr const char* kMouseHints[] = {kt::kHintText, kt::kWallsHintText,
                                           kt::kShortSourcesHintText, kt::kShortProbeHintText,
                                           kt::kScreenHintText};
    constexpr const char* kKeyboardHints[] = {
        kt::kKeyboardDropsHintText, kt::kKeyboardWallsHintText, kt::kShortKeyboardSourcesHintText,
        kt::kShortKeyboardProbeHintText, kt::kShortKeyboardScreenHintText};
    static_assert(std::size(kMouseHints) == kt::kTools && std::size(kKeyboardHints) == kt::kTools);
    const kt::TTool tool = session_ ? session_->Settings().tool : kt::toolDrops;
    const char* hint = nullptr;
    if (session_ && session_->Erasing()) {
        hint = kt::kErasingHintText;
    } else if (view_->cursorShown()) {
        hint = kKeyboardHints[tool];
    } else {
        hint = kMouseHints[tool];
    }
    if (hintLabel_->text() == QString::fromUtf8(hint)) return;
    hintLabel_->setText(hint);
    arrange();
}

void TPondWindow::showHelp() {
    // Beside the window, scrolling where the screen is short.
    auto* help = new QDialog(this);
    help->setObjectName("helpDialog");
    help->setWindowTitle(kt::kHelpMenuLabel);
    help->setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QTextBrowser(help);
    text->setObjectName("helpText");
    text->setHtml(kt::kHelpText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, help);
    connect(buttons, &QDialogButtonBox::rejected, help, &QDialog::reject);
    auto* layout = new QVBoxLayout(help);
    layout->addWidget(text);
    layout->addWidget(buttons);
    const QSize room = screen() != nullptr ? screen()->availableGeometry().size() : QSize(800, 600);
    help->resize(QSize(520, 700).boundedTo(room * 9 / 10));
    help->show();
}

void TPondWindow::showAbout() {
    const QString text =
        filledIn(kt::kAboutText, {QString(KT_VERSION), QString(kt::ActiveKernels().name)});
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(kt::kAboutLabel).chopped(2), text,
                                QMessageBox::Close, this);
    box->setObjectName("aboutBox");
    box->setIconPixmap(windowIcon().pixmap(64, 64));
    box->setTextFormat(Qt::RichText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TPondWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!session_) onShown();
}

void TPondWindow::onShown() {
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // A screen smaller than the window's default size gets the largest
        // arrangement that fits it; then the whole window, its frame too,
        // is centred on it.
        const QSize frameExtra = frameGeometry().size() - size();
        const QSize room = available.size() - frameExtra;
        if (width() > room.width() || height() > room.height()) {
            resize(room.expandedTo(minimumSize()));
        }
        QRect frame = frameGeometry();
        frame.moveCenter(available.center());
        move(QPoint(std::max(frame.left(), available.left()),
                    std::max(frame.top(), available.top())));
        const qreal refreshRate = screen->refreshRate() > 0 ? screen->refreshRate() : 60;
        repaintTimer_->setInterval(static_cast<int>(1000 / refreshRate));
    }
    restorePlacement();
    if (QWindow* window = windowHandle()) {
        // Another screen may have another scale: the cells keep whole device pixels.
        connect(window, &QWindow::screenChanged, this, [this] {
            fitToScreen();
            arrange();
        });
    }
    startSession({});
}

void TPondWindow::restorePlacement() {
    TProgramSettings settings;
    const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    if (settings.value(kFullScreenKey, false).toBool()) fullScreenAction_->setChecked(true);
    const QByteArray tankGeometry = settings.value(kTankGeometryKey).toByteArray();
    if (tankGeometry.isEmpty() || !tankPanel_->restoreGeometry(tankGeometry)) {
        // First shown beside the window, as far as the screen has room for it.
        tankPanel_->adjustSize();
        QPoint place = frameGeometry().topRight() + QPoint(8, 0);
        if (const QScreen* screen = this->screen()) {
            const QRect available = screen->availableGeometry();
            place.setX(std::max(available.left(),
                                std::min(place.x(), available.right() + 1 - tankPanel_->width())));
        }
        tankPanel_->move(place);
    }
    if (settings.value(kTankShownKey, false).toBool()) {
        tankAction_->setChecked(true);
        // The water keeps the keyboard, as at any start.
        activateWindow();
    }
}

void TPondWindow::savePlacement() {
    TProgramSettings settings;
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kFullScreenKey, isFullScreen());
    settings.setValue(kTankShownKey, tankPanel_->isVisible());
    settings.setValue(kTankGeometryKey, tankPanel_->saveGeometry());
}

void TPondWindow::closeEvent(QCloseEvent* event) {
    const bool asking = unsavedQuestion_ != nullptr && unsavedQuestion_->isVisible();
    if (!mayClose_ && session_ && (asking || holdsWork())) {
        event->ignore();
        // Closed again while asked, the question stays as it is.
        if (!asking) {
            keepWorkThen(
                [this] {
                    mayClose_ = true;
                    close();
                    mayClose_ = false;
                },
                [] {});
        }
        return;
    }
    savePlacement();
    stopWork();
    tankPanel_->hide();
    QWidget::closeEvent(event);
}

void TPondWindow::stopWork() {
    cancelOpening();
    if (gifJob_ != nullptr) {
        gifJob_->cancel();
        // The writer removes its temporary file as it stops.
        gifJob_->wait();
    }
}

void TPondWindow::onDestroying() {
    // The view loses the focus as its siblings go: the window is past answering.
    view_->disconnect(this);
    stopWork();
    tickTimer_->stop();
    view_->showPicture(QImage());
    view_->setSession(nullptr);
    tankPanel_->setSession(nullptr);
    player_.reset();
    shownInstruments_.reset();
    session_.reset();
}

void TPondWindow::startSession(std::vector<kt::TCommand> scenario, kt::TScenarioPictures pictures) {
    player_.reset();
    shownInstruments_.reset();
    auto session = std::make_unique<kt::TSession>();
    // The view's picture is the pond's shown picture itself: frames are
    // composed in place, with no copy on the way to the screen.
    view_->showPicture(QImage(session->Pond().Shown().Row(0), kt::kPictureSize, kt::kPictureSize,
                              kt::TPicture::kBytesPerLine, QImage::Format_RGB32));
    if (session_) session->PlaceCursor(session_->Cursor());
    session_ = std::move(session);
    view_->setSession(session_.get());
    tankPanel_->setSession(session_.get());
    opened_ = std::move(scenario);
    if (!opened_.empty()) {
        player_ = std::make_unique<kt::TScenarioPlayer>(*session_);
        // A lesson's probe and screen are the session's own, whose graphs the
        // tank's panel shows; the window writes no file of them.
        shownInstruments_ = std::make_unique<kt::TPlacedInstruments>(*session_);
        player_->UseInstruments(shownInstruments_.get());
        player_->UsePictures(std::move(pictures));
        player_->Start(opened_);
        // What comes before the first tick is done at once.
        const auto firstStep = std::find_if(
            opened_.begin(), opened_.end(),
            [](const auto& command) { return command.kind == kt::TCommandKind::Step; });
        if (firstStep != opened_.begin() && player_->Resume(firstStep - opened_.begin())) {
            player_.reset();
            opened_.clear();
        }
    }
    // A stretch being recorded belonged to the session before.
    if (recordingStart_) statusLabel_->clear();
    recordingStart_.reset();
    retitle(recordButton_, recordAction_, kt::kStartRecordingLabel, u'u');
    updateSaveGifButton();
    showSettings();
    updateMenus();
    unsaved_.keep(*session_);
    wakeIfNeeded();
}

void TPondWindow::onViewInput() {
    // Drawing ticks "eigene Wände"; erasing shows in the hint; a placed
    // probe or screen shows in its graph.
    showSettings();
    tankPanel_->showInstruments();
    if (session_->SourceRefused()) {
        statusLabel_->setText(filledIn(kt::kSourcesFullText, {QString::number(kt::kMostSources)}));
    }
    showChange();
}

void TPondWindow::showChange() {
    if (paused_) {
        session_->Redraw();
        view_->update();
    }
    updateMenus();
    wakeIfNeeded();
}

void TPondWindow::onUndoTriggered() {
    if (!session_->CanUndo()) return;
    session_->Undo();
    showSettings();
    showChange();
}

void TPondWindow::onRedoTriggered() {
    if (!session_->CanRedo()) return;
    session_->Redo();
    showSettings();
    showChange();
}

void TPondWindow::onClearWallsTriggered() {
    session_->ClearWalls();
    showChange();
}

void TPondWindow::onRemovePictureTriggered() {
    session_->SetTexture();
    view_->update();
    showChange();
}

void TPondWindow::onTimer() {
    if (!session_) return;  // no tick before the show-time set-up
    tick();
    if (session_->Pond().Still() && !player_) tickTimer_->stop();
}

void TPondWindow::tick() {
    if (player_) {
        // The opened scenario's lines are no work of the user's.
        unsaved_.passOver(*session_, [this] { playTick(); });
        showSettings();
    } else {
        session_->Tick();
    }
    repaintSoon();
    if (recordingStart_ &&
        kt::RecordingGifFrames(recordingStart_->state.ticks + 1).Keeps(session_->Ticks())) {
        ++recordedFrames_;
        recordedBytes_ += session_->Settings().plainBackground ? kGifBytesPerPlainFrame
                                                               : kGifBytesPerTexturedFrame;
        showRecordingStatus();
    }
}

void TPondWindow::playTick() {
    const std::uint64_t before = session_->Ticks();
    bool done = false;
    while (!done && session_->Ticks() == before) done = player_->Resume(1);
    if (done) {
        player_.reset();
        opened_.clear();
    }
    // A scenario that ended before its next tick runs on.
    if (session_->Ticks() == before) session_->Tick();
}

void TPondWindow::showSettings() {
    const kt::TSettings& settings = session_->Settings();
    const QSignalBlocker strengthBlocker(strengthEdit_), dampingBlocker(dampingEdit_),
        boxBlocker(plainBackgroundBox_), obstacleBlocker(obstacleButtons_);
    strengthEdit_->setValue(settings.strength);
    dampingEdit_->setValue(settings.damping);
    plainBackgroundBox_->setChecked(settings.plainBackground);
    if (QAbstractButton* button = obstacleButtons_->button(settings.obstacle)) {
        button->setChecked(true);
    } else if (QAbstractButton* ticked = obstacleButtons_->checkedButton()) {
        // An obstacle without a button: none stays ticked.
        obstacleButtons_->setExclusive(false);
        ticked->setChecked(false);
        obstacleButtons_->setExclusive(true);
    }
    const QSignalBlocker drawWallsBlocker(drawWallsBox_);
    drawWallsBox_->setChecked(settings.tool == kt::toolWalls);
    tankPanel_->showSettings();
    // A tool of the tank's (an opened scenario's, a state's) shows the panel
    // it belongs to: hidden, a press would place sources nobody sees.
    if (kt::IsTankTool(settings.tool) && isVisible() && !tankAction_->isChecked()) {
        tankAction_->setChecked(true);
    }
    showHint();
}

void TPondWindow::onDrawWallsClicked() {
    session_->SetTool(drawWallsBox_->isChecked() ? kt::toolWalls : kt::toolDrops);
    // One tool at a time: the tank's boxes clear.
    tankPanel_->showSettings();
    showHint();
}

void TPondWindow::onTankChanged() {
    // One tool at a time, and one obstacle: the window's boxes and buttons follow.
    showSettings();
    view_->update();
    showChange();
}

void TPondWindow::onTankShownChanged(bool shown) {
    const QSignalBlocker blocker(tankAction_);
    tankAction_->setChecked(shown);
    view_->setTankShown(shown);
    // The tank's tools go with its panel, as their marks on the view do;
    // not when the panel only follows the window out of sight or away.
    if (shown || !session_ || !isVisible() || isMinimized()) return;
    if (kt::IsTankTool(session_->Settings().tool)) {
        session_->SetTool(kt::toolDrops);
        showSettings();
    }
}

void TPondWindow::onSlowMotionChanged() {
    tickTimer_->setInterval(kt::kTickIntervalMs * tankPanel_->slowMotion());
}

void TPondWindow::onSettingsChanged() {
    session_->ChangeSettings(strengthEdit_->value(), dampingEdit_->value());
    showChange();
}

void TPondWindow::onPlainBackgroundClicked() {
    session_->SetPlainBackground(plainBackgroundBox_->isChecked());
    view_->update();
    showChange();
}

void TPondWindow::onObstacleChosen(int mode) {
    session_->SetObstacle(static_cast<kt::TObstacleMode>(mode));
    // "Spaltblende", in the tank's panel, is one of the choice.
    tankPanel_->showSettings();
    showChange();
}

void TPondWindow::onResetClicked() {
    session_->ResetWater();
    view_->update();
    showChange();
}

void TPondWindow::onPauseClicked() {
    paused_ = !paused_;
    retitle(pauseButton_, pauseAction_, paused_ ? kt::kResumeLabel : kt::kPauseLabel,
            paused_ ? u't' : u'n');
    stepButton_->setEnabled(paused_);
    if (paused_) tickTimer_->stop();
    wakeIfNeeded();
}

void TPondWindow::onStepClicked() {
    if (paused_) tick();
}

void TPondWindow::onOpenScenarioClicked() {
    const QString path = askFileToOpen(this, kOpenScenarioDialog);
    if (!path.isEmpty()) openScenario(path);
}

void TPondWindow::openScenario(const QString& path) {
    keepWorkThen([this, path] { readScenario(path); }, [this] { emit fileOpened(false); });
}

void TPondWindow::openExample(int index) {
    keepWorkThen(
        [this, index] {
            // Built into the program (a test reads each), so it is there to read.
            QFile file(kExamplesFolder + QString(kt::kExamples[index].file));
            (void)file.open(QIODevice::ReadOnly);
            std::vector<kt::TCommand> commands;
            try {
                commands = kt::ParseScenario(file.readAll().toStdString());
            } catch (const kt::TScenarioError& problem) {
                showMessage(kt::kCannotOpenScenarioText + QString::fromStdString(problem.German()));
                emit fileOpened(false);
                return;
            }
            startSession(std::move(commands));
            emit fileOpened(true);
        },
        [this] { emit fileOpened(false); });
}

void TPondWindow::readScenario(const QString& path) {
    auto opened = std::make_shared<TOpenedScenario>();
    const std::string name = fileName(path);
    startOpening(
        filledIn(kt::kOpeningScenarioFileText, {QFileInfo(path).fileName()}),
        [opened, name] {
            opened->commands = kt::ReadScenarioFile(name);
            // Its pictures are looked for beside it first.
            opened->pictures = kt::ReadScenarioPictures(opened->commands, kt::ScenarioFolder(name));
        },
        [this, opened, path](const std::exception_ptr& error) {
            try {
                if (error) std::rethrow_exception(error);
            } catch (const kt::TScenarioError& problem) {
                showMessage(kt::kCannotOpenScenarioText + QString::fromStdString(problem.German()));
            } catch (const kt::TReadError& problem) {
                showMessage(kt::kCannotOpenScenarioText + QString::fromStdString(problem.German()));
            } catch (const std::bad_alloc&) {
                showMessage(kt::kCannotOpenScenarioText + QString(kt::kOutOfMemoryText));
            }
            if (error) {
                emit fileOpened(false);
            } else {
                offerToPlay(path, opened);
            }
        });
}

void TPondWindow::offerToPlay(const QString& path, const std::shared_ptr<TOpenedScenario>& opened) {
    const std::uint64_t ticks = kt::CountStepTicks(opened->commands);
    // (In slow motion each tick comes that many times later.)
    const double seconds =
        static_cast<double>(ticks) * kt::kTickIntervalMs * tankPanel_->slowMotion() / 1000;
    if (seconds <= kLongScenarioSeconds) {
        startSession(std::move(opened->commands), std::move(opened->pictures));
        recentScenarios_->add(path);
        emit fileOpened(true);
        return;
    }
    // Asked beside the running water, as messages are shown.
    auto* box = new QMessageBox(
        QMessageBox::Question, kt::kProgramTitle,
        filledIn(kt::kLongScenarioFileQuestionText,
                 {QDir::toNativeSeparators(path), germanNumber(ticks), durationWords(seconds)}),
        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName("questionBox");
    box->setDefaultButton(QMessageBox::Yes);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, opened, path] {
        const bool play = box->clickedButton() == box->button(QMessageBox::Yes);
        if (play) {
            startSession(std::move(opened->commands), std::move(opened->pictures));
            recentScenarios_->add(path);
        }
        emit fileOpened(play);
    });
    box->open();
}

void TPondWindow::startOpening(const QString& what, std::function<void()> work,
                               std::function<void(const std::exception_ptr& error)> done) {
    // A newer file replaces one still being read.
    cancelOpening();
    auto* job =
        new TBackgroundJob([work = std::move(work)](const kt::TWriteProgress&) { work(); }, this);
    openJob_ = job;
    openProgress_ = progressDialog(what, 0);
    connect(openProgress_, &QProgressDialog::canceled, this, &TPondWindow::cancelOpening);
    connect(job, &TBackgroundJob::finished, this, [this, job, done = std::move(done)] {
        // A cancelled job's result is dropped; the reading itself runs to
        // its end, as a decoder cannot be stopped midway.
        job->deleteLater();
        if (job != openJob_) return;
        openJob_ = nullptr;
        openProgress_->deleteLater();
        openProgress_ = nullptr;
        done(job->error());
    });
    job->start();
}

void TPondWindow::cancelOpening() {
    if (openJob_ == nullptr) return;
    openJob_->cancel();
    openJob_ = nullptr;
    openProgress_->deleteLater();
    openProgress_ = nullptr;
    emit fileOpened(false);
}

QProgressDialog* TPondWindow::progressDialog(const QString& what, int steps) {
    auto* dialog = new QProgressDialog(what, kt::kCancelLabel, 0, steps, this);
    dialog->setObjectName("progressDialog");
    dialog->setWindowTitle(kt::kProgramTitle);
    // Beside the running water, which the user may go on playing with.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(kShowProgressAfterMs);
    dialog->setValue(0);
    return dialog;
}

void TPondWindow::onSaveScenarioClicked() {
    saveAs(kSaveScenarioDialog,
           [](TPondWindow* window, const QString& path) { return window->saveScenario(path); });
}

void TPondWindow::onSavePictureClicked() {
    int scale = 1;
    const QString path =
        askSizedFileToSave(kSavePictureDialog, kt::kShownSizePngFilesFilter, &scale);
    if (!path.isEmpty()) savePicture(path, scale);
}

void TPondWindow::onSaveGifClicked() {
    int scale = 1;
    const QString path = askSizedFileToSave(kSaveGifDialog, kt::kShownSizeGifFilesFilter, &scale);
    if (!path.isEmpty()) saveGif(path, scale);
}

QString TPondWindow::askSizedFileToSave(const TFileDialog& dialog, const char* shownSizeFilter,
                                        int* scale) {
    // 256 x 256 as the runner writes without --scale, or as large as shown.
    const int shown = view_->cellPixels();
    QStringList moreFilters;
    if (shown > 1) {
        moreFilters << filledIn(shownSizeFilter, {QString::number(kt::kPictureSize * shown)});
    }
    int chosen = 0;
    QString path = askFileToSave(this, dialog, moreFilters, &chosen);
    *scale = chosen == 1 ? shown : 1;
    return path;
}

void TPondWindow::onRecordClicked() {
    if (!recordingStart_) {
        recordingStart_ = session_->Checkpoint();
        recordedFrames_ = 0;
        recordedBytes_ = 0;
        retitle(recordButton_, recordAction_, kt::kStopRecordingLabel, u'u');
    } else {
        // From the state at the start: its GIF costs what the stretch holds,
        // however long the session ran before.
        recording_ = {session_->ScenarioSince(*recordingStart_), recordingStart_->state.ticks + 1,
                      session_->Ticks(), session_->Pictures()};
        recordingStart_.reset();
        retitle(recordButton_, recordAction_, kt::kStartRecordingLabel, u'u');
    }
    updateSaveGifButton();
    showRecordingStatus();
}

void TPondWindow::showRecordingStatus() {
    const auto length = [this](const char* pattern) {
        return filledIn(
            pattern,
            {germanDecimal(static_cast<double>(recordedFrames_) / kt::kRecordingFramesPerSecond),
             germanNumber(recordedFrames_), germanDecimal(recordedBytes_ / 1e6)});
    };
    if (recordingStart_) {
        statusLabel_->setText(length(kt::kRecordingText));
        return;
    }
    const kt::TGifFrames frames = kt::RecordingGifFrames(recording_.firstTick);
    if (frames.HasFrame(recording_.lastTick)) {
        statusLabel_->setText(length(kt::kRecordedText));
    } else if (recording_.lastTick < recording_.firstTick) {
        // No tick at all: the timer sleeps on calm water, and a paused one stands.
        statusLabel_->setText(kt::kRecordedNothingStillText);
    } else {
        statusLabel_->setText(
            filledIn(kt::kRecordedNothingShortText,
                     {germanNumber(recording_.lastTick - recording_.firstTick + 1),
                      germanNumber(frames.every)}));
    }
}

void TPondWindow::updateSaveGifButton() {
    saveGifButton_->setEnabled(!recordingStart_ && gifJob_ == nullptr &&
                               kt::HasGifFrames(recording_));
}

void TPondWindow::onLoadPictureClicked() {
    const QString path = askFileToOpen(this, kLoadPictureDialog);
    if (!path.isEmpty()) loadPicture(path);
}

void TPondWindow::loadPicture(const QString& path) {
    // Written down under its full path, which the runner reads it by.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    const std::string name = fileName(fullPath);
    auto picture = std::make_shared<kt::TPicture>();
    startOpening(
        filledIn(kt::kLoadingPictureFileText, {QFileInfo(path).fileName()}),
        [picture, name] { *picture = kt::ReadPictureFile(name); },
        [this, picture, name, fullPath](const std::exception_ptr& error) {
            const std::string shownName = QDir::toNativeSeparators(fullPath).toStdString();
            try {
                if (error) std::rethrow_exception(error);
            } catch (const kt::TPictureFileError& problem) {
                showMessage(QString::fromStdString(
                    kt::Format(kt::kPictureRefusedText, {shownName, problem.German()})));
            } catch (const std::bad_alloc&) {
                showMessage(
                    QString::fromStdString(kt::Format(kt::kPictureOutOfMemoryText, {shownName})));
            }
            if (!error) {
                session_->SetPicture(name, *picture);
                view_->update();
                showChange();
            }
            emit fileOpened(!error);
        });
}

bool TPondWindow::saveScenario(const QString& path) {
    const bool saved = writeFile(path, [&](const std::string& name) {
        // Pictures in its folder are named relative to it, so that the folder
        // can be moved or shared as a whole.
        kt::WriteScenarioFile(
            name, kt::WithPicturesRelativeTo(session_->SavedScenario(), kt::ScenarioFolder(name)));
    });
    if (saved) {
        unsaved_.keep(*session_);
        recentScenarios_->add(path);
    }
    return saved;
}

bool TPondWindow::saveProbe(const QString& path) {
    return session_->Probe() && saveCsv(path, session_->Probe()->Csv());
}

bool TPondWindow::saveScreen(const QString& path) {
    return session_->Screen() && saveCsv(path, session_->Screen()->Csv());
}

bool TPondWindow::saveCsv(const QString& path, const std::string& csv) {
    return writeFile(path, [&](const std::string& name) {
        kt::WriteWholeFile(name, {reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size()});
    });
}

void TPondWindow::onSaveProbeClicked() {
    const QString path = askFileToSave(tankPanel_, kSaveProbeDialog);
    if (!path.isEmpty()) saveProbe(path);
}

void TPondWindow::onSaveScreenClicked() {
    const QString path = askFileToSave(tankPanel_, kSaveScreenDialog);
    if (!path.isEmpty()) saveScreen(path);
}

bool TPondWindow::savePicture(const QString& path, int scale) {
    return writeFile(path, [&](const std::string& name) {
        kt::WritePictureFile(name, session_->Pond(), scale);
    });
}

bool TPondWindow::saveGif(const QString& path, int scale) {
    if (gifJob_ != nullptr || !kt::HasGifFrames(recording_)) return false;
    gifJob_ = new TBackgroundJob(
        [recording = recording_, name = fileName(path), scale](const kt::TWriteProgress& progress) {
            kt::WriteGifFile(name, recording, progress, scale);
        },
        this);
    gifPath_ = path;
    // Progress in thousandths of the ticks to replay.
    constexpr int kSteps = 1000;
    gifProgress_ = progressDialog(kt::kSavingGifText, kSteps);
    connect(gifProgress_, &QProgressDialog::canceled, gifJob_, &TBackgroundJob::cancel);
    connect(gifJob_, &TBackgroundJob::progressed, gifProgress_,
            [dialog = gifProgress_](std::uint64_t done, std::uint64_t total) {
                if (total > 0) {
                    dialog->setValue(static_cast<int>(static_cast<double>(done) / total * kSteps));
                }
            });
    connect(gifJob_, &TBackgroundJob::finished, this, &TPondWindow::onGifJobFinished);
    updateSaveGifButton();
    gifJob_->start();
    return true;
}

void TPondWindow::onGifJobFinished() {
    TBackgroundJob* job = std::exchange(gifJob_, nullptr);
    job->deleteLater();
    gifProgress_->deleteLater();
    gifProgress_ = nullptr;
    bool saved = false;
    try {
        if (job->error()) std::rethrow_exception(job->error());
        saved = true;
        statusLabel_->setText(filledIn(kt::kGifSavedText, {QDir::toNativeSeparators(gifPath_)}));
    } catch (const kt::TWriteCancelled&) {
        statusLabel_->setText(kt::kGifCancelledText);
    } catch (const kt::TWriteError& error) {
        showMessage(kt::kCannotWriteText + QString::fromStdString(error.German()));
    } catch (const kt::TScenarioError& error) {
        // A session replays what it wrote, so this would be a fault of its
        // own; the file is not written, and the program goes on.
        showMessage(kt::kCannotWriteText + QString::fromStdString(error.German()));
    } catch (const std::bad_alloc&) {
        showMessage(kt::kCannotWriteText + QString(kt::kOutOfMemoryText));
    }
    updateSaveGifButton();
    emit gifSaved(saved);
}

bool TPondWindow::saveAs(const TFileDialog& dialog, bool (*save)(TPondWindow*, const QString&)) {
    const QString path = askFileToSave(this, dialog);
    return !path.isEmpty() && save(this, path);
}

bool TPondWindow::holdsWork() const {
    return recordingStart_ || unsaved_.held(*session_);
}

void TPondWindow::keepWorkThen(const std::function<void()>& goOn,
                               const std::function<void()>& stopped) {
    if (!holdsWork()) {
        goOn();
        return;
    }
    unsavedQuestion_ = askAboutUnsavedWork(
        this, recordingStart_.has_value(), [this, goOn, stopped](TUnsavedWorkAnswer answer) {
            const bool kept =
                answer == TUnsavedWorkAnswer::Discard ||
                (answer == TUnsavedWorkAnswer::Save &&
                 saveAs(kSaveScenarioDialog, [](TPondWindow* window, const QString& path) {
                     return window->saveScenario(path);
                 }));
            if (kept) {
                goOn();
            } else if (stopped) {
                stopped();
            }
        });
}

template <typename Write>
bool TPondWindow::writeFile(const QString& path, Write write) {
    try {
        write(fileName(path));
        return true;
    } catch (const kt::TWriteError& error) {
        showMessage(kt::kCannotWriteText + QString::fromStdString(error.German()));
        return false;
    } catch (const kt::TScenarioError& error) {
        // A session replays what it wrote, so this would be a fault of its
        // own; the file is not written, and the program goes on.
        showMessage(kt::kCannotWriteText + QString::fromStdString(error.German()));
        return false;
    }
}

void TPondWindow::showMessage(const QString& text) {
    // Shown beside the running water: the timer goes on while it is open.
    auto* box =
        new QMessageBox(QMessageBox::Warning, kt::kProgramTitle, text, QMessageBox::Ok, this);
    box->setObjectName("messageBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TPondWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) event->acceptProposedAction();
}

void TPondWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    openFile(urls.front().toLocalFile());
}

void TPondWindow::openFile(const QString& path) {
    if (kt::LooksLikePictureFile(fileName(path))) {
        loadPicture(path);
    } else {
        openScenario(path);
    }
}

void TPondWindow::repaintSoon() {
    if (!repaintTimer_->isActive()) repaintTimer_->start();
}

void TPondWindow::wakeIfNeeded() {
    // A running timer keeps its rhythm: restarting it at every mouse move
    // would hold the ticks back while the mouse moves. A playing scenario
    // keeps it running over calm water too.
    if (paused_ || tickTimer_->isActive()) return;
    if (player_ || !session_->Pond().Still()) tickTimer_->start();
}
