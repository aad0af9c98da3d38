#include "water_view.h"

#include <QMouseEvent>
#include <QPainter>

TWaterView::TWaterView(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted each time: nothing behind the view needs drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TWaterView::showPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TWaterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without smoothing the enlarged picture is exact square blocks.
    painter.drawImage(rect(), picture_);
}

void TWaterView::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->position().toPoint());
}

void TWaterView::mouseMoveEvent(QMouseEvent* event) {
    emit moved(event->position().toPoint());
}

void TWaterView::mouseReleaseEvent(QMouseEvent*) {
    emit released();
}
