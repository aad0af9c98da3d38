// The window's files as a desktop user meets them: Qt's dialogs in German,
// names given their kind's suffix, each dialog's folder and the recent
// scenarios remembered across windows, the question before work is lost,
// and a picture named on the command line.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "pond_window.h"
#include "program_settings.h"
#include "session/session.h"
#include "tests/app/stopped_clock.h"
#include "tests/app/test_files.h"
#include "translations.h"
#include "water_view.h"

namespace {

// A label's or button's text as shown, without the mark of its mnemonic.
QString shown(QString text) {
    return text.remove('&');
}

}  // namespace

class WindowFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savedNameGetsItsSuffixAndReplacingAsks_data();
    void savedNameGetsItsSuffixAndReplacingAsks();
    void eachDialogRemembersItsFolderAcrossWindows();
    void recentScenariosMostRecentFirstAcrossWindows();
    void recentScenarioGoneIsDropped();
    void closingAsksOnlyForWork_data();
    void closingAsksOnlyForWork();
    void closeQuestionsAnswers_data();
    void closeQuestionsAnswers();
    void openingAnotherScenarioAsksFirst();
    void fileOnTheCommandLineOpensByItsContent();
    void picturesSaveAtTheSizeShownWhenAsked();

private:
    // Once a modal dialog of type T shows, answers it with `answer`: from a
    // timer, as the dialog's own event loop runs meanwhile.
    template <typename T>
    void whenShown(const std::function<void(T*)>& answer);
    // Presses the shortcut Ctrl+`key` on the window, active as a user's is.
    void press(int key);
    // Types `name` into the file dialog's name field as a user does, and
    // Enter; in `folder` when given, where the dialog then stands.
    static void typeName(QFileDialog* dialog, const QString& name, const QString& folder = {});
    // A new window in place of the last, as a new run of the program shows.
    void newWindow();
    bool openScenario(const QString& path);
    // A drop on the view by a real click: work in the session.
    void drop();
    // A drop, then a recorded stretch of 30 ticks with frames for a GIF.
    void recordAStretch();
    // The question about unsaved work while it is asked.
    QMessageBox* unsavedQuestion() const {
        for (auto* box : window_->findChildren<QMessageBox*>("unsavedWorkBox")) {
            if (box->isVisible()) return box;
        }
        return nullptr;
    }

    std::unique_ptr<TPondWindow> window_;
    std::unique_ptr<QTemporaryDir> folder_;
    // Watches for dialogs still to answer; a test's end ends them.
    std::unique_ptr<QObject> watches_;
};

Q_DECLARE_METATYPE(std::function<void(WindowFilesTest*)>)

void WindowFilesTest::initTestCase() {
    // What the windows remember goes into a settings file of the tests' own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(installGermanQtTexts());
}

void WindowFilesTest::init() {
    TProgramSettings().clear();
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    watches_ = std::make_unique<QObject>();
    newWindow();
}

void WindowFilesTest::cleanup() {
    watches_.reset();
    window_.reset();
    folder_.reset();
}

void WindowFilesTest::newWindow() {
    window_ = std::make_unique<TPondWindow>();
    QVERIFY(ShowWithStoppedClock(*window_) != nullptr);
}

template <typename T>
void WindowFilesTest::whenShown(const std::function<void(T*)>& answer) {
    auto* poll = new QTimer(watches_.get());
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(dialog);
        // A failed check leaves no dialog waiting for an answer.
        if (QTest::currentTestFailed() && dialog->isVisible()) dialog->reject();
    });
    poll->start();
}

void WindowFilesTest::press(int key) {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key(key), Qt::ControlModifier);
}

void WindowFilesTest::typeName(QFileDialog* dialog, const QString& name, const QString& folder) {
    if (!folder.isEmpty()) dialog->setDirectory(folder);
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit != nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

bool WindowFilesTest::openScenario(const QString& path) {
    QSignalSpy opened(window_.get(), &TPondWindow::fileOpened);
    window_->openScenario(path);
    return (!opened.isEmpty() || opened.wait(60'000)) && opened.front().at(0).toBool();
}

void WindowFilesTest::recordAStretch() {
    drop();
    press(Qt::Key_R);
    auto* timer = window_->findChild<QTimer*>("tickTimer");
    for (int i = 0; i < 30; ++i) QMetaObject::invokeMethod(timer, "timeout");
    press(Qt::Key_R);
}

void WindowFilesTest::drop() {
    QTest::mouseClick(window_->findChild<TWaterView*>("view"), Qt::LeftButton, {},
                      QPoint(200, 200));
}

// Each save dialog speaks German and gives a name typed without a suffix its
// kind's; saving under that name again asks first, in German too.
void WindowFilesTest::savedNameGetsItsSuffixAndReplacingAsks_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("saved");
    QTest::newRow("scenario") << int(Qt::Key_S) << "Szenario speichern"
                              << "mein.txt";
    QTest::newRow("picture") << int(Qt::Key_B) << "Bild speichern"
                             << "mein.png";
    QTest::newRow("GIF") << int(Qt::Key_G) << "GIF speichern"
                         << "mein.gif";
}

void WindowFilesTest::savedNameGetsItsSuffixAndReplacingAsks() {
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(QString, saved);
    recordAStretch();
    QSignalSpy gifSaved(window_.get(), &TPondWindow::gifSaved);

    const QString path = folder_->filePath(saved);
    bool asked = false;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(shown(dialog->findChild<QLabel*>("lookInLabel")->text()), "Suchen in:");
        QCOMPARE(shown(dialog->findChild<QLabel*>("fileNameLabel")->text()), "Dateiname:");
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        QCOMPARE(shown(buttons->button(QDialogButtonBox::Save)->text()), "Speichern");
        QCOMPARE(shown(buttons->button(QDialogButtonBox::Cancel)->text()), "Abbrechen");
        typeName(dialog, "mein", folder_->path());
    });
    press(key);
    if (key == Qt::Key_G) QVERIFY(gifSaved.wait(60'000));
    QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{saved});

    // Again under the same name: asked whether to replace it; "Nein" goes
    // back to the dialog, which is then cancelled.
    WriteTestFile(path, "kept");
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        whenShown<QMessageBox>([&](QMessageBox* question) {
            asked = true;
            QCOMPARE(question->text(),
                     "Die Datei " + saved + " existiert bereits.\nSoll sie überschrieben werden?");
            QCOMPARE(shown(question->button(QMessageBox::Yes)->text()), "Ja");
            QCOMPARE(shown(question->button(QMessageBox::No)->text()), "Nein");
            question->button(QMessageBox::No)->click();
            QTimer::singleShot(0, dialog, &QFileDialog::reject);
        });
        typeName(dialog, "mein");
    });
    press(key);
    QVERIFY(asked);
    if (key == Qt::Key_G) QVERIFY(!gifSaved.wait(300));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
}

// A dialog starts where it was last used, in a new window too; the others
// keep their own folders.
void WindowFilesTest::eachDialogRemembersItsFolderAcrossWindows() {
    QTemporaryDir other;
    QVERIFY(other.isValid());
    whenShown<QFileDialog>([&](QFileDialog* dialog) { typeName(dialog, "saved", other.path()); });
    press(Qt::Key_S);
    QVERIFY(QFileInfo::exists(other.filePath("saved.txt")));

    newWindow();
    QString scenarioFolder;
    QString pictureFolder;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        scenarioFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    press(Qt::Key_S);
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        pictureFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    press(Qt::Key_B);
    QCOMPARE(scenarioFolder, QDir(other.path()).absolutePath());
    // Not yet used, in the working folder.
    QCOMPARE(pictureFolder, QDir::currentPath());
}

// Opened and saved scenarios come first in "Zuletzt geöffnet", each once,
// at most eight, and a new window shows the same; choosing one opens it.
void WindowFilesTest::recentScenariosMostRecentFirstAcrossWindows() {
    const auto entries = [this] {
        QStringList texts;
        for (const QAction* action : window_->recentScenariosMenu()->actions()) {
            texts << action->text();
        }
        return texts;
    };
    QMenu* menu = window_->recentScenariosMenu();
    QCOMPARE(menu->objectName(), QString("recentScenariosMenu"));
    QCOMPARE(menu->title(), QString("Zuletzt geöffnet"));
    QVERIFY(!menu->isEnabled());
    for (int i = 0; i < 10; ++i) {
        WriteTestFile(folder_->filePath(QString("s%1.txt").arg(i)), "step 1\n");
        QVERIFY(openScenario(folder_->filePath(QString("s%1.txt").arg(i))));
    }
    QVERIFY(openScenario(folder_->filePath("s7.txt")));
    QVERIFY(window_->saveScenario(folder_->filePath("saved.txt")));
    const QString in = QDir::toNativeSeparators(folder_->path()) + "/";
    const QStringList expected{"&1 " + in + "saved.txt", "&2 " + in + "s7.txt",
                               "&3 " + in + "s9.txt",    "&4 " + in + "s8.txt",
                               "&5 " + in + "s6.txt",    "&6 " + in + "s5.txt",
                               "&7 " + in + "s4.txt",    "&8 " + in + "s3.txt"};
    QCOMPARE(entries(), expected);

    newWindow();
    QCOMPARE(entries(), expected);
    QVERIFY(window_->recentScenariosMenu()->isEnabled());
    QSignalSpy opened(window_.get(), &TPondWindow::fileOpened);
    window_->recentScenariosMenu()->actions().at(3)->trigger();
    QVERIFY(opened.size() == 1 || opened.wait(60'000));
    QVERIFY(opened.front().at(0).toBool());
    QCOMPARE(entries().front(), "&1 " + in + "s8.txt");
}

// An entry whose file is gone is dropped when chosen, and the window says why.
void WindowFilesTest::recentScenarioGoneIsDropped() {
    const QString gone = folder_->filePath("gone.txt");
    WriteTestFile(gone, "step 1\n");
    WriteTestFile(folder_->filePath("kept.txt"), "step 1\n");
    QVERIFY(openScenario(gone));
    QVERIFY(openScenario(folder_->filePath("kept.txt")));
    QVERIFY(QFile::remove(gone));
    QSignalSpy opened(window_.get(), &TPondWindow::fileOpened);
    window_->recentScenariosMenu()->actions().at(1)->trigger();
    auto* message = window_->findChild<QMessageBox*>("messageBox");
    QVERIFY(message != nullptr);
    QCOMPARE(message->text(),
             "Das Szenario „" + QDir::toNativeSeparators(gone) +
                 "“ gibt es nicht mehr; es wurde aus „Zuletzt geöffnet“ entfernt.");
    QVERIFY(opened.isEmpty());
    QCOMPARE(window_->recentScenariosMenu()->actions().size(), 1);
    newWindow();
    QCOMPARE(window_->recentScenariosMenu()->actions().size(), 1);
}

// Closing asks while the session holds work since its start, last save or
// open, or a recording runs; water running, an opened scenario playing and
// a save are no work.
void WindowFilesTest::closingAsksOnlyForWork_data() {
    QTest::addColumn<std::function<void(WindowFilesTest*)>>("before");
    QTest::addColumn<bool>("asks");
    using TDo = std::function<void(WindowFilesTest*)>;
    const auto ticks = [](int count) {
        return [count](WindowFilesTest* test) {
            auto* timer = test->window_->findChild<QTimer*>("tickTimer");
            for (int i = 0; i < count; ++i) QMetaObject::invokeMethod(timer, "timeout");
        };
    };
    QTest::newRow("nothing done") << TDo([](WindowFilesTest*) {}) << false;
    QTest::newRow("a drop and water running") << TDo([=](WindowFilesTest* test) {
        test->drop();
        ticks(20)(test);
    }) << true;
    QTest::newRow("a drop, saved, water running") << TDo([=](WindowFilesTest* test) {
        test->drop();
        ticks(3)(test);
        QVERIFY(test->window_->saveScenario(test->folder_->filePath("saved.txt")));
        ticks(20)(test);
    }) << false;
    QTest::newRow("saved, then a setting changed") << TDo([=](WindowFilesTest* test) {
        QVERIFY(test->window_->saveScenario(test->folder_->filePath("saved.txt")));
        test->press(Qt::Key_P);
        test->press(Qt::Key_N);
        test->window_->findChild<QWidget*>("squareObstacleButton")->setFocus();
        QTest::keyClick(test->window_->findChild<QWidget*>("squareObstacleButton"), Qt::Key_Space);
    }) << true;
    QTest::newRow("an opened scenario played to its end") << TDo([=](WindowFilesTest* test) {
        const QString path = test->folder_->filePath("opened.txt");
        WriteTestFile(path, "press 10 10\nstep 2\nmove 30 30\nrelease\nobstacle slit\nstep 3\n");
        QVERIFY(test->openScenario(path));
        ticks(12)(test);
    }) << false;
    QTest::newRow("a drop while an opened scenario plays") << TDo([=](WindowFilesTest* test) {
        const QString path = test->folder_->filePath("opened.txt");
        WriteTestFile(path, "step 2\nobstacle slit\nstep 3\n");
        QVERIFY(test->openScenario(path));
        ticks(1)(test);
        test->drop();
        ticks(12)(test);
    }) << true;
    QTest::newRow("a recording running") << TDo([=](WindowFilesTest* test) {
        QVERIFY(test->window_->saveScenario(test->folder_->filePath("saved.txt")));
        test->press(Qt::Key_R);
        ticks(5)(test);
    }) << true;
}

void WindowFilesTest::closingAsksOnlyForWork() {
    QFETCH(std::function<void(WindowFilesTest*)>, before);
    QFETCH(bool, asks);
    before(this);
    window_->close();
    QCOMPARE(unsavedQuestion() != nullptr, asks);
    QCOMPARE(window_->isVisible(), asks);
}

// Abbrechen keeps the window and its work, Verwerfen closes it, Speichern
// saves through "Szenario speichern …" and then closes, unless that is
// cancelled.
void WindowFilesTest::closeQuestionsAnswers_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("savedAs");  // typed in the save dialog, or cancelled
    QTest::addColumn<bool>("closed");
    QTest::newRow("Abbrechen") << int(QMessageBox::Cancel) << QString() << false;
    QTest::newRow("Verwerfen") << int(QMessageBox::Discard) << QString() << true;
    QTest::newRow("Speichern") << int(QMessageBox::Save) << "kept" << true;
    QTest::newRow("Speichern, then not") << int(QMessageBox::Save) << QString() << false;
}

void WindowFilesTest::closeQuestionsAnswers() {
    QFETCH(int, answer);
    QFETCH(QString, savedAs);
    QFETCH(bool, closed);
    drop();
    const std::string scenario = window_->session()->Scenario();
    window_->close();
    QMessageBox* question = unsavedQuestion();
    QVERIFY(question != nullptr);
    QCOMPARE(question->text(),
             QString("Die Sitzung enthält Änderungen, die nicht gespeichert sind. Soll sie als "
                     "Szenario gespeichert werden?"));
    QCOMPARE(question->button(QMessageBox::Save)->text(), QString("Speichern"));
    QCOMPARE(question->button(QMessageBox::Discard)->text(), QString("Verwerfen"));
    QCOMPARE(question->button(QMessageBox::Cancel)->text(), QString("Abbrechen"));
    // Closed again while asked: still the one question.
    window_->close();
    QCOMPARE(window_->findChildren<QMessageBox*>("unsavedWorkBox").size(), 1);
    QCOMPARE(unsavedQuestion(), question);
    bool dialogShown = false;
    if (answer == QMessageBox::Save) {
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            dialogShown = true;
            QCOMPARE(dialog->windowTitle(), QString("Szenario speichern"));
            if (savedAs.isEmpty()) {
                dialog->reject();
            } else {
                typeName(dialog, savedAs, folder_->path());
            }
        });
    }
    QTest::mouseClick(question->button(QMessageBox::StandardButton(answer)), Qt::LeftButton);
    QCOMPARE(dialogShown, answer == QMessageBox::Save);
    QCOMPARE(window_->isVisible(), !closed);
    if (!savedAs.isEmpty()) {
        QFile saved(folder_->filePath(savedAs + ".txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().toStdString(), scenario);
    }
    if (!closed) QCOMPARE(window_->session()->Scenario(), scenario);
}

// Opening a scenario over work asks first; Abbrechen keeps the session.
void WindowFilesTest::openingAnotherScenarioAsksFirst() {
    const QString path = folder_->filePath("other.txt");
    WriteTestFile(path, "obstacle square\nstep 1\n");
    drop();
    const kt::TSession* session = window_->session();
    QSignalSpy opened(window_.get(), &TPondWindow::fileOpened);
    window_->openScenario(path);
    QVERIFY(unsavedQuestion() != nullptr);
    QTest::mouseClick(unsavedQuestion()->button(QMessageBox::Cancel), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.takeFirst().at(0).toBool(), false);
    QCOMPARE(window_->session(), session);

    window_->openScenario(path);
    QTest::mouseClick(unsavedQuestion()->button(QMessageBox::Discard), Qt::LeftButton);
    QVERIFY(opened.size() == 1 || opened.wait(60'000));
    QCOMPARE(opened.takeFirst().at(0).toBool(), true);
    QVERIFY(window_->session() != session);
    // Just opened: nothing to ask about.
    window_->openScenario(path);
    QVERIFY(unsavedQuestion() == nullptr);
    QVERIFY(opened.size() == 1 || opened.wait(60'000));
}

// `kieselteich FILE` opens a picture by its content, whatever its name, as
// the background, and anything else as a scenario.
void WindowFilesTest::fileOnTheCommandLineOpensByItsContent() {
    const QString photo = folder_->filePath("photo.txt");
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QVERIFY(image.save(photo, "PNG"));
    const QString scenario = folder_->filePath("scenario.png");
    WriteTestFile(scenario, "obstacle slit\nstep 1\n");

    QSignalSpy opened(window_.get(), &TPondWindow::fileOpened);
    window_->openFile(photo);
    QVERIFY(opened.wait(60'000));
    QVERIFY(opened.takeFirst().at(0).toBool());
    QVERIFY(window_->session()->UsedOwnPicture());

    window_->openFile(scenario);
    // Loading a picture is work; it goes.
    QVERIFY(unsavedQuestion() != nullptr);
    unsavedQuestion()->button(QMessageBox::Discard)->click();
    QVERIFY(opened.size() == 1 || opened.wait(60'000));
    QVERIFY(opened.takeFirst().at(0).toBool());
    QCOMPARE(window_->session()->Settings().obstacle, kt::omSlit);
}

// "Bild speichern …" and "GIF speichern …" offer the size the view shows
// besides 256 x 256, which stays the first offered.
void WindowFilesTest::picturesSaveAtTheSizeShownWhenAsked() {
    recordAStretch();
    QSignalSpy gifSaved(window_.get(), &TPondWindow::gifSaved);
    const auto saveAs = [&](int key, const QString& name, bool shownSize) {
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            QCOMPARE(dialog->nameFilters().size(), 2);
            QVERIFY2(dialog->nameFilters().at(1).contains("512 × 512 wie gezeigt"),
                     qPrintable(dialog->nameFilters().at(1)));
            QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().at(0));
            if (shownSize) dialog->selectNameFilter(dialog->nameFilters().at(1));
            typeName(dialog, name, folder_->path());
        });
        press(key);
    };
    saveAs(Qt::Key_B, "klein", false);
    saveAs(Qt::Key_B, "gross", true);
    QCOMPARE(QImage(folder_->filePath("klein.png")).size(), QSize(256, 256));
    QCOMPARE(QImage(folder_->filePath("gross.png")).size(), QSize(512, 512));
    QCOMPARE(QImage(folder_->filePath("gross.png")).scaled(256, 256),
             QImage(folder_->filePath("klein.png")));
    saveAs(Qt::Key_G, "gross", true);
    QVERIFY(gifSaved.wait(60'000));
    QCOMPARE(QImage(folder_->filePath("gross.gif")).size(), QSize(512, 512));
}

QTEST_MAIN(WindowFilesTest)
#include "window_files_test.moc"
