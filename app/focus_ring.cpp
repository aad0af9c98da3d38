#include "focus_ring.h"

#include <QApplication>
#include <QPainter>

namespace {

// The ring's width, and how far it stands off the control.
constexpr int kRingWidth = 2;
constexpr int kRingGap = 1;

}  // namespace

TFocusRing::TFocusRing(QWidget* parent) : QWidget(parent) {
    setObjectName("focusRing");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, &TFocusRing::onFocusChanged);
}

void TFocusRing::onFocusChanged(QWidget*, QWidget* now) {
    // Only the keyboard's way around needs showing: a control of this
    // window's face, reached by any means, but not the view, whose cursor
    // cell shows where it is.
    target_ = now != nullptr && now->parentWidget() == parentWidget() && now->objectName() != "view"
                  ? now
                  : nullptr;
    follow();
}

void TFocusRing::follow() {
    if (target_ == nullptr || !target_->isVisible()) {
        hide();
        return;
    }
    constexpr int kOut = kRingWidth + kRingGap;
    setGeometry(target_->geometry().adjusted(-kOut, -kOut, kOut, kOut));
    raise();
    show();
    update();
}

void TFocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), kRingWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = kRingWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 3, 3);
}
