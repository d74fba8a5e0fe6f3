#pragma once

#include "PluginFailure.h"
#include "vst/AEffect.h"

#include <string>

namespace larkvane::host {

using Entry = vst::AEffect*(VST_CALLBACK*)(vst::audioMasterCallback);

// A module file opened as a host on this system opens it (dlopen with every symbol bound at once
// and nothing shared with other modules, or LoadLibrary on Windows), with its two entries. Closed
// again when destroyed, so no instance may outlive it.
class Module {
  public:
    // Fails when the file does not load or exports neither VSTPluginMain nor main.
    Module(const std::string& path, FailurePolicy policy);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& path() const { return path_; }
    // VSTPluginMain, else the old hosts' main.
    Entry entry() const { return vstPluginMain_ != nullptr ? vstPluginMain_ : legacyMain_; }
    Entry vstPluginMain() const { return vstPluginMain_; }
    Entry legacyMain() const { return legacyMain_; }

  private:
    std::string path_;
    void* library_ = nullptr;
    Entry vstPluginMain_ = nullptr;
    Entry legacyMain_ = nullptr;
};

// The module named by `variable` in the environment, else the one the build made.
std::string moduleFromEnvironment(const char* variable, const std::string& built);

} // namespace larkvane::host
