/*
 * Opens a shared library in the constructor, looks up symbols in it and closes it in the
 * destructor, through the Windows calls or through dlopen. A failed open leaves handle_ null and
 * the reason in error_. symbol() then answers null and the destructor has nothing to close.
 */
#include "SharedLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace larkvane::host {

#if defined(_WIN32)
SharedLibrary::SharedLibrary(const std::string& path)
    : handle_(reinterpret_cast<void*>(LoadLibraryA(path.c_str()))) {
    if (handle_ == nullptr) {
        error_ = "LoadLibrary error " + std::to_string(GetLastError());
    }
}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) {
        FreeLibrary(static_cast<HMODULE>(handle_));
    }
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ != nullptr
               ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name))
               : nullptr;
}
#else
SharedLibrary::SharedLibrary(const std::string& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        // dlerror clears its message when read, so it is called once and the text is copied.
        const char* why = dlerror();
        error_ = why != nullptr ? why : "unknown error";
    }
}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}
#endif

} // namespace larkvane::host
