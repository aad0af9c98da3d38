// A spin editor whose value is stepped, never typed: by exactly one with its
// buttons, the arrow keys and each notch of the wheel, whatever modifier is
// held; by ten with Page Up and Page Down; to its ends with Home and End. It
// is a tab stop, and offers no context menu.
#pragma once

#include <QSpinBox>

#include "pond/controls.h"

class TSpinEdit : public QSpinBox {
    Q_OBJECT

public:
    /// An editor of `control`'s range, showing its start value.
    explicit TSpinEdit(const kt::TSpinControl& control, QWidget* parent = nullptr);

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    /// Moves the value by `steps`, within the range.
    void moveBy(int steps);

    /// The wheel's turn not yet a whole notch, in eighths of a degree.
    int wheelRest_ = 0;
};
