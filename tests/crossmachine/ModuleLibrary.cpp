/*
 * Loads a VST 2.4 module by path and makes effect instances through its entry. A library object
 * exists only once the file is loaded and an entry found; it then owns the system handle until its
 * destructor unloads the module. The code behind an effect lives in that module, so close each
 * effect before the library object goes.
 */
#include "ModuleLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace larkvane::crossmachine {

namespace {

// The plug-in asks its host only for the version; every other request gets "don't know".
intptr_t VST_CALLBACK hostCallback(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

#if defined(_WIN32)
void* openLibrary(const std::string& path, std::string& why) {
    HMODULE handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        why = "LoadLibrary error " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(handle);
}
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}
#else
void* openLibrary(const std::string& path, std::string& why) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror clears its message when read, so the text is fetched once and kept.
        const char* text = dlerror();
        why = text ? text : "unknown error";
    }
    return handle;
}
void* findSymbol(void* handle, const char* name) {
    return dlsym(handle, name);
}
void closeLibrary(void* handle) {
    dlclose(handle);
}
#endif

} // namespace

std::unique_ptr<ModuleLibrary> ModuleLibrary::open(const std::string& path, std::string& error) {
    std::string why;
    void* handle = openLibrary(path, why);
    if (handle == nullptr) {
        error = "cannot load plug-in '" + path + "': " + why;
        return nullptr;
    }
    void* entry = findSymbol(handle, "VSTPluginMain");
    if (entry == nullptr) {
        // Older VST 2 modules export their entry as main, tried only when VSTPluginMain is
        // missing.
        entry = findSymbol(handle, "main");
    }
    if (entry == nullptr) {
        error = "'" + path + "' is not a VST 2.4 plug-in (no VSTPluginMain entry)";
        // No object owns the handle yet, so this path has to unload it itself.
        closeLibrary(handle);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ModuleLibrary>(
        new ModuleLibrary(handle, reinterpret_cast<EntryProc>(entry)));
}

ModuleLibrary::~ModuleLibrary() {
    closeLibrary(handle_);
}

vst::AEffect* ModuleLibrary::createInstance() const {
    vst::AEffect* effect = entry_(hostCallback);
    // The magic is checked before the first dispatcher call, because that call goes through a
    // pointer inside the returned struct.
    if (effect == nullptr || effect->magic != vst::kEffectMagic) {
        return nullptr;
    }
    effect->dispatcher(effect, vst::effOpen, 0, 0, nullptr, 0.0f);
    return effect;
}

void ModuleLibrary::closeInstance(vst::AEffect* effect) {
    effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
}

} // namespace larkvane::crossmachine
