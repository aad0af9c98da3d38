// The water view: shows the picture with every pixel a square block of a
// whole number of device pixels, crisp at any scale of the screen, and the
// keyboard's cursor cell over it. It hands
// the session its mouse and keys as they come, in its own coordinates: what
// a press does, and where the cursor goes, is the session's to decide.
#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

namespace kt {
class TSession;
}

class TWaterView : public QWidget {
    Q_OBJECT

public:
    explicit TWaterView(QWidget* parent = nullptr);

    /// Shows `picture` from now on; the view keeps a shallow copy, so later
    /// writes into the picture's pixels show at the next repaint.
    void showPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    /// The session that takes the view's input from now on, or none.
    void setSession(kt::TSession* session) { session_ = session; }
    /// Whether the keyboard's cursor cell shows.
    bool cursorShown() const { return cursorShown_; }
    /// Each picture pixel is shown `pixels` × `pixels` device pixels large,
    /// which the window makes fit the view.
    void setCellPixels(int pixels);
    int cellPixels() const { return cellPixels_; }
    /// Whether the tank's sources, instruments, a ruler and a clock show
    /// over the water: while the tank's panel shows, and else never, so
    /// that the view is the water's pixels alone.
    void setTankShown(bool shown);
    bool tankShown() const { return tankShown_; }

signals:
    /// The session took input from the view, which may have changed the
    /// water, the walls or the settings.
    void inputTaken();
    /// The cursor cell came or went, as the view got or lost the keyboard.
    void cursorShownChanged();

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
    void showCursor(bool shown);
    /// The tank's marks, the ruler and the clock, in logical pixels.
    void paintTank(QPainter& painter) const;
    /// A position on the view in the session's view coordinates, in which
    /// a cell is kt::kViewScale wide whatever size it is shown at.
    QPoint sessionPosition(QPointF position) const;

    QImage picture_;
    kt::TSession* session_ = nullptr;
    bool cursorShown_ = false;
    bool tankShown_ = false;
    int cellPixels_ = 2;
};
