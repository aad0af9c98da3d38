// A push button whose shortcut clicks it once for each press, however fast
// the presses come. A plain button's shortcut plays a click animation of a
// tenth of a second and drops the presses that come during it, so ten quick
// presses of "Schritt" would be fewer than ten ticks.
#pragma once

#include <QPushButton>

class TShortcutButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent* event) override;
};
