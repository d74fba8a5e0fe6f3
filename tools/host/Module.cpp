#include "Module.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace larkvane::host {

namespace {

#if defined(_WIN32)
void* openLibrary(const std::string& path, std::string& why) {
    HMODULE handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        why = "LoadLibrary error " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(handle);
}
void* findSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void closeLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}
#else
void* openLibrary(const std::string& path, std::string& why) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = dlerror();
        why = text != nullptr ? text : "unknown error";
    }
    return library;
}
void* findSymbol(void* library, const char* name) {
    return dlsym(library, name);
}
void closeLibrary(void* library) {
    dlclose(library);
}
#endif

} // namespace

Module::Module(const std::string& path, FailurePolicy policy) : path_(path) {
    std::string why;
    library_ = openLibrary(path, why);
    if (library_ == nullptr) {
        fail(policy, "cannot load plug-in '" + path + "': " + why);
    }
    vstPluginMain_ = reinterpret_cast<Entry>(findSymbol(library_, "VSTPluginMain"));
    legacyMain_ = reinterpret_cast<Entry>(findSymbol(library_, "main"));
    if (entry() == nullptr) {
        closeLibrary(library_);
        fail(policy, "'" + path + "' is not a VST 2.4 plug-in (no VSTPluginMain entry)");
    }
}

Module::~Module() {
    closeLibrary(library_);
}

std::string moduleFromEnvironment(const char* variable, const std::string& built) {
    const char* path = std::getenv(variable);
    return path != nullptr && *path != '\0' ? std::string(path) : built;
}

} // namespace larkvane::host
