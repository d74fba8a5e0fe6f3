#pragma once

#include "vst/AEffect.h"

#include <memory>
#include <string>

namespace larkvane::crossmachine {

// A VST 2.4 module opened the way a host on this system opens it (dlopen, or LoadLibrary on
// Windows), so the same program can drive the Linux, AArch64 and Windows builds alike.
class ModuleLibrary {
  public:
    // Null with a message naming the file and the cause when it is not a loadable plug-in.
    static std::unique_ptr<ModuleLibrary> open(const std::string& path, std::string& error);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // A new instance from the entry, already opened; null when the entry refuses.
    vst::AEffect* createInstance() const;
    // Closes an instance made by createInstance.
    static void closeInstance(vst::AEffect* effect);

  private:
    using EntryProc = vst::AEffect*(VST_CALLBACK*)(vst::audioMasterCallback);
    ModuleLibrary(void* handle, EntryProc entry) : handle_(handle), entry_(entry) {}

    void* handle_;
    EntryProc entry_;
};

} // namespace larkvane::crossmachine
