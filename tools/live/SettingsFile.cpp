/*
 * Keeps the last settings in a small text file between runs. Loading starts from the table's
 * defaults and replaces them only when the whole file parses; otherwise it returns a warning and
 * tries to move a regular file aside. Saving first makes the folder, then writes the list that
 * settingText gives, one assignment a line, which is the form the parser here reads. Loading
 * reports trouble in its result, while saving throws.
 */
#include "SettingsFile.h"

#include "StartSettings.h"
#include "core/FactoryPresets.h"
#include "tools/render/AtomicOutput.h"
#include "tools/render/RenderError.h"
#include "tools/text/FileName.h"
#include "tools/text/ParameterAssignment.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace larkvane::live {

namespace {

// Far beyond ten lines with comments: anything longer is not ours.
constexpr std::size_t kLargestFile = std::size_t{64} * 1024;

// mkdir -p; false with errno set.
bool makeFolders(const std::string& folder) {
    // Works from the deepest folder up: for /a/b/c with only /a present, it asks for /a/b first,
    // which finds /a, and then the folders are made on the way back. The slash > 0 test ends the
    // recursion below the root.
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
        errno = S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
        return S_ISDIR(info.st_mode);
    }
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash))) {
        return false;
    }
    // Another process may have made the folder since the stat, so EEXIST counts as success.
    return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// Empty when every line reads; else what is wrong, naming the line.
std::string parseSettings(const std::string& text, ParameterValues& values) {
    // Writes into `values` as it goes, so after an error they may hold part of the file; the
    // caller passes a copy.
    const std::vector<std::string> names = parameterNames();
    bool seen[kParameterCount] = {};
    std::istringstream lines(text);
    std::string line;
    // Blank lines and comments are counted too, so the number in a message is the one a text
    // editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        text::Assignment assignment;
        std::string error;
        if (line.find('\0') != std::string::npos) {
            error = "a NUL byte";
        } else if (text::parseAssignment(line, names, assignment, error) &&
                   seen[assignment.index]) {
            error = "'" + line + "': " + names[static_cast<std::size_t>(assignment.index)] +
                    " is set twice";
        }
        if (!error.empty()) {
            return "line " + std::to_string(number) + ": " + error;
        }
        seen[assignment.index] = true;
        values[static_cast<std::size_t>(assignment.index)] = assignment.value;
    }
    return {};
}

} // namespace

// A variable that is set but empty counts as not set.
std::string settingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config != nullptr && *config != '\0') {
        return std::string(config) + "/larkvane/settings";
    }
    if (home != nullptr && *home != '\0') {
        return std::string(home) + "/.config/larkvane/settings";
    }
    return {};
}

LoadedSettings loadSettings(const std::string& path) {
    LoadedSettings loaded;
    loaded.values = tableDefaults();
    struct stat info {};
    // No file, or no folder to hold one: nothing was kept yet.
    const bool found = !path.empty() && stat(path.c_str(), &info) == 0;
    // Taken at once, before another call can change errno. It has meaning only when stat ran and
    // failed, so the test below looks at the empty path first.
    const int cause = errno;
    // A missing file is a normal first start and gives the defaults without a warning; a denied
    // one may well hold settings, so it is reported.
    if (!found && (path.empty() || cause != EACCES)) {
        return loaded;
    }
    std::string problem;
    if (!found) {
        problem = "it cannot be read: " + render::systemError(cause);
    } else if (!S_ISREG(info.st_mode)) {
        problem = "it is not a file";
    } else if (static_cast<std::size_t>(info.st_size) > kLargestFile) {
        problem = "it is larger than a settings file can be";
    } else {
        try {
            const std::vector<uint8_t> bytes = render::readWholeFile(path, "settings file");
            // Parsed into a copy, so one bad line leaves the defaults whole.
            ParameterValues values = loaded.values;
            problem = parseSettings(std::string(bytes.begin(), bytes.end()), values);
            if (problem.empty()) {
                loaded.values = values;
                return loaded;
            }
        } catch (const render::RenderError& e) {
            problem = e.what();
        }
    }
    loaded.warning = "warning: the settings in '" + path + "' are damaged (" + problem +
                     "); starting from the defaults";
    // `info` was zeroed, so after a failed stat this is false and nothing is renamed; a folder at
    // that path stays too. The rename replaces an earlier .damaged file.
    if (S_ISREG(info.st_mode)) {
        const std::string aside = path + ".damaged";
        loaded.warning += std::rename(path.c_str(), aside.c_str()) == 0
                              ? "; the file is kept as '" + aside + "'"
                              : "; the file stays as it is";
    }
    return loaded;
}

std::string settingsFolderProblem(const std::string& path) {
    if (path.empty()) {
        return "neither XDG_CONFIG_HOME nor HOME is set";
    }
    const std::string folder = text::folderName(path);
    if (!makeFolders(folder)) {
        return "cannot make the folder '" + folder + "': " + render::systemError(errno);
    }
    if (access(folder.c_str(), W_OK) != 0) {
        return "cannot write in the folder '" + folder + "': " + render::systemError(errno);
    }
    return {};
}

void saveSettings(const std::string& path, const ParameterValues& values) {
    const std::string problem = settingsFolderProblem(path);
    if (!problem.empty()) {
        throw render::RenderError("cannot save the settings: " + problem);
    }
    std::string text = "# Larkvane's last settings, as --set takes them; written at exit\n";
    std::string list = settingText(values);
    // "a=1,b=0" becomes two lines, since the loader reads one assignment from each.
    for (char& c : list) {
        c = c == ',' ? '\n' : c;
    }
    text += list + "\n";
    render::writeWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace larkvane::live
