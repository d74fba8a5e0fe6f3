#pragma once

#include <string>

namespace larkvane::host {

// A shared library opened as a host on this system opens a module: dlopen with every symbol bound
// at once and nothing shared with other modules, or LoadLibrary on Windows. Closed again when
// destroyed, so nothing taken from it may outlive it.
class SharedLibrary {
  public:
    // Never throws: a file that does not load leaves the library closed, with the system's reason.
    explicit SharedLibrary(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    // Why it did not open; empty when it did.
    const std::string& error() const { return error_; }
    // The exported symbol's address, or null when it is not there or the library is closed.
    void* symbol(const char* name) const;
    // The system's handle, for entries that take it (VST3's ModuleEntry); null when closed.
    void* handle() const { return handle_; }

  private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace larkvane::host
