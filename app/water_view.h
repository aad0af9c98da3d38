// The water view: shows a 256 x 256 picture at 512 x 512, every picture pixel
// as a 2 x 2 block, and reports the mouse in its own coordinates.
#pragma once

#include <QImage>
#include <QWidget>

class TWaterView : public QWidget {
    Q_OBJECT

public:
    explicit TWaterView(QWidget* parent = nullptr);

    /// Shows `picture` from now on; the view keeps a shallow copy, so later
    /// writes into the picture's pixels show at the next repaint.
    void ShowPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

signals:
    void MouseDown(QPoint position);
    void MouseMove(QPoint position);
    void MouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};
