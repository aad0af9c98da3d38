#include "session/output_name.h"

#include <climits>

namespace kt {

std::string_view LastName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string OutputNameProblem(std::string_view path) {
    if (path.empty()) return "the file name is empty";
    if (path.find('\0') != std::string_view::npos) return "the file name holds a NUL byte";
    if (path.size() >= PATH_MAX) {
        return "the file name is longer than " + std::to_string(PATH_MAX - 1) + " bytes";
    }
    const std::string_view last = LastName(path);
    if (last.empty() || last == "." || last == "..") return "the name is a folder's, not a file's";
    return {};
}

}  // namespace kt
