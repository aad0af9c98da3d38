// The window's file dialogs: Qt's own, which speak German with Qt's
// translations, each starting in the folder it was last used in (across
// runs too), and giving a name typed without its kind that kind's suffix.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

/// One of the window's dialogs.
struct TFileDialog {
    /// The settings key its folder is remembered under.
    const char* key;
    /// The button's text, "Szenario speichern …", whose title is it without its " …".
    const char* label;
    const char* filter;
    /// Whether "Alle Dateien (*)" is offered besides.
    bool allFiles = false;
    /// Dialogs that save: the name offered, and the suffix (without its
    /// dot) a name typed without one gets.
    const char* suggestedName = nullptr;
    const char* suffix = nullptr;
};

extern const TFileDialog kOpenScenarioDialog;
extern const TFileDialog kSaveScenarioDialog;
extern const TFileDialog kSavePictureDialog;
extern const TFileDialog kSaveGifDialog;
extern const TFileDialog kLoadPictureDialog;
extern const TFileDialog kSaveProbeDialog;
extern const TFileDialog kSaveScreenDialog;

/// Asks for an existing file to read; empty when cancelled.
QString askFileToOpen(QWidget* parent, const TFileDialog& dialog);
/// Asks for a file to write, asking before it replaces one (under the name
/// with its suffix added); empty when cancelled. `moreFilters` are offered
/// after the dialog's own, and `chosenFilter` tells which one was chosen:
/// 0 for the dialog's own, 1 for the first of `moreFilters`, ….
QString askFileToSave(QWidget* parent, const TFileDialog& dialog,
                      const QStringList& moreFilters = {}, int* chosenFilter = nullptr);
