#include "water_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "pond/controls.h"
#include "render/picture.h"

namespace {

// Shift and an arrow move the cursor by this many cells.
constexpr int kCursorStride = 16;
// The cursor's frame around its cell, in view pixels either side.
constexpr int kCursorMargin = 4;

bool isPressKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

TWaterView::TWaterView(QWidget* parent)
    : QWidget(parent), cursor_(kt::kPictureSize / 2, kt::kPictureSize / 2) {
    // Every pixel is painted each time: nothing behind the view needs drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void TWaterView::showPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TWaterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without smoothing the enlarged picture is exact square blocks.
    painter.drawImage(rect(), picture_);
    if (!cursorShown_) return;
    // Over the picture, never in it: black and white, seen on any water.
    const QRect cell(cursorPosition(), QSize(kt::kViewScale, kt::kViewScale));
    const QRect frame =
        cell.adjusted(-kCursorMargin, -kCursorMargin, kCursorMargin - 1, kCursorMargin - 1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    painter.drawRect(frame.adjusted(-1, -1, 1, 1));
    painter.setPen(Qt::white);
    painter.drawRect(frame);
}

void TWaterView::mousePressEvent(QMouseEvent* event) {
    showCursor(false);
    erasing_ = event->button() == Qt::RightButton;
    emit pressed(event->position().toPoint());
}

void TWaterView::mouseMoveEvent(QMouseEvent* event) {
    emit moved(event->position().toPoint());
}

void TWaterView::mouseReleaseEvent(QMouseEvent*) {
    emit released();
}

void TWaterView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (isPressKey(key)) {
        showCursor(true);
        // The key's own repeats, and a second key while one is held, press nothing.
        if (!event->isAutoRepeat() && !heldKeys_.contains(key)) {
            heldKeys_.insert(key);
            if (heldKeys_.size() == 1) {
                erasing_ = event->modifiers() & Qt::ShiftModifier;
                emit pressed(cursorPosition());
            }
        }
        return;
    }
    const int step = event->modifiers() & Qt::ShiftModifier ? kCursorStride : 1;
    QPoint move;
    switch (key) {
        case Qt::Key_Left:
            move = {-step, 0};
            break;
        case Qt::Key_Right:
            move = {step, 0};
            break;
        case Qt::Key_Up:
            move = {0, -step};
            break;
        case Qt::Key_Down:
            move = {0, step};
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    const int last = kt::kPictureSize - 1;
    cursor_ = {std::clamp(cursor_.x() + move.x(), 0, last),
               std::clamp(cursor_.y() + move.y(), 0, last)};
    showCursor(true);
    update();
    if (!heldKeys_.isEmpty()) emit moved(cursorPosition());
}

void TWaterView::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat() || !heldKeys_.remove(event->key())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (heldKeys_.isEmpty()) emit released();
}

void TWaterView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Reached by the keyboard, the view shows where its keys would drop.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        showCursor(true);
    }
}

void TWaterView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    showCursor(false);
    // A key lifted elsewhere never comes back here.
    if (!heldKeys_.isEmpty()) {
        heldKeys_.clear();
        emit released();
    }
}

QPoint TWaterView::cursorPosition() const {
    return cursor_ * kt::kViewScale;
}

void TWaterView::showCursor(bool shown) {
    if (shown == cursorShown_) return;
    cursorShown_ = shown;
    update();
}
