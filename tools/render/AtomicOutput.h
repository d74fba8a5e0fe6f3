#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace larkvane::render {

// A file that appears under its final name only when it is complete: the data go to a hidden
// temporary file in the same folder, which commit() renames over the target. Until then the
// target is untouched, and the temporary file is removed on failure, on destruction and on
// SIGINT/SIGTERM/SIGHUP (Interruption.h).
class AtomicOutput {
  public:
    // Standard output gets the data only when commit() copies them over from an unlinked
    // temporary file; a failure writes nothing there.
    enum class Destination { file, standardOutput };

    // Throws RenderError naming the folder when no file can be created there.
    explicit AtomicOutput(std::string targetPath, Destination destination = Destination::file);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    int fd() const { return fd_; }
    const std::string& targetPath() const { return target_; }
    // For messages: the quoted path, or "standard output".
    std::string name() const;

    // Flushes to disk, closes and renames; throws RenderError naming the target on failure.
    // With `keepExisting`, a target that exists by then is left as it is, and that is a failure.
    void commit(bool keepExisting = false);

  private:
    void discard();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int slot_ = -1; // its registration for removal on a signal
    bool toStandardOutput_ = false;
};

// The whole file, or RenderError naming it and the cause.
std::vector<uint8_t> readWholeFile(const std::string& path, const std::string& what);

// Up to `count` bytes from the start of a file; fewer when it is shorter or cannot be read.
std::vector<uint8_t> readFileStart(const std::string& path, std::size_t count);

// One read(), repeated while a signal interrupts it.
ssize_t readSome(int fd, void* data, std::size_t size);

// All of `size` bytes, through interruptions; false with errno set when a write fails.
bool writeAll(int fd, const void* data, std::size_t size);

// Writes through AtomicOutput.
void writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// True when both names reach the same existing file (links and other spellings included).
bool sameExistingFile(const std::string& a, const std::string& b);

std::string systemError(int errorNumber);

} // namespace larkvane::render
