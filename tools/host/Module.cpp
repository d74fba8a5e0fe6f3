#include "Module.h"

#include <dlfcn.h>

namespace larkvane::host {

Module::Module(const std::string& path, FailurePolicy policy) : path_(path) {
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* why = dlerror();
        fail(policy, "cannot load plug-in '" + path + "': " + (why ? why : "unknown error"));
    }
    vstPluginMain_ = reinterpret_cast<Entry>(dlsym(library_, "VSTPluginMain"));
    legacyMain_ = reinterpret_cast<Entry>(dlsym(library_, "main"));
    if (entry() == nullptr) {
        dlclose(library_);
        fail(policy, "'" + path + "' is not a VST 2.4 plug-in (no VSTPluginMain entry)");
    }
}

Module::~Module() {
    dlclose(library_);
}

} // namespace larkvane::host
