/*
 * Decides which module file a program loads: the one requested, or else the first larkvane.so
 * found along a fixed order of folders. Folder strings end in a slash so the file name can be
 * appended directly. A failed choice gives an empty path and puts the reason in the error
 * argument.
 */
#include "ModuleLocation.h"

#include "core/FourCharCode.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace larkvane::host {

namespace {

constexpr const char* kModuleFile = "larkvane.so";

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Splits at colons and skips empty parts: "/a::/b" adds "/a/" and "/b/", and an empty list adds
// nothing.
void addSearchPath(std::vector<std::string>& folders, const std::string& list) {
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = list.find(':', start);
        const std::string folder =
            list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty()) {
            folders.push_back(folder + "/");
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
}

} // namespace

std::string programFolder() {
    char self[PATH_MAX + 1] = {};
    const ssize_t length = readlink("/proc/self/exe", self, PATH_MAX);
    if (length <= 0) {
        return "./";
    }
    // readlink writes no terminating zero, so the length it returned bounds the string.
    const std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

std::vector<std::string> moduleFolders() {
    const std::string here = programFolder();
    // Order is priority, as chooseModule takes the first match: a module beside the program wins
    // over VST_PATH, the home folder and the system folders.
    std::vector<std::string> folders = {here, here + "../lib/vst/"};
    if (const char* vstPath = std::getenv("VST_PATH")) {
        addSearchPath(folders, vstPath);
    }
    if (const char* home = std::getenv("HOME")) {
        folders.push_back(std::string(home) + "/.vst/");
    }
    folders.push_back("/usr/local/lib/vst/");
    folders.push_back("/usr/lib/vst/");
    return folders;
}

std::string chooseModule(const std::string& requested, std::string& error) {
    if (!requested.empty()) {
        // A bare name gets "./" because the dynamic loader would otherwise look for it in its
        // library search path instead of the current folder.
        std::string path = requested.find('/') == std::string::npos ? "./" + requested : requested;
        if (!exists(path)) {
            error = "cannot load plug-in '" + path + "': " + std::strerror(errno);
            return "";
        }
        return path;
    }
    const std::vector<std::string> folders = moduleFolders();
    std::string searched;
    for (const std::string& folder : folders) {
        if (exists(folder + kModuleFile)) {
            return folder + kModuleFile;
        }
        searched += (searched.empty() ? "" : ", ") + folder;
    }
    error = std::string("no plug-in found: ") + kModuleFile + " is in none of " + searched +
            " (name one with --plugin)";
    return "";
}

std::string notLarkvane(const std::string& path, int32_t uniqueId) {
    if (uniqueId == kVst2UniqueId) {
        return "";
    }
    return "module '" + fullPath(path) + "' is not Larkvane: its ID is '" + fourCharText(uniqueId) +
           "', Larkvane's is 'lkvn'; name it with --plugin to use it all the same";
}

std::string fullPath(const std::string& path) {
    char resolved[PATH_MAX + 1] = {};
    // When the path cannot be resolved, for example because the file is missing, it comes back as
    // given.
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

} // namespace larkvane::host
