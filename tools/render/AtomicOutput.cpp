/*
 * Collects output in a temporary file and gives it the target's name by a rename, beside helpers
 * that read and write whole files through descriptors. An AtomicOutput is constructed, filled
 * through fd() and finished by one commit(); without that, its destructor discards the data. The
 * members fd_, temp_ and slot_ tell what is still held, so a step that gives one up must also
 * reset it.
 */
#include "AtomicOutput.h"

#include "Interruption.h"
#include "RenderError.h"
#include "StaleTemporaries.h"
#include "StandardStreams.h"
#include "tools/text/FileName.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larkvane::render {

namespace {

// Read once: umask can only be read by setting it, and meanwhile another thread's file would
// get the wrong mode.
mode_t creationMode() {
    // The initializer of a function's static runs once, even when threads arrive together. A mask
    // of 022 gives 0666 & ~022 = 0644.
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

} // namespace

std::string systemError(int errorNumber) {
    return std::strerror(errorNumber);
}

AtomicOutput::AtomicOutput(std::string targetPath, Destination destination)
    : target_(std::move(targetPath)),
      toStandardOutput_(destination == Destination::standardOutput) {
    // This branch leaves temp_ and slot_ unset, so discard() has only a descriptor to close.
    if (toStandardOutput_) {
        fd_ = makeOutputSpool();
        return;
    }
    const std::string folder = text::folderName(target_);
    struct stat info {};
    // A finished file cannot be renamed over a folder, so this is reported before any data are
    // produced. stat() follows links, so a link to a folder counts too.
    if (stat(target_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw RenderError("cannot write '" + target_ + "': it is a folder");
    }
    removeStaleTemporaries(folder, text::fileName(target_));
    std::string pattern = temporaryPattern(folder, text::fileName(target_));
    const WatchedTemporary made = createWatchedTemporary(pattern, target_);
    if (made.fd < 0) {
        throw RenderError("cannot write '" + target_ + "': cannot create a file in folder '" +
                          folder + "': " + systemError(errno));
    }
    fd_ = made.fd;
    slot_ = made.slot;
    // By now the pattern has become the name of the created file.
    temp_ = pattern;
    // mkstemp makes the file private; the result should look like any file the user creates.
    fchmod(fd_, creationMode());
}

std::string AtomicOutput::name() const {
    return toStandardOutput_ ? "standard output" : "'" + target_ + "'";
}

AtomicOutput::~AtomicOutput() {
    discard();
}

// Can run twice, as it does when commit() fails and the destructor follows: each resource is
// released only while its member marks it as held.
void AtomicOutput::discard() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        // The file goes before its registration, so a signal arriving between the two still finds
        // it listed for removal.
        unlink(temp_.c_str());
        interruptionStep();
        forgetTemporary(slot_);
        slot_ = -1;
        temp_.clear();
    }
}

void AtomicOutput::commit(bool keepExisting) {
    if (toStandardOutput_) {
        const int fd = fd_;
        // From here this function owns the descriptor and closes it on both ways out; the
        // destructor must not close it again.
        fd_ = -1;
        try {
            copyToStandardOutput(fd);
        } catch (...) {
            close(fd);
            throw;
        }
        close(fd);
        return;
    }
    // The error number comes in as an argument because discard() makes system calls that may
    // change errno.
    const auto fail = [this](const std::string& step, int errorNumber) {
        discard();
        throw RenderError("cannot write '" + target_ + "': " + step + ": " +
                          systemError(errorNumber));
    };
    interruptionStep();
    // Flushed before the rename, so that the final name does not come to stand for data that have
    // yet to reach the disk.
    if (fsync(fd_) != 0) {
        fail("flushing to disk failed", errno);
    }
    const int fd = fd_;
    // Reset before close(), whose result does not matter for ownership: after a failure, discard()
    // must not close the same number again, only remove the file.
    fd_ = -1;
    if (close(fd) != 0) {
        fail("closing failed", errno);
    }
    interruptionStep();
    if (renameWatchedTemporary(slot_, temp_, target_, keepExisting) != 0) {
        if (errno == EEXIST) {
            discard();
            throw RenderError("kept '" + target_ + "', made by another program while this " +
                              "render ran (--no-clobber); the render is discarded");
        }
        fail("renaming the finished file failed", errno);
    }
    // The temporary name is gone after the rename; clearing both members leaves the destructor
    // nothing to remove.
    slot_ = -1;
    temp_.clear();
}

std::vector<uint8_t> readWholeFile(const std::string& path, const std::string& what) {
    // "-" is standard input, as for the audio.
    const bool standardInput = path == "-";
    const std::string name = standardInput ? what + " on standard input" : what + " '" + path + "'";
    // Standard input is duplicated so that the close() calls below leave the process's own
    // descriptor open.
    const int fd = standardInput ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw RenderError("cannot read " + name + ": " + systemError(errno));
    }
    std::vector<uint8_t> bytes;
    struct stat info {};
    // A folder can be opened for reading, and only read() would fail; asking first gives a plainer
    // message.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        throw RenderError("cannot read " + name + ": it is a folder");
    }
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = readSome(fd, buffer, sizeof buffer);
        if (got < 0) {
            // Saved first, since close() may overwrite errno.
            const int error = errno;
            close(fd);
            throw RenderError("cannot read " + name + ": " + systemError(error));
        }
        if (got == 0) {
            break;
        }
        // Nothing a host stores comes near this; refuse rather than fill memory.
        if (bytes.size() > (64u << 20)) {
            close(fd);
            throw RenderError(name + " is far too large");
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    close(fd);
    return bytes;
}

std::vector<uint8_t> readFileStart(const std::string& path, std::size_t count) {
    std::vector<uint8_t> bytes(count);
    // O_NONBLOCK keeps open() from waiting for a writer when the path is a FIFO.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = readSome(fd, bytes.data() + done, count - done);
        // End of file and a read error both stop here, and the bytes got so far are kept.
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    bytes.resize(done);
    return bytes;
}

ssize_t readSome(int fd, void* data, std::size_t size) {
    ssize_t got;
    do {
        got = read(fd, data, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

// write() may take only part of the data, so each round goes on after the bytes already accepted.
bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

void writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    AtomicOutput out(path);
    if (!writeAll(out.fd(), bytes.data(), bytes.size())) {
        // The throw destroys `out`, which removes the temporary file and leaves the target as it
        // was.
        throw RenderError("cannot write '" + path + "': " + systemError(errno));
    }
    out.commit();
}

bool sameExistingFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    // A name that does not exist yet matches nothing, not even itself.
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace larkvane::render
