// The window on Qt's offscreen platform: layout, texts, and what each event
// does to the pond.
#include <QAccessible>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "background_job.h"
#include "files/session_files.h"
#include "pond/controls.h"
#include "pond_window.h"
#include "program_settings.h"
#include "render/backgrounds.h"
#include "session/scenario_player.h"
#include "session/session.h"
#include "sim/drop.h"
#include "tests/app/stopped_clock.h"
#include "tests/app/test_files.h"
#include "water_view.h"
#include "window_layout.h"

using kt::THeightField;

namespace {

// A control's text as it reads, without the marker of its Alt letter.
QString Shown(QString text) {
    return text.remove(QRegularExpression("&(?!&)"));
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowProperties();
    void controlPlaces_data();
    void controlPlaces();
    void spinEditors_data();
    void spinEditors();
    void startsShowingTheTexture();
    void viewShowsEachPixelAsTwoByTwo();
    void pressStampsAtTheHalvedPosition_data();
    void pressStampsAtTheHalvedPosition();
    void dragStampsAlsoBeyondTheView();
    void moveWithoutButtonStampsNothing();
    void strengthOneStampsOneCell();
    void dampingControlSetsDamping();
    void ticksRunTheWaves();
    void checkBoxChangesBackgroundUnderTheWaves();
    void resetShowsBackgroundAndClearsTheWater();
    void sameEventsAsTheSession();
    void obstacleButtonsChooseTheirObstacle();
    void startsAwakeForTheFirstFrame();
    void timerSleepsOnCalmWater_data();
    void timerSleepsOnCalmWater();
    void calmWaterCostsNoRepaint();
    void sessionButtonsShowTheirTexts();
    void everyControlIsNamedAndInTabOrder();
    void keyboardDropsAtTheCursor();
    void pauseThenStepTicksExactlyAsAsked_data();
    void pauseThenStepTicksExactlyAsAsked();
    void shortcutsPressTheirButtons();
    void sessionReplayedByTheRunnerIsTheWindow();
    void recordedGifIsTheRunners();
    void openedScenarioPlaysAtTheTimersPace();
    void droppedScenarioFileOpens();
    void damagedScenarioChangesNothing_data();
    void damagedScenarioChangesNothing();
    void drawnWallsReplayByTheRunner();
    void rightButtonErases();
    void loadedPictureIsTheRunners_data();
    void loadedPictureIsTheRunners();
    void droppedPictureLoads();
    void badPictureChangesNothing_data();
    void badPictureChangesNothing();
    void unwritableFileSaysWhy();
    void everyStepPressIsATick();
    void gifIsSavedBesideTheRunningWater();
    void recordingShowsItsLengthOrWhyItHasNoGif();
    void longScenarioAsksBeforePlaying();
    void openingShowsWhatItDoesAndCanBeStopped();
    void arrangementKeepsCellsWhole_data();
    void arrangementKeepsCellsWhole();
    void resizedWindowShowsWholeCells_data();
    void resizedWindowShowsWholeCells();
    void fullScreenComesAndGoes();
    void placeOnTheScreenIsRemembered();
    void altLettersReachEveryControl();
    void hintFollowsTheMode();
    void pausedChangesShowAtOnce();
    void undoAndRedoReplayByTheRunner();
    void helpAndAboutAreAtHand();
    void lessonFolderMovesAsAWhole();
    void scaledPicturesAreTheRunners();

private:
    template <typename T>
    T* Control(const char* name) {
        T* control = window_->findChild<T*>(name);
        Q_ASSERT(control != nullptr);
        return control;
    }
    const kt::TPond& Pond() const { return *window_->pond(); }
    // Serves `ticks` ticks of the timer, as its expiry would.
    void RunTicks(int ticks);
    // Serves ticks while the timer runs, at most `limit`; returns how many.
    int TicksUntilAsleep(int limit);
    // Runs kieselteich-cli with `arguments` in `folder`; its exit status.
    static int RunCli(const QString& folder, const QStringList& arguments);
    static QByteArray Read(const QString& path);
    // The window's pond as save-fields writes it.
    QByteArray Fields() const;
    // Saves the window's scenario and picture in `folder`, has the runner
    // play the scenario there, and compares its fields and picture.
    void ReplayedByTheRunner(const QString& folder);
    // Whether the view shows each picture pixel as an exact block of its cell's size.
    bool ShowsWholeCells();
    // Drags with `button` held through view positions `path`.
    void Stroke(Qt::MouseButton button, const std::vector<QPoint>& path);
    // Opens the scenario, loads the picture or saves the GIF at `path`, and
    // waits until the window has done so; whether it has.
    bool OpenScenario(const QString& path);
    bool LoadPicture(const QString& path);
    bool SaveGif(const QString& path);
    // Waits for the window's `signal` after `start`; its argument.
    template <typename Signal>
    bool Finished(Signal signal, const std::function<void()>& start);
    // The files of `folder`, hidden ones too.
    static QStringList Files(const QString& folder);

    std::unique_ptr<TPondWindow> window_;
    QTimer* timer_ = nullptr;
    int tickInterval_ = 0;  // the timer's interval as the window set it
};

void WindowTest::init() {
    // What a window remembers between runs is the tests' own, and starts empty.
    QStandardPaths::setTestModeEnabled(true);
    TProgramSettings().clear();
    window_ = std::make_unique<TPondWindow>();
    tickInterval_ = window_->findChild<QTimer*>("tickTimer")->interval();
    // Most tests look at one event's work: the clock runs only when asked.
    timer_ = ShowWithStoppedClock(*window_);
    QVERIFY(timer_ != nullptr);
}

void WindowTest::cleanup() {
    window_.reset();
}

template <typename Signal>
bool WindowTest::Finished(Signal signal, const std::function<void()>& start) {
    QSignalSpy spy(window_.get(), signal);
    start();
    if (spy.isEmpty() && !spy.wait(60'000)) return false;
    return spy.takeFirst().at(0).toBool();
}

bool WindowTest::OpenScenario(const QString& path) {
    return Finished(&TPondWindow::fileOpened, [&] {
        window_->openScenario(path);
        // The work done before goes.
        if (auto* question = window_->findChild<QMessageBox*>("unsavedWorkBox")) {
            question->button(QMessageBox::Discard)->click();
        }
    });
}

bool WindowTest::LoadPicture(const QString& path) {
    return Finished(&TPondWindow::fileOpened, [&] { window_->loadPicture(path); });
}

bool WindowTest::SaveGif(const QString& path) {
    QSignalSpy saved(window_.get(), &TPondWindow::gifSaved);
    if (!window_->saveGif(path)) return false;
    return saved.wait(60'000) && saved.takeFirst().at(0).toBool();
}

QStringList WindowTest::Files(const QString& folder) {
    return QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::System);
}

void WindowTest::RunTicks(int ticks) {
    for (int i = 0; i < ticks; ++i) QVERIFY(QMetaObject::invokeMethod(timer_, "timeout"));
}

int WindowTest::TicksUntilAsleep(int limit) {
    int ticks = 0;
    for (; ticks < limit && timer_->isActive(); ++ticks) RunTicks(1);
    return ticks;
}

void WindowTest::windowProperties() {
    QCOMPARE(window_->windowTitle(), QString("Kieselteich"));
    // 694 wide, the menus above the controls' face, which has grown at the
    // bottom for the controls added below the reset button; it can be
    // resized, down to a size that fits an 800 x 600 screen.
    auto* face = Control<QWidget>("face");
    const int menuHeight = Control<QWidget>("menuBar")->height();
    QCOMPARE(face->geometry(), QRect(0, menuHeight, 694, window_->height() - menuHeight));
    QCOMPARE(window_->width(), 694);
    QVERIFY(window_->minimumWidth() <= 800 - 20 && window_->minimumHeight() <= 600 - 40);
    QCOMPARE(window_->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(window_->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(window_->font().pixelSize(), 12);
    QVERIFY(!window_->windowIcon().isNull());
    QCOMPARE(tickInterval_, 3);
    QCOMPARE(timer_->timerType(), Qt::PreciseTimer);
}

void WindowTest::controlPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, QRect place, const char* text) {
        QTest::newRow(name) << name << place << text;
    };
    row("view", QRect(8, 11, 512, 512), "");
    row("strengthLabel", QRect(543, 16, 41, 14), "Stärke");
    row("dampingLabel", QRect(543, 48, 64, 14), "Dämpfung");
    row("hintLabel", QRect(544, 204, 130, 28), "Mit einem Mausklick\neine Welle auslösen.");
    row("strengthEdit", QRect(616, 17, 54, 21), "20");
    row("dampingEdit", QRect(616, 49, 54, 21), "2");
    row("plainBackgroundBox", QRect(544, 84, 140, 17), "einfarbiger Grund");
    row("noneObstacleButton", QRect(544, 112, 113, 17), "kein Hindernis");
    row("squareObstacleButton", QRect(544, 132, 135, 17), "Quadrathindernis");
    row("slitObstacleButton", QRect(544, 152, 113, 17), "Spalt");
    row("wallsObstacleButton", QRect(544, 172, 113, 17), "eigene Wände");
    row("resetButton", QRect(544, 248, 126, 25), "Zurücksetzen");
    // Below the reset button, in groups under their headings.
    row("pauseButton", QRect(544, 303, 142, 25), "Anhalten");
    row("stepButton", QRect(544, 332, 142, 25), "Schritt");
    row("openScenarioButton", QRect(544, 387, 142, 25), "Szenario öffnen …");
    row("saveScenarioButton", QRect(544, 416, 142, 25), "Szenario speichern …");
    row("savePictureButton", QRect(544, 471, 142, 25), "Bild speichern …");
    row("recordButton", QRect(544, 500, 142, 25), "Aufnahme beginnen");
    row("saveGifButton", QRect(544, 529, 142, 25), "GIF speichern …");
    row("drawWallsBox", QRect(544, 588, 142, 17), "Wände zeichnen");
    row("loadPictureButton", QRect(544, 613, 142, 25), "Bild laden …");
}

void WindowTest::controlPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QWidget* control = window_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), place);
    QVERIFY(control->isVisible());
    if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(Shown(label->text()), text);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QCOMPARE(Shown(button->text()), text);
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) QCOMPARE(spin->text(), text);
}

void WindowTest::spinEditors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::newRow("strength") << "strengthEdit" << 1 << 50;
    QTest::newRow("damping") << "dampingEdit" << 0 << 100;
}

void WindowTest::spinEditors() {
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    auto* spin = window_->findChild<QSpinBox*>(name);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->singleStep(), 1);
    // Framed, as a field one can change, and a tab stop.
    QVERIFY(spin->hasFrame());
    QVERIFY(spin->focusPolicy() & Qt::TabFocus);
    // Typing does nothing; the arrow keys and the wheel step by one, the
    // page keys by ten, Home and End go to the ends.
    const int start = spin->value();
    spin->setFocus();
    QTest::keyClicks(spin, "7");
    QCOMPARE(spin->value(), start);
    QTest::keyClick(spin, Qt::Key_PageUp);
    QCOMPARE(spin->value(), std::min(start + 10, maximum));
    QTest::keyClick(spin, Qt::Key_PageDown);
    QTest::keyClick(spin, Qt::Key_PageDown);
    QCOMPARE(spin->value(), std::max(std::min(start + 10, maximum) - 20, minimum));
    QTest::keyClick(spin, Qt::Key_End);
    QCOMPARE(spin->value(), maximum);
    QTest::keyClick(spin, Qt::Key_Home);
    QCOMPARE(spin->value(), minimum);
    const auto turn = [spin](int eighths) {
        const QPointF at(5, 5);
        QWheelEvent wheel(at, spin->mapToGlobal(at), {}, {0, eighths}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(spin, &wheel);
    };
    turn(120);
    turn(120);
    QCOMPARE(spin->value(), minimum + 2);
    turn(60);  // half a notch: not yet
    QCOMPARE(spin->value(), minimum + 2);
    turn(-180);
    QCOMPARE(spin->value(), minimum + 1);
    spin->setValue(start);
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), start + 1);
    QTest::keyClick(spin, Qt::Key_Down);
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(spin->value(), start - 1);
    // Ctrl held, by key or on a spin button, still steps by exactly one.
    QTest::keyClick(spin, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(spin->value(), start);
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxUp;
    const QRect up =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::ControlModifier, up.center());
    QCOMPARE(spin->value(), start + 1);
    // No context menu, whose entries could change the value.
    QWidget* menu = nullptr;
    QTimer::singleShot(0, [&] {
        menu = QApplication::activePopupWidget();
        if (menu) menu->close();
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              spin->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(spin->findChild<QLineEdit*>(), &request);
    QApplication::sendEvent(spin, &request);
    QApplication::processEvents();
    QVERIFY(menu == nullptr);
    spin->setValue(maximum + 5);
    QCOMPARE(spin->value(), maximum);
}

void WindowTest::startsShowingTheTexture() {
    QVERIFY(!Pond().Settings().plainBackground);
    QCOMPARE(Pond().Radius(), 20);
    QCOMPARE(Pond().Damping(), 0.002f);
    QVERIFY(Pond().CurField() == THeightField{});
    QVERIFY(Pond().OldField() == THeightField{});
    QVERIFY(Pond().Shown() == kt::TexturedPicture());
    QVERIFY(Control<QRadioButton>("noneObstacleButton")->isChecked());
    QVERIFY(!Control<QCheckBox>("plainBackgroundBox")->isChecked());
}

void WindowTest::viewShowsEachPixelAsTwoByTwo() {
    auto* view = Control<TWaterView>("view");
    QCOMPARE(view->picture().constBits(), Pond().Shown().Row(0));  // composed in place
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(512, 512));
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const std::uint8_t* p = Pond().Shown().Row(y / 2) + 4 * (x / 2);
            QCOMPARE(shown.pixel(x, y), qRgb(p[kt::kRed], p[kt::kGreen], p[kt::kBlue]));
        }
    }
}

void WindowTest::pressStampsAtTheHalvedPosition_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("left") << Qt::LeftButton << QPoint(301, 150);
    QTest::newRow("right") << Qt::RightButton << QPoint(40, 501);
    QTest::newRow("middle") << Qt::MiddleButton << QPoint(256, 257);
    QTest::newRow("top left corner") << Qt::LeftButton << QPoint(0, 0);
    QTest::newRow("bottom right corner") << Qt::LeftButton << QPoint(511, 511);
}

void WindowTest::pressStampsAtTheHalvedPosition() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, position);
    // QTest reads a press at (0, 0) as one at the centre, so send it directly.
    auto* view = Control<TWaterView>("view");
    QMouseEvent press(QEvent::MouseButtonPress, position, view->mapToGlobal(position), button,
                      button, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    THeightField expected{};
    kt::StampDrop(expected, position.x() / 2, position.y() / 2, 20, 16);
    QVERIFY(Pond().OldField() == expected);
    QVERIFY(Pond().CurField() == THeightField{});
    for (int i = 0; i < 256; ++i) {  // drops never reach row or column 255
        QCOMPARE(kt::GetCell(Pond().OldField(), 255, i), 0);
        QCOMPARE(kt::GetCell(Pond().OldField(), i, 255), 0);
    }
}

void WindowTest::dragStampsAlsoBeyondTheView() {
    auto* view = Control<TWaterView>("view");
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(-3, 61));  // halves to column -1, row 30
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(-3, 61));
    THeightField expected{};
    kt::StampDrop(expected, 50, 50, 20, 16);
    kt::StampDrop(expected, -1, 30, 20, 16);
    QVERIFY(Pond().OldField() == expected);
    QCOMPARE(kt::GetCell(Pond().OldField(), 0, 30), 15);
}

void WindowTest::moveWithoutButtonStampsNothing() {
    auto* view = Control<TWaterView>("view");
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
    const THeightField afterClick = Pond().OldField();
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), view->mapToGlobal(QPointF(300, 300)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QVERIFY(Pond().OldField() == afterClick);
}

void WindowTest::strengthOneStampsOneCell() {
    Control<QSpinBox>("strengthEdit")->setValue(1);
    QCOMPARE(Pond().Radius(), 1);
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(201, 99));
    THeightField expected{};
    kt::SetCell(expected, 100, 49, 16);
    QVERIFY(Pond().OldField() == expected);
}

void WindowTest::dampingControlSetsDamping() {
    Control<QSpinBox>("dampingEdit")->setValue(100);
    QCOMPARE(Pond().Damping(), 0.1f);
    Control<QSpinBox>("dampingEdit")->setValue(0);
    QCOMPARE(Pond().Damping(), 0.0f);
}

void WindowTest::ticksRunTheWaves() {
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(256, 256));
    RunTicks(3);
    QVERIFY(Pond().CurField() != THeightField{});
    QVERIFY(Pond().Shown() != Pond().Background());
}

void WindowTest::checkBoxChangesBackgroundUnderTheWaves() {
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(256, 256));
    RunTicks(2);
    const THeightField cur = Pond().CurField();
    const THeightField old = Pond().OldField();
    auto* plain = Control<QCheckBox>("plainBackgroundBox");
    QTest::mouseClick(plain, Qt::LeftButton);
    QVERIFY(plain->isChecked());
    QVERIFY(Pond().Settings().plainBackground);
    QVERIFY(Pond().Background() == kt::PlainPicture());
    QVERIFY(Pond().Shown() == kt::PlainPicture());
    QVERIFY(Pond().CurField() == cur);
    QVERIFY(Pond().OldField() == old);
    RunTicks(1);
    QVERIFY(Pond().Shown() != kt::PlainPicture());  // the waves go on over the new picture
    QTest::mouseClick(plain, Qt::LeftButton);
    QVERIFY(Pond().Background() == kt::TexturedPicture());
}

void WindowTest::resetShowsBackgroundAndClearsTheWater() {
    Control<QRadioButton>("squareObstacleButton")->setChecked(true);
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(100, 400));
    RunTicks(2);
    QVERIFY(Pond().Shown() != Pond().Background());
    QTest::mouseClick(Control<QPushButton>("resetButton"), Qt::LeftButton);
    QVERIFY(Pond().Shown() == Pond().Background());  // no obstacle until the next frame
    QVERIFY(Pond().CurField() == THeightField{});
    QVERIFY(Pond().OldField() == THeightField{});
}

// The window hands every event to its session and adds no rule of its own:
// the same sequence given to a session leaves the same bytes.
void WindowTest::sameEventsAsTheSession() {
    kt::TSession events;
    auto* view = Control<TWaterView>("view");
    // On the box or button itself: a short text leaves the middle of the control empty.
    auto click = [](QWidget* control) {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, 8));
    };
    auto compare = [&](const char* when) {
        QVERIFY2(Pond().CurField() == events.Pond().CurField(), when);
        QVERIFY2(Pond().OldField() == events.Pond().OldField(), when);
        QVERIFY2(Pond().Shown() == events.Pond().Shown(), when);
        const QImage& shown = view->picture();
        QVERIFY2(std::equal(shown.constBits(), shown.constBits() + shown.sizeInBytes(),
                            events.Pond().Shown().Bytes().begin()),
                 when);
    };
    auto ticks = [&](int count) {
        RunTicks(count);
        for (int i = 0; i < count; ++i) events.Tick();
    };

    auto* strength = Control<QSpinBox>("strengthEdit");
    auto* damping = Control<QSpinBox>("dampingEdit");
    strength->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(strength, Qt::Key_Up);
    damping->setFocus();
    QTest::keyClick(damping, Qt::Key_Down);
    events.ChangeSettings(21, 2);
    events.ChangeSettings(22, 2);
    events.ChangeSettings(23, 2);
    events.ChangeSettings(23, 1);

    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(101, 200));
    QTest::mouseMove(view, QPoint(150, 40));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(150, 40));
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), view->mapToGlobal(QPointF(300, 300)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    events.PointerDown(kt::kMousePointer, 101, 200);
    events.PointerMove(kt::kMousePointer, 150, 40);
    events.PointerUp(kt::kMousePointer);
    events.PointerMove(kt::kMousePointer, 300, 300);
    ticks(5);
    compare("after a drag");

    click(Control<QRadioButton>("slitObstacleButton"));
    QVERIFY(Control<QRadioButton>("slitObstacleButton")->isChecked());
    events.SetObstacle(kt::omSlit);
    ticks(3);
    click(Control<QCheckBox>("plainBackgroundBox"));
    events.SetPlainBackground(true);
    compare("after the check box");
    ticks(2);
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(400, 100));
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(400, 100));
    events.PointerDown(kt::kMousePointer, 400, 100);
    events.PointerUp(kt::kMousePointer);
    ticks(4);
    compare("after a right click and the slit");

    click(Control<QPushButton>("resetButton"));
    events.ResetWater();
    compare("after the reset");
    QTest::mouseClick(view, Qt::MiddleButton, {}, QPoint(256, 256));
    events.PointerDown(kt::kMousePointer, 256, 256);
    events.PointerUp(kt::kMousePointer);
    click(Control<QRadioButton>("squareObstacleButton"));
    events.SetObstacle(kt::omSquare);
    click(Control<QCheckBox>("plainBackgroundBox"));
    events.SetPlainBackground(false);
    ticks(6);
    compare("at the end");
}

void WindowTest::obstacleButtonsChooseTheirObstacle() {
    auto* buttons = window_->findChild<QButtonGroup*>("obstacleButtons");
    QVERIFY(buttons != nullptr);
    QCOMPARE(buttons->buttons().size(), kt::kObstacleButtons);
    for (int mode = kt::kObstacleButtons - 1; mode >= 0; --mode) {
        QAbstractButton* button = buttons->button(mode);
        QCOMPARE(Shown(button->text()), QString(kt::kObstacles[mode].label));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(button->isChecked());
        QCOMPARE(Pond().Settings().obstacle, mode);
    }
}

// The timer runs while a tick would change something and sleeps on calm
// water whose frame shows; each row is an event given to the sleeping window.
void WindowTest::timerSleepsOnCalmWater_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("wakes");
    const auto row = [](const char* name, const char* before, const char* event, bool wakes) {
        QTest::newRow(name) << before << event << wakes;
    };
    row("press", "", "press", true);
    row("move, button held", "press outside", "move", true);
    row("move, no button", "", "move", false);
    row("release", "press outside", "release", false);
    row("strength", "", "strength", false);
    row("damping", "", "damping", false);
    row("check box", "", "check box", true);
    row("check box back", "check box", "check box", true);
    row("other obstacle", "", "square", true);
    row("same obstacle", "", "no obstacle", false);
    row("reset", "", "reset", true);
    row("wall drawn", "", "draw", true);
}

void WindowTest::timerSleepsOnCalmWater() {
    QFETCH(QString, before);
    QFETCH(QString, event);
    QFETCH(bool, wakes);
    auto* view = Control<TWaterView>("view");
    auto* repaintTimer = window_->findChild<QTimer*>("repaintTimer");
    // Sent directly: QTest would move a press at a negative place to the centre.
    auto mouse = [view](QEvent::Type type, QPoint where, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
        QMouseEvent sent(type, where, view->mapToGlobal(where), button, buttons, {});
        QApplication::sendEvent(view, &sent);
    };
    auto click = [](QWidget* control) {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, 8));
    };
    const std::map<QString, std::function<void()>> events = {
        {"press",
         [&] {
             mouse(QEvent::MouseButtonPress, {256, 256}, Qt::LeftButton, Qt::LeftButton);
         }},
        // Stamps nothing, as the drop lies wholly outside the water, but holds the button.
        {"press outside",
         [&] {
             mouse(QEvent::MouseButtonPress, {-200, -200}, Qt::LeftButton, Qt::LeftButton);
         }},
        {"move",
         [&] {
             mouse(QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::LeftButton);
         }},
        {"release",
         [&] {
             mouse(QEvent::MouseButtonRelease, {-200, -200}, Qt::LeftButton, Qt::NoButton);
         }},
        {"strength", [&] { Control<QSpinBox>("strengthEdit")->setValue(30); }},
        {"damping", [&] { Control<QSpinBox>("dampingEdit")->setValue(50); }},
        {"check box", [&] { click(Control<QCheckBox>("plainBackgroundBox")); }},
        {"square", [&] { click(Control<QRadioButton>("squareObstacleButton")); }},
        {"no obstacle", [&] { click(Control<QRadioButton>("noneObstacleButton")); }},
        {"reset", [&] { click(Control<QPushButton>("resetButton")); }},
        {"draw",
         [&] {
             click(Control<QCheckBox>("drawWallsBox"));
             mouse(QEvent::MouseButtonPress, {256, 256}, Qt::LeftButton, Qt::LeftButton);
         }},
    };

    // The start shows the background as it is: one tick composes the frame
    // (the real clock may have served it already).
    QVERIFY(TicksUntilAsleep(1) <= 1);
    QVERIFY(!timer_->isActive());
    if (!before.isEmpty()) {
        events.at(before)();
        // Water that was stirred is found calm within 64 ticks.
        QVERIFY(TicksUntilAsleep(100) < 100);
    }
    QVERIFY(Pond().Still());
    const std::vector<std::uint8_t> shown(Pond().Shown().Bytes().begin(),
                                          Pond().Shown().Bytes().end());
    const THeightField old = Pond().OldField();
    repaintTimer->stop();

    events.at(event)();
    QCOMPARE(timer_->isActive(), wakes);
    QCOMPARE(Pond().Still(), !wakes);
    if (!wakes) {
        // Nothing happened that anybody could see, and nothing will.
        QVERIFY(!repaintTimer->isActive());
        QVERIFY(Pond().OldField() == old);
        QVERIFY(std::equal(shown.begin(), shown.end(), Pond().Shown().Bytes().begin()));
        return;
    }
    // Awake, the window ticks and repaints; calmed by a reset, it sleeps
    // again after the one tick that composes the reset water's frame.
    RunTicks(1);
    QVERIFY(repaintTimer->isActive());
    click(Control<QPushButton>("resetButton"));
    QCOMPARE(TicksUntilAsleep(100), 1);
    QVERIFY(Pond().Still());
    QVERIFY(repaintTimer->isActive());  // the last frame will show
}

void WindowTest::startsAwakeForTheFirstFrame() {
    TPondWindow window;
    window.show();
    auto* timer = window.findChild<QTimer*>("tickTimer");
    QVERIFY(timer->isActive());
    QVERIFY(!window.pond()->Still());
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QVERIFY(!timer->isActive());
    QVERIFY(window.pond()->Still());
}

// On the real 3 ms clock: once calm water's frame shows, the view is not
// painted again until something happens.
void WindowTest::calmWaterCostsNoRepaint() {
    struct TPaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    auto* view = Control<TWaterView>("view");
    auto* repaintTimer = window_->findChild<QTimer*>("repaintTimer");
    view->installEventFilter(&counter);
    timer_->setInterval(tickInterval_);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(256, 256));
    QTRY_VERIFY(Pond().Shown() != Pond().Background());
    QTest::mouseClick(Control<QPushButton>("resetButton"), Qt::LeftButton);
    QTRY_VERIFY(!timer_->isActive() && !repaintTimer->isActive());
    QVERIFY(Pond().Still());
    QTest::qWait(20);
    counter.paints = 0;
    QTest::qWait(200);
    QCOMPARE(counter.paints, 0);
    QVERIFY(!timer_->isActive());

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTRY_VERIFY(counter.paints > 0);
    QVERIFY(timer_->isActive());
}

int WindowTest::RunCli(const QString& folder, const QStringList& arguments) {
    QProcess cli;
    cli.setWorkingDirectory(folder);
    cli.setProcessChannelMode(QProcess::ForwardedChannels);
    cli.start(KT_CLI_PATH, arguments);
    if (!cli.waitForFinished(-1)) return -1;
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

QByteArray WindowTest::Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray WindowTest::Fields() const {
    QByteArray fields;
    for (const THeightField* field : {&Pond().CurField(), &Pond().OldField()}) {
        fields.append(reinterpret_cast<const char*>(field->data()),
                      static_cast<qsizetype>(field->size()));
    }
    return fields;
}

// Each button is wide enough for its text, whichever it shows.
void WindowTest::sessionButtonsShowTheirTexts() {
    for (const char* name : {"pauseButton", "stepButton", "openScenarioButton",
                             "saveScenarioButton", "savePictureButton", "recordButton",
                             "saveGifButton", "resetButton", "loadPictureButton"}) {
        auto* button = Control<QPushButton>(name);
        QVERIFY2(button->sizeHint().width() <= button->width(), name);
    }
    QTest::mouseClick(Control<QPushButton>("pauseButton"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("recordButton"), Qt::LeftButton);
    QCOMPARE(Shown(Control<QPushButton>("pauseButton")->text()), QString("Weiter"));
    QCOMPARE(Shown(Control<QPushButton>("recordButton")->text()), QString("Aufnahme beenden"));
    for (const char* name : {"pauseButton", "recordButton"}) {
        auto* button = Control<QPushButton>(name);
        QVERIFY2(button->sizeHint().width() <= button->width(), name);
    }
}

// Assistive tools read a name for every control: its text, or its label's.
// Tab goes through the controls in the order they stand, the view last.
void WindowTest::everyControlIsNamedAndInTabOrder() {
    const std::map<QString, QString> namedByLabel = {
        {"strengthEdit", "Stärke"},
        {"dampingEdit", "Dämpfung"},
        {"view", "Mit einem Mausklick\neine Welle auslösen."},
    };
    auto* face = Control<QWidget>("face");
    const QList<QWidget*> controls = face->findChildren<QWidget*>(
        QRegularExpression("(Edit|Box|Button|^view)$"), Qt::FindDirectChildrenOnly);
    QCOMPARE(controls.size(), 2 + 1 + kt::kObstacleButtons + 8 + 2 + 1);
    for (QWidget* control : controls) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible != nullptr);
        const QString name = accessible->text(QAccessible::Name);
        const auto label = namedByLabel.find(control->objectName());
        if (label != namedByLabel.end()) {
            QCOMPARE(name, label->second);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QCOMPARE(name, Shown(button->text()));
        }
        QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
    }

    const QStringList expected = {
        "strengthEdit",        "dampingEdit",          "plainBackgroundBox",
        "noneObstacleButton",  "squareObstacleButton", "slitObstacleButton",
        "wallsObstacleButton", "resetButton",          "pauseButton",
        "stepButton",          "openScenarioButton",   "saveScenarioButton",
        "savePictureButton",   "recordButton",         "saveGifButton",
        "drawWallsBox",        "loadPictureButton",    "view"};
    QStringList chain;
    QWidget* widget = Control<QWidget>("strengthEdit");
    do {
        // Of the option buttons only one is a tab stop at a time; all stand in the chain.
        if (widget->focusPolicy() & Qt::TabFocus && widget->parentWidget() == face) {
            chain << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (chain.size() < expected.size() && widget != Control<QWidget>("strengthEdit"));
    QCOMPARE(chain, expected);
}

// Arrows move the cursor cell, Shift in strides of 16, never off the picture;
// Space or Enter held drops there and along the way, as a held button does.
void WindowTest::keyboardDropsAtTheCursor() {
    auto* view = Control<TWaterView>("view");
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Reached by Tab from the last button, "Bild laden …".
    auto* loadPicture = Control<QPushButton>("loadPictureButton");
    loadPicture->setFocus();
    QVERIFY(!view->cursorShown());
    QTest::keyClick(loadPicture, Qt::Key_Tab);
    QVERIFY(view->hasFocus());
    QVERIFY(view->cursorShown());
    QCOMPARE(window_->session()->Cursor(), (std::array<int, 2>{128, 128}));
    for (int i = 0; i < 9; ++i) QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(window_->session()->Cursor(), (std::array<int, 2>{0, 129}));
    QVERIFY(Pond().OldField() == THeightField{});

    kt::TSession expected;
    QTest::keyPress(view, Qt::Key_Space);
    QTest::keyPress(view, Qt::Key_Space, {}, -1);  // its own repeat presses nothing more
    expected.PointerDown(kt::kMousePointer, 0, 258);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    expected.PointerMove(kt::kMousePointer, 32, 258);
    QTest::keyPress(view, Qt::Key_Return);  // a second key held adds no press
    QTest::keyRelease(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_Up);
    expected.PointerMove(kt::kMousePointer, 32, 256);
    QTest::keyRelease(view, Qt::Key_Return);
    expected.PointerUp(kt::kMousePointer);
    QTest::keyClick(view, Qt::Key_Up);  // nothing held: no drop
    QVERIFY(Pond().OldField() == expected.Pond().OldField());
    QVERIFY(!window_->session()->Held());

    // A key still down when the focus leaves is let go.
    QTest::keyPress(view, Qt::Key_Enter);
    QVERIFY(window_->session()->Held());
    Control<QPushButton>("resetButton")->setFocus();
    QVERIFY(!window_->session()->Held());
    QVERIFY(!view->cursorShown());
}

void WindowTest::pauseThenStepTicksExactlyAsAsked_data() {
    QTest::addColumn<int>("steps");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("seven") << 7;
}

// Paused, the timer stands even when a drop lands, which shows only at
// the next step; "Schritt" is one tick each; "Weiter" runs the timer again.
void WindowTest::pauseThenStepTicksExactlyAsAsked() {
    QFETCH(int, steps);
    auto* pause = Control<QPushButton>("pauseButton");
    auto* step = Control<QPushButton>("stepButton");
    auto* view = Control<TWaterView>("view");
    RunTicks(2);
    QVERIFY(!step->isEnabled());
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(window_->paused());
    QCOMPARE(Shown(pause->text()), QString("Weiter"));
    QVERIFY(step->isEnabled());
    QVERIFY(!timer_->isActive());

    const std::uint64_t ticks = window_->session()->Ticks();
    const std::vector<std::uint8_t> shown(Pond().Shown().Bytes().begin(),
                                          Pond().Shown().Bytes().end());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(256, 256));
    QVERIFY(Pond().OldField() != THeightField{});  // the drop landed
    QVERIFY(!timer_->isActive());
    QVERIFY(std::equal(shown.begin(), shown.end(), Pond().Shown().Bytes().begin()));

    for (int i = 0; i < steps; ++i) QTest::mouseClick(step, Qt::LeftButton);
    QCOMPARE(window_->session()->Ticks(), ticks + steps);
    QVERIFY(!timer_->isActive());
    QCOMPARE(std::equal(shown.begin(), shown.end(), Pond().Shown().Bytes().begin()), steps == 0);

    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(!window_->paused());
    QCOMPARE(Shown(pause->text()), QString("Anhalten"));
    QVERIFY(!step->isEnabled());
    QVERIFY(timer_->isActive());
    QCOMPARE(window_->session()->Ticks(), ticks + steps);
}

void WindowTest::shortcutsPressTheirButtons() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // A shortcut clicks its button as a short animation, after it.
    QTest::keyClick(window_.get(), Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(window_->paused());
    const std::uint64_t ticks = window_->session()->Ticks();
    QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(window_->session()->Ticks(), ticks + 1);
    QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE(Shown(Control<QPushButton>("recordButton")->text()), QString("Aufnahme beenden"));
    QTest::keyClick(window_.get(), Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(!window_->paused());
    for (const char* name :
         {"openScenarioButton", "saveScenarioButton", "savePictureButton", "saveGifButton"}) {
        QVERIFY2(!Control<QPushButton>(name)->shortcut().isEmpty(), name);
    }
}

// Real events on the window, saved as a scenario and played by the runner,
// leave the same fields and the same picture, byte for byte.
void WindowTest::sessionReplayedByTheRunnerIsTheWindow() {
#ifndef KT_CLI_PATH
    QSKIP("the runner is not built");
#else
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto* view = Control<TWaterView>("view");
    auto* strength = Control<QSpinBox>("strengthEdit");
    strength->setFocus();
    QTest::keyClick(strength, Qt::Key_Down);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(101, 200));
    RunTicks(3);
    QTest::mouseMove(view, QPoint(150, 40));
    QTest::mouseMove(view, QPoint(-5, 41));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(-5, 41));
    RunTicks(40);
    QTest::mouseClick(Control<QRadioButton>("slitObstacleButton"), Qt::LeftButton, {},
                      QPoint(8, 8));
    QTest::mouseClick(Control<QPushButton>("pauseButton"), Qt::LeftButton);
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(400, 300));
    QTest::mouseClick(Control<QPushButton>("stepButton"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("pauseButton"), Qt::LeftButton);
    RunTicks(5);
    QTest::mouseClick(Control<QCheckBox>("plainBackgroundBox"), Qt::LeftButton, {}, QPoint(8, 8));
    view->setFocus(Qt::TabFocusReason);
    QTest::keyPress(view, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyRelease(view, Qt::Key_Space);
    RunTicks(17);
    Control<QSpinBox>("dampingEdit")->setFocus();
    QTest::keyClick(Control<QSpinBox>("dampingEdit"), Qt::Key_Up);
    RunTicks(9);

    const QString scenario = folder.filePath("session.txt");
    QVERIFY(window_->saveScenario(scenario));
    QVERIFY(window_->savePicture(folder.filePath("window.png")));
    const QByteArray text = Read(scenario);
    QCOMPARE(text, QByteArray::fromStdString(window_->session()->Scenario()));
    QVERIFY(text.startsWith("strength 20\ndamping 2\nbackground textured\nobstacle none\n"));
    WriteTestFile(scenario, text + "save-fields cli.bin\nsave-frame cli.png\n");
    QCOMPARE(RunCli(folder.path(), {"session.txt"}), 0);
    QVERIFY(Read(folder.filePath("cli.bin")) == Fields());
    QCOMPARE(Read(folder.filePath("cli.png")), Read(folder.filePath("window.png")));
    QVERIFY(Read(folder.filePath("cli.png")).startsWith("\x89PNG"));
#endif
}

// "GIF speichern …" writes what the runner writes for the scenario saved at
// the end of the recording, from the recording's first tick on.
void WindowTest::recordedGifIsTheRunners() {
#ifndef KT_CLI_PATH
    QSKIP("the runner is not built");
#else
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto* view = Control<TWaterView>("view");
    auto* record = Control<QPushButton>("recordButton");
    auto* saveGif = Control<QPushButton>("saveGifButton");
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(200, 300));
    RunTicks(8);  // a tick the runner's GIF would keep before the recording
    // The first tick recorded is one the GIF keeps.
    while ((window_->session()->Ticks() + 1) % 7 != 0) RunTicks(1);
    QTest::mouseClick(record, Qt::LeftButton);
    const std::uint64_t first = window_->session()->Ticks() + 1;
    QVERIFY(!saveGif->isEnabled());
    RunTicks(6);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(60, 80));
    QTest::mouseClick(Control<QRadioButton>("squareObstacleButton"), Qt::LeftButton, {},
                      QPoint(8, 8));
    RunTicks(30);
    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(saveGif->isEnabled());
    QVERIFY(window_->saveScenario(folder.filePath("saved.txt")));
    RunTicks(4);  // what comes after the recording is not in its GIF
    QVERIFY(SaveGif(folder.filePath("window.gif")));
    QCOMPARE(RunCli(folder.path(), {"--gif", "cli.gif", "--every", "7", "--fps", "50", "--gif-from",
                                    QString::number(first), "saved.txt"}),
             0);
    const QByteArray gif = Read(folder.filePath("window.gif"));
    QVERIFY(gif.startsWith("GIF89a"));
    QVERIFY(gif == Read(folder.filePath("cli.gif")));
    // Without --gif-from the runner's GIF would hold the ticks before the recording too.
    QCOMPARE(RunCli(folder.path(), {"--gif", "all.gif", "--every", "7", "saved.txt"}), 0);
    QVERIFY(gif != Read(folder.filePath("all.gif")));

    // A stretch that keeps no frame has no GIF to save.
    while (window_->session()->Ticks() % 7 != 0) RunTicks(1);
    QTest::mouseClick(record, Qt::LeftButton);
    RunTicks(6);
    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(!saveGif->isEnabled());
    QVERIFY(!SaveGif(folder.filePath("none.gif")));
    QVERIFY(!QFile::exists(folder.filePath("none.gif")));
#endif
}

// An opened scenario starts a fresh session: what comes before its first
// tick is done at once, then one of its ticks at each tick of the timer,
// the commands between them with it; at its end the window runs on.
void WindowTest::openedScenarioPlaysAtTheTimersPace() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray text =
        "strength 7\nobstacle slit\ndrop 100 100\nstep 3\n"
        "save-frame x.png\ndamping 40\nbackground plain\nstep 2\n"
        "press 30 30\n";
    WriteTestFile(folder.filePath("s.txt"), text);
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(10, 10));
    RunTicks(5);

    QVERIFY(OpenScenario(folder.filePath("s.txt")));
    QCOMPARE(window_->session()->Ticks(), 0u);
    QCOMPARE(Control<QSpinBox>("strengthEdit")->value(), 7);
    QVERIFY(Control<QRadioButton>("slitObstacleButton")->isChecked());
    QVERIFY(timer_->isActive());

    kt::TSession expected;
    const std::vector<kt::TCommand> commands = kt::ParseScenario(text.toStdString());
    kt::TScenarioPlayer player(expected);
    player.Start(commands);
    QVERIFY(!player.Resume(3));
    for (int tick = 1; tick <= 6; ++tick) {
        RunTicks(1);
        QCOMPARE(window_->session()->Ticks(), std::uint64_t(tick));
        if (tick <= 5) {
            // Up to and with the scenario's next tick.
            while (expected.Ticks() < std::uint64_t(tick)) player.Resume(1);
        } else {
            QVERIFY(player.Resume());
            expected.Tick();
        }
        QVERIFY(Pond().OldField() == expected.Pond().OldField());
        QVERIFY(Pond().Shown() == expected.Pond().Shown());
    }
    QCOMPARE(Control<QSpinBox>("dampingEdit")->value(), 40);
    QVERIFY(Control<QCheckBox>("plainBackgroundBox")->isChecked());
    QVERIFY(window_->session()->Held());
    QCOMPARE(window_->session()->Scenario(), expected.Scenario());
    // Running on, the window writes down its own ticks after the scenario's.
    RunTicks(2);
    QVERIFY(QByteArray::fromStdString(window_->session()->Scenario())
                .endsWith("press 30 30\nstep 3\n"));
}

void WindowTest::droppedScenarioFileOpens() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    WriteTestFile(folder.filePath("dropped.txt"), "background plain\nstep 1\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.filePath("dropped.txt"))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QVERIFY(
        Finished(&TPondWindow::fileOpened, [&] { QApplication::sendEvent(window_.get(), &drop); }));
    QVERIFY(drop.isAccepted());
    QVERIFY(Pond().Settings().plainBackground);
    QVERIFY(Control<QCheckBox>("plainBackgroundBox")->isChecked());
}

void WindowTest::damagedScenarioChangesNothing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    // In German, the runner's line numbers and quoting kept; %1 the file.
    const QString prefix = "Das Szenario kann nicht geöffnet werden: ";
    QTest::newRow("out of range") << QByteArray("step 3\nstrength 99\n")
                                  << prefix + "Zeile 2: „99“ liegt nicht zwischen 1 und 50";
    QTest::newRow("unknown command") << QByteArray("drop 1 2\n\n# fine so far\njump\n")
                                     << prefix + "Zeile 4: unbekannter Befehl „jump“";
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)
                            << prefix + "Zeile 1: unbekannter Befehl „\\x89PNG“";
    QTest::newRow("missing") << QByteArray()
                             << prefix + "„%1“: Die Datei oder der Ordner existiert nicht.";
    QTest::newRow("picture missing")
        << QByteArray("step 1\npicture nowhere.png\n")
        << prefix +
               "Zeile 2: „nowhere.png“ kann nicht gelesen werden: Die Datei oder der Ordner "
               "existiert nicht.";
}

// A file that cannot be played says why and leaves the session as it was.
void WindowTest::damagedScenarioChangesNothing() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("bad.txt");
    if (!text.isEmpty()) WriteTestFile(path, text);
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(300, 200));
    RunTicks(4);
    const std::string scenario = window_->session()->Scenario();
    const QByteArray fields = Fields();
    const kt::TSession* session = window_->session();

    QVERIFY(!OpenScenario(path));
    QCOMPARE(window_->session(), session);
    QCOMPARE(window_->session()->Scenario(), scenario);
    QVERIFY(Fields() == fields);
    auto* box = window_->findChild<QMessageBox*>("messageBox");
    QVERIFY(box != nullptr);
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), message.contains("%1") ? message.arg(path) : message);
    box->close();
    QTRY_VERIFY(window_->findChild<QMessageBox*>("messageBox") == nullptr);
}

void WindowTest::ReplayedByTheRunner(const QString& folder) {
#ifndef KT_CLI_PATH
    Q_UNUSED(folder);
#else
    const QString scenario = folder + "/session.txt";
    QVERIFY(window_->saveScenario(scenario));
    QVERIFY(window_->savePicture(folder + "/window.png"));
    WriteTestFile(scenario, Read(scenario) + "save-fields cli.bin\nsave-frame cli.png\n");
    QCOMPARE(RunCli(folder, {"session.txt"}), 0);
    QVERIFY(Read(folder + "/cli.bin") == Fields());
    QVERIFY(Read(folder + "/cli.png") == Read(folder + "/window.png"));
#endif
}

void WindowTest::Stroke(Qt::MouseButton button, const std::vector<QPoint>& path) {
    auto* view = Control<TWaterView>("view");
    QTest::mousePress(view, button, {}, path.front());
    for (const QPoint& point : path) QTest::mouseMove(view, point);
    QTest::mouseRelease(view, button, {}, path.back());
}

// While "Wände zeichnen" is ticked the mouse draws walls instead of dropping
// pebbles; what it draws is written down as `wall` and `unwall` lines, which
// the runner plays to the same water and picture.
void WindowTest::drawnWallsReplayByTheRunner() {
#ifndef KT_CLI_PATH
    QSKIP("the runner is not built");
#else
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto* view = Control<TWaterView>("view");
    auto* drawWalls = Control<QCheckBox>("drawWallsBox");
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(256, 256));
    RunTicks(5);
    QTest::mouseClick(drawWalls, Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(Control<QRadioButton>("noneObstacleButton")->isChecked());
    Stroke(Qt::LeftButton, {{100, 100}, {160, 130}, {400, 60}, {401, 60}, {400, 450}});
    QVERIFY(Control<QRadioButton>("wallsObstacleButton")->isChecked());
    RunTicks(3);
    Stroke(Qt::RightButton, {{300, 50}, {420, 200}});
    // Along the edge of the pond, where the brush reaches out of it.
    Stroke(Qt::LeftButton, {{1, 1}, {1, 510}, {510, 510}});
    RunTicks(20);
    QTest::mouseClick(drawWalls, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(200, 300));
    RunTicks(10);

    const QByteArray text = QByteArray::fromStdString(window_->session()->Scenario());
    QVERIFY(text.contains("\nobstacle walls\n"));
    QVERIFY(text.contains("\nwall "));
    QVERIFY(text.contains("\nunwall "));
    // The strokes dropped nothing: the two clicks are the only presses.
    QCOMPARE(text.count("press "), 2);
    ReplayedByTheRunner(folder.path());
#endif
}

// The right button, or Space with Shift, erases what the brush drew there.
void WindowTest::rightButtonErases() {
    auto* view = Control<TWaterView>("view");
    QTest::mouseClick(Control<QCheckBox>("drawWallsBox"), Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseClick(Control<QRadioButton>("wallsObstacleButton"), Qt::LeftButton, {},
                      QPoint(8, 8));
    RunTicks(1);
    const kt::TPicture noWalls = Pond().Shown();

    const std::vector<QPoint> path = {{60, 70}, {300, 90}, {310, 400}};
    Stroke(Qt::LeftButton, path);
    RunTicks(1);
    QVERIFY(Pond().Shown() != noWalls);
    Stroke(Qt::RightButton, path);
    RunTicks(1);
    QVERIFY(Pond().Shown() == noWalls);

    view->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view, Qt::Key_Space);
    RunTicks(1);
    QVERIFY(Pond().Shown() != noWalls);
    QTest::keyClick(view, Qt::Key_Space, Qt::ShiftModifier);
    RunTicks(1);
    QVERIFY(Pond().Shown() == noWalls);
    QVERIFY(Pond().OldField() == THeightField{});
}

void WindowTest::loadedPictureIsTheRunners_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("PNG as it is") << "own.png" << QSize(256, 256);
    QTest::newRow("PNG, wide") << "wide.png" << QSize(517, 300);
    QTest::newRow("JPEG, small and tall") << "tall.jpg" << QSize(97, 130);
    // Names a scenario line cannot hold as they are.
    QTest::newRow("# in the name") << "Bild #1.png" << QSize(256, 256);
    QTest::newRow("a line break, quotes, blanks at the end")
        << "zwei\nZeilen \"mit\" \\.png  " << QSize(300, 256);
}

// A loaded picture lies under the water as the runner's `picture FILE`
// lays it, and is written down as that line with the file's full path,
// whatever characters it holds; the recorded GIF and the saved scenario
// replay with it, and nothing is left behind.
void WindowTest::loadedPictureIsTheRunners() {
#ifndef KT_CLI_PATH
    QSKIP("the runner is not built");
#else
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        }
    }
    QVERIFY(image.save(path, name.endsWith(".jpg") ? "JPEG" : "PNG"));
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(200, 200));
    RunTicks(4);
    auto* record = Control<QPushButton>("recordButton");
    QTest::mouseClick(record, Qt::LeftButton);
    const std::uint64_t first = window_->session()->Ticks() + 1;
    QVERIFY(LoadPicture(path));
    RunTicks(16);
    QTest::mouseClick(record, Qt::LeftButton);
    const std::vector<kt::TCommand> written = kt::ParseScenario(window_->session()->Scenario());
    QVERIFY(std::any_of(written.begin(), written.end(), [&](const kt::TCommand& command) {
        return command.kind == kt::TCommandKind::Picture &&
               command.path == QFile::encodeName(path).toStdString();
    }));
    QVERIFY(window_->findChild<QMessageBox*>("messageBox") == nullptr);
    // The recorded GIF has the picture under its water as the runner's has.
    QVERIFY(SaveGif(folder.filePath("window.gif")));
    ReplayedByTheRunner(folder.path());
    QCOMPARE(RunCli(folder.path(), {"--gif", "cli.gif", "--every", "7", "--fps", "50", "--gif-from",
                                    QString::number(first), "session.txt"}),
             0);
    QVERIFY(Read(folder.filePath("window.gif")) == Read(folder.filePath("cli.gif")));
    QVERIFY(window_->findChild<QMessageBox*>("messageBox") == nullptr);
    const QStringList hidden =
        QDir(folder.path()).entryList({".*"}, QDir::Hidden | QDir::Files | QDir::System);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(", ")));
#endif
}

// A picture dropped onto the view becomes the background; a scenario
// dropped still opens as one.
void WindowTest::droppedPictureLoads() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("dropped.jpeg");
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 90));
    QVERIFY(image.save(path, "JPEG"));
    RunTicks(1);
    const kt::TPicture before = Pond().Shown();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint onView = Control<TWaterView>("view")->geometry().center();
    QDragEnterEvent enter(onView, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(onView, Qt::CopyAction, &data, Qt::LeftButton, {});
    QVERIFY(
        Finished(&TPondWindow::fileOpened, [&] { QApplication::sendEvent(window_.get(), &drop); }));
    QVERIFY(drop.isAccepted());
    QVERIFY(QByteArray::fromStdString(window_->session()->Scenario())
                .endsWith("picture " + QFile::encodeName(path) + "\n"));
    RunTicks(1);
    QVERIFY(Pond().Shown() != before);
}

void WindowTest::badPictureChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("words");
    QByteArray png;
    QBuffer pngBuffer(&png);
    QImage small(64, 64, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    QVERIFY(small.save(&pngBuffer, "PNG"));
    QByteArray huge;
    QBuffer hugeBuffer(&huge);
    QImage black(10000, 6000, QImage::Format_Mono);
    black.fill(0);
    QVERIFY(black.save(&hugeBuffer, "PNG"));

    QTest::newRow("empty") << QByteArray() << "ist leer";
    QTest::newRow("a scenario") << QByteArray("drop 3 4\nstep 2\n")
                                << "ist kein PNG- oder JPEG-Bild";
    QTest::newRow("cut short") << png.left(png.size() / 2) << "ist beschädigt";
    QTest::newRow("60 megapixels")
        << huge << "ist zu groß (10000 × 6000 Bildpunkte, höchstens 50 Megapixel)";
    QTest::newRow("missing")
        << QByteArray("missing")
        << "kann nicht gelesen werden: Die Datei oder der Ordner existiert nicht.";
}

// A file that cannot become the background says why, named by its path,
// and leaves the session as it was.
void WindowTest::badPictureChangesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, words);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("bad.png");
    if (bytes != "missing") WriteTestFile(path, bytes);
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(300, 200));
    RunTicks(4);
    const std::string scenario = window_->session()->Scenario();
    const QByteArray fields = Fields();
    const kt::TPicture shown = Pond().Shown();

    QVERIFY(!LoadPicture(path));
    QCOMPARE(window_->session()->Scenario(), scenario);
    QVERIFY(Fields() == fields);
    QVERIFY(Pond().Shown() == shown);
    auto* box = window_->findChild<QMessageBox*>("messageBox");
    QVERIFY(box != nullptr);
    QVERIFY(box->isVisible());
    const QString message = "Das Bild „" + QDir::toNativeSeparators(path) + "“ " + words;
    QVERIFY2(box->text().startsWith(message), qPrintable(box->text()));
    box->close();
    QTRY_VERIFY(window_->findChild<QMessageBox*>("messageBox") == nullptr);
}

// A file that cannot be written says why in German, naming it.
void WindowTest::unwritableFileSaysWhy() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString unwritable[] = {folder.filePath("nowhere/a.txt"),
                                  folder.filePath("nowhere/a.png")};
    QVERIFY(!window_->saveScenario(unwritable[0]));
    QVERIFY(!window_->savePicture(unwritable[1]));
    const QList<QMessageBox*> boxes = window_->findChildren<QMessageBox*>("messageBox");
    QCOMPARE(boxes.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(boxes[i]->text(), "Die Datei kann nicht geschrieben werden: „" + unwritable[i] +
                                       "“: Die Datei oder der Ordner existiert nicht.");
        boxes[i]->close();
    }
    QTRY_VERIFY(window_->findChild<QMessageBox*>("messageBox") == nullptr);
}

// However fast "Schritt" is pressed by its shortcut, each press is a tick:
// a plain button's shortcut would drop the presses that come during its
// click's animation.
void WindowTest::everyStepPressIsATick() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(window_->paused());
    const std::uint64_t ticks = window_->session()->Ticks();
    for (int i = 0; i < 10; ++i) QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(window_->session()->Ticks(), ticks + 10);
    QVERIFY(QByteArray::fromStdString(window_->session()->Scenario()).endsWith("step 10\n"));
    // Two presses of "Anhalten" in a row are two: the timer runs again.
    QTest::keyClick(window_.get(), Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(window_.get(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(window_->paused());
}

// The GIF is written on a thread of its own while the water runs on, with
// its progress shown; it cannot be started twice, can be cancelled, and
// closing the window cancels it. Nothing is left behind but a finished
// GIF, which is the one the session's recording always gave.
void WindowTest::gifIsSavedBesideTheRunningWater() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto* record = Control<QPushButton>("recordButton");
    auto* saveGif = Control<QPushButton>("saveGifButton");
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(200, 300));
    RunTicks(3);
    QTest::mouseClick(record, Qt::LeftButton);
    const std::uint64_t first = window_->session()->Ticks() + 1;
    RunTicks(1400);
    QTest::mouseClick(record, Qt::LeftButton);
    const kt::TRecording recording{
        window_->session()->Scenario(), first, window_->session()->Ticks(), {}};
    const QString expectedPath = folder.filePath("expected.gif");
    kt::WriteGifFile(QFile::encodeName(expectedPath).toStdString(), recording);

    // Saved, its progress shown as it goes.
    QSignalSpy saved(window_.get(), &TPondWindow::gifSaved);
    QVERIFY(window_->saveGif(folder.filePath("window.gif")));
    QVERIFY(window_->savingGif());
    QVERIFY(!saveGif->isEnabled());
    QVERIFY(!window_->saveGif(folder.filePath("second.gif")));
    auto* dialog = window_->findChild<QProgressDialog*>("progressDialog");
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->labelText(), QString("Das GIF wird gespeichert …"));
    QSignalSpy progress(dialog->findChild<QProgressBar*>(), &QProgressBar::valueChanged);
    const std::uint64_t ticks = window_->session()->Ticks();
    RunTicks(5);  // the water runs on meanwhile
    QCOMPARE(window_->session()->Ticks(), ticks + 5);
    QVERIFY(timer_->isActive());
    QVERIFY(saved.wait(60'000));
    QCOMPARE(saved.takeFirst().at(0).toBool(), true);
    QVERIFY(progress.size() >= 2);
    for (qsizetype i = 1; i < progress.size(); ++i) {
        QVERIFY(progress[i].at(0).toInt() > progress[i - 1].at(0).toInt());
    }
    QVERIFY(progress.front().at(0).toInt() > 0);
    QCOMPARE(progress.back().at(0).toInt(), dialog->maximum());
    QVERIFY(Read(folder.filePath("window.gif")) == Read(expectedPath));
    QVERIFY(saveGif->isEnabled());
    QVERIFY(!window_->savingGif());
    QCOMPARE(Control<QLabel>("statusLabel")->text(),
             "Das GIF ist gespeichert: „" +
                 QDir::toNativeSeparators(folder.filePath("window.gif")) + "“");
    QTRY_VERIFY(window_->findChild<QProgressDialog*>("progressDialog") == nullptr);

    // Cancelled by the dialog's button.
    QVERIFY(window_->saveGif(folder.filePath("cancelled.gif")));
    dialog = window_->findChild<QProgressDialog*>("progressDialog");
    QVERIFY(dialog != nullptr);
    auto* cancel = dialog->findChild<QPushButton*>();
    QVERIFY(cancel != nullptr);
    QCOMPARE(cancel->text(), QString("Abbrechen"));
    cancel->click();
    QVERIFY(saved.wait(60'000));
    QCOMPARE(saved.takeFirst().at(0).toBool(), false);
    QCOMPARE(Control<QLabel>("statusLabel")->text(), QString("Das GIF wurde nicht gespeichert."));
    QVERIFY(saveGif->isEnabled());
    QCOMPARE(Files(folder.path()), QStringList({"expected.gif", "window.gif"}));
    QVERIFY(window_->findChild<QMessageBox*>("messageBox") == nullptr);

    // Closing the window while it saves leaves nothing either.
    QVERIFY(window_->saveGif(folder.filePath("closed.gif")));
    window_->close();
    // The session's work goes with it.
    if (auto* question = window_->findChild<QMessageBox*>("unsavedWorkBox")) {
        question->button(QMessageBox::Discard)->click();
    }
    QCOMPARE(Files(folder.path()), QStringList({"expected.gif", "window.gif"}));
}

// While a recording runs the status line tells its length, its frames and
// about how large its GIF will be; when it ends with nothing to save, why.
void WindowTest::recordingShowsItsLengthOrWhyItHasNoGif() {
    auto* record = Control<QPushButton>("recordButton");
    auto* saveGif = Control<QPushButton>("saveGifButton");
    auto* status = Control<QLabel>("statusLabel");
    QVERIFY(status->text().isEmpty());
    QVERIFY(status->isVisible());

    // Calm water: the timer sleeps, and no tick is recorded.
    QVERIFY(!timer_->isActive() || TicksUntilAsleep(100) < 100);
    QTest::mouseClick(record, Qt::LeftButton);
    QCOMPARE(status->text(), QString("Aufnahme läuft: 0,0 s, 0 Bilder, etwa 0,0 MB"));
    QTest::mouseClick(record, Qt::LeftButton);
    QCOMPARE(status->text(),
             QString("Kein GIF zu speichern: Während der Aufnahme stand das Wasser still."));
    QVERIFY(!saveGif->isEnabled());

    // Running water over the texture, then over the plain background,
    // whose frames take less room.
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(200, 300));
    QTest::mouseClick(record, Qt::LeftButton);
    RunTicks(70);
    QCOMPARE(status->text(), QString("Aufnahme läuft: 0,2 s, 10 Bilder, etwa 0,3 MB"));
    QTest::mouseClick(Control<QCheckBox>("plainBackgroundBox"), Qt::LeftButton, {}, QPoint(8, 8));
    RunTicks(70);
    QCOMPARE(status->text(), QString("Aufnahme läuft: 0,4 s, 20 Bilder, etwa 0,5 MB"));
    QTest::mouseClick(record, Qt::LeftButton);
    QCOMPARE(status->text(), QString("Aufgenommen: 0,4 s, 20 Bilder, etwa 0,5 MB"));
    QVERIFY(saveGif->isEnabled());

    // Too short to hold a kept tick.
    while (window_->session()->Ticks() % 7 != 0) RunTicks(1);
    QTest::mouseClick(record, Qt::LeftButton);
    RunTicks(3);
    QTest::mouseClick(record, Qt::LeftButton);
    QCOMPARE(status->text(), QString("Kein GIF zu speichern: Die Aufnahme hat 3 Schritte, das GIF "
                                     "zeigt nur jeden 7. Schritt."));
    QVERIFY(!saveGif->isEnabled());
}

// A scenario that would play for more than a minute says how long and asks
// first; not playing it leaves the session as it was.
void WindowTest::longScenarioAsksBeforePlaying() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("long.txt");
    // 40,000 ticks of 3 ms: two minutes.
    WriteTestFile(path, "background plain\nstep 15000\ndrop 9 9\nstep 25000\n");
    const kt::TSession* session = window_->session();
    const auto answer = [&](QMessageBox::StandardButton button) {
        return Finished(&TPondWindow::fileOpened, [&] {
            window_->openScenario(path);
            QTRY_VERIFY(window_->findChild<QMessageBox*>("questionBox") != nullptr);
            auto* box = window_->findChild<QMessageBox*>("questionBox");
            QCOMPARE(box->text(), "Das Szenario „" + QDir::toNativeSeparators(path) +
                                      "“ hat 40.000 Schritte; das Fenster spielt sie in etwa 2 "
                                      "Minuten ab. Von Anfang an abspielen?");
            QVERIFY(box->isVisible());
            box->button(button)->click();
        });
    };
    QVERIFY(!answer(QMessageBox::No));
    QTRY_VERIFY(window_->findChild<QMessageBox*>("questionBox") == nullptr);
    QCOMPARE(window_->session(), session);
    QVERIFY(!Pond().Settings().plainBackground);
    QVERIFY(answer(QMessageBox::Yes));
    QVERIFY(window_->session() != session);
    QVERIFY(Pond().Settings().plainBackground);
    QCOMPARE(window_->session()->Ticks(), 0u);
    RunTicks(2);
    QCOMPARE(window_->session()->Ticks(), 2u);

    // A minute's worth plays without asking.
    QTRY_VERIFY(window_->findChild<QMessageBox*>("questionBox") == nullptr);
    WriteTestFile(path, "step 20000\n");
    QVERIFY(OpenScenario(path));
    QVERIFY(window_->findChild<QMessageBox*>("questionBox") == nullptr);
}

// A file is read and a picture decoded off the window's thread, shown by a
// progress dialog whose button drops what it was reading.
void WindowTest::openingShowsWhatItDoesAndCanBeStopped() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    WriteTestFile(folder.filePath("s.txt"), "background plain\nstep 1\n");
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 90));
    QVERIFY(image.save(folder.filePath("p.png"), "PNG"));
    RunTicks(1);
    const kt::TSession* session = window_->session();
    const kt::TPicture shown = Pond().Shown();
    struct TCase {
        const char* file;
        void (TPondWindow::*open)(const QString&);
        const char* label;
    };
    for (const TCase& each :
         {TCase{"s.txt", &TPondWindow::openScenario, "Das Szenario „s.txt“ wird geöffnet …"},
          TCase{"p.png", &TPondWindow::loadPicture, "Das Bild „p.png“ wird geladen …"}}) {
        const std::string scenario = session->Scenario();
        QSignalSpy opened(window_.get(), &TPondWindow::fileOpened);
        (window_.get()->*each.open)(folder.filePath(each.file));
        // Not yet: the reading runs on while the window goes on.
        QCOMPARE(window_->session(), session);
        auto* dialog = window_->findChild<QProgressDialog*>("progressDialog");
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->labelText(), QString(each.label));
        dialog->findChild<QPushButton*>()->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front().at(0).toBool(), false);
        // The reading ends on its thread; what it read is dropped.
        QTRY_VERIFY(window_->findChildren<TBackgroundJob*>().isEmpty());
        QCOMPARE(window_->session(), session);
        QCOMPARE(window_->session()->Scenario(), scenario);
        RunTicks(1);
        QVERIFY(Pond().Shown() == shown);
    }
    // Not stopped, the picture comes.
    QVERIFY(LoadPicture(folder.filePath("p.png")));
    RunTicks(1);
    QVERIFY(Pond().Shown() != shown);
    QTRY_VERIFY(window_->findChild<QProgressDialog*>("progressDialog") == nullptr);
}

// At any size and scale every cell is a whole number of device pixels
// square, the view and the panel stand side by side within the window, and
// the default size is the one the window's controls were laid out for.
void WindowTest::arrangementKeepsCellsWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("fontScale");
    QTest::addColumn<int>("cellPixels");
    const auto row = [](const char* name, QSize size, double ratio, double font, int cells) {
        QTest::newRow(name) << size << ratio << font << cells;
    };
    const int heights[] = {262, 72, 72, 101, 72};
    const TPanelShape ordinary{heights, 1};
    row("default", DefaultFaceSize(1, ordinary), 1, 1, 2);
    row("default at 1.5", DefaultFaceSize(1.5, ordinary), 1.5, 1, 3);
    row("default at 2", DefaultFaceSize(2, ordinary), 2, 1, 4);
    row("least", MinimumFaceSize(1, ordinary), 1, 1, 1);
    row("800 x 600", QSize(800, 560), 1, 1, 1);
    row("1280 x 1024", QSize(1280, 980), 1, 1, 3);
    row("1920 x 1080 full screen", QSize(1920, 1055), 1, 1, 3);
    row("1920 x 1080 at 1.5", QSize(1280, 700), 1.5, 1, 3);
    row("3840 x 2160 at 2", QSize(1920, 1055), 2, 1, 7);
    row("1.25", QSize(1000, 800), 1.25, 1, 3);
    row("large font", QSize(1280, 980), 1, 1.5, 3);
    row("too small", QSize(100, 100), 1, 1, 1);
}

void WindowTest::arrangementKeepsCellsWhole() {
    QFETCH(QSize, size);
    QFETCH(double, ratio);
    QFETCH(double, fontScale);
    QFETCH(int, cellPixels);
    const int heights[] = {262, 72, 72, 101, 72};
    const TPanelShape panel{heights, fontScale};
    const TWindowArrangement arrangement = ArrangeWindow(size, ratio, panel);
    QCOMPARE(arrangement.cellPixels, cellPixels);
    // The picture fills the view to within a device pixel.
    const double shown = arrangement.view.width() * ratio;
    QVERIFY(shown >= kt::kPictureSize * cellPixels);
    QVERIFY(shown < kt::kPictureSize * cellPixels + ratio);
    QCOMPARE(arrangement.groups.size(), std::size(heights));
    if (size.width() < MinimumFaceSize(ratio, panel).width()) return;
    const QRect face(QPoint(0, 0), size);
    QVERIFY(face.contains(arrangement.view));
    QVERIFY(face.contains(arrangement.status));
    for (std::size_t i = 0; i < arrangement.groups.size(); ++i) {
        const QRect group(arrangement.groups[i], QSize(static_cast<int>(150 * fontScale),
                                                       static_cast<int>(heights[i] * fontScale)));
        QVERIFY2(face.contains(group), qPrintable(QString::number(i)));
        QVERIFY(!group.intersects(arrangement.view));
    }
    if (QTest::currentDataTag() == QString("default")) {
        QCOMPARE(size.width(), 694);
        QCOMPARE(arrangement.view, QRect(8, 11, 512, 512));
        QCOMPARE(arrangement.groups.front(), QPoint(544, 11));
    }
}

bool WindowTest::ShowsWholeCells() {
    auto* view = Control<TWaterView>("view");
    const int cell = view->cellPixels();
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int side = kt::kPictureSize * cell;
    if (shown.width() < side || shown.height() < side) return false;
    for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            const std::uint8_t* p = Pond().Shown().Row(y / cell) + 4 * (x / cell);
            if (line[x] != qRgb(p[kt::kRed], p[kt::kGreen], p[kt::kBlue])) {
                qWarning("pixel %d, %d", x, y);
                return false;
            }
        }
    }
    return true;
}

void WindowTest::resizedWindowShowsWholeCells_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("cellPixels");
    // No size: as it starts; a tiny one: as small as it goes.
    QTest::newRow("default") << QSize() << 2;
    QTest::newRow("1280 x 1024") << QSize(1280, 1000) << 3;
    QTest::newRow("smallest") << QSize(1, 1) << 1;
}

void WindowTest::resizedWindowShowsWholeCells() {
    QFETCH(QSize, size);
    QFETCH(int, cellPixels);
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(100, 100));
    RunTicks(30);
    if (size.isValid()) window_->resize(size);
    auto* view = Control<TWaterView>("view");
    QCOMPARE(view->cellPixels(), cellPixels);
    QVERIFY(ShowsWholeCells());
    // A press lands on the cell under it, at any size.
    const QPoint cell(70, 90);
    const QPoint onView = (cell * cellPixels + QPoint(cellPixels / 2, cellPixels / 2));
    window_->findChild<QSpinBox*>("strengthEdit")->setValue(1);
    const THeightField before = Pond().OldField();
    QTest::mouseClick(view, Qt::LeftButton, {}, onView);
    const THeightField& after = Pond().OldField();
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            ++changed;
            QCOMPARE(static_cast<int>(i), cell.x() + kt::kFieldSize * cell.y());
        }
    }
    QCOMPARE(changed, 1);
}

void WindowTest::fullScreenComesAndGoes() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    const QSize normal = window_->size();
    QTest::keyClick(window_.get(), Qt::Key_F11);
    QTRY_VERIFY(window_->isFullScreen());
    QTRY_COMPARE(window_->size(), window_->screen()->geometry().size());
    QVERIFY(Control<TWaterView>("view")->cellPixels() >= 2);
    QVERIFY(ShowsWholeCells());
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!window_->isFullScreen());
    QTRY_COMPARE(window_->size(), normal);
}

void WindowTest::placeOnTheScreenIsRemembered() {
    window_->resize(1000, 820);
    window_->move(40, 30);
    QVERIFY(window_->close());
    window_ = std::make_unique<TPondWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCOMPARE(window_->size(), QSize(1000, 820));
}

// Alt and a control's underlined letter reach it: no two controls, and no
// control and menu, share a letter.
void WindowTest::altLettersReachEveryControl() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    std::map<QChar, QString> letters;
    const auto letterOf = [](const QString& text) {
        const qsizetype at = text.indexOf(QRegularExpression("&(?!&)"));
        return at < 0 ? QChar() : text.at(at + 1).toLower();
    };
    for (const QAction* menu : Control<QMenuBar>("menuBar")->actions()) {
        const QChar letter = letterOf(menu->text());
        QVERIFY2(!letter.isNull(), qPrintable(menu->text()));
        QVERIFY2(letters.emplace(letter, menu->text()).second, qPrintable(menu->text()));
    }
    for (QWidget* control : Control<QWidget>("face")->findChildren<QWidget*>()) {
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
        if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy()) {
            if (label->buddy() == Control<QWidget>("view")) continue;  // the hint
            text = label->text();
        }
        if (text.isEmpty()) continue;
        const QChar letter = letterOf(text);
        QVERIFY2(!letter.isNull(), qPrintable(text));
        QVERIFY2(letters.emplace(letter, text).second,
                 qPrintable(text + " and " + letters[letter]));
    }
    QTest::keyClick(window_.get(), Qt::Key_K, Qt::AltModifier);
    QTRY_VERIFY(Control<QWidget>("strengthEdit")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    QCOMPARE(Pond().Settings().strength, 30);
    QTest::keyClick(window_.get(), Qt::Key_Q, Qt::AltModifier);
    QTRY_VERIFY(Control<QRadioButton>("squareObstacleButton")->isChecked());
    QCOMPARE(Pond().Settings().obstacle, kt::omSquare);
}

void WindowTest::hintFollowsTheMode() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* hint = Control<QLabel>("hintLabel");
    auto* view = Control<TWaterView>("view");
    QCOMPARE(hint->text(), QString(kt::kHintText));
    QTest::mouseClick(Control<QCheckBox>("drawWallsBox"), Qt::LeftButton, {}, QPoint(8, 8));
    QCOMPARE(hint->text(), QString(kt::kWallsHintText));
    // While the right button erases, the hint says so.
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(hint->text(), QString(kt::kErasingHintText));
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(hint->text(), QString(kt::kWallsHintText));
    // The hint grows to its lines, never over the reset button.
    QVERIFY(hint->geometry().bottom() < Control<QPushButton>("resetButton")->y());
    QVERIFY(hint->height() >= hint->heightForWidth(hint->width()));
    Control<QPushButton>("loadPictureButton")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(view->hasFocus());
    QCOMPARE(hint->text(), QString(kt::kKeyboardWallsHintText));
    QTest::keyClick(window_.get(), Qt::Key_W, Qt::AltModifier);
    QTRY_COMPARE(hint->text(), QString(kt::kHintText));
}

// While the timer stands, what the user changes shows at once, and "Bild
// speichern …" saves what shows, as the runner writes it.
void WindowTest::pausedChangesShowAtOnce() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto* view = Control<TWaterView>("view");
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(256, 256));
    RunTicks(40);
    QTest::mouseClick(Control<QPushButton>("pauseButton"), Qt::LeftButton);
    const auto shownNow = [this] {
        return std::vector<std::uint8_t>(Pond().Shown().Bytes().begin(),
                                         Pond().Shown().Bytes().end());
    };
    std::vector<std::uint8_t> before = shownNow();
    QTest::mouseClick(Control<QRadioButton>("squareObstacleButton"), Qt::LeftButton, {},
                      QPoint(8, 8));
    QVERIFY(shownNow() != before);
    QVERIFY(Pond().ShowsFrame());
    ReplayedByTheRunner(folder.path());

    before = shownNow();
    QTest::mouseClick(Control<QCheckBox>("drawWallsBox"), Qt::LeftButton, {}, QPoint(8, 8));
    Stroke(Qt::LeftButton, {{60, 60}, {60, 400}});
    QVERIFY(shownNow() != before);
    before = shownNow();
    QTest::mouseClick(Control<QCheckBox>("plainBackgroundBox"), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(shownNow() != before);
    // The plain background under the same water, the walls and the square on it.
    QVERIFY(Pond().ShowsFrame());
    QCOMPARE(window_->session()->Ticks(), 40u);
    ReplayedByTheRunner(folder.path());
}

void WindowTest::undoAndRedoReplayByTheRunner() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    const auto walls = [this] {
        const auto cells = Pond().Walls().Cells();
        return std::vector<bool>(cells.begin(), cells.end());
    };
    const std::vector<bool> none = walls();
    QTest::mouseClick(Control<QCheckBox>("drawWallsBox"), Qt::LeftButton, {}, QPoint(8, 8));
    Stroke(Qt::LeftButton, {{100, 100}, {100, 300}});
    const std::vector<bool> first = walls();
    RunTicks(5);
    Stroke(Qt::LeftButton, {{300, 100}, {300, 300}});
    const std::vector<bool> second = walls();
    QTest::mouseClick(Control<QRadioButton>("slitObstacleButton"), Qt::LeftButton, {},
                      QPoint(8, 8));
    Control<QSpinBox>("dampingEdit")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    QCOMPARE(Pond().Settings().damping, 12);

    const auto press = [this](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(window_.get(), Qt::Key_Z, modifiers);
    };
    press(Qt::ControlModifier);
    QCOMPARE(Pond().Settings().damping, 2);
    QCOMPARE(Control<QSpinBox>("dampingEdit")->value(), 2);
    press(Qt::ControlModifier);
    QVERIFY(Control<QRadioButton>("wallsObstacleButton")->isChecked());
    press(Qt::ControlModifier);
    QVERIFY(walls() == first);
    press(Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(walls() == second);
    RunTicks(5);
    ReplayedByTheRunner(folder.path());

    window_->findChild<QAction*>("clearWallsAction")->trigger();
    QVERIFY(walls() == none);
    RunTicks(3);
    press(Qt::ControlModifier);
    QVERIFY(walls() == second);
    ReplayedByTheRunner(folder.path());
}

void WindowTest::helpAndAboutAreAtHand() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_F1);
    QDialog* help = nullptr;
    QTRY_VERIFY((help = window_->findChild<QDialog*>("helpDialog")) != nullptr);
    const QString text = help->findChild<QTextBrowser*>("helpText")->toPlainText();
    for (const char* mentioned :
         {"Strg+Z", "Wände zeichnen", "Szenario", "Pfeiltasten", "F11", "obstacle slit"}) {
        QVERIFY2(text.contains(mentioned), mentioned);
    }
    help->close();
    QAction* about = nullptr;
    for (QAction* action : window_->findChildren<QAction*>()) {
        if (action->text() == kt::kAboutLabel) about = action;
    }
    QVERIFY(about != nullptr);
    about->trigger();
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = window_->findChild<QMessageBox*>("aboutBox")) != nullptr);
    QVERIFY(box->text().contains(kt::ActiveKernels().name));
    QVERIFY(box->text().contains("MIT"));
    box->close();
}

// A lesson: a picture loaded from a folder, walls drawn, the session saved
// into that folder. The folder moved elsewhere, its scenario opens with its
// picture, wherever the program was started.
void WindowTest::lessonFolderMovesAsAWhole() {
    QTemporaryDir place;
    QVERIFY(place.isValid());
    const QString lesson = place.filePath("stunde");
    QVERIFY(QDir().mkpath(lesson));
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(qRgb(200, 120, 40));
    QVERIFY(image.save(lesson + "/hopper.png"));
    QVERIFY(LoadPicture(lesson + "/hopper.png"));
    QTest::mouseClick(Control<QCheckBox>("drawWallsBox"), Qt::LeftButton, {}, QPoint(8, 8));
    Stroke(Qt::LeftButton, {{100, 100}, {100, 400}});
    RunTicks(3);
    QVERIFY(window_->saveScenario(lesson + "/stunde1.txt"));
    // Its picture by the name it has in the folder, in a `picture` line or
    // in the state the session is saved as.
    const std::vector<kt::TCommand> saved =
        kt::ParseScenario(Read(lesson + "/stunde1.txt").toStdString());
    QVERIFY(std::any_of(saved.begin(), saved.end(), [](const kt::TCommand& command) {
        return (command.kind == kt::TCommandKind::Picture && command.path == "hopper.png") ||
               (command.kind == kt::TCommandKind::State &&
                command.state->pictureName == "hopper.png");
    }));
    const std::vector<std::uint8_t> shown(Pond().Shown().Bytes().begin(),
                                          Pond().Shown().Bytes().end());

    QVERIFY(QDir().rename(lesson, place.filePath("verschoben")));
    QVERIFY(OpenScenario(place.filePath("verschoben/stunde1.txt")));
    // Saved as what was done, it plays a tick at each of the timer's; saved
    // as its state, it is there at once.
    for (int i = 0; i < 10 && window_->session()->Ticks() < 3; ++i) RunTicks(1);
    QVERIFY(window_->findChild<QMessageBox*>("messageBox") == nullptr);
    QVERIFY(Pond().HasOwnPicture());
    QCOMPARE(window_->session()->Ticks(), 3u);
    QVERIFY(std::equal(shown.begin(), shown.end(), Pond().Shown().Bytes().begin()));
}

// "Bild speichern …" and "GIF speichern …" at the size shown write what the
// runner writes with --scale.
void WindowTest::scaledPicturesAreTheRunners() {
#ifndef KT_CLI_PATH
    QSKIP("the runner is not built");
#else
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(300, 200));
    auto* record = Control<QPushButton>("recordButton");
    QTest::mouseClick(record, Qt::LeftButton);
    const std::uint64_t first = window_->session()->Ticks() + 1;
    RunTicks(30);
    QTest::mouseClick(record, Qt::LeftButton);
    const int scale = Control<TWaterView>("view")->cellPixels();
    QVERIFY(window_->savePicture(folder.filePath("window.png"), scale));
    QVERIFY(Finished(&TPondWindow::gifSaved,
                     [&] { window_->saveGif(folder.filePath("window.gif"), scale); }));
    QVERIFY(window_->saveScenario(folder.filePath("session.txt")));
    QCOMPARE(RunCli(folder.path(),
                    {"--scale", QString::number(scale), "--gif", "cli.gif", "--every", "7", "--fps",
                     "50", "--gif-from", QString::number(first), "session.txt"}),
             0);
    WriteTestFile(folder.filePath("frame.txt"),
                  Read(folder.filePath("session.txt")) + "save-frame cli.png\n");
    QCOMPARE(RunCli(folder.path(), {"--scale", QString::number(scale), "frame.txt"}), 0);
    QCOMPARE(QImage(folder.filePath("window.png")).size(), QSize(256 * scale, 256 * scale));
    QVERIFY(Read(folder.filePath("window.png")) == Read(folder.filePath("cli.png")));
    QVERIFY(Read(folder.filePath("window.gif")) == Read(folder.filePath("cli.gif")));
#endif
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
