// A window for a test, its clock stopped: the window still starts and stops
// its tick timer, but the timer never expires by itself, and a test runs the
// ticks it wants as the timer's timeouts.
#pragma once

#include <QTimer>
#include <QtTest>

#include "pond_window.h"

// Longer than any test runs.
inline constexpr int kStoppedClockMs = 24 * 3600 * 1000;

// Shows `window`, waits until it is on screen and stops its clock; its tick
// timer, or nullptr when the window never came on screen.
inline QTimer* ShowWithStoppedClock(TPondWindow& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return nullptr;
    auto* timer = window.findChild<QTimer*>("tickTimer");
    if (timer != nullptr) timer->setInterval(kStoppedClockMs);
    return timer;
}
