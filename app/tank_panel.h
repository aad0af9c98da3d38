// The ripple tank's panel: a window of its own beside the main one, so that
// the main window stays as it always was. It holds the tank's tools, the
// oscillation of its sources and plane wave, its edges and barrier, slow
// motion, and the instruments' graphs with their files. Its controls hand
// the session their new values as they come; what they mean is the
// session's to decide, and the controls show the session's settings back.
#pragma once

#include <QWidget>

#include "pond/controls.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class TInstrumentGraph;
class TSpinEdit;

namespace kt {
class TSession;
}

class TTankPanel : public QWidget {
    Q_OBJECT

public:
    explicit TTankPanel(QWidget* parent);

    /// The session the controls change and show from now on, or none.
    void setSession(kt::TSession* session);
    /// The controls show the session's tool, tank and oscillation.
    void showSettings();
    /// The graphs show what the instruments hold now, while the panel shows.
    void showInstruments();
    /// "Spaltblende": one of the window's obstacles, its option button here
    /// beside the barrier's numbers.
    /// The slow motion chosen: how many times further apart the ticks come.
    int slowMotion() const;

signals:
    /// The session's tool, tank or obstacle changed through the panel.
    void settingsChanged();
    /// Another slow motion was chosen.
    void slowMotionChanged();
    void saveProbeClicked();
    void saveScreenClicked();
    /// The panel came or went.
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onToolClicked(kt::TTool tool, bool ticked);
    void onOscillationChanged();
    void onPlaneWaveChosen(int side);
    void onEdgesChosen(int edges);
    void onBarrierClicked();
    void onBarrierChanged();

    kt::TSession* session_ = nullptr;
    /// The check boxes of the tank's tools, by their TTool.
    QCheckBox* toolBoxes_[kt::kTools] = {};
    TSpinEdit* periodEdit_ = nullptr;
    TSpinEdit* amplitudeEdit_ = nullptr;
    TSpinEdit* phaseEdit_ = nullptr;
    QComboBox* planeWaveChoice_ = nullptr;
    QComboBox* edgesChoice_ = nullptr;
    QRadioButton* barrierButton_ = nullptr;
    TSpinEdit* barrierPlaceEdit_ = nullptr;
    TSpinEdit* slitsEdit_ = nullptr;
    TSpinEdit* slitWidthEdit_ = nullptr;
    TSpinEdit* slitSpacingEdit_ = nullptr;
    QComboBox* slowMotionChoice_ = nullptr;
    TInstrumentGraph* probeGraph_ = nullptr;
    TInstrumentGraph* screenGraph_ = nullptr;
    QPushButton* saveProbeButton_ = nullptr;
    QPushButton* saveScreenButton_ = nullptr;
};
