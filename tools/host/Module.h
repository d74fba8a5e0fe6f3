#pragma once

#include "PluginFailure.h"
#include "SharedLibrary.h"
#include "vst/AEffect.h"

#include <string>

namespace larkvane::host {

using Entry = vst::AEffect*(VST_CALLBACK*)(vst::audioMasterCallback);

// A VST 2.4 module file opened as a host opens it, with its two entries. Closed again when
// destroyed, so no instance may outlive it.
class Module {
  public:
    // Fails when the file does not load or exports neither VSTPluginMain nor main.
    Module(const std::string& path, FailurePolicy policy);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& path() const { return path_; }
    // VSTPluginMain, else the old hosts' main.
    Entry entry() const { return vstPluginMain_ != nullptr ? vstPluginMain_ : legacyMain_; }
    Entry vstPluginMain() const { return vstPluginMain_; }
    Entry legacyMain() const { return legacyMain_; }

  private:
    std::string path_;
    SharedLibrary library_;
    Entry vstPluginMain_ = nullptr;
    Entry legacyMain_ = nullptr;
};

// The module named by `variable` in the environment, else the one the build made.
std::string moduleFromEnvironment(const char* variable, const std::string& built);

} // namespace larkvane::host
