// The ripple tank in the window, on Qt's offscreen platform: its panel, a
// window of its own that leaves the main one as it was; its controls
// driving the session and showing it back; the marks on the view; the
// instruments' files; slow motion; the examples built in.
#include <QAccessible>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "instrument_graphs.h"
#include "pond/controls.h"
#include "pond_window.h"
#include "program_settings.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"
#include "tank_panel.h"
#include "tests/app/stopped_clock.h"
#include "tests/app/test_files.h"
#include "water_view.h"

class WindowTankTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panelIsHiddenAndTheWindowUnchanged();
    void panelComesByItsEntryAndIsRemembered();
    void panelControlsAreNamedAndReachable();
    void marksShowOnlyWithThePanel();
    void editorsTakeTheLanguagesRanges_data();
    void editorsTakeTheLanguagesRanges();
    void toolsAreOneAtATime();
    void sourcePlacedAndDraggedReplays();
    void controlsChangeTheTankAndUndoShowsItBack();
    void controlsFollowAnOpenedScenario();
    void instrumentsSaveTheirCsv();
    void aTankToolOpenedShowsThePanel();
    void slowMotionCountsInTheLongScenarioQuestion();
    void slowMotionSpacesTheTicks_data();
    void slowMotionSpacesTheTicks();
    void exampleFromTheMenuIsItsFile_data();
    void exampleFromTheMenuIsItsFile();

private:
    template <typename T>
    T* Control(const char* name) const {
        T* control = window_->findChild<T*>(name);
        Q_ASSERT(control != nullptr);
        return control;
    }
    const kt::TSession& Session() const { return *window_->session(); }
    void RunTicks(int ticks);
    void ActivateWindow();
    void ShowPanel();
    // Clicks a check box, option button or push button as a user does.
    static void Click(QAbstractButton* button);
    // The view's pixels as it paints them now.
    QImage Painted() const;
    // The window's water and tank against `other`'s.
    void ExpectSameWater(const kt::TSession& other) const;

    std::unique_ptr<TPondWindow> window_;
    QTimer* timer_ = nullptr;
};

void WindowTankTest::init() {
    QStandardPaths::setTestModeEnabled(true);
    TProgramSettings().clear();
    window_ = std::make_unique<TPondWindow>();
    timer_ = ShowWithStoppedClock(*window_);
    QVERIFY(timer_ != nullptr);
}

void WindowTankTest::cleanup() {
    window_.reset();
}

void WindowTankTest::RunTicks(int ticks) {
    for (int i = 0; i < ticks; ++i) QVERIFY(QMetaObject::invokeMethod(timer_, "timeout"));
}

void WindowTankTest::ActivateWindow() {
    // The main window counts as active while its panel is: asked for itself.
    window_->windowHandle()->requestActivate();
    QTRY_COMPARE(QApplication::activeWindow(), window_.get());
}

void WindowTankTest::ShowPanel() {
    ActivateWindow();
    QTest::keyClick(window_.get(), Qt::Key_F9);
    auto* panel = Control<TTankPanel>("tankPanel");
    QVERIFY(QTest::qWaitForWindowExposed(panel));
}

void WindowTankTest::Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

QImage WindowTankTest::Painted() const {
    return Control<TWaterView>("view")->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void WindowTankTest::ExpectSameWater(const kt::TSession& other) const {
    QCOMPARE(Session().Ticks(), other.Ticks());
    QVERIFY(Session().Settings() == other.Settings());
    QVERIFY(Session().Pond().CurField() == other.Pond().CurField());
    QVERIFY(Session().Pond().OldField() == other.Pond().OldField());
}

// Hidden, the panel changes nothing: the window keeps its size and places,
// the view shows the water alone.
void WindowTankTest::panelIsHiddenAndTheWindowUnchanged() {
    auto* panel = Control<TTankPanel>("tankPanel");
    QVERIFY(!panel->isVisible());
    QVERIFY(panel->isWindow());
    QVERIFY(!Control<QAction>("tankAction")->isChecked());
    QVERIFY(!Control<TWaterView>("view")->tankShown());
    QCOMPARE(window_->width(), 694);
    QCOMPARE(Control<TWaterView>("view")->geometry(), QRect(8, 11, 512, 512));
    QCOMPARE(Session().Settings(), kt::TSettings{});
    QCOMPARE(timer_->timerType(), Qt::PreciseTimer);
    // The main window's obstacles stay its four; "Spaltblende" stands in the panel.
    QCOMPARE(Control<QButtonGroup>("obstacleButtons")->buttons().size(), kt::kObstacleButtons);
    QCOMPARE(Control<QRadioButton>("barrierObstacleButton")->window(), panel);
}

void WindowTankTest::panelComesByItsEntryAndIsRemembered() {
    const QSize size = window_->size();
    ShowPanel();
    auto* panel = Control<TTankPanel>("tankPanel");
    QVERIFY(Control<QAction>("tankAction")->isChecked());
    QVERIFY(Control<TWaterView>("view")->tankShown());
    QCOMPARE(window_->size(), size);
    // Closing the panel's window clears the entry.
    panel->close();
    QVERIFY(!Control<QAction>("tankAction")->isChecked());
    QVERIFY(!Control<TWaterView>("view")->tankShown());
    // Shown when the window closes, it shows in the next run.
    Control<QAction>("tankAction")->trigger();
    QVERIFY(panel->isVisible());
    QVERIFY(window_->close());
    window_ = std::make_unique<TPondWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_VERIFY(Control<TTankPanel>("tankPanel")->isVisible());
    QVERIFY(Control<QAction>("tankAction")->isChecked());
    Control<QAction>("tankAction")->trigger();
    QVERIFY(window_->close());
    window_ = std::make_unique<TPondWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QVERIFY(!Control<TTankPanel>("tankPanel")->isVisible());
}

// Each control is named for assistive tools, by its text or the label
// beside it, and has an Alt letter of its own in the panel's window; Tab
// goes through them in the order they stand.
void WindowTankTest::panelControlsAreNamedAndReachable() {
    ShowPanel();
    auto* panel = Control<TTankPanel>("tankPanel");
    std::set<QChar> letters;
    for (auto* label : panel->findChildren<QLabel*>()) {
        if (label->buddy() == nullptr) continue;
        const qsizetype at = label->text().indexOf('&');
        QVERIFY2(at >= 0, qPrintable(label->text()));
        QVERIFY2(letters.insert(label->text().at(at + 1).toLower()).second,
                 qPrintable(label->text()));
        // Labelled by it: a spin editor takes its name from it, a choice
        // (on Linux) is named by its choice and labelled by the relation.
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(label->buddy());
        const auto labels = control->relations(QAccessible::Label);
        QVERIFY(std::any_of(labels.begin(), labels.end(), [label](const auto& relation) {
            return relation.first->object() == label;
        }));
        if (qobject_cast<QSpinBox*>(label->buddy())) {
            QCOMPARE(control->text(QAccessible::Name), QString(label->text()).remove('&'));
        }
    }
    for (auto* button : panel->findChildren<QAbstractButton*>()) {
        const qsizetype at = button->text().indexOf('&');
        QVERIFY2(at >= 0, qPrintable(button->text()));
        QVERIFY2(letters.insert(button->text().at(at + 1).toLower()).second,
                 qPrintable(button->text()));
    }
    QCOMPARE(letters.size(), std::size_t{16});

    const QStringList expected = {
        "sourcesToolBox",        "probeToolBox",     "screenToolBox",   "periodEdit",
        "amplitudeEdit",         "phaseEdit",        "planeWaveChoice", "edgesChoice",
        "barrierObstacleButton", "barrierPlaceEdit", "slitsEdit",       "slitWidthEdit",
        "slitSpacingEdit",       "slowMotionChoice", "saveProbeButton", "saveScreenButton"};
    QStringList chain;
    QWidget* widget = Control<QWidget>("sourcesToolBox");
    do {
        if (widget->focusPolicy() & Qt::TabFocus && widget->parentWidget() == panel) {
            chain << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (chain.size() < expected.size() && widget != Control<QWidget>("sourcesToolBox"));
    QCOMPARE(chain, expected);

    // Alt and a letter reach a control in the panel; the menus' keys work there too.
    panel->windowHandle()->requestActivate();
    QTRY_COMPARE(QApplication::activeWindow(), panel);
    QTest::keyClick(panel, Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(Control<QWidget>("periodEdit")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(Session().Oscillation().period, kt::TOscillation{}.period + 1);
    QTest::keyClick(panel, Qt::Key_Q, Qt::AltModifier);
    QTRY_VERIFY(Control<QCheckBox>("sourcesToolBox")->isChecked());
    QCOMPARE(Session().Settings().tool, kt::toolSources);
    QTest::keyClick(panel, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(window_->paused());
    QTest::keyClick(panel, Qt::Key_F9);
    QVERIFY(!panel->isVisible());
}

// The sources, the probe, the screen, a ruler and the clock show over the
// water while the panel shows, and never else.
void WindowTankTest::marksShowOnlyWithThePanel() {
    const auto water = [this] {
        const QImage& picture = Control<TWaterView>("view")->picture();
        const int side = Painted().width();
        return picture.scaled(side, side).convertToFormat(QImage::Format_RGB32);
    };
    window_->openExample(3);  // two sources
    RunTicks(5);
    QVERIFY(Painted() == water());
    ShowPanel();
    QVERIFY(Control<TWaterView>("view")->tankShown());
    const QImage marked = Painted();
    const QImage plain = water();
    // A ring about each source; the water elsewhere as it is.
    for (const kt::TPointSource& source : Session().Settings().tank.sources) {
        const QPoint centre(source.x * 2 + 1, source.y * 2 + 1);
        QVERIFY(marked.pixel(centre) == plain.pixel(centre));
        QVERIFY(marked.pixel(centre + QPoint(5, 0)) != plain.pixel(centre + QPoint(5, 0)));
    }
    QVERIFY(marked.pixel(400, 100) == plain.pixel(400, 100));
    Control<QAction>("tankAction")->trigger();
    QVERIFY(Painted() == water());
}

void WindowTankTest::editorsTakeTheLanguagesRanges_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("start");
    const kt::TOscillation oscillation;
    const kt::TBarrier barrier;
    const auto row = [](const char* name, int minimum, int maximum, int start) {
        QTest::newRow(name) << name << minimum << maximum << start;
    };
    row("periodEdit", kt::kLeastPeriod, kt::kMostPeriod, oscillation.period);
    row("amplitudeEdit", 1, kt::kMostAmplitude, oscillation.amplitude);
    row("phaseEdit", 0, kt::kMostPhase, oscillation.phase);
    row("barrierPlaceEdit", kt::kLeastBarrierColumn, kt::kMostBarrierColumn, barrier.x);
    row("slitsEdit", 1, kt::kMostSlits, barrier.slits);
    row("slitWidthEdit", 1, kt::kMostSlitWidth, barrier.width);
    row("slitSpacingEdit", 0, kt::kMostSlitSpacing, barrier.spacing);
}

// Each editor offers what its scenario line takes, from the session's start;
// its ends reach the session as they are.
void WindowTankTest::editorsTakeTheLanguagesRanges() {
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, start);
    ShowPanel();
    auto* edit = Control<QSpinBox>(qPrintable(name));
    QCOMPARE(edit->minimum(), minimum);
    QCOMPARE(edit->maximum(), maximum);
    QCOMPARE(edit->value(), start);
    const auto reached = [this, &name] {
        const kt::TOscillation& oscillation = Session().Oscillation();
        const kt::TBarrier& barrier = Session().Settings().tank.barrier;
        const std::map<QString, int> values = {
            {"periodEdit", oscillation.period},  {"amplitudeEdit", oscillation.amplitude},
            {"phaseEdit", oscillation.phase},    {"barrierPlaceEdit", barrier.x},
            {"slitsEdit", barrier.slits},        {"slitWidthEdit", barrier.width},
            {"slitSpacingEdit", barrier.spacing}};
        return values.at(name);
    };
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QCOMPARE(reached(), maximum);
    QTest::keyClick(edit, Qt::Key_Home);
    QCOMPARE(reached(), minimum);
}

// The tank's tools and "Wände zeichnen" are one choice: ticking one clears
// the others, clearing it goes back to dropping pebbles; the hint follows.
void WindowTankTest::toolsAreOneAtATime() {
    ShowPanel();
    auto* hint = Control<QLabel>("hintLabel");
    auto* walls = Control<QCheckBox>("drawWallsBox");
    const std::pair<const char*, kt::TTool> boxes[] = {{"sourcesToolBox", kt::toolSources},
                                                       {"probeToolBox", kt::toolProbe},
                                                       {"screenToolBox", kt::toolScreen}};
    const std::map<kt::TTool, const char*> hints = {{kt::toolSources, kt::kShortSourcesHintText},
                                                    {kt::toolProbe, kt::kShortProbeHintText},
                                                    {kt::toolScreen, kt::kScreenHintText},
                                                    {kt::toolWalls, kt::kWallsHintText},
                                                    {kt::toolDrops, kt::kHintText}};
    const auto expectTool = [&](kt::TTool tool) {
        QCOMPARE(Session().Settings().tool, tool);
        QCOMPARE(walls->isChecked(), tool == kt::toolWalls);
        for (const auto& [name, each] : boxes) {
            QCOMPARE(Control<QCheckBox>(name)->isChecked(), tool == each);
        }
        QCOMPARE(hint->text(), QString(hints.at(tool)));
        // The hint has room for its lines above the reset button.
        QVERIFY(hint->geometry().bottom() < Control<QPushButton>("resetButton")->y());
        QVERIFY(hint->height() >= hint->heightForWidth(hint->width()));
    };
    for (const auto& [name, tool] : boxes) {
        Click(walls);
        expectTool(kt::toolWalls);
        Click(Control<QCheckBox>(name));
        expectTool(tool);
    }
    Click(Control<QCheckBox>("screenToolBox"));
    expectTool(kt::toolDrops);
    // The keys' hint, while the view has the keyboard.
    Click(Control<QCheckBox>("probeToolBox"));
    ActivateWindow();
    Control<QPushButton>("loadPictureButton")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(hint->text(), QString(kt::kShortKeyboardProbeHintText));
    // The tank's tools go with its panel: a press no longer places what would not show.
    Control<QAction>("tankAction")->trigger();
    QCOMPARE(Session().Settings().tool, kt::toolDrops);
    QVERIFY(!Control<QCheckBox>("probeToolBox")->isChecked());
    QCOMPARE(hint->text(), QString(kt::kKeyboardDropsHintText));
}

// A source placed and dragged by the mouse is written down so that the
// session played from its scenario has the same water and tank.
void WindowTankTest::sourcePlacedAndDraggedReplays() {
    ShowPanel();
    auto* view = Control<TWaterView>("view");
    Control<QSpinBox>("periodEdit")->setValue(16);
    Click(Control<QCheckBox>("sourcesToolBox"));
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, 200));
    RunTicks(4);
    QTest::mouseMove(view, QPoint(230, 210));
    QTest::mouseMove(view, QPoint(260, 220));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(260, 220));
    RunTicks(6);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 300));
    RunTicks(20);
    const kt::TSources& sources = Session().Settings().tank.sources;
    QCOMPARE(sources.size(), std::size_t{2});
    QVERIFY(sources.At(130, 110) != nullptr);
    QCOMPARE(sources.At(130, 110)->oscillation.period, 16);
    QVERIFY(!Session().Pond().Still());

    for (const std::string& scenario : {Session().Scenario(), Session().SavedScenario()}) {
        kt::TSession replayed;
        kt::TScenarioPlayer(replayed).Run(kt::ParseScenario(scenario));
        ExpectSameWater(replayed);
    }
    // Shift removes the nearest source.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(102, 302));
    QCOMPARE(Session().Settings().tank.sources.size(), std::size_t{1});

    // Beyond the most sources a press says why nothing is placed.
    for (int i = 1; i <= kt::kMostSources; ++i) {
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(30 * i, 450));
    }
    QCOMPARE(Session().Settings().tank.sources.size(), std::size_t{kt::kMostSources});
    QCOMPARE(Control<QLabel>("statusLabel")->text(),
             QString(kt::kSourcesFullText).replace("{1}", QString::number(kt::kMostSources)));
}

// Each editor and choice sets the session's tank; undo takes each change
// back, and the controls show it.
void WindowTankTest::controlsChangeTheTankAndUndoShowsItBack() {
    ShowPanel();
    // A source and the barrier, so that every number drives something.
    window_->openExample(4);  // double slit
    RunTicks(2);
    struct TCase {
        const char* control;
        Qt::Key key;
        std::function<int(const kt::TSession&)> setting;
        int expected;
    };
    const auto tank = [](const kt::TSession& session) { return session.Settings().tank; };
    const TCase cases[] = {
        {"periodEdit", Qt::Key_PageUp, [&](auto& s) { return tank(s).wave.oscillation.period; },
         22},
        {"amplitudeEdit", Qt::Key_Down, [&](auto& s) { return tank(s).wave.oscillation.amplitude; },
         59},
        {"planeWaveChoice", Qt::Key_Down, [&](auto& s) { return int{tank(s).wave.side}; },
         kt::sideTop},
        {"edgesChoice", Qt::Key_Up, [&](auto& s) { return int{tank(s).edges}; }, kt::edMirroring},
        {"barrierPlaceEdit", Qt::Key_Home, [&](auto& s) { return tank(s).barrier.x; },
         kt::kLeastBarrierColumn},
        {"slitsEdit", Qt::Key_Down, [&](auto& s) { return tank(s).barrier.slits; }, 1},
        {"slitWidthEdit", Qt::Key_End, [&](auto& s) { return tank(s).barrier.width; },
         kt::kMostSlitWidth},
    };
    std::vector<std::pair<kt::TSettings, std::map<QString, QString>>> before;
    const auto shown = [this] {
        std::map<QString, QString> texts;
        for (auto* spin : Control<TTankPanel>("tankPanel")->findChildren<QSpinBox*>()) {
            texts[spin->objectName()] = spin->text();
        }
        for (auto* choice : Control<TTankPanel>("tankPanel")->findChildren<QComboBox*>()) {
            texts[choice->objectName()] = choice->currentText();
        }
        return texts;
    };
    for (const TCase& each : cases) {
        before.emplace_back(Session().Settings(), shown());
        auto* control = Control<QWidget>(each.control);
        control->setFocus();
        QTest::keyClick(control, each.key);
        QVERIFY2(Session().Settings() != before.back().first, each.control);
        QCOMPARE(each.setting(Session()), each.expected);
    }
    // The phase is that of sources placed later: no undo step of its own.
    QTest::keyClick(Control<QWidget>("phaseEdit"), Qt::Key_PageUp);
    QCOMPARE(Session().Oscillation().phase, 10);
    // "Spaltblende" is one of the obstacles: a main window's button clears it.
    Click(Control<QRadioButton>("squareObstacleButton"));
    QVERIFY(!Control<QRadioButton>("barrierObstacleButton")->isChecked());
    Click(Control<QRadioButton>("barrierObstacleButton"));
    QVERIFY(Control<QRadioButton>("barrierObstacleButton")->isChecked());
    QCOMPARE(Session().Settings().obstacle, kt::omBarrier);
    QVERIFY(Control<QButtonGroup>("obstacleButtons")->checkedButton() == nullptr);

    window_->findChild<QAction*>("undoAction")->trigger();
    QVERIFY(Control<QRadioButton>("squareObstacleButton")->isChecked());
    window_->findChild<QAction*>("undoAction")->trigger();
    for (auto step = before.rbegin(); step != before.rend(); ++step) {
        window_->findChild<QAction*>("undoAction")->trigger();
        QVERIFY(Session().Settings() == step->first);
        std::map<QString, QString> expected = step->second;
        expected["phaseEdit"] = "10";
        QCOMPARE(shown(), expected);
    }
}

// A scenario's sources and barrier show in the panel as it plays.
void WindowTankTest::controlsFollowAnOpenedScenario() {
    ShowPanel();
    window_->openExample(3);  // two sources: source 108 128 12 20
    RunTicks(1);
    QCOMPARE(Control<QSpinBox>("periodEdit")->value(), 12);
    QCOMPARE(Control<QSpinBox>("amplitudeEdit")->value(), 20);
    QCOMPARE(Control<QComboBox>("edgesChoice")->currentIndex(), int{kt::edOpen});
    window_->openExample(4);  // double slit: barrier 50 2 13 80, later obstacle barrier
    while (Session().Settings().obstacle != kt::omBarrier && Session().Ticks() < 1000) {
        RunTicks(20);
    }
    QCOMPARE(Control<QSpinBox>("barrierPlaceEdit")->value(), 50);
    QCOMPARE(Control<QSpinBox>("slitSpacingEdit")->value(), 80);
    QVERIFY(Control<QRadioButton>("barrierObstacleButton")->isChecked());
    QCOMPARE(Control<QComboBox>("planeWaveChoice")->currentIndex(), int{kt::sideLeft});
}

// The probe's and the screen's files are their records' CSV, placed by
// their tools; without one there is nothing to save.
void WindowTankTest::instrumentsSaveTheirCsv() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ShowPanel();
    QVERIFY(!Control<QPushButton>("saveProbeButton")->isEnabled());
    QVERIFY(!window_->saveProbe(folder.filePath("none.csv")));
    QVERIFY(!QFile::exists(folder.filePath("none.csv")));
    QCOMPARE(Control<TInstrumentGraph>("probeGraph")->caption(), QString(kt::kNoProbeText));

    window_->openExample(3);
    RunTicks(3);
    auto* view = Control<TWaterView>("view");
    Click(Control<QCheckBox>("probeToolBox"));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(256, 300));
    Click(Control<QCheckBox>("screenToolBox"));
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 360));
    QTest::mouseMove(view, QPoint(400, 360));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(400, 360));
    RunTicks(1);
    QCOMPARE(Control<TInstrumentGraph>("screenGraph")->caption(),
             QString("mittlere Intensität über 1 Takt"));
    RunTicks(39);
    QVERIFY(Control<QPushButton>("saveProbeButton")->isEnabled());
    QCOMPARE(Control<TInstrumentGraph>("probeGraph")->caption(),
             QString("Höhe bei (128, 150) über die Zeit"));
    QCOMPARE(Control<TInstrumentGraph>("screenGraph")->caption(),
             QString("mittlere Intensität über 40 Takte"));
    // Through its button and the file dialog, which gives the name its suffix.
    bool asked = false;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        answer.stop();
        asked = dialog->windowTitle() == "Messpunkt als CSV speichern";
        dialog->setDirectory(folder.path());
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, "probe");
        QTest::keyClick(name, Qt::Key_Return);
    });
    answer.start();
    QTest::mouseClick(Control<QPushButton>("saveProbeButton"), Qt::LeftButton);
    QVERIFY(asked);
    QVERIFY(window_->saveScreen(folder.filePath("screen.csv")));
    QFile probe(folder.filePath("probe.csv"));
    QFile screen(folder.filePath("screen.csv"));
    QVERIFY(probe.open(QIODevice::ReadOnly) && screen.open(QIODevice::ReadOnly));
    QCOMPARE(probe.readAll().toStdString(), Session().Probe()->Csv());
    QCOMPARE(screen.readAll().toStdString(), Session().Screen()->Csv());
    QCOMPARE(Session().Probe()->Heights().size(), std::size_t{40});
    QCOMPARE(Session().Screen()->Cells().size(), std::size_t{151});
}

// A scenario whose tool is one of the tank's shows the panel with it:
// hidden, a press would place sources nobody sees.
void WindowTankTest::aTankToolOpenedShowsThePanel() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("tool.txt");
    WriteTestFile(path, "tool sources\nstep 1\n");
    auto* panel = Control<TTankPanel>("tankPanel");
    QVERIFY(!panel->isVisible());
    QSignalSpy opened(window_.get(), &TPondWindow::fileOpened);
    window_->openScenario(path);
    QVERIFY(!opened.isEmpty() || opened.wait(10'000));
    RunTicks(2);
    QCOMPARE(Session().Settings().tool, kt::toolSources);
    QVERIFY(Control<QAction>("tankAction")->isChecked());
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QVERIFY(Control<QCheckBox>("sourcesToolBox")->isChecked());
}

// A scenario of 30 s asks first only where slow motion makes it longer
// than a minute.
void WindowTankTest::slowMotionCountsInTheLongScenarioQuestion() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("steps.txt");
    WriteTestFile(path, "step 10000\n");
    ShowPanel();
    auto* slowMotion = Control<QComboBox>("slowMotionChoice");
    for (const bool slowed : {false, true}) {
        slowMotion->setCurrentIndex(slowed ? slowMotion->count() - 1 : 0);
        QSignalSpy opened(window_.get(), &TPondWindow::fileOpened);
        window_->openScenario(path);
        if (slowed) {
            QTRY_VERIFY(window_->findChild<QMessageBox*>("questionBox") != nullptr);
        } else {
            QVERIFY(!opened.isEmpty() || opened.wait(10'000));
            QVERIFY(window_->findChild<QMessageBox*>("questionBox") == nullptr);
        }
    }
}

void WindowTankTest::slowMotionSpacesTheTicks_data() {
    QTest::addColumn<int>("choice");
    for (int i = static_cast<int>(std::size(kt::kSlowMotions)) - 1; i >= 0; --i) {
        QTest::newRow(kt::kSlowMotionLabels[i]) << i;
    }
}

void WindowTankTest::slowMotionSpacesTheTicks() {
    QFETCH(int, choice);
    ShowPanel();
    auto* slowMotion = Control<QComboBox>("slowMotionChoice");
    QCOMPARE(slowMotion->currentIndex(), 0);
    slowMotion->setCurrentIndex((choice + 1) % slowMotion->count());
    slowMotion->setCurrentIndex(choice);
    QCOMPARE(timer_->interval(), kt::kTickIntervalMs * kt::kSlowMotions[choice]);
    // Beside pause and step, which go on as before.
    QTest::mouseClick(Control<QPushButton>("pauseButton"), Qt::LeftButton);
    QVERIFY(!timer_->isActive());
    QTest::mouseClick(Control<QPushButton>("pauseButton"), Qt::LeftButton);
    QCOMPARE(timer_->interval(), kt::kTickIntervalMs * kt::kSlowMotions[choice]);
}

void WindowTankTest::exampleFromTheMenuIsItsFile_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < static_cast<int>(std::size(kt::kExamples)); ++i) {
        QTest::newRow(kt::kExamples[i].file) << i;
    }
}

// "Datei → Beispiele" lists the examples by their titles; one chosen plays
// as its file does, a tick of it at each tick of the timer.
void WindowTankTest::exampleFromTheMenuIsItsFile() {
    QFETCH(int, index);
    QMenu* menu = Control<QMenu>("examplesMenu");
    QCOMPARE(menu->actions().size(), static_cast<qsizetype>(std::size(kt::kExamples)));
    QAction* entry = menu->actions().at(index);
    QCOMPARE(entry->text(), QString(kt::kExamples[index].title));
    QSignalSpy opened(window_.get(), &TPondWindow::fileOpened);
    entry->trigger();
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.takeFirst().at(0).toBool());

    QFile file(QString(KT_EXAMPLES_DIR "/") + kt::kExamples[index].file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::vector<kt::TCommand> commands = kt::ParseScenario(file.readAll().toStdString());
    const std::uint64_t ticks = kt::CountStepTicks(commands);
    while (Session().Ticks() < ticks) RunTicks(1);
    kt::TSession played;
    kt::TScenarioPlayer(played).Run(commands);
    ExpectSameWater(played);
    QVERIFY(Session().Pond().Shown() == played.Pond().Shown());
    // Its probe and screen are the panel's to show, where its last lines put them.
    const auto last = [&](kt::TCommandKind kind) {
        const auto found =
            std::find_if(commands.rbegin(), commands.rend(),
                         [kind](const auto& command) { return command.kind == kind; });
        return found == commands.rend() ? nullptr : &*found;
    };
    for (const kt::TCommand* command :
         {last(kt::TCommandKind::Probe), last(kt::TCommandKind::Screen)}) {
        if (command == nullptr) continue;
        if (command->kind == kt::TCommandKind::Probe) {
            QVERIFY(Session().Probe().has_value());
            QCOMPARE(Session().Probe()->X(), static_cast<int>(command->a));
            QCOMPARE(Session().Probe()->Y(), static_cast<int>(command->b));
        } else {
            QVERIFY(Session().Screen().has_value());
            QCOMPARE(
                Session().Screen()->Cells().front(),
                (std::array<int, 2>{static_cast<int>(command->a), static_cast<int>(command->b)}));
            QCOMPARE(
                Session().Screen()->Cells().back(),
                (std::array<int, 2>{static_cast<int>(command->c), static_cast<int>(command->d)}));
        }
    }
}

QTEST_MAIN(WindowTankTest)
#include "window_tank_test.moc"
