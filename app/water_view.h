// The water view: shows a picture stretched over the whole view, which the
// window makes kt::kViewScale times the picture's size, so that every picture
// pixel is a square block; reports the mouse in its own coordinates. For
// those who do not point, the keyboard does what the mouse does: the arrow
// keys move a cursor cell (with Shift, in long strides), Space or Enter
// presses there, and holding one while moving draws a trail. A press with
// the right button, or a key's with Shift, is an erasing one.
#pragma once

#include <QImage>
#include <QSet>
#include <QWidget>

class TWaterView : public QWidget {
    Q_OBJECT

public:
    explicit TWaterView(QWidget* parent = nullptr);

    /// Shows `picture` from now on; the view keeps a shallow copy, so later
    /// writes into the picture's pixels show at the next repaint.
    void showPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    /// The keyboard's cursor cell, and whether it shows.
    QPoint cursorCell() const { return cursor_; }
    bool cursorShown() const { return cursorShown_; }
    /// Whether the last press was the right button's or a key's with Shift:
    /// one that erases where pressing draws.
    bool erasing() const { return erasing_; }

signals:
    void pressed(QPoint position);  ///< a mouse button or key went down on the view
    void moved(QPoint position);    ///< the mouse or the cursor moved, held or not
    void released();                ///< the last button or key held came up

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// The view position of the cursor cell, as a click on it gives.
    QPoint cursorPosition() const;
    void showCursor(bool shown);

    QImage picture_;
    QPoint cursor_;
    bool cursorShown_ = false;
    bool erasing_ = false;
    QSet<int> heldKeys_;  ///< Space and Enter keys down
};
