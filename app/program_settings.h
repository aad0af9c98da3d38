// What the window remembers across runs (its place on the screen, the
// dialogs' folders, the recent scenarios), in the user's settings of organisation and application
// "Kieselteich".
#pragma once

#include <QSettings>

#include "text/catalogue.h"

class TProgramSettings : public QSettings {
public:
    TProgramSettings() : QSettings(kt::kProgramTitle, kt::kProgramTitle) {}
};
