// The module's exported entries. Everything else in the module is hidden.

#include "Larkvane.h"
#include "core/ZeroFilledInstance.h"

#if defined(_WIN32)
#include <windows.h>
// The .def file names the exports, "main" included, so nothing is marked here.
#define LARKVANE_EXPORT extern "C"
#else
#define LARKVANE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace larkvane {

vst::AudioEffect* createEffectInstance(vst::audioMasterCallback host) noexcept {
    return newZeroFilledInstance<Larkvane>(host);
}

} // namespace larkvane

LARKVANE_EXPORT vst::AEffect* VST_CALLBACK VSTPluginMain(vst::audioMasterCallback host) noexcept {
    if (host == nullptr) {
        return nullptr;
    }
    try {
        if (host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
            return nullptr;
        }
        vst::AudioEffect* effect = larkvane::createEffectInstance(host);
        return effect != nullptr ? effect->getAeffect() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

#if defined(_WIN32)
namespace {
// Written once at load; nothing reads it, but a host may expect the module to keep it.
HINSTANCE moduleHandle = nullptr;
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) noexcept {
    moduleHandle = instance;
    return TRUE;
}
#else
// Old hosts look for "main". C++ cannot declare main with this signature, so the alias gets
// another name in the source and "main" in the object: one function under two names.
LARKVANE_EXPORT vst::AEffect* vstMainAlias(vst::audioMasterCallback host) noexcept __asm__("main")
    __attribute__((alias("VSTPluginMain")));
#endif
