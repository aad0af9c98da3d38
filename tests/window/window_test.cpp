// The window on Qt's offscreen platform: layout, texts, and what each event
// does to the pond.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "pond_window.h"
#include "render/backgrounds.h"
#include "sim/drop.h"
#include "water_view.h"

using kt::THeightField;

// QtTest runs the private slots in the order declared, with init and cleanup around each test and
// around each row of a test that has a _data slot. Every row therefore starts with a fresh window
// and calm water, and nothing carries over from one to the next.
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
    void sameEventsAsThePondEvents();
    void obstacleButtonsChooseTheirObstacle();
    void startsAwakeForTheFirstFrame();
    void timerSleepsOnCalmWater_data();
    void timerSleepsOnCalmWater();
    void calmWaterCostsNoRepaint();

private:
    template <typename T>
    T* Control(const char* name) {
        // Searches the window's children at any depth by object name and type. The name must exist
        // with that type, as an assertion, not a test failure, guards it.
        T* control = window_->findChild<T*>(name);
        Q_ASSERT(control != nullptr);
        return control;
    }
    const kt::TPond& Pond() const { return *window_->pond(); }
    // Serves `ticks` ticks of the timer, as its expiry would.
    void RunTicks(int ticks);
    // Serves ticks while the timer runs, at most `limit`; returns how many.
    int TicksUntilAsleep(int limit);

    std::unique_ptr<TPondWindow> window_;
    QTimer* timer_ = nullptr;
    int tickInterval_ = 0;  // the timer's interval as the window set it
};

void WindowTest::init() {
    window_ = std::make_unique<TPondWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Most tests look at one event's work: the clock runs only when asked.
    // The window still starts and stops the timer, but it never expires.
    timer_ = window_->findChild<QTimer*>("tickTimer");
    QVERIFY(timer_ != nullptr);
    // Read before the next line overwrites it: windowProperties checks this value and
    // calmWaterCostsNoRepaint puts it back.
    tickInterval_ = timer_->interval();
    // A day is longer than any test takes. A running QTimer stays active when its interval
    // changes, so isActive() still tells whether the window wants ticks.
    timer_->setInterval(24 * 3600 * 1000);
}

void WindowTest::cleanup() {
    // The timer belongs to the window and goes with it; timer_ is valid again only once the next
    // init has looked it up.
    window_.reset();
}

void WindowTest::RunTicks(int ticks) {
    // QTimer's timeout is a private signal that only the timer can emit, so it is raised by name.
    // The connected slots run at once, even when the timer is stopped, which is why
    // TicksUntilAsleep asks isActive() before each tick.
    for (int i = 0; i < ticks; ++i) QVERIFY(QMetaObject::invokeMethod(timer_, "timeout"));
}

int WindowTest::TicksUntilAsleep(int limit) {
    int ticks = 0;
    // Returns 0 if the timer sleeps already. A result equal to `limit` leaves open whether it fell
    // asleep on the last tick, so callers need a result below the limit or a look at isActive().
    for (; ticks < limit && timer_->isActive(); ++ticks) RunTicks(1);
    return ticks;
}

void WindowTest::windowProperties() {
    QCOMPARE(window_->windowTitle(), QString("Kieselteich"));
    QCOMPARE(window_->size(), QSize(694, 537));
    // Minimum and maximum equal to the size itself mean that the window cannot be resized, which
    // the fixed places in controlPlaces_data rely on.
    QCOMPARE(window_->minimumSize(), QSize(694, 537));
    QCOMPARE(window_->maximumSize(), QSize(694, 537));
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window_->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(window_->font().pixelSize(), 12);
    QCOMPARE(window_->font().family(), QString("Verdana"));
    QVERIFY(!window_->windowIcon().isNull());
    // The saved interval is compared, since init has already replaced the timer's own.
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
    // Places are relative to the control's parent, as geometry() gives them. The view's text is
    // never compared, because it is none of the kinds that controlPlaces reads a text from.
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
    row("resetButton", QRect(544, 248, 126, 25), "Zurücksetzen");
}

void WindowTest::controlPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QWidget* control = window_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), place);
    QVERIFY(control->isVisible());
    // At most one of the three casts succeeds. QAbstractButton covers the check box, the radio
    // buttons and the push button alike.
    if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) QCOMPARE(button->text(), text);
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
    QVERIFY(!spin->hasFrame());
    QVERIFY(!(spin->focusPolicy() & Qt::TabFocus));
    // Typing does nothing; the arrow keys step; the page keys and the wheel do not.
    const int start = spin->value();
    spin->setFocus();
    QTest::keyClicks(spin, "7");
    QCOMPARE(spin->value(), start);
    QTest::keyClick(spin, Qt::Key_PageUp);
    QCOMPARE(spin->value(), start);
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), start + 1);
    QTest::keyClick(spin, Qt::Key_Down);
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(spin->value(), start - 1);
    // Ctrl held, by key or on a spin button, still steps by exactly one.
    QTest::keyClick(spin, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(spin->value(), start);
    // The style is asked where it draws the up button, so the click hits it under whatever style
    // the test runs with. By default Qt makes a step with Ctrl ten times as large, which is what
    // these two checks rule out.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxUp;
    const QRect up =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::ControlModifier, up.center());
    QCOMPARE(spin->value(), start + 1);
    // No context menu, whose entries could change the value.
    QWidget* menu = nullptr;
    // A menu opened modally would hold up sendEvent in an event loop of its own. The timer fires
    // inside that loop, records the menu and closes it, so the test goes on and fails below
    // instead of hanging.
    QTimer::singleShot(0, [&] {
        menu = QApplication::activePopupWidget();
        if (menu) menu->close();
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              spin->mapToGlobal(QPoint(5, 5)));
    // The line edit inside the spin box has a context menu of its own, so both receive the
    // request.
    QApplication::sendEvent(spin->findChild<QLineEdit*>(), &request);
    QApplication::sendEvent(spin, &request);
    // Serves the single shot if no menu's loop has done so. It must fire before the function
    // returns, as it holds `menu` by reference.
    QApplication::processEvents();
    QVERIFY(menu == nullptr);
    spin->setValue(maximum + 5);
    QCOMPARE(spin->value(), maximum);
}

void WindowTest::startsShowingTheTexture() {
    QVERIFY(!Pond().Settings().plainBackground);
    QCOMPARE(Pond().Radius(), 20);
    // The control counts in thousandths: the 2 it shows at the start is a damping of 0.002.
    QCOMPARE(Pond().Damping(), 0.002f);
    QVERIFY(Pond().CurField() == THeightField{});
    QVERIFY(Pond().OldField() == THeightField{});
    // No tick has been forced yet, so the picture is the background itself and not a composed
    // frame.
    QVERIFY(Pond().Shown() == kt::TexturedPicture());
    QVERIFY(Control<QRadioButton>("noneObstacleButton")->isChecked());
    QVERIFY(!Control<QCheckBox>("plainBackgroundBox")->isChecked());
}

void WindowTest::viewShowsEachPixelAsTwoByTwo() {
    auto* view = Control<TWaterView>("view");
    // Equal addresses, not just equal bytes: the view's image lies over the pond's own picture, so
    // a new frame needs no copy to reach the view.
    QCOMPARE(view->picture().constBits(), Pond().Shown().Row(0));  // composed in place
    // In this format a pixel reads back with full alpha, just as qRgb makes it, so the picture's
    // fourth bytes play no part.
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(512, 512));
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            // Four bytes make a pixel, and two columns and two rows of the view share one. View
            // position (301, 150) reads row 75 from byte 600 on.
            const std::uint8_t* p = Pond().Shown().Row(y / 2) + 4 * (x / 2);
            QCOMPARE(shown.pixel(x, y), qRgb(p[kt::kRed], p[kt::kGreen], p[kt::kBlue]));
        }
    }
}

void WindowTest::pressStampsAtTheHalvedPosition_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("position");
    // The odd positions show that halving rounds down: 301 becomes column 150, and 257 becomes row
    // 128.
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
    // Radius 20 is the strength at the start; 16 is the height that a press stamps.
    kt::StampDrop(expected, position.x() / 2, position.y() / 2, 20, 16);
    QVERIFY(Pond().OldField() == expected);
    // A press writes into OldField alone. CurField takes up the drop only when a tick runs the
    // wave step.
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
    // The release comes where the last move ended and must add no third drop; `expected` holds
    // just the press and the move.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(-3, 61));
    THeightField expected{};
    kt::StampDrop(expected, 50, 50, 20, 16);
    // Integer division rounds towards zero, so -3 halves to -1; rounding down would give -2 and
    // another drop.
    kt::StampDrop(expected, -1, 30, 20, 16);
    QVERIFY(Pond().OldField() == expected);
    // The drop's centre lies one column outside the field. Column 0, next to it, still gets 15 of
    // the 16, so a drop over the edge is cut off there, not left out.
    QCOMPARE(kt::GetCell(Pond().OldField(), 0, 30), 15);
}

void WindowTest::moveWithoutButtonStampsNothing() {
    auto* view = Control<TWaterView>("view");
    // A click is a press and a release, so the button is up again when the move arrives.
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
    // Radius 1 leaves only the centre at full height: (201, 99) in the view is cell (100, 49).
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
    // The click alone leaves CurField and the picture as they were; the ticks carry the drop into
    // CurField and compose the frame that differs from the background.
    RunTicks(3);
    QVERIFY(Pond().CurField() != THeightField{});
    QVERIFY(Pond().Shown() != Pond().Background());
}

void WindowTest::checkBoxChangesBackgroundUnderTheWaves() {
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(256, 256));
    RunTicks(2);
    // Copies, because the comparison after the click needs the heights as they were before it.
    const THeightField cur = Pond().CurField();
    const THeightField old = Pond().OldField();
    auto* plain = Control<QCheckBox>("plainBackgroundBox");
    QTest::mouseClick(plain, Qt::LeftButton);
    QVERIFY(plain->isChecked());
    QVERIFY(Pond().Settings().plainBackground);
    QVERIFY(Pond().Background() == kt::PlainPicture());
    // The new background shows at once and without waves; the next tick composes them over it
    // again.
    QVERIFY(Pond().Shown() == kt::PlainPicture());
    QVERIFY(Pond().CurField() == cur);
    QVERIFY(Pond().OldField() == old);
    RunTicks(1);
    QVERIFY(Pond().Shown() != kt::PlainPicture());  // the waves go on over the new picture
    QTest::mouseClick(plain, Qt::LeftButton);
    QVERIFY(Pond().Background() == kt::TexturedPicture());
}

void WindowTest::resetShowsBackgroundAndClearsTheWater() {
    // With an obstacle chosen, the frames before the reset contain it, so the comparison after the
    // reset also shows that it is gone.
    Control<QRadioButton>("squareObstacleButton")->setChecked(true);
    QTest::mouseClick(Control<TWaterView>("view"), Qt::LeftButton, {}, QPoint(100, 400));
    RunTicks(2);
    QVERIFY(Pond().Shown() != Pond().Background());
    QTest::mouseClick(Control<QPushButton>("resetButton"), Qt::LeftButton);
    QVERIFY(Pond().Shown() == Pond().Background());  // no obstacle until the next frame
    QVERIFY(Pond().CurField() == THeightField{});
    QVERIFY(Pond().OldField() == THeightField{});
}

// The window forwards every event to the pond's events and adds no rule of
// its own: the same sequence given to both leaves the same bytes.
void WindowTest::sameEventsAsThePondEvents() {
    // A second pond, driven by hand with the calls that the window should make. Each action below
    // is therefore written twice, and the two must stay in the same order.
    kt::TPondEvents events;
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
        // The length comes from the view's image, so the pond's picture must hold at least as many
        // bytes.
        QVERIFY2(std::equal(shown.constBits(), shown.constBits() + shown.sizeInBytes(),
                            events.Pond().Shown().Bytes().begin()),
                 when);
    };
    auto ticks = [&](int count) {
        // The two ponds share no water, so one may run all its ticks before the other starts.
        RunTicks(count);
        for (int i = 0; i < count; ++i) events.Tick();
    };

    auto* strength = Control<QSpinBox>("strengthEdit");
    auto* damping = Control<QSpinBox>("dampingEdit");
    strength->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(strength, Qt::Key_Up);
    damping->setFocus();
    QTest::keyClick(damping, Qt::Key_Down);
    // Each key press changes one editor by one, but the pond receives both values every time:
    // three Ups give 21, 22 and 23 with damping 2, then one Down gives 23 and 1.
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
    // Positions go over in view pixels, unhalved, and the move after the release goes over too:
    // halving and ignoring moves without a button are the pond events' work.
    events.Press(101, 200);
    events.Move(150, 40);
    events.Release();
    events.Move(300, 300);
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
    // Press takes no button, so a right click leaves the same bytes as a left one.
    events.Press(400, 100);
    events.Release();
    ticks(4);
    compare("after a right click and the slit");

    click(Control<QPushButton>("resetButton"));
    events.ResetWater();
    compare("after the reset");
    QTest::mouseClick(view, Qt::MiddleButton, {}, QPoint(256, 256));
    events.Press(256, 256);
    events.Release();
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
    QCOMPARE(buttons->buttons().size(), kt::kObstacleModes);
    for (int mode = kt::kObstacleModes - 1; mode >= 0; --mode) {
        // A button's id in the group is the obstacle mode itself, which also picks its label from
        // kObstacles. Reordering the modes or the buttons must keep the three together.
        QAbstractButton* button = buttons->button(mode);
        QCOMPARE(button->text(), QString(kt::kObstacles[mode].label));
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
    // `before` brings the window into a state and may be empty; the window then falls asleep again
    // before `event` is given. Both are keys of the map in timerSleepsOnCalmWater, where an
    // unknown name throws.
    row("press", "", "press", true);
    // The press outside holds the button without stirring the water, so it is the move into the
    // view that stamps and wakes the window.
    row("move, button held", "press outside", "move", true);
    row("move, no button", "", "move", false);
    row("release", "press outside", "release", false);
    // Strength and damping change nothing on calm water; they count only for later drops and
    // waves.
    row("strength", "", "strength", false);
    row("damping", "", "damping", false);
    row("check box", "", "check box", true);
    row("check box back", "check box", "check box", true);
    row("other obstacle", "", "square", true);
    row("same obstacle", "", "no obstacle", false);
    // Reset wakes even calm water, since it shows the bare background and one tick is owed to
    // compose the frame.
    row("reset", "", "reset", true);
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
        // As Qt reports it, `button` is the one that caused the event and `buttons` are those
        // still held after it: none for the release, the left one for a move in a drag.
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
    };

    // The start shows the background as it is: one tick composes the frame
    // (the real clock may have served it already).
    QVERIFY(TicksUntilAsleep(1) <= 1);
    // The call above returns 0 or 1 in either case; this check tells that the timer did stop.
    QVERIFY(!timer_->isActive());
    if (!before.isEmpty()) {
        events.at(before)();
        // Water that was stirred is found calm within 64 ticks.
        QVERIFY(TicksUntilAsleep(100) < 100);
    }
    QVERIFY(Pond().Still());
    // A copy, because later frames are composed into the same bytes.
    const std::vector<std::uint8_t> shown(Pond().Shown().Bytes().begin(),
                                          Pond().Shown().Bytes().end());
    const THeightField old = Pond().OldField();
    // Stopped by hand, so that finding it active later means that something after this point asked
    // for a repaint.
    repaintTimer->stop();

    events.at(event)();
    // Checked before any tick: the event itself must start the timer, since a sleeping timer would
    // never get to do it.
    QCOMPARE(timer_->isActive(), wakes);
    // The timer and the pond have to agree: it runs exactly when the pond is not still.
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
    // A window of its own, as init's may already have had its first tick while waiting to be
    // exposed. Here the event loop does not run before the tick given by hand, so the real clock
    // cannot come first.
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
            // False lets the event go on to the view, which still paints. The counter ends before
            // the view does, and Qt drops a filter that is destroyed.
            return false;
        }
    } counter;
    auto* view = Control<TWaterView>("view");
    auto* repaintTimer = window_->findChild<QTimer*>("repaintTimer");
    view->installEventFilter(&counter);
    timer_->setInterval(tickInterval_);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(256, 256));
    // Runs the event loop until the condition holds or a timeout fails the test, so the real timer
    // serves these ticks.
    QTRY_VERIFY(Pond().Shown() != Pond().Background());
    QTest::mouseClick(Control<QPushButton>("resetButton"), Qt::LeftButton);
    QTRY_VERIFY(!timer_->isActive() && !repaintTimer->isActive());
    QVERIFY(Pond().Still());
    // Lets a paint that is already on its way arrive before the count is set to zero.
    QTest::qWait(20);
    counter.paints = 0;
    // 200 ms have room for about 66 ticks of 3 ms, so a timer still running would have had ample
    // time to cause a paint.
    QTest::qWait(200);
    QCOMPARE(counter.paints, 0);
    QVERIFY(!timer_->isActive());

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 100));
    // Shows that the filter does count paints; without this, the zero above could come from a
    // counter that sees nothing.
    QTRY_VERIFY(counter.paints > 0);
    QVERIFY(timer_->isActive());
}

// Supplies main with a QApplication but does not choose the platform, so offscreen must be set
// from outside. The moc output is included below because the Q_OBJECT class is defined in a source
// file, not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
