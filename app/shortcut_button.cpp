/*
 * Turns its own unambiguous shortcut into an immediate click() while enabled, and leaves other
 * events to QPushButton.
 */
#include "shortcut_button.h"

#include <QShortcutEvent>

bool TShortcutButton::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        const auto* pressed = static_cast<QShortcutEvent*>(event);
        if (!pressed->isAmbiguous() && pressed->key() == shortcut() && isEnabled()) {
            click();
            return true;
        }
    }
    return QPushButton::event(event);
}
