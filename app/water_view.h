// The water view: shows a picture stretched over the whole view, which the
// window makes kt::kViewScale times the picture's size, so that every picture
// pixel is a square block; reports the mouse in its own coordinates.
#pragma once

#include <QImage>
#include <QWidget>

class TWaterView : public QWidget {
    Q_OBJECT

public:
    explicit TWaterView(QWidget* parent = nullptr);

    /// Shows `picture` from now on; the view keeps a shallow copy, so later
    /// writes into the picture's pixels show at the next repaint.
    void showPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

signals:
    void pressed(QPoint position);  ///< a mouse button went down on the view
    void moved(QPoint position);    ///< the mouse moved, held or not
    void released();                ///< a mouse button came up

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};
