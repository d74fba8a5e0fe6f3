#include "ModuleLocation.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace larkvane::host {

namespace {

constexpr const char* kModuleFile = "larkvane.so";

std::string programFolder() {
    char self[PATH_MAX + 1] = {};
    const ssize_t length = readlink("/proc/self/exe", self, PATH_MAX);
    if (length <= 0) {
        return "./";
    }
    const std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> candidateFolders() {
    const std::string here = programFolder();
    std::vector<std::string> folders = {here, here + "../lib/vst/"};
    if (const char* vstPath = std::getenv("VST_PATH")) {
        std::string list = vstPath;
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
    if (const char* home = std::getenv("HOME")) {
        folders.push_back(std::string(home) + "/.vst/");
    }
    folders.push_back("/usr/local/lib/vst/");
    folders.push_back("/usr/lib/vst/");
    return folders;
}

} // namespace

std::string defaultModulePath() {
    for (const std::string& folder : candidateFolders()) {
        if (exists(folder + kModuleFile)) {
            return folder + kModuleFile;
        }
    }
    return programFolder() + kModuleFile;
}

std::string explicitModulePath(const std::string& path) {
    return path.find('/') == std::string::npos ? "./" + path : path;
}

} // namespace larkvane::host
