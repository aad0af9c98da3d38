// How many ticks the window serves a second with waves running, on Qt's
// offscreen platform: at a 3 ms interval the goal is at least 300.
//   window_bench [SECONDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>

#include "pond_window.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    TPondWindow window;
    window.show();
    QWidget* view = window.findChild<QWidget*>("view");
    auto* timer = window.findChild<QTimer*>("tickTimer");
    long ticks = 0;
    QObject::connect(timer, &QTimer::timeout, [&] { ++ticks; });

    // A drop now and one every half second keep the water moving: calm
    // water would put the timer to sleep.
    QTimer rain;
    int drop = 0;
    const auto fall = [&] {
        const QPointF where(40 + (drop * 173) % 430, 40 + (drop * 97) % 430);
        ++drop;
        QMouseEvent press(QEvent::MouseButtonPress, where, view->mapToGlobal(where), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, where, view->mapToGlobal(where),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QApplication::sendEvent(view, &release);
    };
    QObject::connect(&rain, &QTimer::timeout, fall);
    fall();
    rain.start(500);

    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(static_cast<int>(seconds * 1000), &application, &QApplication::quit);
    QApplication::exec();
    const double elapsed = clock.elapsed() / 1000.0;
    std::printf("%ld ticks in %.2f s: %.0f ticks per second\n", ticks, elapsed, ticks / elapsed);
    return 0;
}
