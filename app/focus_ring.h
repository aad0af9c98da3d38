// A ring in the highlight colour around the control that has the keyboard's
// focus, plain to see on the white window, whatever the style draws itself.
// It stands over its parent's children and lets the mouse through.
#pragma once

#include <QPointer>
#include <QWidget>

class TFocusRing : public QWidget {
    Q_OBJECT

public:
    explicit TFocusRing(QWidget* parent);

    /// Goes round the focused control again, as after it moved.
    void follow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onFocusChanged(QWidget* old, QWidget* now);

    QPointer<QWidget> target_;
};
