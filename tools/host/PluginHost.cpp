#include "PluginHost.h"

#include "tools/text/ParameterAssignment.h"

#include <dlfcn.h>

namespace larkvane::host {

namespace {

// The only question the plug-in asks its host; every other request gets the "don't know" answer.
intptr_t VST_CALLBACK hostCallback(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

using EntryProc = vst::AEffect* (*)(vst::audioMasterCallback);

} // namespace

std::unique_ptr<PluginHost> PluginHost::load(const std::string& modulePath, std::string& error) {
    void* library = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = "cannot load plug-in '" + modulePath + "': " + (why ? why : "unknown error");
        return nullptr;
    }
    auto entry = reinterpret_cast<EntryProc>(dlsym(library, "VSTPluginMain"));
    if (entry == nullptr) {
        entry = reinterpret_cast<EntryProc>(dlsym(library, "main"));
    }
    if (entry == nullptr) {
        error = "'" + modulePath + "' is not a VST 2.4 plug-in (no VSTPluginMain entry)";
        dlclose(library);
        return nullptr;
    }
    vst::AEffect* effect = entry(hostCallback);
    if (effect == nullptr || effect->magic != vst::kEffectMagic) {
        error = "'" + modulePath + "' did not create a plug-in instance";
        dlclose(library);
        return nullptr;
    }
    std::unique_ptr<PluginHost> host(new PluginHost(library, effect, modulePath));
    host->dispatch(vst::effOpen);
    return host;
}

PluginHost::PluginHost(void* library, vst::AEffect* effect, std::string modulePath)
    : library_(library), effect_(effect), modulePath_(std::move(modulePath)) {}

PluginHost::~PluginHost() {
    stop();
    dispatch(vst::effClose);
    dlclose(library_);
}

intptr_t PluginHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                              float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

int PluginHost::parameterCount() const {
    return effect_->numParams;
}

std::string PluginHost::parameterName(int index) const {
    char text[vst::kMaxParamStrLen + 1] = {};
    dispatch(vst::effGetParamName, index, 0, text);
    return text;
}

std::string PluginHost::parameterDisplay(int index) const {
    char text[vst::kMaxParamStrLen + 1] = {};
    dispatch(vst::effGetParamDisplay, index, 0, text);
    return text;
}

float PluginHost::getParameter(int index) const {
    return effect_->getParameter(effect_, index);
}

void PluginHost::setParameter(int index, float value) {
    effect_->setParameter(effect_, index, value);
}

int PluginHost::findParameter(const std::string& name) const {
    return text::findParameterName(parameterNames(), name);
}

std::vector<std::string> PluginHost::parameterNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < parameterCount(); ++i) {
        names.push_back(parameterName(i));
    }
    return names;
}

std::string PluginHost::effectName() const {
    char text[vst::kMaxEffectNameLen + 1] = {};
    dispatch(vst::effGetEffectName, 0, 0, text);
    return text;
}

std::string PluginHost::programName() const {
    char text[vst::kMaxProgNameLen + 1] = {};
    dispatch(vst::effGetProgramName, 0, 0, text);
    return text;
}

void PluginHost::setProgramName(const std::string& name) {
    char text[vst::kMaxProgNameLen + 1] = {};
    name.copy(text, vst::kMaxProgNameLen);
    dispatch(vst::effSetProgramName, 0, 0, text);
}

bool PluginHost::canDoubleReplacing() const {
    return (effect_->flags & vst::effFlagsCanDoubleReplacing) != 0 &&
           effect_->processDoubleReplacing != nullptr;
}

std::vector<uint8_t> PluginHost::getChunk(bool isPreset) {
    void* data = nullptr;
    const intptr_t size = dispatch(vst::effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (data == nullptr || size <= 0) {
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void PluginHost::setChunk(const std::vector<uint8_t>& chunk, bool isPreset) {
    std::vector<uint8_t> copy = chunk;
    dispatch(vst::effSetChunk, isPreset ? 1 : 0, static_cast<intptr_t>(copy.size()), copy.data());
}

void PluginHost::start(float sampleRate, int32_t maxBlockFrames) {
    stop();
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(vst::effSetBlockSize, 0, maxBlockFrames);
    dispatch(vst::effMainsChanged, 0, 1);
    running_ = true;
}

void PluginHost::stop() {
    if (running_) {
        dispatch(vst::effMainsChanged, 0, 0);
        running_ = false;
    }
}

void PluginHost::process(float** inputs, float** outputs, int32_t frames) {
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

void PluginHost::process(double** inputs, double** outputs, int32_t frames) {
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

} // namespace larkvane::host
