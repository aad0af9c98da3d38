// Kieselteich: water ripples over a picture.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <cstdint>
#include <cstring>

#include "files/temporary_files.h"
#include "pond/controls.h"
#include "pond_window.h"
#include "translations.h"

namespace {

// A window destroyed by another program (xdotool windowclose, a window
// manager's kill) gets no close event, and the program would run on without
// it. On X11 this ends the program as closing the window does. The event is
// read by its wire layout, so that no X11 header is needed where there is no X.
class TWindowDestroyedFilter : public QAbstractNativeEventFilter {
public:
    explicit TWindowDestroyedFilter(WId window) : window_(window) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        // xcb_destroy_notify_event_t: type, pad, sequence (2), event window (4), window (4).
        constexpr std::uint8_t kDestroyNotify = 17;
        const auto* event = static_cast<const std::uint8_t*>(message);
        if ((event[0] & 0x7F) != kDestroyNotify) return false;
        std::uint32_t destroyed = 0;
        std::memcpy(&destroyed, event + 8, sizeof destroyed);
        if (destroyed == window_) QCoreApplication::quit();
        return false;
    }

private:
    WId window_;
};

}  // namespace

int main(int argc, char* argv[]) {
    // A signal that ends the program mid-save leaves no temporary file.
    kt::RemoveTemporariesOnSignals();
    QApplication application(argc, argv);
    QApplication::setApplicationName(kt::kProgramTitle);
    QApplication::setApplicationDisplayName(kt::kProgramTitle);
    QApplication::setApplicationVersion(KT_VERSION);
    QApplication::setOrganizationName(kt::kProgramTitle);
    installGermanQtTexts();
    TPondWindow window;
    window.show();
    // A file named on the command line (the first, of several) opens as one
    // dropped onto the window: a picture by its content, else a scenario.
    if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1) {
        window.openFile(arguments.at(1));
    }
    TWindowDestroyedFilter destroyedFilter(window.winId());
    application.installNativeEventFilter(&destroyedFilter);
    return QApplication::exec();
}
