#include "spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>

TSpinEdit::TSpinEdit(const kt::TSpinControl& control, QWidget* parent) : QSpinBox(parent) {
    setRange(control.minimum, control.maximum);
    setSingleStep(1);
    setValue(control.start);
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    lineEdit()->setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        QSpinBox::keyPressEvent(event);
    } else {
        event->ignore();
    }
}

void TSpinEdit::stepBy(int steps) {
    // Qt multiplies a step by ten while Ctrl is held; this editor never jumps.
    if (steps != 0) QSpinBox::stepBy(steps > 0 ? 1 : -1);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
    event->ignore();
}
