// The module's exported entries. Everything else in the module is hidden.

#include "Larkvane.h"

#include <cstring>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#define LARKVANE_EXPORT extern "C" __declspec(dllexport)
#else
#define LARKVANE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace larkvane {

// Zero-filled storage, then construction; null and nothing left behind if either fails.
vst::AudioEffect* createEffectInstance(vst::audioMasterCallback host) noexcept {
    void* storage = ::operator new(sizeof(Larkvane), std::nothrow);
    if (storage == nullptr) {
        return nullptr;
    }
    std::memset(storage, 0, sizeof(Larkvane));
    return new (storage) Larkvane(host);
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
// The .def file exports this as "main" as well.
extern "C" vst::AEffect* VST_CALLBACK vstMainAlias(vst::audioMasterCallback host) noexcept {
    return VSTPluginMain(host);
}

namespace {
HINSTANCE moduleHandle = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
    moduleHandle = instance;
    return TRUE;
}
#else
LARKVANE_EXPORT vst::AEffect* vstMainAlias(vst::audioMasterCallback host) noexcept __asm__("main");
LARKVANE_EXPORT vst::AEffect* vstMainAlias(vst::audioMasterCallback host) noexcept {
    return VSTPluginMain(host);
}
#endif
