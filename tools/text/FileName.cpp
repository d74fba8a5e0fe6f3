/*
 * Splits paths as text alone, without touching the file system; '/' is the one separator.
 */
#include "FileName.h"

namespace larkvane::text {

namespace {
// Where the extension's dot is, or npos.
std::string::size_type extensionDot(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.rfind('.');
    // For "take.1/song" the dot at 4 lies before the name at 7, so it belongs to the folder.
    if (dot == std::string::npos || dot <= nameStart) {
        return std::string::npos;
    }
    return dot;
}
} // namespace

std::string fileName(const std::string& path) {
    // With no slash, npos + 1 wraps to 0 and the whole path is kept.
    return path.substr(path.rfind('/') + 1);
}

std::string fileExtension(const std::string& path) {
    const auto dot = extensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string withoutExtension(const std::string& path) {
    // An npos count takes the entire path.
    return path.substr(0, extensionDot(path));
}

std::string folderName(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace larkvane::text
