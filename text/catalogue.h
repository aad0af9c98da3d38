// Every text the window and the page show, in German: labels, hints, file
// names, file dialogs' filters and messages. The program speaks German to
// its users; the runner's messages, which scripts read, stay its own.
//
// A text with {1}, {2}, … takes arguments there (see Format in
// text/format.h). A text whose name ends in Label is a control's caption,
// in Text a sentence or the words of a message. The page receives every
// text it shows from kt_table(), keyed by the name without its k.
#pragma once

#include <string>

namespace kt {

/// The program's title.
inline constexpr const char* kProgramTitle = "Kieselteich";

// --- The controls -------------------------------------------------------------------

inline constexpr const char* kStrengthLabel = "Stärke";
inline constexpr const char* kDampingLabel = "Dämpfung";
/// The check box: ticked means the plain background.
inline constexpr const char* kPlainBackgroundLabel = "einfarbiger Grund";
/// The obstacles' option buttons, one for each entry of kObstacles.
inline constexpr const char* kNoObstacleLabel = "kein Hindernis";
inline constexpr const char* kSquareObstacleLabel = "Quadrathindernis";
inline constexpr const char* kSlitObstacleLabel = "Spalt";
inline constexpr const char* kDrawnWallsLabel = "eigene Wände";
inline constexpr const char* kResetLabel = "Zurücksetzen";

/// What the view does, for the mouse (the window's, and the page's for a
/// mouse), a touch screen and the keyboard.
inline constexpr const char* kHintText = "Mit einem Mausklick\neine Welle auslösen.";
inline constexpr const char* kTouchHintText = "Mit einem Tipp\neine Welle auslösen.";
inline constexpr const char* kKeyboardHintText =
    "Mit den Pfeiltasten zielen,\nmit Leertaste oder Eingabe\neine Welle auslösen.";

/// The session's controls: the timer, the scenario, the pictures, a recorded
/// stretch as a GIF. "…" marks the ones that ask for a file; a file
/// dialog's title is its button's text without " …".
inline constexpr const char* kPauseLabel = "Anhalten";
inline constexpr const char* kResumeLabel = "Weiter";
inline constexpr const char* kStepLabel = "Schritt";
inline constexpr const char* kOpenScenarioLabel = "Szenario öffnen …";
inline constexpr const char* kSaveScenarioLabel = "Szenario speichern …";
inline constexpr const char* kSavePictureLabel = "Bild speichern …";
inline constexpr const char* kStartRecordingLabel = "Aufnahme beginnen";
inline constexpr const char* kStopRecordingLabel = "Aufnahme beenden";
inline constexpr const char* kSaveGifLabel = "GIF speichern …";
inline constexpr const char* kDrawWallsLabel = "Wände zeichnen";
inline constexpr const char* kLoadPictureLabel = "Bild laden …";
/// The page's alone: a link that replays the session.
inline constexpr const char* kCopyLinkLabel = "Link kopieren";

// --- Files --------------------------------------------------------------------------

/// The names a saved file is offered under.
inline constexpr const char* kScenarioFileName = "kieselteich.txt";
inline constexpr const char* kPictureFileName = "kieselteich.png";
inline constexpr const char* kGifFileName = "kieselteich.gif";
/// The file dialogs' filters.
inline constexpr const char* kScenarioFilesFilter = "Szenarien (*.txt)";
inline constexpr const char* kAllFilesFilter = "Alle Dateien (*)";
inline constexpr const char* kPngFilesFilter = "PNG-Bilder (*.png)";
inline constexpr const char* kGifFilesFilter = "GIF-Bilder (*.gif)";
inline constexpr const char* kPictureFilesFilter = "Bilder (*.png *.jpg *.jpeg)";

// --- Messages -----------------------------------------------------------------------

/// Followed by what is wrong: a line's error (kLineText) or the file's.
inline constexpr const char* kCannotOpenScenarioText = "Das Szenario kann nicht geöffnet werden: ";
/// Followed by the file and what is wrong with it.
inline constexpr const char* kCannotWriteText = "Die Datei kann nicht geschrieben werden: ";
/// {1} a file that cannot be read or written, {2} why (SystemErrorText).
inline constexpr const char* kFileProblemText = "„{1}“: {2}";
/// {1} a picture's name, {2} what is wrong with it: "ist leer", ….
inline constexpr const char* kPictureRefusedText = "Das Bild „{1}“ {2}";
inline constexpr const char* kPictureOutOfMemoryText = "Das Bild „{1}“ passt nicht in den Speicher";
/// A run of the page that did not have the memory it needed.
inline constexpr const char* kOutOfMemoryText = "Dafür reicht der Speicher nicht";

/// The page's links.
inline constexpr const char* kLinkDamagedText = "Der Link ist beschädigt.";
inline constexpr const char* kLinkTooLongText =
    "Der Link wäre zu lang. Bitte das Szenario als Datei speichern.";
inline constexpr const char* kLinkCopiedText = "Der Link ist kopiert.";
inline constexpr const char* kLinkInAddressBarText = "Der Link steht jetzt in der Adresszeile.";
/// Follows kLinkCopiedText or kLinkInAddressBarText for a session with a
/// picture of its own.
inline constexpr const char* kLinkLacksPictureText =
    "Der Link enthält alles außer dem eigenen Bild.";
/// A link opened whose session had a picture of its own: {1} its name.
inline constexpr const char* kLinkOpenedWithoutPictureText =
    "Das Bild „{1}“ war nicht Teil des Links; an seiner Stelle liegt der eingebaute Hintergrund.";

/// The page's work that takes a while, shown over the water with its
/// progress and a button that stops it.
inline constexpr const char* kOpeningScenarioText = "Szenario wird geöffnet …";
inline constexpr const char* kMakingGifText = "GIF wird erstellt …";
inline constexpr const char* kLoadingPictureText = "Bild wird geladen …";
inline constexpr const char* kCancelLabel = "Abbrechen";
inline constexpr const char* kPlayAnywayLabel = "Trotzdem öffnen";
/// Asked before a scenario of more than a minute of ticks plays: {1} its
/// ticks, {2} how long the water runs for them (kAboutMinutesText, …).
inline constexpr const char* kLongScenarioQuestionText =
    "Das Szenario läuft {1} Schritte, so lange wie {2} Wasser. Das Öffnen kann entsprechend "
    "lange dauern. Trotzdem öffnen?";
inline constexpr const char* kAboutMinutesText = "etwa {1} Minuten";
inline constexpr const char* kAboutHoursText = "etwa {1} Stunden";
inline constexpr const char* kAboutDaysText = "etwa {1} Tage";

// --- What is wrong with a picture file, following its name ----------------------------

inline constexpr const char* kPictureEmptyText = "ist leer";
inline constexpr const char* kPictureNotPngOrJpegText = "ist kein PNG- oder JPEG-Bild";
inline constexpr const char* kPictureDamagedText = "ist beschädigt";
inline constexpr const char* kPictureTooLargeText = "ist zu groß";
/// {1} × {2} its pixels, {3} the most megapixels a picture may have.
inline constexpr const char* kPictureTooManyPixelsText =
    "ist zu groß ({1} × {2} Bildpunkte, höchstens {3} Megapixel)";
/// {1} × {2} its pixels, {3} the most pixels a side may have.
inline constexpr const char* kPictureSideTooLongText =
    "ist zu groß ({1} × {2} Bildpunkte, höchstens {3} Bildpunkte je Seite)";
/// {1} the kind of file, one of the kinds below.
inline constexpr const char* kPictureNotSupportedText = "ist ein {1}, das nicht unterstützt wird";
inline constexpr const char* kLosslessJpegText = "verlustfreies JPEG";
inline constexpr const char* kArithmeticJpegText = "JPEG mit arithmetischer Kodierung";
inline constexpr const char* kHierarchicalJpegText = "hierarchisches JPEG";
inline constexpr const char* kTwelveBitJpegText = "JPEG mit 12 Bit je Farbwert";
/// {1} the most mebibytes a picture file is read to.
inline constexpr const char* kPictureFileTooLongText = "ist größer als {1} MiB";
/// {1} why (SystemErrorText, or kNotRegularFileText).
inline constexpr const char* kPictureUnreadableText = "kann nicht gelesen werden ({1})";
/// A `picture` line whose picture is not loaded: in the window, and on the
/// page, which has only the pictures loaded in its tab.
inline constexpr const char* kPictureNotLoadedText = "Bild „{1}“ ist nicht geladen";
inline constexpr const char* kPictureNotLoadedHereText = "Bild „{1}“ ist hier nicht geladen";

// --- What is wrong with a scenario's line ---------------------------------------------

/// {1} the line's number, {2} what is wrong with it.
inline constexpr const char* kLineText = "Zeile {1}: {2}";
inline constexpr const char* kUnknownCommandText = "unbekannter Befehl „{1}“";
/// {1} the command, {2} how many arguments the line gives it.
inline constexpr const char* kNoArgumentText = "„{1}“ nimmt kein Argument, die Zeile hat {2}";
inline constexpr const char* kOneArgumentText = "„{1}“ nimmt genau ein Argument, die Zeile hat {2}";
/// {2} how many it takes, {3} how many the line gives.
inline constexpr const char* kArgumentsText = "„{1}“ nimmt genau {2} Argumente, die Zeile hat {3}";
/// {2} to {3} it takes, {4} how many the line gives.
inline constexpr const char* kArgumentRangeText =
    "„{1}“ nimmt {2} bis {3} Argumente, die Zeile hat {4}";
inline constexpr const char* kOutOfRangeText = "„{1}“ liegt nicht zwischen {2} und {3}";
inline constexpr const char* kNotWholeNumberText = "„{1}“ ist keine ganze Zahl";
/// {2} the words it may be, each as kQuotedText, the last after kOrText.
inline constexpr const char* kUnknownWordText = "unbekanntes Wort „{1}“, erwartet: {2}";
inline constexpr const char* kQuotedText = "„{1}“";
inline constexpr const char* kOrText = " oder ";
/// {1} the command, {2} the word of the built-in picture.
inline constexpr const char* kPictureNameMissingText =
    "„{1}“ braucht den Namen eines Bildes oder „{2}“";
inline constexpr const char* kNameHoldsNulText = "„{1}“: der Name enthält ein NUL-Byte";
/// What is wrong with a picture's name in quotes.
inline constexpr const char* kUnclosedQuoteText =
    "„{1}“: dem Namen fehlt das schließende Anführungszeichen";
inline constexpr const char* kUnknownEscapeText = "„{1}“: „{2}“ ist im Namen nicht erlaubt";
inline constexpr const char* kTextAfterQuoteText =
    "„{1}“: nach dem Namen in Anführungszeichen steht noch etwas";
/// What is wrong with the name of a file to write.
inline constexpr const char* kFileNameEmptyText = "„{1}“: der Dateiname ist leer";
inline constexpr const char* kFileNameHoldsNulText = "„{1}“: der Dateiname enthält ein NUL-Byte";
/// {2} the most bytes a name may have.
inline constexpr const char* kFileNameTooLongText = "„{1}“: der Dateiname ist länger als {2} Bytes";
inline constexpr const char* kFolderNameText =
    "„{1}“ ist der Name eines Ordners, nicht einer Datei";
/// {1} the most mebibytes a scenario may have.
inline constexpr const char* kScenarioTooLongText = "das Szenario ist länger als {1} MiB";
/// {1} the most bytes a line may have.
inline constexpr const char* kLineTooLongText = "die Zeile ist länger als {1} Bytes";
/// A `state` line changed or cut since it was written.
inline constexpr const char* kStateDamagedText = "der Zustand der Sitzung ist beschädigt";
/// A `state` line of a later version of the program.
inline constexpr const char* kStateUnknownText =
    "der Zustand der Sitzung stammt aus einer neueren Version";

/// Why a FIFO, a device or a socket named as a file to read is refused.
inline constexpr const char* kNotRegularFileText = "keine gewöhnliche Datei";

// --- The window's longer work ----------------------------------------------------

/// What the window is doing while the water runs on; {1} a file's name.
inline constexpr const char* kSavingGifText = "Das GIF wird gespeichert …";
inline constexpr const char* kOpeningScenarioFileText = "Das Szenario „{1}“ wird geöffnet …";
inline constexpr const char* kLoadingPictureFileText = "Das Bild „{1}“ wird geladen …";
/// {1} the file, {2} how many steps it has, {3} how long the window plays
/// them (kMinutesText, …).
inline constexpr const char* kLongScenarioFileQuestionText =
    "Das Szenario „{1}“ hat {2} Schritte; das Fenster spielt sie in etwa {3} ab. "
    "Von Anfang an abspielen?";
inline constexpr const char* kOneMinuteText = "einer Minute";
inline constexpr const char* kMinutesText = "{1} Minuten";
inline constexpr const char* kHoursText = "{1} Stunden";
inline constexpr const char* kDaysText = "{1} Tagen";
/// A recording while it runs and when it ended, in the window and the page:
/// {1} how long its GIF plays in seconds, {2} its frames, {3} about how many
/// megabytes the GIF takes.
inline constexpr const char* kRecordingText = "Aufnahme läuft: {1} s, {2} Bilder, etwa {3} MB";
inline constexpr const char* kRecordedText = "Aufgenommen: {1} s, {2} Bilder, etwa {3} MB";
/// Why a recording has no GIF to save; {1} its steps, {2} the GIF's every how manyth.
inline constexpr const char* kRecordedNothingStillText =
    "Kein GIF zu speichern: Während der Aufnahme stand das Wasser still.";
inline constexpr const char* kRecordedNothingShortText =
    "Kein GIF zu speichern: Die Aufnahme hat {1} Schritte, das GIF zeigt nur jeden {2}. Schritt.";
inline constexpr const char* kGifSavedText = "Das GIF ist gespeichert: „{1}“";
inline constexpr const char* kGifCancelledText = "Das GIF wurde nicht gespeichert.";

/// Why the system refused to read or write a file, for the errno `error`:
/// "Datei oder Ordner nicht gefunden", "keine Berechtigung", …; "Systemfehler
/// N" for one without words here.
std::string SystemErrorText(int error);

// --- The window's files: unsaved work, recent scenarios ---------------------------

/// Asked before the window closes or another scenario replaces the session,
/// while it holds work not saved since it was last saved or opened, or a
/// recording runs.
inline constexpr const char* kUnsavedWorkText =
    "Die Sitzung enthält Änderungen, die nicht gespeichert sind. "
    "Soll sie als Szenario gespeichert werden?";
inline constexpr const char* kUnsavedRecordingText =
    "Eine Aufnahme läuft; sie endet mit der Sitzung. "
    "Soll die Sitzung als Szenario gespeichert werden?";
inline constexpr const char* kUnsavedSaveLabel = "Speichern";
inline constexpr const char* kUnsavedDiscardLabel = "Verwerfen";
inline constexpr const char* kUnsavedCancelLabel = "Abbrechen";
/// The menu of the scenarios last opened or saved, and why one of them is
/// dropped from it; {1} its file.
inline constexpr const char* kRecentScenariosLabel = "Zuletzt geöffnet";
inline constexpr const char* kRecentScenarioGoneText =
    "Das Szenario „{1}“ gibt es nicht mehr; es wurde aus „Zuletzt geöffnet“ entfernt.";

}  // namespace kt
