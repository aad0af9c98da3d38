/*
 * Decides whether a path can name an output file and words the refusal in English or German.
 * CheckOutputName makes the decision by the path's text alone, without looking at the disk; both
 * wordings build on it, so they refuse the same names.
 */
#include "session/output_name.h"

#include <climits>

#include "text/catalogue.h"
#include "text/escaped.h"
#include "text/format.h"

namespace kt {

std::string_view LastName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // A path ending in a slash gives an empty name: "a/b/" yields "", "a/b" yields "b".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::size_t MaxOutputNameBytes() {
    // PATH_MAX counts the terminating NUL, which a name's length does not.
    return PATH_MAX - 1;
}

TOutputNameProblem CheckOutputName(std::string_view path) {
    // Tested first, since an empty path also has an empty last name and would otherwise be
    // reported as a folder.
    if (path.empty()) return TOutputNameProblem::Empty;
    if (path.find('\0') != std::string_view::npos) return TOutputNameProblem::HoldsNul;
    if (path.size() > MaxOutputNameBytes()) return TOutputNameProblem::TooLong;
    const std::string_view last = LastName(path);
    if (last.empty() || last == "." || last == "..") return TOutputNameProblem::Folder;
    return TOutputNameProblem::None;
}

std::string OutputNameProblem(std::string_view path) {
    return OutputNameProblemText(CheckOutputName(path));
}

std::string OutputNameProblemText(TOutputNameProblem problem) {
    switch (problem) {
        case TOutputNameProblem::None:
            break;
        case TOutputNameProblem::Empty:
            return "the file name is empty";
        case TOutputNameProblem::HoldsNul:
            return "the file name holds a NUL byte";
        case TOutputNameProblem::TooLong:
            return "the file name is longer than " + std::to_string(MaxOutputNameBytes()) +
                   " bytes";
        case TOutputNameProblem::Folder:
            return "the name is a folder's, not a file's";
    }
    // Reached for None: an empty text means the name is accepted.
    return {};
}

std::string OutputNameProblemGerman(std::string_view path) {
    // Escaped because the refused name is quoted in the message and may itself hold a NUL or a
    // line break.
    const std::string name = Escaped(path, 80);
    switch (CheckOutputName(path)) {
        case TOutputNameProblem::None:
            break;
        case TOutputNameProblem::Empty:
            return Format(kFileNameEmptyText, {name});
        case TOutputNameProblem::HoldsNul:
            return Format(kFileNameHoldsNulText, {name});
        case TOutputNameProblem::TooLong:
            return Format(kFileNameTooLongText, {name, std::to_string(MaxOutputNameBytes())});
        case TOutputNameProblem::Folder:
            return Format(kFolderNameText, {name});
    }
    return {};
}

}  // namespace kt
