// The main window: the water view, its controls and the tick timer, wired to
// a session, whose pond's events hold the water, the pictures and the rules,
// and which writes down all that is done as a scenario. The window only
// forwards events; its texts, ranges, start values, timing and obstacles
// come from the core's table (pond/controls.h, sim/obstacle.h), and where
// everything stands at a given size from app/window_layout.h.
//
// Naming in app/: types start with T and constants with k, as everywhere in
// the program; all else follows Qt's own conventions, as the widgets these
// classes derive from do: functions, signals and slots in camelCase, a
// handler named on<WhatHappened>, data members ending in an underscore, and
// each child's objectName (by which tests and tools find it) its member's
// name without the underscore; an obstacle's option button is named by its
// scenario word, as squareObstacleButton.
#pragma once

#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "file_dialogs.h"
#include "files/session_files.h"
#include "session/measurement.h"
#include "session/scenario_player.h"
#include "session/session.h"
#include "unsaved_work.h"
#include "window_layout.h"

class QAction;
class QButtonGroup;
class QFrame;
class QMenu;
class QMenuBar;
class QCheckBox;
class QLabel;
class QMessageBox;
class QProgressDialog;
class QPushButton;
class QTimer;
class TBackgroundJob;
class TFocusRing;
class TRecentScenarios;
class TSpinEdit;
class TTankPanel;
class TWaterView;

class TPondWindow : public QWidget {
    Q_OBJECT

public:
    explicit TPondWindow(QWidget* parent = nullptr);
    ~TPondWindow() override;

    /// The water and pictures; there from the first showing of the window.
    const kt::TPond* pond() const { return session_ ? &session_->Pond() : nullptr; }
    /// What was done since the first showing or the last opened scenario.
    const kt::TSession* session() const { return session_.get(); }
    bool paused() const { return paused_; }
    /// "Zuletzt geöffnet": the scenarios last opened or saved; choosing
    /// one opens it.
    QMenu* recentScenariosMenu() const;

    /// Plays the scenario file `path` on a fresh session, after asking
    /// whether to save the session's work, if it holds any, a tick of it at
    /// each tick of the timer, and then runs on. The file and its pictures
    /// are read on a thread of their own, shown with a cancel button when
    /// it takes long; a scenario that would play for more than a minute
    /// asks first. A file that cannot be read or holds a bad line is shown
    /// as such and changes nothing. fileOpened() tells how it went.
    void openScenario(const QString& path);
    /// Makes the PNG or JPEG file `path` the background under the water,
    /// decoded on a thread of its own as openScenario reads. A file that
    /// cannot be read or is no such picture is shown as such and changes
    /// nothing. fileOpened() tells how it went.
    void loadPicture(const QString& path);
    /// Opens `path` as dropped onto the window: a PNG or JPEG file (by its
    /// content) with loadPicture, anything else with openScenario.
    void openFile(const QString& path);
    /// These write the session's scenario and the shown picture as the
    /// runner writes them (the picture `scale` times as large, as its
    /// `--scale` does); a file that cannot be written is shown as such.
    /// Pictures in the scenario's folder are named relative to it.
    /// The scenario saved is the session's work kept, and a recent one.
    bool saveScenario(const QString& path);
    bool savePicture(const QString& path, int scale = 1);
    /// These write the probe's and the screen's records as CSV, as the
    /// runner's `probe` and `screen` write theirs; false when there is none.
    bool saveProbe(const QString& path);
    bool saveScreen(const QString& path);
    /// Plays the example kt::kExamples[index] as openScenario plays a file.
    void openExample(int index);
    /// Begins writing the GIF of the recorded stretch as the runner writes
    /// it, on a thread of its own with its progress shown and a cancel
    /// button, while the water runs on; false when there is no GIF to save
    /// or one is being saved. gifSaved() tells how it went.
    bool saveGif(const QString& path, int scale = 1);
    bool savingGif() const { return gifJob_ != nullptr; }

signals:
    /// A scenario plays or a picture lies under the water (true), or not:
    /// refused, cancelled, or not played when asked.
    void fileOpened(bool opened);
    /// The GIF is written (true), or not: cancelled, or it could not be.
    void gifSaved(bool saved);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    /// A button's menu entry can be chosen, by its shortcut too, when the button can.
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Asks whether to save the session's work, if it holds any; then a
    /// GIF still being saved is cancelled, leaving no file, before the window closes.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// A scenario read from its file, with the pictures its lines name.
    struct TOpenedScenario {
        std::vector<kt::TCommand> commands;
        kt::TScenarioPictures pictures;
    };

    void onShown();
    void onUndoTriggered();
    void onRedoTriggered();
    void onClearWallsTriggered();
    void onRemovePictureTriggered();
    void onDestroying();
    void onViewInput();
    void onDrawWallsClicked();
    void onTimer();
    void onSettingsChanged();
    void onPlainBackgroundClicked();
    void onObstacleChosen(int mode);
    void onResetClicked();
    void onPauseClicked();
    void onStepClicked();
    void onOpenScenarioClicked();
    void onSaveScenarioClicked();
    void onSavePictureClicked();
    void onRecordClicked();
    void onSaveGifClicked();
    void onLoadPictureClicked();
    void onTankChanged();
    void onTankShownChanged(bool shown);
    void onSlowMotionChanged();
    void onSaveProbeClicked();
    void onSaveScreenClicked();
    void onGifJobFinished();
    /// Reads and plays the scenario file, as openScenario does once asked.
    void readScenario(const QString& path);

    /// A control's place in its group of the panel, at the ordinary font.
    struct TPlacedControl {
        QWidget* widget;
        int group;
        QRect place;
    };

    void buildLayout();
    void buildMenus();
    /// The tank's panel, a window of its own that "Ansicht → Wellenwanne" shows.
    void buildTankPanel();
    /// "Datei → Beispiele": the lessons and examples built into the program.
    void buildExamplesMenu(QMenu* file);
    QAction* addEntry(QMenu* menu, const char* label, void (TPondWindow::*slot)());
    /// Undo and redo can be chosen, by their keys too, when there is something to do.
    void updateMenus();
    /// "Wände löschen" and "Eigenes Bild entfernen" when there are walls, a picture.
    void updateEntriesWithoutShortcut();
    TPanelShape panelShape() const;
    /// `place` at the window's font.
    QRect scaledPlace(const QRect& place) const;
    /// The least size, at the screen's scale.
    void fitToScreen();
    /// Places everything for the window's size: the view as large as whole
    /// device pixels per cell allow, the controls beside it.
    void arrange();
    void showFullScreenAs(bool fullScreen);
    /// The hint for what a press on the view does now: drop or draw, by mouse or keys.
    void showHint();
    void showHelp();
    void showAbout();
    /// The window's size, place and full screen, as it was left last time.
    void restorePlacement();
    void savePlacement();
    void buildSessionControls();
    /// "Wände zeichnen" and "Bild laden …", below the session's buttons.
    void buildDrawingControls();
    /// One tick: the opened scenario's next one while it plays, else the session's own.
    void tick();
    /// The opened scenario's commands up to and with its next tick.
    void playTick();
    /// A fresh session, shown in the view, playing `scenario` with the
    /// pictures its `picture` lines name.
    void startSession(std::vector<kt::TCommand> scenario, kt::TScenarioPictures pictures = {});
    /// The controls show the session's settings, as a played scenario changes them.
    void showSettings();
    /// Plays an opened scenario, after asking when it would play for long.
    void offerToPlay(const QString& path, const std::shared_ptr<TOpenedScenario>& opened);
    /// Reads a file on a job of its own, showing `what` with a cancel
    /// button once it takes a moment; `done` follows with what the work
    /// threw, unless the reading was cancelled or a newer one replaced it.
    void startOpening(const QString& what, std::function<void()> work,
                      std::function<void(const std::exception_ptr& error)> done);
    void cancelOpening();
    /// A progress dialog of the window's longer work, which shows itself
    /// once the work takes a moment; `steps` 0 for work with no measure.
    QProgressDialog* progressDialog(const QString& what, int steps);
    /// The recording's length and its GIF's size, or why it has no GIF.
    void showRecordingStatus();
    /// "GIF speichern …" is there for a recorded stretch with frames, while
    /// no recording runs and no GIF is being saved.
    void updateSaveGifButton();
    /// Cancels the window's longer work and waits for the GIF's file to go.
    void stopWork();
    /// Asks for a file's name to save under, then saves with `save`;
    /// whether it did.
    /// Asks for a picture's or GIF's file as saveAs does, offering the size
    /// the view shows besides 256 x 256; `scale` tells the one chosen.
    QString askSizedFileToSave(const TFileDialog& dialog, const char* shownSizeFilter, int* scale);
    bool saveAs(const TFileDialog& dialog, bool (*save)(TPondWindow*, const QString&));
    /// Runs `goOn` once the session's work is saved or may go, asking when
    /// it holds any or a recording runs; `stopped` when the user keeps it
    /// (Abbrechen, or a save that did not happen).
    bool holdsWork() const;
    void keepWorkThen(const std::function<void()>& goOn, const std::function<void()>& stopped);
    /// Runs `write` with the file's name; a TWriteError is shown.
    template <typename Write>
    bool writeFile(const QString& path, Write write);
    /// Writes an instrument's `csv` at `path`, as writeFile does.
    bool saveCsv(const QString& path, const std::string& csv);
    void showMessage(const QString& text);
    /// Asks the view to show the newest frame at the next refresh of the screen.
    void repaintSoon();
    /// Runs the tick timer while a tick would change something: calm water
    /// whose frame already shows costs no step, composing or repaint.
    void wakeIfNeeded();
    /// What the user changed shows at once, also while the timer stands,
    /// and the menus follow.
    void showChange();

    double fontScale_ = 1;
    QMenuBar* menuBar_ = nullptr;
    QWidget* face_ = nullptr;
    QFrame* viewFrame_ = nullptr;
    TFocusRing* focusRing_ = nullptr;
    std::vector<TPlacedControl> places_;
    /// The menu entries that click a button, with their button.
    std::vector<std::pair<QAction*, QPushButton*>> buttonActions_;
    QAction* pauseAction_ = nullptr;
    QAction* recordAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* clearWallsAction_ = nullptr;
    QAction* removePictureAction_ = nullptr;
    QAction* fullScreenAction_ = nullptr;
    QAction* tankAction_ = nullptr;
    TWaterView* view_ = nullptr;
    QTimer* tickTimer_ = nullptr;
    QTimer* repaintTimer_ = nullptr;
    QLabel* strengthLabel_ = nullptr;
    QLabel* dampingLabel_ = nullptr;
    TSpinEdit* strengthEdit_ = nullptr;
    TSpinEdit* dampingEdit_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    QCheckBox* plainBackgroundBox_ = nullptr;
    /// One option button an obstacle of kObstacles, its id the obstacle's mode.
    QButtonGroup* obstacleButtons_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* stepButton_ = nullptr;
    QPushButton* openScenarioButton_ = nullptr;
    QPushButton* saveScenarioButton_ = nullptr;
    QPushButton* savePictureButton_ = nullptr;
    QPushButton* recordButton_ = nullptr;
    QPushButton* saveGifButton_ = nullptr;
    QCheckBox* drawWallsBox_ = nullptr;
    QPushButton* loadPictureButton_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    TTankPanel* tankPanel_ = nullptr;

    std::unique_ptr<kt::TSession> session_;
    /// An opened scenario while it plays, and its player.
    std::vector<kt::TCommand> opened_;
    std::unique_ptr<kt::TScenarioPlayer> player_;
    /// What the opened scenario's `probe` and `screen` lines place.
    std::unique_ptr<kt::TPlacedInstruments> shownInstruments_;
    bool paused_ = false;
    /// While recording: the session's state at its start.
    std::optional<kt::TCheckpoint> recordingStart_;
    /// While recording: its frames so far and about how many bytes they take.
    std::uint64_t recordedFrames_ = 0;
    double recordedBytes_ = 0;
    /// The last recorded stretch, which "GIF speichern …" writes.
    kt::TRecording recording_;

    /// The GIF being saved, its file and its progress.
    TBackgroundJob* gifJob_ = nullptr;
    QString gifPath_;
    QProgressDialog* gifProgress_ = nullptr;
    /// The file being read for openScenario or loadPicture, and its progress.
    TBackgroundJob* openJob_ = nullptr;
    QProgressDialog* openProgress_ = nullptr;

    /// The session's work since its last save or open.
    TUnsavedWork unsaved_;
    /// The question about it while it is asked, and whether closing was allowed.
    QPointer<QMessageBox> unsavedQuestion_;
    bool mayClose_ = false;
    TRecentScenarios* recentScenarios_ = nullptr;
};
