/*
 * Stages files under temporary names and then renames them into place. The staged list ties the
 * steps together: add appends to it, commit empties it, and the destructor deletes the temporary
 * file of every entry still there.
 */
#include "FileSet.h"
#include "tools/text/FileName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace larkvane::analyze {

namespace {

// The mode a file the user creates gets; mkstemp makes its files private.
mode_t creationMode() {
    static const mode_t mode = [] {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // 0666 & ~022 = 0644.
        const mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        // A signal before any byte was written is no failure; a short write goes on from `done`.
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::string cannotWrite(const std::string& path, int error) {
    return "cannot write '" + path + "': " + std::strerror(error);
}

} // namespace

FileSet::~FileSet() {
    for (const Staged& s : staged_) {
        unlink(s.temp.c_str());
    }
}

bool FileSet::add(const std::string& path, const std::string& bytes, std::string& error) {
    // The temporary file lies in the target's folder because rename cannot cross file systems.
    // mkstemp puts the real name into `pattern`.
    std::string pattern = text::folderName(path) + "/." + text::fileName(path) + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = cannotWrite(path, errno);
        return false;
    }
    // Recorded before writing, so a failed write still leaves the file to the destructor.
    staged_.push_back({path, pattern});
    fchmod(fd, creationMode());
    const bool written = writeAll(fd, bytes) && fsync(fd) == 0;
    // Saved because close may overwrite errno.
    const int cause = errno;
    if (close(fd) != 0 || !written) {
        error = cannotWrite(path, written ? errno : cause);
        return false;
    }
    return true;
}

bool FileSet::commit(std::string& error) {
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        if (std::rename(staged_[i].temp.c_str(), staged_[i].path.c_str()) != 0) {
            error = cannotWrite(staged_[i].path, errno);
            // Entries before i have been renamed and their temporary names are gone. If the second
            // of three fails, the first is dropped and the other two are left for the destructor.
            staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
            return false;
        }
    }
    staged_.clear();
    return true;
}

} // namespace larkvane::analyze
