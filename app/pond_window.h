// The main window: the water view, its controls and the tick timer, wired to
// the pond's events, which hold the water, the pictures and the rules. The
// window only forwards events; its texts, ranges, start values, timing, view
// scale and obstacles come from the core's table (pond/controls.h,
// sim/obstacle.h).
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

#include "pond/pond_events.h"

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
    const kt::TPond* pond() const { return events_ ? &events_->Pond() : nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onShown();
    void onDestroying();
    void onPress(QPoint position);
    void onMove(QPoint position);
    void onRelease();
    void onTimer();
    void onSettingsChanged();
    void onPlainBackgroundClicked();
    void onObstacleChosen(int mode);
    void onResetClicked();

    void buildLayout();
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
    std::unique_ptr<kt::TPondEvents> events_;
};
