// A spin editor that is stepped only by its buttons and the arrow keys, by
// exactly one whatever modifier is held: its text cannot be typed into, it
// offers no context menu, and the wheel and page keys leave it alone.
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
};
