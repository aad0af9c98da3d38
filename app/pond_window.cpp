#include "pond_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "background_job.h"
#include "file_dialogs.h"
#include "files/output_file.h"
#include "files/scenario_files.h"
#include "pond/controls.h"
#include "recent_scenarios.h"
#include "render/picture.h"
#include "render/picture_file.h"
#include "session/gif_frames.h"
#include "shortcut_button.h"
#include "sim/obstacle.h"
#include "spin_edit.h"
#include "text/catalogue.h"
#include "text/format.h"
#include "water_view.h"

namespace {

constexpr int kViewSize = kt::kPictureSize * kt::kViewScale;

// Names the child so that tests and tools can find it, and places it.
template <typename Widget>
Widget* placed(Widget* widget, const QString& name, QRect place) {
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

// The obstacles' option buttons stand in a column, one every 20 px. Each is
// 113 px wide, room for its mark and 14 characters; a longer label widens it
// by 11 px a character, so "Quadrathindernis" gets 135 px.
constexpr int kObstacleColumnTop = 112;
constexpr int kObstacleRowHeight = 20;
QRect obstacleButtonPlace(int mode, const QString& label) {
    constexpr int kRoomyLength = 14;
    const int width = 113 + 11 * std::max(0, static_cast<int>(label.size()) - kRoomyLength);
    return {544, kObstacleColumnTop + kObstacleRowHeight * mode, width, 17};
}

// The hint and the reset button stand below the column, which has room
// above the hint for four buttons.
constexpr int kHintTop = 204;
constexpr int kResetTop = kHintTop + 44;
static_assert(kObstacleColumnTop + kObstacleRowHeight * (kt::kObstacleModes - 1) + 17 < kHintTop,
              "the obstacles' column runs into the hint");

// The session's buttons stand in a column below the reset button, as wide
// as the panel, in three groups: the timer, the scenario, the pictures.
constexpr int kSessionButtonWidth = 142;
constexpr int kSessionButtonHeight = 25;
constexpr int kSessionRowHeight = 29;
constexpr int kSessionGroupGap = 8;
QRect sessionButtonPlace(int row, int group) {
    return {544, kResetTop + 37 + kSessionRowHeight * row + kSessionGroupGap * group,
            kSessionButtonWidth, kSessionButtonHeight};
}

// The drawing group, walls and a picture of one's own, is the fourth group
// of the column, in two rows; the window grows at the bottom to hold it,
// with the margin that the view has below it.
constexpr int kDrawingRow = 7;
constexpr int kDrawingGroup = 3;
constexpr int kBottomMargin = 14;
constexpr int kWindowHeight = kResetTop + 37 + kSessionRowHeight * (kDrawingRow + 1) +
                              kSessionGroupGap * kDrawingGroup + kSessionButtonHeight +
                              kBottomMargin;
constexpr QSize kWindowSize(694, kWindowHeight);

// The status line stands below the view, as wide as it.
constexpr QRect kStatusPlace(8, 11 + kViewSize + 6, kViewSize, kWindowHeight - 11 - kViewSize - 8);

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

// Numbers as a German reader writes them: 252.646, 3,4.
QString germanNumber(std::uint64_t number) {
    return QLocale(QLocale::German).toString(static_cast<qulonglong>(number));
}
QString germanDecimal(double number) {
    return QLocale(QLocale::German).toString(number, 'f', 1);
}

// A catalogue text with its arguments filled in.
QString filledIn(const char* pattern, std::initializer_list<QString> arguments) {
    QString text = QString::fromUtf8(pattern);
    int number = 1;
    for (const QString& argument : arguments) {
        text.replace(QString("{%1}").arg(number++), argument);
    }
    return text;
}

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

// A new text for a button with a shortcut: setText alone would put the
// text's mnemonic, none, in the shortcut's place.
void retitle(QPushButton* button, const char* text) {
    const QKeySequence shortcut = button->shortcut();
    button->setText(text);
    button->setShortcut(shortcut);
}

// A path as the file system takes it.
std::string fileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

TPondWindow::TPondWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(kt::kProgramTitle);
    setWindowIcon(QIcon(":/kieselteich.png"));
    setFixedSize(kWindowSize);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    QFont font("Verdana");
    font.setPixelSize(12);
    setFont(font);
    buildLayout();
    recentScenarios_ = new TRecentScenarios(this);
    connect(recentScenarios_, &TRecentScenarios::chosen, this, &TPondWindow::openScenario);
    // Until the window has a menu bar, the list is the open button's context menu.
    openScenarioButton_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(openScenarioButton_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        recentScenariosMenu()->popup(openScenarioButton_->mapToGlobal(at));
    });

    // Repainting at every 3 ms tick would cost more than all the rest; the
    // screen shows at most one frame a refresh, so repaints wait for that.
    repaintTimer_ = new QTimer(this);
    repaintTimer_->setObjectName("repaintTimer");
    repaintTimer_->setSingleShot(true);
    repaintTimer_->setTimerType(Qt::PreciseTimer);
    connect(repaintTimer_, &QTimer::timeout, view_, qOverload<>(&QWidget::update));

    // Started at the first showing, when there is a pond to tick.
    tickTimer_ = new QTimer(this);
    tickTimer_->setObjectName("tickTimer");
    tickTimer_->setTimerType(Qt::PreciseTimer);
    tickTimer_->setInterval(kt::kTickIntervalMs);
    connect(tickTimer_, &QTimer::timeout, this, &TPondWindow::onTimer);
}

TPondWindow::~TPondWindow() {
    onDestroying();
}

QMenu* TPondWindow::recentScenariosMenu() const {
    return recentScenarios_->menu();
}

void TPondWindow::buildLayout() {
    const kt::TSettings start;
    view_ = placed(new TWaterView(this), "view", {8, 11, kViewSize, kViewSize});
    strengthLabel_ =
        placed(new QLabel(kt::kStrengthControl.label, this), "strengthLabel", {543, 16, 41, 14});
    dampingLabel_ =
        placed(new QLabel(kt::kDampingControl.label, this), "dampingLabel", {543, 48, 64, 14});
    hintLabel_ = placed(new QLabel(kt::kHintText, this), "hintLabel", {544, kHintTop, 130, 28});
    strengthEdit_ =
        placed(new TSpinEdit(kt::kStrengthControl, this), "strengthEdit", {616, 17, 54, 21});
    dampingEdit_ =
        placed(new TSpinEdit(kt::kDampingControl, this), "dampingEdit", {616, 49, 54, 21});
    plainBackgroundBox_ = placed(new QCheckBox(kt::kPlainBackgroundLabel, this),
                                 "plainBackgroundBox", {544, 84, 140, 17});
    plainBackgroundBox_->setChecked(start.plainBackground);
    obstacleButtons_ = new QButtonGroup(this);
    obstacleButtons_->setObjectName("obstacleButtons");
    QWidget* previous = plainBackgroundBox_;
    setTabOrder(strengthEdit_, dampingEdit_);
    setTabOrder(dampingEdit_, plainBackgroundBox_);
    for (int mode = 0; mode < kt::kObstacleModes; ++mode) {
        const kt::TObstacle& obstacle = kt::kObstacles[mode];
        const QString label = obstacle.label;
        auto* button =
            placed(new QRadioButton(label, this), QString(obstacle.word) + "ObstacleButton",
                   obstacleButtonPlace(mode, label));
        button->setChecked(mode == start.obstacle);
        obstacleButtons_->addButton(button, mode);
        setTabOrder(previous, button);
        previous = button;
    }
    resetButton_ =
        placed(new QPushButton(kt::kResetLabel, this), "resetButton", {544, kResetTop, 126, 25});
    setTabOrder(previous, resetButton_);
    // Every control is named for assistive tools: by its text, or by the
    // label that stands beside it.
    strengthLabel_->setBuddy(strengthEdit_);
    dampingLabel_->setBuddy(dampingEdit_);
    hintLabel_->setBuddy(view_);
    buildSessionControls();

    connect(view_, &TWaterView::inputTaken, this, &TPondWindow::onViewInput);
    connect(strengthEdit_, &QSpinBox::valueChanged, this, &TPondWindow::onSettingsChanged);
    connect(dampingEdit_, &QSpinBox::valueChanged, this, &TPondWindow::onSettingsChanged);
    connect(plainBackgroundBox_, &QCheckBox::clicked, this, &TPondWindow::onPlainBackgroundClicked);
    connect(obstacleButtons_, &QButtonGroup::idToggled, this, [this](int mode, bool ticked) {
        if (ticked) onObstacleChosen(mode);
    });
    connect(resetButton_, &QPushButton::clicked, this, &TPondWindow::onResetClicked);
}

void TPondWindow::buildSessionControls() {
    struct TButton {
        QPushButton*& button;
        const char* name;
        const char* label;
        QKeySequence shortcut;
        void (TPondWindow::*clicked)();
    };
    const TButton buttons[] = {
        {pauseButton_, "pauseButton", kt::kPauseLabel, Qt::CTRL | Qt::Key_P,
         &TPondWindow::onPauseClicked},
        {stepButton_, "stepButton", kt::kStepLabel, Qt::CTRL | Qt::Key_N,
         &TPondWindow::onStepClicked},
        {openScenarioButton_, "openScenarioButton", kt::kOpenScenarioLabel, QKeySequence::Open,
         &TPondWindow::onOpenScenarioClicked},
        {saveScenarioButton_, "saveScenarioButton", kt::kSaveScenarioLabel, QKeySequence::Save,
         &TPondWindow::onSaveScenarioClicked},
        {savePictureButton_, "savePictureButton", kt::kSavePictureLabel, Qt::CTRL | Qt::Key_B,
         &TPondWindow::onSavePictureClicked},
        {recordButton_, "recordButton", kt::kStartRecordingLabel, Qt::CTRL | Qt::Key_R,
         &TPondWindow::onRecordClicked},
        {saveGifButton_, "saveGifButton", kt::kSaveGifLabel, Qt::CTRL | Qt::Key_G,
         &TPondWindow::onSaveGifClicked},
    };
    // Which group each row is in: the timer, the scenario, the pictures.
    constexpr int kGroups[] = {0, 0, 1, 1, 2, 2, 2};
    QWidget* previous = resetButton_;
    for (int row = 0; row < static_cast<int>(std::size(buttons)); ++row) {
        const TButton& each = buttons[row];
        each.button = placed(new TShortcutButton(each.label, this), each.name,
                             sessionButtonPlace(row, kGroups[row]));
        each.button->setShortcut(each.shortcut);
        each.button->setToolTip(each.shortcut.toString(QKeySequence::NativeText));
        connect(each.button, &QPushButton::clicked, this, each.clicked);
        setTabOrder(previous, each.button);
        previous = each.button;
    }
    stepButton_->setEnabled(false);
    saveGifButton_->setEnabled(false);
    buildDrawingControls();
    setTabOrder(saveGifButton_, drawWallsBox_);
    setTabOrder(drawWallsBox_, loadPictureButton_);
    setTabOrder(loadPictureButton_, view_);
    setAcceptDrops(true);
}

void TPondWindow::buildDrawingControls() {
    // The box stands in its row as the buttons' texts do in theirs.
    const QRect boxRow = sessionButtonPlace(kDrawingRow, kDrawingGroup);
    drawWallsBox_ = placed(new QCheckBox(kt::kDrawWallsLabel, this), "drawWallsBox",
                           {boxRow.left(), boxRow.top() + 4, boxRow.width(), 17});
    loadPictureButton_ =
        placed(new TShortcutButton(kt::kLoadPictureLabel, this), "loadPictureButton",
               sessionButtonPlace(kDrawingRow + 1, kDrawingGroup));
    connect(drawWallsBox_, &QCheckBox::clicked, this, &TPondWindow::onDrawWallsClicked);
    loadPictureButton_->setShortcut(Qt::CTRL | Qt::Key_L);
    loadPictureButton_->setToolTip(
        loadPictureButton_->shortcut().toString(QKeySequence::NativeText));
    connect(loadPictureButton_, &QPushButton::clicked, this, &TPondWindow::onLoadPictureClicked);
    statusLabel_ = placed(new QLabel(this), "statusLabel", kStatusPlace);
    statusLabel_->setWordWrap(true);
    statusLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TPondWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!session_) onShown();
}

void TPondWindow::onShown() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The whole window, its frame too, is centred on the screen.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
        const qreal refreshRate = screen->refreshRate() > 0 ? screen->refreshRate() : 60;
        repaintTimer_->setInterval(static_cast<int>(1000 / refreshRate));
    }
    startSession({});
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
    stopWork();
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
    stopWork();
    tickTimer_->stop();
    view_->showPicture(QImage());
    view_->setSession(nullptr);
    player_.reset();
    session_.reset();
}

void TPondWindow::startSession(std::vector<kt::TCommand> scenario, kt::TScenarioPictures pictures) {
    player_.reset();
    auto session = std::make_unique<kt::TSession>();
    // The view's picture is the pond's shown picture itself: frames are
    // composed in place, with no copy on the way to the screen.
    view_->showPicture(QImage(session->Pond().Shown().Row(0), kt::kPictureSize, kt::kPictureSize,
                              kt::TPicture::kBytesPerLine, QImage::Format_RGB32));
    if (session_) session->PlaceCursor(session_->Cursor());
    session_ = std::move(session);
    view_->setSession(session_.get());
    opened_ = std::move(scenario);
    if (!opened_.empty()) {
        player_ = std::make_unique<kt::TScenarioPlayer>(*session_);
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
    retitle(recordButton_, kt::kStartRecordingLabel);
    updateSaveGifButton();
    showSettings();
    unsaved_.keep(*session_);
    wakeIfNeeded();
}

void TPondWindow::onViewInput() {
    // Drawing ticks "eigene Wände"; what input did to the water shows with
    // the next tick's frame.
    showSettings();
    wakeIfNeeded();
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
    obstacleButtons_->button(settings.obstacle)->setChecked(true);
    const QSignalBlocker drawWallsBlocker(drawWallsBox_);
    drawWallsBox_->setChecked(settings.tool == kt::toolWalls);
}

void TPondWindow::onDrawWallsClicked() {
    session_->SetTool(drawWallsBox_->isChecked() ? kt::toolWalls : kt::toolDrops);
}

void TPondWindow::onSettingsChanged() {
    session_->ChangeSettings(strengthEdit_->value(), dampingEdit_->value());
    wakeIfNeeded();
}

void TPondWindow::onPlainBackgroundClicked() {
    session_->SetPlainBackground(plainBackgroundBox_->isChecked());
    view_->update();
    wakeIfNeeded();
}

void TPondWindow::onObstacleChosen(int mode) {
    session_->SetObstacle(static_cast<kt::TObstacleMode>(mode));
    wakeIfNeeded();
}

void TPondWindow::onResetClicked() {
    session_->ResetWater();
    view_->update();
    wakeIfNeeded();
}

void TPondWindow::onPauseClicked() {
    paused_ = !paused_;
    retitle(pauseButton_, paused_ ? kt::kResumeLabel : kt::kPauseLabel);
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

void TPondWindow::readScenario(const QString& path) {
    auto opened = std::make_shared<TOpenedScenario>();
    const std::string name = fileName(path);
    startOpening(
        filledIn(kt::kOpeningScenarioFileText, {QFileInfo(path).fileName()}),
        [opened, name] {
            opened->commands = kt::ReadScenarioFile(name);
            opened->pictures = kt::ReadScenarioPictures(opened->commands);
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
    const double seconds = static_cast<double>(ticks) * kt::kTickIntervalMs / 1000;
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
    saveAs(kSavePictureDialog,
           [](TPondWindow* window, const QString& path) { return window->savePicture(path); });
}

void TPondWindow::onSaveGifClicked() {
    saveAs(kSaveGifDialog,
           [](TPondWindow* window, const QString& path) { return window->saveGif(path); });
}

void TPondWindow::onRecordClicked() {
    if (!recordingStart_) {
        recordingStart_ = session_->Checkpoint();
        recordedFrames_ = 0;
        recordedBytes_ = 0;
        retitle(recordButton_, kt::kStopRecordingLabel);
    } else {
        // From the state at the start: its GIF costs what the stretch holds,
        // however long the session ran before.
        recording_ = {session_->ScenarioSince(*recordingStart_), recordingStart_->state.ticks + 1,
                      session_->Ticks(), session_->Pictures()};
        recordingStart_.reset();
        retitle(recordButton_, kt::kStartRecordingLabel);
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
                wakeIfNeeded();
            }
            emit fileOpened(!error);
        });
}

bool TPondWindow::saveScenario(const QString& path) {
    const bool saved = writeFile(path, [&](const std::string& name) {
        kt::WriteScenarioFile(name, session_->SavedScenario());
    });
    if (saved) {
        unsaved_.keep(*session_);
        recentScenarios_->add(path);
    }
    return saved;
}

bool TPondWindow::savePicture(const QString& path) {
    return writeFile(
        path, [&](const std::string& name) { kt::WritePictureFile(name, session_->Pond()); });
}

bool TPondWindow::saveGif(const QString& path) {
    if (gifJob_ != nullptr || !kt::HasGifFrames(recording_)) return false;
    gifJob_ = new TBackgroundJob(
        [recording = recording_, name = fileName(path)](const kt::TWriteProgress& progress) {
            kt::WriteGifFile(name, recording, progress);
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
