#include "spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace {

constexpr int kPageStep = 10;
// A notch of an ordinary wheel turns it by 15 degrees, in eighths of a degree.
constexpr int kNotch = 120;

}  // namespace

TSpinEdit::TSpinEdit(const kt::TSpinControl& control, QWidget* parent) : QSpinBox(parent) {
    setRange(control.minimum, control.maximum);
    setSingleStep(1);
    setValue(control.start);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignRight);
    lineEdit()->setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            moveBy(1);
            break;
        case Qt::Key_Down:
            moveBy(-1);
            break;
        case Qt::Key_PageUp:
            moveBy(kPageStep);
            break;
        case Qt::Key_PageDown:
            moveBy(-kPageStep);
            break;
        case Qt::Key_Home:
            setValue(minimum());
            break;
        case Qt::Key_End:
            setValue(maximum());
            break;
        default:
            // Typing changes nothing; Tab and the shortcuts go on to the window.
            event->ignore();
            return;
    }
    event->accept();
}

void TSpinEdit::stepBy(int steps) {
    // Qt multiplies a step by ten while Ctrl is held; the spin buttons never jump.
    if (steps != 0) moveBy(steps > 0 ? 1 : -1);
}

void TSpinEdit::moveBy(int steps) {
    setValue(value() + steps);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
    wheelRest_ += event->angleDelta().y();
    const int notches = wheelRest_ / kNotch;
    wheelRest_ -= notches * kNotch;
    moveBy(notches);
    event->accept();
}
