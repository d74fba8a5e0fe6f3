/*
 * Ties each temporary file to the machine and process that made it, so that leftovers can be
 * recognised later. temporaryPattern and removeStaleTemporaries both build on ourPrefix, and
 * processOf undoes what temporaryPattern appends, so a change to the name format has to be made in
 * both places. The host is part of the prefix because a process id means nothing on another
 * machine sharing the folder.
 */
#include "StaleTemporaries.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <unistd.h>

namespace larkvane::render {

namespace {

constexpr std::size_t kLongestName = 255;
constexpr std::size_t kRandomPart = 6; // mkstemp's XXXXXX

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The zeroed buffer and the size less one keep the name terminated even when it is cut.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "localhost";
    }
    return name;
}

// ".NAME.larkvane-HOST-": what our temporary files of NAME on this machine start with.
std::string ourPrefix(const std::string& fileName) {
    static const std::string host = hostName();
    return "." + fileName + ".larkvane-" + host + "-";
}

// The process id in `entry` when it is one of our temporary names after `prefix`; 0 otherwise.
pid_t processOf(const std::string& entry, const std::string& prefix) {
    if (entry.size() <= prefix.size() + 1 + kRandomPart ||
        entry.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    const std::string middle =
        entry.substr(prefix.size(), entry.size() - prefix.size() - 1 - kRandomPart);
    // Nine digits at most, so the number fits both stol and a 32-bit pid_t: after the prefix,
    // "123.abcdef" gives 123.
    if (entry[entry.size() - 1 - kRandomPart] != '.' || middle.empty() || middle.size() > 9 ||
        middle.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(middle));
}

// Signal 0 delivers nothing and only probes. EPERM means the process lives under another user, so
// only ESRCH counts as gone.
bool processGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

std::string temporaryPattern(const std::string& folder, const std::string& fileName) {
    const std::string name = ourPrefix(fileName) + std::to_string(getpid()) + ".XXXXXX";
    if (name.size() > kLongestName) {
        return folder + "/." + fileName + ".XXXXXX";
    }
    return folder + "/" + name;
}

void removeStaleTemporaries(const std::string& folder, const std::string& fileName) {
    const std::string prefix = ourPrefix(fileName);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const pid_t pid = processOf(entry->d_name, prefix);
        // Zero must not reach kill, where it would mean the caller's whole process group.
        if (pid > 0 && pid != getpid() && processGone(pid)) {
            unlink((folder + "/" + entry->d_name).c_str());
        }
    }
    closedir(dir);
}

} // namespace larkvane::render
