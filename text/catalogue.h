// Every text the window and the page show, in German: labels, hints, file
// names, file dialogs' filters and messages. The program speaks German to
// its users; the runner's messages, which scripts read, stay its own.
//
// A text with {1}, {2}, … takes arguments there (see Format in
// text/format.h). A text whose name ends in Label is a control's caption,
// in Text a sentence or the words of a message. The page receives every
// text it shows from kt_table(), keyed by the name without its k.
#pragma once

#include <cstdint>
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
inline constexpr const char* kBarrierLabel = "Spaltblende";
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

// --- The ripple tank ---------------------------------------------------------------

/// The tank's group, its tools and what they set. The tools take the place
/// of dropping pebbles as "Wände zeichnen" does: sources, the probe, the screen.
inline constexpr const char* kTankHeading = "Wellenwanne";
inline constexpr const char* kSourcesToolLabel = "Quellen setzen";
inline constexpr const char* kProbeToolLabel = "Messpunkt setzen";
inline constexpr const char* kScreenToolLabel = "Schirm ziehen";
/// The sources' oscillation: period in ticks, amplitude in heights, phase in degrees.
inline constexpr const char* kPeriodLabel = "Periode";
inline constexpr const char* kAmplitudeLabel = "Amplitude";
inline constexpr const char* kPhaseLabel = "Phase";
/// The plane wave's choice, one label for each side of TSide.
inline constexpr const char* kPlaneWaveLabel = "Ebene Welle";
inline constexpr const char* kPlaneWaveSideLabels[] = {"keine", "von links", "von oben",
                                                       "von rechts", "von unten"};
/// The edges' choice, one label for each of TEdges.
inline constexpr const char* kEdgesLabel = "Ränder";
inline constexpr const char* kEdgeLabels[] = {"spiegelnd", "offen"};
/// The barrier's numbers, in cells.
inline constexpr const char* kBarrierPlaceLabel = "Lage";
inline constexpr const char* kSlitsLabel = "Spalte";
inline constexpr const char* kSlitWidthLabel = "Spaltbreite";
inline constexpr const char* kSlitSpacingLabel = "Spaltabstand";
/// Slow motion: one label for each of kSlowMotions.
inline constexpr const char* kSlowMotionLabel = "Zeitlupe";
inline constexpr const char* kSlowMotionLabels[] = {"aus", "1 : 3", "1 : 10", "1 : 30", "1 : 100"};
/// The instruments' graphs and their files.
inline constexpr const char* kProbeGraphHeading = "Messpunkt";
inline constexpr const char* kScreenGraphHeading = "Schirm";
/// {1}, {2}: the probe's cell.
inline constexpr const char* kProbeGraphText = "Höhe bei ({1}, {2}) über die Zeit";
/// {1}: the ticks the screen's mean is taken over (TicksText).
inline constexpr const char* kScreenGraphText = "mittlere Intensität über {1}";
inline constexpr const char* kNoProbeText = "Kein Messpunkt gesetzt.";
inline constexpr const char* kNoScreenText = "Kein Schirm gezogen.";
inline constexpr const char* kSaveProbeLabel = "Messpunkt als CSV speichern …";
inline constexpr const char* kSaveScreenLabel = "Schirm als CSV speichern …";
inline constexpr const char* kProbeFileName = "messpunkt.csv";
inline constexpr const char* kScreenFileName = "schirm.csv";
inline constexpr const char* kCsvFilter = "CSV-Dateien (*.csv)";
/// A number of ticks, {1} as a German reader writes it (3.136): one tick,
/// and any other number, none too.
inline constexpr const char* kOneTickText = "{1} Takt";
inline constexpr const char* kTicksText = "{1} Takte";
inline constexpr const char* TicksText(std::uint64_t ticks) {
    return ticks == 1 ? kOneTickText : kTicksText;
}
/// The view's clock, {1} ticks (TicksText) and {2} seconds at the timer's
/// pace, to the millisecond; the ruler's length, {1} cells.
inline constexpr const char* kClockText = "{1} · {2} s";
inline constexpr const char* kRulerText = "{1} Zellen";
/// A source placed where kMostSources stand already: {1} that number.
inline constexpr const char* kSourcesFullText =
    "Es stehen schon {1} Quellen im Wasser; eine muss erst weg.";
/// The hints of the tank's tools, for a mouse, a touch screen and the keyboard.
inline constexpr const char* kSourcesHintText =
    "Klicken setzt eine Quelle, Ziehen verschiebt sie, rechte Taste oder ⇧ entfernt sie.";
inline constexpr const char* kProbeHintText =
    "Klicken setzt den Messpunkt, rechte Taste oder ⇧ entfernt ihn.";
inline constexpr const char* kScreenHintText =
    "Ziehen legt den Schirm, rechte Taste oder ⇧ entfernt ihn.";
inline constexpr const char* kTouchSourcesHintText =
    "Tippen setzt eine Quelle, Ziehen verschiebt sie.";
inline constexpr const char* kTouchProbeHintText = "Tippen setzt den Messpunkt.";
inline constexpr const char* kTouchScreenHintText = "Mit dem Finger ziehen legt den Schirm.";
inline constexpr const char* kKeyboardSourcesHintText =
    "Pfeile zielen, Leertaste setzt oder greift eine Quelle, mit ⇧ entfernt sie.";
inline constexpr const char* kKeyboardProbeHintText =
    "Pfeile zielen, Leertaste setzt den Messpunkt, mit ⇧ entfernt ihn.";
inline constexpr const char* kKeyboardScreenHintText =
    "Pfeile zielen, bei gehaltener Leertaste ziehen sie den Schirm.";
/// The window's tank panel: the headings of its groups, the tools', the
/// oscillation's, the barrier's and the edges'.
inline constexpr const char* kTankToolsHeading = "Werkzeuge";
inline constexpr const char* kOscillationHeading = "Schwingung";
inline constexpr const char* kBarrierAndEdgesHeading = "Blende und Ränder";
/// The window's menu of lessons (the example scenarios).
inline constexpr const char* kExamplesMenuLabel = "Beispiele";

// --- The window's menus, groups and help ------------------------------------------

/// The headings of the window's groups of controls below the first ones.
inline constexpr const char* kTimerHeading = "Ablauf";
inline constexpr const char* kScenarioHeading = "Szenario";
inline constexpr const char* kPicturesHeading = "Bilder";
inline constexpr const char* kDrawingHeading = "Wände und Bild";

/// The window's hint while "Wände zeichnen" is ticked, and for the keyboard.
inline constexpr const char* kWallsHintText =
    "Ziehen zeichnet Wände, rechte Taste oder ⇧ löscht sie.";
inline constexpr const char* kErasingHintText = "Ziehen löscht Wände.";
inline constexpr const char* kKeyboardDropsHintText =
    "Pfeile zielen, Leertaste löst eine Welle aus.";
inline constexpr const char* kKeyboardWallsHintText =
    "Pfeile zielen, Leertaste zeichnet, mit ⇧ löscht sie.";
/// The window's hints of the tank's tools where the tank's own take more
/// than the three lines the column under the obstacles has room for.
inline constexpr const char* kShortSourcesHintText =
    "Klick setzt Quellen, Ziehen schiebt, ⇧ oder rechts entfernt.";
inline constexpr const char* kShortProbeHintText =
    "Klick setzt den Messpunkt, rechts oder ⇧ entfernt ihn.";
inline constexpr const char* kShortKeyboardSourcesHintText =
    "Pfeile zielen, Leertaste setzt Quellen, ⇧ entfernt.";
inline constexpr const char* kShortKeyboardProbeHintText =
    "Pfeile zielen, Leertaste setzt den Messpunkt.";
inline constexpr const char* kShortKeyboardScreenHintText =
    "Leertaste halten, Pfeile ziehen den Schirm.";

/// The window's menus and their entries that no button has.
inline constexpr const char* kFileMenuLabel = "Datei";
inline constexpr const char* kEditMenuLabel = "Bearbeiten";
inline constexpr const char* kViewMenuLabel = "Ansicht";
inline constexpr const char* kHelpMenuLabel = "Hilfe";
inline constexpr const char* kQuitLabel = "Beenden";
inline constexpr const char* kFullScreenLabel = "Vollbild";
inline constexpr const char* kHelpLabel = "Hilfe …";
inline constexpr const char* kAboutLabel = "Über Kieselteich …";

/// "Über Kieselteich": {1} the version, {2} the kernels the water is computed with.
inline constexpr const char* kAboutText =
    "<h3>Kieselteich {1}</h3>"
    "<p>Wasserwellen über einem Bild: ein Klick lässt einen Kiesel fallen.</p>"
    "<p>Rechenkerne: {2}</p>"
    "<p>Frei unter der MIT-Lizenz.</p>";

/// "Hilfe": the controls, the mouse and the keyboard, the shortcuts, scenarios.
inline constexpr const char* kHelpText =
    "<h3>Das Wasser</h3>"
    "<p>Ein Klick auf das Wasser lässt einen Kiesel fallen; mit gedrückter Taste ziehen "
    "hinterlässt eine Spur. <b>Stärke</b> ist der Radius eines Tropfens in Zellen (1 bis 50), "
    "<b>Dämpfung</b> wie schnell die Wellen abklingen (0 bis 100). <b>einfarbiger Grund</b> "
    "zeigt einen türkisen Grund statt der Wolken. Die Hindernisse stehen im Wasser: ein "
    "Quadrat, eine Wand mit Spalt oder die eigenen Wände.</p>"
    "<h3>Wände zeichnen</h3>"
    "<p>Ist <b>Wände zeichnen</b> angekreuzt, zeichnet Ziehen auf dem Wasser Wände; die rechte "
    "Maustaste, oder Umschalt beim Drücken, löscht sie. <b>Bearbeiten → Wände löschen</b> nimmt "
    "alle weg, <b>Rückgängig</b> den letzten Strich.</p>"
    "<h3>Die Wellenwanne</h3>"
    "<p><b>Ansicht → Wellenwanne</b> (F9) öffnet ein Fenster mit den Werkzeugen der Wanne: "
    "<b>Quellen setzen</b> setzt Quellen, die im Takt schwingen (Ziehen verschiebt sie), "
    "<b>Messpunkt setzen</b> und <b>Schirm ziehen</b> legen Messgeräte ins Wasser, deren "
    "Kurven das Fenster zeigt und als CSV speichert; die rechte Maustaste oder Umschalt "
    "entfernt sie wieder. <b>Periode</b> und <b>Amplitude</b> gelten für alle Quellen und die "
    "ebene "
    "Welle, <b>Phase</b> für neue Quellen. Dazu die <b>Spaltblende</b> mit einem oder zwei "
    "Spalten, offene <b>Ränder</b>, die Wellen hinauslassen, und die <b>Zeitlupe</b>. Solange "
    "das Fenster offen ist, zeigt das Wasser Quellen, Messgeräte, einen Maßstab und die Uhr. "
    "<b>Datei → Beispiele</b> öffnet fertige Versuche.</p>"
    "<h3>Mit der Tastatur</h3>"
    "<p>Tab geht durch alle Bedienelemente, Alt mit dem unterstrichenen Buchstaben springt "
    "hin. Auf dem Wasser bewegen die Pfeiltasten ein Zielkreuz (mit Umschalt 16 Zellen weit), "
    "Leertaste oder Eingabe lösen dort eine Welle aus, gehalten eine Spur. Die Zahlenfelder "
    "nehmen Pfeiltasten (±1), Bild auf/ab (±10), Pos1 und Ende.</p>"
    "<table cellspacing=\"0\" cellpadding=\"2\">"
    "<tr><td>Strg+P</td><td>Anhalten / Weiter</td></tr>"
    "<tr><td>Strg+N</td><td>ein Schritt (angehalten)</td></tr>"
    "<tr><td>Strg+O / Strg+S</td><td>Szenario öffnen / speichern</td></tr>"
    "<tr><td>Strg+B / Strg+G</td><td>Bild / GIF speichern</td></tr>"
    "<tr><td>Strg+R</td><td>Aufnahme beginnen / beenden</td></tr>"
    "<tr><td>Strg+L</td><td>Bild laden</td></tr>"
    "<tr><td>Strg+Z / Strg+Umschalt+Z</td><td>Rückgängig / Wiederholen</td></tr>"
    "<tr><td>F9</td><td>Wellenwanne zeigen, verbergen</td></tr>"
    "<tr><td>F11, Esc</td><td>Vollbild an, aus</td></tr>"
    "<tr><td>F1</td><td>diese Hilfe</td></tr>"
    "</table>"
    "<h3>Szenarien</h3>"
    "<p>Alles, was im Fenster geschieht, schreibt Kieselteich als Szenario mit: eine "
    "Textdatei, Befehl für Befehl, die <b>Szenario speichern</b> sichert und <b>Szenario "
    "öffnen</b> wieder abspielt, auf jedem Rechner Bit für Bit gleich. Ein Beispiel:</p>"
    "<pre># Ein Tropfen vor dem Spalt\nobstacle slit\nstrength 25\ndrop 92 128\nstep 150</pre>"
    "<p>Bilder, die ein Szenario nennt, sucht Kieselteich neben dem Szenario. Das "
    "Programm <tt>kieselteich-cli</tt> spielt Szenarien ohne Fenster ab und schreibt Bilder "
    "und GIFs.</p>";

// --- Files --------------------------------------------------------------------------

/// The names a saved file is offered under.
inline constexpr const char* kScenarioFileName = "kieselteich.txt";
inline constexpr const char* kPictureFileName = "kieselteich.png";
inline constexpr const char* kGifFileName = "kieselteich.gif";
/// The file dialogs' filters.
inline constexpr const char* kScenarioFilesFilter = "Szenarien (*.txt *.kieselteich)";
inline constexpr const char* kAllFilesFilter = "Alle Dateien (*)";
inline constexpr const char* kPngFilesFilter = "PNG-Bilder (*.png)";
inline constexpr const char* kGifFilesFilter = "GIF-Bilder (*.gif)";
/// The window's pictures and GIFs as large as the view shows them; {1} their side in pixels.
inline constexpr const char* kShownSizePngFilesFilter = "PNG-Bilder, {1} × {1} wie gezeigt (*.png)";
inline constexpr const char* kShownSizeGifFilesFilter = "GIF-Bilder, {1} × {1} wie gezeigt (*.gif)";
inline constexpr const char* kPictureFilesFilter = "Bilder (*.png *.jpg *.jpeg)";

// --- Messages -----------------------------------------------------------------------

/// Followed by what is wrong: a line's error (kLineText) or the file's.
inline constexpr const char* kCannotOpenScenarioText = "Das Szenario kann nicht geöffnet werden: ";
/// Followed by the file and what is wrong with it.
inline constexpr const char* kCannotWriteText = "Die Datei kann nicht geschrieben werden: ";
/// {1} a file that cannot be read or written, {2} why (SystemErrorText's sentence).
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
/// {1} why, in the runner's words ("No such file or directory"); the
/// window's and the page's is kSystemErrorPictureUnreadableText.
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

// --- Why the system refused to read or write a file --------------------------------

/// A sentence for each errno that reading or writing a file can meet, in
/// the program's words rather than the C library's (which speak the
/// locale's language, or English). {1} in kSystemErrorUnknownText: the
/// number of an errno without a sentence here.
inline constexpr const char* kSystemErrorNoEntryText = "Die Datei oder der Ordner existiert nicht.";
inline constexpr const char* kSystemErrorAccessText =
    "Keine Berechtigung für diese Datei oder diesen Ordner.";
inline constexpr const char* kSystemErrorNotPermittedText = "Der Vorgang ist nicht erlaubt.";
inline constexpr const char* kSystemErrorIsFolderText = "Das ist ein Ordner.";
inline constexpr const char* kSystemErrorNotFolderText = "Ein Teil des Pfades ist kein Ordner.";
inline constexpr const char* kSystemErrorNameTooLongText = "Der Name ist zu lang.";
inline constexpr const char* kSystemErrorLoopText =
    "Der Pfad führt durch zu viele symbolische Verknüpfungen.";
inline constexpr const char* kSystemErrorInputOutputText =
    "Beim Lesen oder Schreiben ist ein Gerätefehler aufgetreten.";
inline constexpr const char* kSystemErrorNoSpaceText = "Auf dem Datenträger ist kein Platz mehr.";
inline constexpr const char* kSystemErrorQuotaText =
    "Der zugeteilte Speicherplatz auf dem Datenträger ist aufgebraucht.";
inline constexpr const char* kSystemErrorReadOnlyText = "Der Ordner ist schreibgeschützt.";
inline constexpr const char* kSystemErrorFileTooLargeText = "Die Datei wäre zu groß.";
inline constexpr const char* kSystemErrorTooManyFilesText = "Es sind zu viele Dateien geöffnet.";
inline constexpr const char* kSystemErrorNoMemoryText = "Der Arbeitsspeicher reicht nicht aus.";
inline constexpr const char* kSystemErrorBadDescriptorText =
    "Die Datei ist nicht zum Schreiben geöffnet.";
inline constexpr const char* kSystemErrorPipeClosedText =
    "Die Gegenseite hat die Verbindung geschlossen.";
inline constexpr const char* kSystemErrorConnectionResetText =
    "Die Gegenseite hat die Verbindung abgebrochen.";
inline constexpr const char* kSystemErrorNoDeviceText = "Das Gerät ist nicht vorhanden.";
inline constexpr const char* kSystemErrorTextBusyText =
    "Die Datei wird gerade als Programm ausgeführt.";
inline constexpr const char* kSystemErrorBusyText = "Die Datei oder das Gerät ist belegt.";
inline constexpr const char* kSystemErrorInvalidText =
    "Der Name oder der Vorgang ist hier nicht zulässig.";
inline constexpr const char* kSystemErrorAgainText = "Die Datei ist vorübergehend nicht verfügbar.";
inline constexpr const char* kSystemErrorCrossDeviceText =
    "Das geht nicht über die Grenze eines Datenträgers hinweg.";
inline constexpr const char* kSystemErrorExistsText = "Die Datei existiert bereits.";
inline constexpr const char* kSystemErrorOverflowText =
    "Die Datei ist zu groß, um sie hier zu öffnen.";
inline constexpr const char* kSystemErrorStaleText =
    "Die Datei auf dem Netzlaufwerk ist nicht mehr gültig.";
inline constexpr const char* kSystemErrorNotEmptyText = "Der Ordner ist nicht leer.";
inline constexpr const char* kSystemErrorNotSupportedText =
    "Das Dateisystem unterstützt diesen Vorgang nicht.";
inline constexpr const char* kSystemErrorTimedOutText =
    "Das Gerät oder Netzlaufwerk antwortet nicht.";
inline constexpr const char* kSystemErrorUnknownText =
    "Das Betriebssystem meldet den Fehler Nummer {1}.";
/// A FIFO, a device or a socket named as a file to read.
inline constexpr const char* kSystemErrorNotRegularFileText =
    "Das ist keine gewöhnliche Datei, sondern ein Gerät, eine Pipe oder ein Socket.";
/// A picture file that cannot be read; {1} why, one of the sentences above.
inline constexpr const char* kSystemErrorPictureUnreadableText = "kann nicht gelesen werden: {1}";

/// Why the system refused to read or write a file, for the errno `error`:
/// its sentence above, or kSystemErrorUnknownText with its number.
std::string SystemErrorText(int error);

// --- Undoing and clearing --------------------------------------------------------

/// The window's commands that take back the last change to the walls, the
/// obstacle, the settings or the picture, and do it again.
inline constexpr const char* kUndoLabel = "Rückgängig";
inline constexpr const char* kRedoLabel = "Wiederholen";
/// Removes every drawn wall.
inline constexpr const char* kClearWallsLabel = "Wände löschen";
/// Puts the built-in texture back in place of a picture of one's own.
inline constexpr const char* kRemovePictureLabel = "Eigenes Bild entfernen";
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

// --- The page's own texts -----------------------------------------------------------

/// A text only the page shows, under the name the page knows it by.
struct TPageText {
    const char* name;
    const char* text;
};

/// The page's texts beyond the window's: its headings, tools, buttons that
/// download at once (so without "…"), sharing, full screen, keeping the
/// session across a reload, loading, and what the <kiesel-teich> element
/// says of pictures it cannot have. The page reads them, with the texts
/// above it shows, from the table written when it is built.
inline constexpr TPageText kPageTexts[] = {
    {"toolHeading", "Werkzeug"},
    {"waveHeading", "Wellen"},
    {"obstacleHeading", "Hindernis"},
    {"backgroundHeading", "Hintergrund"},
    {"recordingHeading", "Aufnahme"},
    {"helpHeading", "Hilfe"},
    {"dropsToolLabel", "Tropfen"},
    {"wallsToolLabel", "Wände"},
    {"eraseToolLabel", "Radieren"},
    {"touchWallsHintText", "Mit dem Finger ziehen zeichnet Wände."},
    {"touchErasingHintText", "Mit dem Finger ziehen radiert Wände weg."},
    {"keyboardErasingHintText", "Pfeile zielen, Leertaste radiert Wände weg."},
    {"saveScenarioDownloadLabel", "Szenario speichern"},
    {"savePictureDownloadLabel", "Bild speichern"},
    {"saveProbeDownloadLabel", "Messpunkt als CSV speichern"},
    {"saveScreenDownloadLabel", "Schirm als CSV speichern"},
    {"saveGifDownloadLabel", "GIF speichern"},
    {"examplesLabel", "Beispiel öffnen"},
    {"shareLabel", "Teilen"},
    {"sharedText", "Der Link ist geteilt."},
    {"fullScreenLabel", "Vollbild"},
    {"leaveFullScreenLabel", "Vollbild beenden"},
    {"restoreQuestionText", "Die Sitzung vom letzten Besuch ist noch da."},
    {"restoreLabel", "Wiederherstellen"},
    {"discardLabel", "Verwerfen"},
    {"restoredText", "Die Sitzung vom letzten Besuch ist wiederhergestellt."},
    {"pictureRemovedText", "Der eingebaute Hintergrund liegt wieder unter dem Wasser."},
    {"wallsClearedText", "Alle Wände sind gelöscht."},
    {"loadingText", "Kieselteich wird geladen …"},
    {"noWebAssemblyText",
     "Dieser Browser kann kein WebAssembly ausführen, und ohne kann Kieselteich nicht laufen."},
    {"loadFailedText",
     "Kieselteich konnte nicht geladen werden. Bitte die Verbindung prüfen und die Seite neu "
     "laden."},
    {"pondLabel", "Teich"},
    {"increaseLabel", "erhöhen"},
    {"decreaseLabel", "verringern"},
    /// A picture the element was given that it cannot have: {1} its name,
    /// {2} the server's status.
    {"pictureCrossOriginText",
     "Das Bild „{1}“ liegt auf einem anderen Server, der es dieser Seite nicht freigibt."},
    {"pictureUnreachableText", "Das Bild „{1}“ kann nicht geladen werden."},
    {"pictureHttpErrorText", "Das Bild „{1}“ kann nicht geladen werden (HTTP {2})."},
    {"helpDropsText",
     "Ein Tipp oder Klick auf das Wasser lässt einen Kiesel fallen, Ziehen hinterlässt eine "
     "Spur. „Stärke“ ist der Radius eines Tropfens, „Dämpfung“ wie schnell die Wellen "
     "abklingen."},
    {"helpWallsText",
     "Mit „Wände“ zeichnet Ziehen Wände ins Wasser, mit „Radieren“ nimmt es sie weg "
     "(mit der Maus auch die rechte Taste oder ⇧). „Rückgängig“ nimmt den letzten Strich "
     "zurück, „Wände löschen“ alle."},
    {"helpKeysText",
     "Auf dem Wasser bewegen die Pfeiltasten ein Zielkreuz (mit ⇧ 16 Zellen weit), "
     "Leertaste oder Eingabe lösen dort eine Welle aus. Die Zahlenfelder nehmen "
     "Pfeiltasten, Bild auf/ab, Pos1 und Ende."},
    {"helpScenarioText",
     "Alles, was hier geschieht, schreibt Kieselteich als Szenario mit: eine Textdatei, "
     "Befehl für Befehl. „Szenario speichern“ lädt sie herunter, „Szenario öffnen …“ spielt "
     "sie wieder ab, „Teilen“ macht einen Link daraus – auf jedem Gerät Bit für Bit gleich. "
     "Beim nächsten Besuch bietet die Seite die letzte Sitzung wieder an."},
    {"helpScenarioExample",
     "# Ein Tropfen vor dem Spalt\nobstacle slit\nstrength 25\ndrop 92 128\nstep 150"},
};

/// The example scenarios the page offers (examples/ in the repository):
/// each file with its title.
struct TExample {
    const char* file;
    const char* title;
};
inline constexpr TExample kExamples[] = {
    {"square.txt", "Ringe um das Quadrat"},
    {"slit.txt", "Eine Welle am Spalt"},
    {"rain.txt", "Regen"},
    {"two-sources.txt", "Zwei Quellen"},
    {"double-slit.txt", "Doppelspalt"},
    {"single-slit.txt", "Einzelspalt"},
    {"reflection.txt", "Reflexion"},
    {"standing-waves.txt", "Stehende Wellen"},
};

}  // namespace kt
