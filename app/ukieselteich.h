// The main window: the water view, its controls and the timer, wired to the
// pond's events, which hold the water, the pictures and the rules.
#pragma once

#include <QWidget>
#include <memory>

#include "pond/pond_events.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class TSpinEdit;
class TWaterView;

class TFRipple : public QWidget {
    Q_OBJECT

public:
    explicit TFRipple(QWidget* parent = nullptr);
    ~TFRipple() override;

    /// The water and pictures; there from the first showing of the window.
    const kt::TPond* Pond() const { return events_ ? &events_->Pond() : nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FormDestroy();
    void I2MD(QPoint position);
    void I2MM(QPoint position);
    void I2MU();
    void TimerTimer();
    void Rx1C();
    void CB1C();
    void R1C();
    void B1Click();

    void BuildLayout();
    /// Asks the view to show the newest frame at the next refresh of the screen.
    void RepaintSoon();
    /// The obstacle is not stored: it is whichever option button is ticked.
    kt::TObstacleMode ObstacleMode() const;

    TWaterView* I2 = nullptr;
    QTimer* Timer = nullptr;
    QTimer* repaintTimer_ = nullptr;
    QLabel* L1 = nullptr;
    QLabel* L2 = nullptr;
    TSpinEdit* Rx1 = nullptr;
    TSpinEdit* Rx2 = nullptr;
    QLabel* L3 = nullptr;
    QCheckBox* CB1 = nullptr;
    QRadioButton* R1 = nullptr;
    QRadioButton* R2 = nullptr;
    QRadioButton* R3 = nullptr;
    QPushButton* B1 = nullptr;
    std::unique_ptr<kt::TPondEvents> events_;
};
