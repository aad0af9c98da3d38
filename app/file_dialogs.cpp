/*
 * Asks the user for one file to open or save, with each dialog described by a constant entry
 * instead of code of its own. The two public functions differ in the accept mode they hand to one
 * helper, which builds the dialog, runs it and returns the path. The entry's key ties calls
 * together: the folder of an accepted choice is stored under it and read back the next time that
 * entry is used.
 */
#include "file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "program_settings.h"
#include "text/catalogue.h"

const TFileDialog kOpenScenarioDialog{"folders/openScenario", kt::kOpenScenarioLabel,
                                      kt::kScenarioFilesFilter, true};
const TFileDialog kSaveScenarioDialog{"folders/saveScenario",   kt::kSaveScenarioLabel,
                                      kt::kScenarioFilesFilter, false,
                                      kt::kScenarioFileName,    "txt"};
const TFileDialog kSavePictureDialog{"folders/savePicture", kt::kSavePictureLabel,
                                     kt::kPngFilesFilter,   false,
                                     kt::kPictureFileName,  "png"};
const TFileDialog kSaveGifDialog{
    "folders/saveGif", kt::kSaveGifLabel, kt::kGifFilesFilter, false, kt::kGifFileName, "gif"};
const TFileDialog kLoadPictureDialog{"folders/loadPicture", kt::kLoadPictureLabel,
                                     kt::kPictureFilesFilter};
const TFileDialog kSaveProbeDialog{
    "folders/saveProbe", kt::kSaveProbeLabel, kt::kCsvFilter, false, kt::kProbeFileName, "csv"};
const TFileDialog kSaveScreenDialog{
    "folders/saveScreen", kt::kSaveScreenLabel, kt::kCsvFilter, false, kt::kScreenFileName, "csv"};

namespace {

// An empty result means nothing was chosen; then neither the stored folder nor `chosenFilter` is
// changed, so a caller must give its variable a value beforehand.
QString ask(QWidget* parent, const TFileDialog& kind, QFileDialog::AcceptMode mode,
            const QStringList& moreFilters = {}, int* chosenFilter = nullptr) {
    // A dialog not used yet starts in the working folder, which the
    // runner reads names relative to.
    const QString folder = TProgramSettings().value(kind.key, QDir::currentPath()).toString();
    QString filter = kind.filter;
    if (kind.allFiles) filter += QString(";;") + kt::kAllFilesFilter;
    // Qt splits the filters at ";;", and their order counts: the first of these has index 1 only
    // while the entry leaves allFiles off, whose filter would take 1 itself.
    for (const QString& more : moreFilters) filter += ";;" + more;
    // The two characters come off after the conversion to QString, where "…" is one character,
    // though three bytes in UTF-8.
    QFileDialog dialog(parent, QString(kind.label).chopped(2), folder, filter);
    dialog.setObjectName("fileDialog");
    // Qt's own dialog: its suffix is added before it asks to replace a
    // file, and it speaks German on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave) {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(kind.suffix);
        dialog.selectFile(kind.suggestedName);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    QString path = dialog.selectedFiles().constFirst();
    if (chosenFilter != nullptr) {
        *chosenFilter = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    }
    TProgramSettings().setValue(kind.key, QFileInfo(path).absolutePath());
    return path;
}

}  // namespace

QString askFileToOpen(QWidget* parent, const TFileDialog& dialog) {
    return ask(parent, dialog, QFileDialog::AcceptOpen);
}

QString askFileToSave(QWidget* parent, const TFileDialog& dialog, const QStringList& moreFilters,
                      int* chosenFilter) {
    return ask(parent, dialog, QFileDialog::AcceptSave, moreFilters, chosenFilter);
}
