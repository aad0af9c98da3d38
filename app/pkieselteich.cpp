// Kieselteich: water ripples over a picture.
#include <QApplication>

#include "ukieselteich.h"

int main(int argc, char* argv[]) {
    // The layout is in pixels and is not scaled to the screen's resolution.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Kieselteich");
    QApplication::setApplicationDisplayName("Kieselteich");
    TFRipple FRipple;
    FRipple.show();
    return QApplication::exec();
}
