#pragma once

#include <string>
#include <vector>

namespace larkvane::analyze {

// Files that appear under their names together and complete, or not at all: each is written to
// a hidden temporary file beside its name, and only when every one is written in full are they
// renamed over their names. A file that fails (a full disk, a missing folder) leaves every name
// as it was, and no temporary file behind.
class FileSet {
  public:
    FileSet() = default;
    ~FileSet();
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    // Writes `bytes` for `path`; false with a message naming `path` when it cannot.
    bool add(const std::string& path, const std::string& bytes, std::string& error);
    // Renames every file added over its name; false with a message.
    bool commit(std::string& error);

  private:
    struct Staged {
        std::string path;
        std::string temp;
    };
    std::vector<Staged> staged_;
};

} // namespace larkvane::analyze
