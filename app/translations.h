// Qt's own texts in German: the program speaks German whatever the
// locale, and so do the dialogs Qt brings (the file dialog's "Suchen in",
// "Speichern", its overwrite question, a message box's "OK").
#pragma once

/// Loads Qt's German translations (qtbase_de, from Debian's
/// qt6-translations-l10n) into the running application, and makes German
/// the default locale. Call once a QApplication exists and before the
/// first widget is built; false when the translations are not installed,
/// and Qt's dialogs then speak English.
bool installGermanQtTexts();
