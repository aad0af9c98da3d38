#include "water_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <optional>

#include "pond/controls.h"
#include "render/picture.h"
#include "session/session.h"

namespace {

// The cursor's frame around its cell, in view pixels either side.
constexpr int kCursorMargin = 4;

std::optional<kt::TViewKey> viewKey(int key) {
    switch (key) {
        case Qt::Key_Left:
            return kt::TViewKey::Left;
        case Qt::Key_Right:
            return kt::TViewKey::Right;
        case Qt::Key_Up:
            return kt::TViewKey::Up;
        case Qt::Key_Down:
            return kt::TViewKey::Down;
        case Qt::Key_Space:
            return kt::TViewKey::Space;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kt::TViewKey::Enter;
        default:
            return std::nullopt;
    }
}

bool isPressKey(kt::TViewKey key) {
    return key == kt::TViewKey::Space || key == kt::TViewKey::Enter;
}

}  // namespace

TWaterView::TWaterView(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted each time: nothing behind the view needs drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void TWaterView::showPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TWaterView::setCellPixels(int pixels) {
    if (pixels == cellPixels_) return;
    cellPixels_ = pixels;
    update();
}

QPoint TWaterView::sessionPosition(QPointF position) const {
    // Device pixels from the picture's corner, a cell every cellPixels_.
    const QPointF device = position * devicePixelRatioF();
    const auto axis = [this](double at) {
        return static_cast<int>(std::floor(at * kt::kViewScale / cellPixels_));
    };
    return {axis(device.x()), axis(device.y())};
}

void TWaterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn in device pixels, so that each picture pixel is exactly
    // cellPixels_ of them square, whatever the screen's scale; without
    // smoothing the enlarged picture is exact square blocks.
    const double ratio = devicePixelRatioF();
    painter.scale(1 / ratio, 1 / ratio);
    const int side = kt::kPictureSize * cellPixels_;
    painter.drawImage(QRect(0, 0, side, side), picture_);
    // The view is at most a pixel larger than the picture; that sliver is
    // the frame's.
    const QRect whole(QPoint(0, 0), size() * ratio + QSize(1, 1));
    painter.fillRect(QRect(side, 0, whole.width() - side, whole.height()),
                     palette().color(QPalette::Mid));
    painter.fillRect(QRect(0, side, side, whole.height() - side), palette().color(QPalette::Mid));
    if (!cursorShown_ || !session_) return;
    // Over the picture, never in it: black and white, seen on any water.
    const auto [column, row] = session_->Cursor();
    const QRect cell(QPoint(column, row) * cellPixels_, QSize(cellPixels_, cellPixels_));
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
    if (!session_) return;
    const QPoint position = sessionPosition(event->position());
    session_->PointerDown(
        kt::kMousePointer, position.x(), position.y(),
        event->button() == Qt::RightButton ? kt::TButton::Secondary : kt::TButton::Primary,
        event->modifiers() & Qt::ShiftModifier);
    emit inputTaken();
}

void TWaterView::mouseMoveEvent(QMouseEvent* event) {
    if (!session_) return;
    const QPoint position = sessionPosition(event->position());
    session_->PointerMove(kt::kMousePointer, position.x(), position.y());
    emit inputTaken();
}

void TWaterView::mouseReleaseEvent(QMouseEvent*) {
    if (!session_) return;
    session_->PointerUp(kt::kMousePointer);
    emit inputTaken();
}

void TWaterView::keyPressEvent(QKeyEvent* event) {
    const std::optional<kt::TViewKey> key = viewKey(event->key());
    const bool otherModifier =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!key || otherModifier || !session_) {
        QWidget::keyPressEvent(event);
        return;
    }
    showCursor(true);
    session_->KeyDown(*key, event->modifiers() & Qt::ShiftModifier);
    if (!isPressKey(*key)) update();
    emit inputTaken();
}

void TWaterView::keyReleaseEvent(QKeyEvent* event) {
    const std::optional<kt::TViewKey> key = viewKey(event->key());
    // A held key's repeats come as releases and presses; it is still held.
    if (!key || event->isAutoRepeat() || !session_ || !session_->KeyUp(*key)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    emit inputTaken();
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
    if (!session_) return;
    session_->LoseKeys();
    emit inputTaken();
}

void TWaterView::showCursor(bool shown) {
    if (shown == cursorShown_) return;
    cursorShown_ = shown;
    update();
    emit cursorShownChanged();
}
