#include "StandardStreams.h"

#include "AtomicOutput.h"
#include "Interruption.h"
#include "RenderError.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace larkvane::render {

namespace {

// In $TMPDIR (else /tmp), unlinked at once: nothing is left behind, however the tool ends.
int unlinkedTemporaryFile(const std::string& purpose) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                          "/.larkvane-render.XXXXXX";
    const std::string folderName = pattern.substr(0, pattern.rfind('/'));
    const WatchedTemporary made = createWatchedTemporary(pattern, "");
    if (made.fd < 0) {
        throw RenderError("cannot " + purpose + ": no temporary file in '" + folderName +
                          "': " + systemError(errno));
    }
    unlink(pattern.c_str());
    forgetTemporary(made.slot);
    return made.fd;
}

// False with errno set when a write fails.
bool copyAll(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = readSome(from, buffer, sizeof buffer);
        if (got <= 0) {
            return got == 0;
        }
        if (!writeAll(to, buffer, static_cast<std::size_t>(got))) {
            return false;
        }
    }
}

} // namespace

bool namesStandardStream(const std::string& name) {
    return name == "-";
}

namespace {

// Inputs read to their end once, by name ("-" standard input): a run opens its input more than
// once (to plan it, then to render it), and a pipe gives its data only once.
std::mutex spoolsLock;
std::map<std::string, int> spools;

int spoolOf(int from, const std::string& name) {
    const int fd = unlinkedTemporaryFile("read " + name);
    if (!copyAll(from, fd)) {
        const int error = errno;
        close(fd);
        throw RenderError("cannot read " + name + ": " + systemError(error));
    }
    return fd;
}

// A descriptor of its own on `spool`, at its start.
int reopened(int spool, const std::string& name) {
    const int fd = dup(spool);
    if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) {
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        throw RenderError("cannot read " + name + ": " + systemError(error));
    }
    return fd;
}

// What only a regular file (or a disk) gives: a length, and a second look.
bool seekable(int fd) {
    struct stat info {};
    return fstat(fd, &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ||
           S_ISBLK(info.st_mode);
}

} // namespace

int spoolStandardInput() {
    const std::lock_guard<std::mutex> hold(spoolsLock);
    auto at = spools.find("-");
    if (at == spools.end()) {
        at = spools.emplace("-", spoolOf(STDIN_FILENO, "standard input")).first;
    }
    return reopened(at->second, "standard input");
}

int openInput(const std::string& path) {
    if (namesStandardStream(path)) {
        return spoolStandardInput();
    }
    const std::lock_guard<std::mutex> hold(spoolsLock);
    const std::string name = "'" + path + "'";
    if (const auto at = spools.find(path); at != spools.end()) {
        return reopened(at->second, name);
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || seekable(fd)) {
        return fd;
    }
    // A pipe: a FIFO, /dev/stdin or a shell's <(...).
    int spool = -1;
    try {
        spool = spoolOf(fd, name);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    spools.emplace(path, spool);
    return reopened(spool, name);
}

int makeOutputSpool() {
    return unlinkedTemporaryFile("write standard output");
}

void copyToStandardOutput(int fd) {
    // A reader that went away ends the tool by SIGPIPE, quietly, as in any pipeline.
    const bool done = lseek(fd, 0, SEEK_SET) == 0 && copyAll(fd, STDOUT_FILENO);
    if (!done && errno == EPIPE) {
        throw BrokenPipe();
    }
    if (!done) {
        throw RenderError("cannot write standard output: " + systemError(errno));
    }
}

} // namespace larkvane::render
