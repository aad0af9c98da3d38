#include "text/catalogue.h"

#include <cerrno>

#include "text/format.h"

namespace kt {

std::string SystemErrorText(int error) {
    // The errors that reading and writing files meet; the words are the
    // program's, not the C library's, which speaks the locale's language.
    switch (error) {
        case ENOENT:
            return "Datei oder Ordner nicht gefunden";
        case EACCES:
            return "keine Berechtigung";
        case EPERM:
            return "nicht erlaubt";
        case EISDIR:
            return "ist ein Ordner";
        case ENOTDIR:
            return "ein Teil des Pfades ist kein Ordner";
        case ENAMETOOLONG:
            return "der Name ist zu lang";
        case ELOOP:
            return "zu viele symbolische Verknüpfungen";
        case EIO:
            return "Ein- oder Ausgabefehler";
        case ENOSPC:
            return "kein Platz mehr auf dem Gerät";
        case EDQUOT:
            return "das Speicherkontingent ist erschöpft";
        case EROFS:
            return "das Dateisystem ist nur lesbar";
        case EFBIG:
            return "die Datei ist zu groß";
        case EMFILE:
        case ENFILE:
            return "zu viele offene Dateien";
        case ENOMEM:
            return "nicht genug Speicher";
        case EBADF:
            return "der Dateideskriptor ist nicht offen";
        case EPIPE:
            return "die Gegenseite ist geschlossen";
        case ENXIO:
        case ENODEV:
            return "das Gerät ist nicht vorhanden";
        case ETXTBSY:
            return "die Datei wird gerade ausgeführt";
        case EBUSY:
            return "das Gerät ist belegt";
        case EINVAL:
            return "ungültiges Argument";
        case EAGAIN:
            return "vorübergehend nicht verfügbar";
        case EXDEV:
            return "über Dateisystemgrenzen hinweg nicht möglich";
        default:
            return Format("Systemfehler {1}", {std::to_string(error)});
    }
}

}  // namespace kt
