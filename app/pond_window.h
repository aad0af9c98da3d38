// The main window: the water view, its controls and the tick timer, wired to
// a session, whose pond's events hold the water, the pictures and the rules,
// and which writes down all that is done as a scenario. The window only
// forwards events; its texts, ranges, start values, timing, view scale and
// obstacles come from the core's table (pond/controls.h, sim/obstacle.h).
//
// Naming in app/: types start with T and constants with k, as everywhere in
// the program; all else follows Qt's own conventions, as the widgets these
// classes derive from do: functions, signals and slots in camelCase, a
// handler named on<WhatHappened>, data members ending in an underscore, and
// each child's objectName (by which tests and tools find it) its member's
// name without the underscore; an obstacle's option button is named by its
// scenario word, as squareObstacleButton.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "files/session_files.h"
#include "session/scenario_player.h"
#include "session/session.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class TSpinEdit;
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

    /// Plays the scenario file `path` on a fresh session, a tick of it at
    /// each tick of the timer, and then runs on. A file that cannot be read
    /// or holds a bad line is shown as such and changes nothing.
    bool openScenario(const QString& path);
    /// These write the session's scenario, the shown picture, and the GIF of
    /// the recorded stretch as the runner writes them; a file that cannot
    /// be written is shown as such.
    bool saveScenario(const QString& path);
    bool savePicture(const QString& path);
    bool saveGif(const QString& path);
    /// Makes the PNG or JPEG file `path` the background under the water. A
    /// file that cannot be read or is no such picture is shown as such and
    /// changes nothing.
    bool loadPicture(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void onShown();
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

    void buildLayout();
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
    /// Asks for a file's name to save under, then saves with `save`.
    void saveAs(const char* label, const char* filter, const char* suggestedName,
                bool (TPondWindow::*save)(const QString&));
    /// Runs `write` with the file's name; a TWriteError is shown.
    template <typename Write>
    bool writeFile(const QString& path, Write write);
    void showMessage(const QString& text);
    /// Asks the view to show the newest frame at the next refresh of the screen.
    void repaintSoon();
    /// Runs the tick timer while a tick would change something: calm water
    /// whose frame already shows costs no step, composing or repaint.
    void wakeIfNeeded();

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

    std::unique_ptr<kt::TSession> session_;
    /// An opened scenario while it plays, and its player.
    std::vector<kt::TCommand> opened_;
    std::unique_ptr<kt::TScenarioPlayer> player_;
    bool paused_ = false;
    /// While recording: the first tick recorded.
    std::optional<kt::TCheckpoint> recordingStart_;  // while recording
    /// The last recorded stretch, which "GIF speichern …" writes.
    kt::TRecording recording_;
};
