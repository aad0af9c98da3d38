/*
 * Shows the water's picture as square blocks of device pixels and passes mouse and key input to
 * the session. Input takes one path: a handler turns the position or key into the session's terms,
 * calls the session and emits inputTaken. Painting goes from the bottom up: picture, frame strips,
 * tank marks, cursor frame. The view keeps only how things show; the cursor's cell, the sources
 * and the instruments are read from the session at each paint. Without a session the picture is
 * still painted, and input stops here.
 */
#include "water_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "german_text.h"
#include "pond/controls.h"
#include "render/picture.h"
#include "session/session.h"
#include "text/catalogue.h"

namespace {

// The cursor's frame around its cell, in view pixels either side.
constexpr int kCursorMargin = 4;
// The ruler's length: a round number of cells, a fifth of the field.
constexpr int kRulerCells = 50;

// Empty for a key that is not the view's. Press and release both look keys up here, so the two
// always agree, and Return and the keypad's Enter count as one key.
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
    // The same size again costs no repaint.
    if (pixels == cellPixels_) return;
    cellPixels_ = pixels;
    update();
}

// Rounds down, not towards zero: a drag that leaves the view on the left gives negative positions,
// and -0.5 must become -1, not fall into the first column with 0.5. With a ratio of 2 and 4 pixels
// a cell, x = 10 is device pixel 20, hence 5 cells, or 5 * kViewScale.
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
    // The right strip takes the full height and the lower one stops at the picture's side, so they
    // cover the rest without overlapping. With an opaque view, pixels left out here would keep
    // stale content. The extra pixel in `whole` makes up for the rounding of the scaled size.
    painter.fillRect(QRect(side, 0, whole.width() - side, whole.height()),
                     palette().color(QPalette::Mid));
    painter.fillRect(QRect(0, side, side, whole.height() - side), palette().color(QPalette::Mid));
    // paintTank works in logical pixels, so the device scale is taken off for it and put back for
    // the cursor's frame.
    if (tankShown_ && session_) {
        painter.save();
        painter.resetTransform();
        paintTank(painter);
        painter.restore();
    }
    if (!cursorShown_ || !session_) return;
    // Over the picture, never in it: black and white, seen on any water.
    const auto [column, row] = session_->Cursor();
    const QRect cell(QPoint(column, row) * cellPixels_, QSize(cellPixels_, cellPixels_));
    // drawRect puts its right and lower lines one pixel beyond the rectangle, hence the -1. A cell
    // of 2 pixels at 20 and 21 gets lines at 16 and 25, four pixels out on either side.
    const QRect frame =
        cell.adjusted(-kCursorMargin, -kCursorMargin, kCursorMargin - 1, kCursorMargin - 1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    painter.drawRect(frame.adjusted(-1, -1, 1, 1));
    painter.setPen(Qt::white);
    painter.drawRect(frame);
}

void TWaterView::setTankShown(bool shown) {
    if (shown == tankShown_) return;
    tankShown_ = shown;
    update();
}

void TWaterView::paintTank(QPainter& painter) const {
    // Drawn twice, dark under light, so that the marks show on any water.
    const double cell = cellPixels_ / devicePixelRatioF();
    const auto centre = [cell](int x, int y) {
        // The half moves from a cell's corner to its middle: with 2 pixels a cell, cell 10 spans
        // 20 to 22 and its centre is 21.
        return QPointF((x + 0.5) * cell, (y + 0.5) * cell);
    };
    // Runs `draw` twice with different pens, so `draw` must not set a pen itself. The wider dark
    // stroke leaves a rim of one pixel on each side of the light one.
    const auto outlined = [&painter](const std::function<void()>& draw, const QColor& colour) {
        painter.setPen(QPen(QColor(0, 0, 0, 160), 3.5, Qt::SolidLine, Qt::RoundCap));
        draw();
        painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
        draw();
    };
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const kt::TTankSettings& tank = session_->Settings().tank;
    // The lower limit keeps the ring visible when cells are small; the probe's arms below have one
    // too.
    const double ring = std::max(4.0, (kt::kSourceRadius + 1.5) * cell);
    for (const kt::TPointSource& source : tank.sources) {
        outlined([&] { painter.drawEllipse(centre(source.x, source.y), ring, ring); },
                 QColor(255, 220, 60));
    }
    if (const auto& probe = session_->Probe()) {
        const QPointF at = centre(probe->X(), probe->Y());
        const double arm = std::max(5.0, 3 * cell);
        outlined(
            [&] {
                painter.drawLine(at - QPointF(arm, 0), at + QPointF(arm, 0));
                painter.drawLine(at - QPointF(0, arm), at + QPointF(0, arm));
            },
            QColor(255, 90, 90));
    }
    if (const auto& screen = session_->Screen()) {
        const auto& cells = screen->Cells();
        // front and back need at least one cell. Just the two ends are used, joined by a straight
        // line.
        if (!cells.empty()) {
            const QPointF from = centre(cells.front()[0], cells.front()[1]);
            const QPointF to = centre(cells.back()[0], cells.back()[1]);
            outlined([&] { painter.drawLine(from, to); }, QColor(120, 255, 140));
        }
    }

    // The ruler at the bottom left, the clock at the top left, each on a dark plate.
    const QFontMetrics metrics(font());
    const int pad = 3;
    const auto plate = [&](const QRectF& place) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawRoundedRect(place, 3, 3);
        painter.setBrush(Qt::NoBrush);
    };
    // Converted before multiplying, so that the division by 1000 keeps the fraction shown in the
    // three decimals.
    const double seconds = static_cast<double>(session_->Ticks()) * kt::kTickIntervalMs / 1000;
    const QString clock =
        filledIn(kt::kClockText, {ticksText(session_->Ticks()), germanDecimal(seconds, 3)});
    const QRectF clockPlace(pad, pad, metrics.horizontalAdvance(clock) + 2 * pad,
                            metrics.height() + pad);
    plate(clockPlace);
    painter.setPen(Qt::white);
    painter.drawText(clockPlace, Qt::AlignCenter, clock);

    const QString ruler = filledIn(kt::kRulerText, {QString::number(kRulerCells)});
    // The bar keeps its true length, 100 logical pixels at 2 a cell; when the text is wider, only
    // the plate grows.
    const double length = kRulerCells * cell;
    const double side = kt::kPictureSize * cell;
    const QRectF rulerPlace(pad, side - pad - metrics.height() - 10,
                            std::max(length, double(metrics.horizontalAdvance(ruler))) + 2 * pad,
                            metrics.height() + 10);
    plate(rulerPlace);
    // From the plate's top, the text takes the font's height plus 1, the end marks start there and
    // run 4 down to the bar, and 5 remain below it.
    const double barY = rulerPlace.bottom() - 5;
    const QPointF barFrom(rulerPlace.left() + pad, barY);
    const QPointF barTo = barFrom + QPointF(length, 0);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawLine(barFrom, barTo);
    painter.drawLine(barFrom, barFrom - QPointF(0, 4));
    painter.drawLine(barTo, barTo - QPointF(0, 4));
    painter.drawText(
        QRectF(rulerPlace.left(), rulerPlace.top(), rulerPlace.width(), metrics.height() + 1),
        Qt::AlignCenter, ruler);
}

// The cursor goes even without a session. Every button but the right one counts as primary.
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
    // The base class ignores such a key, so it can travel on to the parent widget. Shift is not
    // among the modifiers turned away, because the session is told of it.
    if (!key || otherModifier || !session_) {
        QWidget::keyPressEvent(event);
        return;
    }
    showCursor(true);
    session_->KeyDown(*key, event->modifiers() & Qt::ShiftModifier);
    // showCursor repaints only when the cursor was hidden; an arrow key may move one already
    // showing.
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

// A key still held now will be released in another widget, and this view never hears of it, so the
// session is told here.
void TWaterView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    showCursor(false);
    if (!session_) return;
    session_->LoseKeys();
    emit inputTaken();
}

// The new state is stored before the signal, so a receiver asking cursorShown() gets it, and the
// signal comes only on a real change.
void TWaterView::showCursor(bool shown) {
    if (shown == cursorShown_) return;
    cursorShown_ = shown;
    update();
    emit cursorShownChanged();
}
