/*
 * Opens a VST library and looks up its two possible entries, failing when neither is there.
 */
#include "Module.h"

#include <cstdlib>

namespace larkvane::host {

Module::Module(const std::string& path, FailurePolicy policy) : path_(path), library_(path) {
    if (!library_.isOpen()) {
        fail(policy, "cannot load plug-in '" + path + "': " + library_.error());
    }
    vstPluginMain_ = reinterpret_cast<Entry>(library_.symbol("VSTPluginMain"));
    legacyMain_ = reinterpret_cast<Entry>(library_.symbol("main"));
    // One missing entry is fine, as entry() falls back from VSTPluginMain to main.
    if (entry() == nullptr) {
        fail(policy, "'" + path + "' is not a VST 2.4 plug-in (no VSTPluginMain entry)");
    }
}

std::string moduleFromEnvironment(const char* variable, const std::string& built) {
    const char* path = std::getenv(variable);
    // A variable set to empty text counts as unset.
    return path != nullptr && *path != '\0' ? std::string(path) : built;
}

} // namespace larkvane::host
