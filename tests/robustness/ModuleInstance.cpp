#include "ModuleInstance.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace robust {

namespace {

intptr_t VST_CALLBACK hostCallback(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

// Closed again at exit, so a leak checker sees only what the plug-in itself kept.
struct LoadedModule {
    LoadedModule() {
        const char* path = std::getenv("LARKVANE_MODULE");
        if (path == nullptr || *path == '\0') {
            path = LARKVANE_MODULE_PATH;
        }
        library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
            std::abort();
        }
        entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
        if (entry == nullptr) {
            std::fprintf(stderr, "%s exports no VSTPluginMain\n", path);
            std::abort();
        }
    }
    ~LoadedModule() { dlclose(library); }
    void* library = nullptr;
    Entry entry = nullptr;
};

} // namespace

Entry moduleEntry() {
    static const LoadedModule module;
    return module.entry;
}

ModuleInstance::ModuleInstance() : effect_(moduleEntry()(hostCallback)) {
    if (effect_ == nullptr) {
        std::fprintf(stderr, "the entry gave no descriptor\n");
        std::abort();
    }
    dispatch(vst::effOpen);
}

ModuleInstance::~ModuleInstance() {
    dispatch(vst::effClose);
}

intptr_t ModuleInstance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void ModuleInstance::setSampleRate(float rate) const {
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, rate);
}

void ModuleInstance::setParameter(int32_t index, float value) const {
    effect_->setParameter(effect_, index, value);
}

float ModuleInstance::getParameter(int32_t index) const {
    return effect_->getParameter(effect_, index);
}

std::vector<uint8_t> ModuleInstance::chunk() const {
    void* data = nullptr;
    const intptr_t size = dispatch(vst::effGetChunk, 0, 0, &data);
    if (data == nullptr || size <= 0) {
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void ModuleInstance::restore(const std::vector<uint8_t>& chunk) const {
    std::vector<uint8_t> copy = chunk;
    dispatch(vst::effSetChunk, 0, static_cast<intptr_t>(copy.size()), copy.data());
}

void ModuleInstance::process(float** inputs, float** outputs, int32_t frames) const {
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

void ModuleInstance::process(double** inputs, double** outputs, int32_t frames) const {
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

} // namespace robust
