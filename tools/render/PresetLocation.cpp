/*
 * Turns what the user gave for a preset into a path to open. findPreset hands back "-", anything
 * with a slash and any existing file as it stands; other names become a key, which is compared
 * with the key of the preset files in presetFolders, folder by folder, and the first match wins.
 * The user's own folder comes first, so a preset there hides an installed one of the same name.
 */
#include "PresetLocation.h"

#include "RenderError.h"
#include "tools/host/ModuleLocation.h"
#include "tools/text/FileName.h"
#include "tools/text/TextCase.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace larkvane::render {

namespace {

constexpr const char* kSubfolder = "larkvane/presets/";

// "Heavy and bright" and "HEAVY_AND_BRIGHT.fxp" are one name.
std::string presetKey(std::string name) {
    const std::string extension = text::lowercase(text::fileExtension(name));
    if (extension == "fxp" || extension == "fxb") {
        // Only these two extensions come off, so a preset name with some other dot in it keeps its
        // ending in the key.
        name = text::withoutExtension(name);
    }
    return text::nameKey(name);
}

// The preset files of a folder, sorted, so the first match does not depend on the directory.
std::vector<std::string> presetsIn(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that is missing or unreadable gives an empty list, not an error, so the search goes
    // on to the next one.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const std::string extension = text::lowercase(text::fileExtension(name));
            if (extension == "fxp" || extension == "fxb") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> presetFolders() {
    std::vector<std::string> folders;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data != nullptr && *data != '\0') {
        folders.push_back(std::string(data) + "/" + kSubfolder);
    } else if (home != nullptr && *home != '\0') {
        folders.push_back(std::string(home) + "/.local/share/" + kSubfolder);
    }
    // Nothing is put between the two parts, so programFolder() has to end in a slash.
    folders.push_back(host::programFolder() + "../share/" + kSubfolder);
    folders.push_back(std::string("/usr/local/share/") + kSubfolder);
    folders.push_back(std::string("/usr/share/") + kSubfolder);
    return folders;
}

std::string findPreset(const std::string& given) {
    // The existence test is relative to the working directory. A path with a slash is returned
    // even when nothing is there, so opening it may still fail.
    if (given == "-" || given.find('/') != std::string::npos || access(given.c_str(), F_OK) == 0) {
        return given;
    }
    const std::string wanted = presetKey(given);
    std::string searched;
    for (const std::string& folder : presetFolders()) {
        for (const std::string& name : presetsIn(folder)) {
            if (presetKey(name) == wanted) {
                return folder + name;
            }
        }
        searched += (searched.empty() ? "" : ", ") + folder;
    }
    throw RenderError("no preset '" + given + "': no such file, and no factory preset of that " +
                      "name in " + searched);
}

} // namespace larkvane::render
