#include "StandardStreams.h"

#include "AtomicOutput.h"
#include "Interruption.h"
#include "RenderError.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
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

int spoolStandardInput() {
    // Read once: a run opens its input more than once (to plan it, then to render it).
    static std::mutex lock;
    static int spool = -1;
    std::lock_guard<std::mutex> hold(lock);
    if (spool < 0) {
        const int fd = unlinkedTemporaryFile("read standard input");
        if (!copyAll(STDIN_FILENO, fd)) {
            const int error = errno;
            close(fd);
            throw RenderError("cannot read standard input: " + systemError(error));
        }
        spool = fd;
    }
    const int fd = dup(spool);
    if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) {
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        throw RenderError("cannot read standard input: " + systemError(error));
    }
    return fd;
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
