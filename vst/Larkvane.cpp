#include "Larkvane.h"

#include "core/DisplayText.h"
#include "core/HostText.h"
#include "core/LatencyAndTail.h"

namespace larkvane {

static_assert(kProgramNameLength == vst::kMaxProgNameLen, "program names fit the host's buffer");

Larkvane::Larkvane(vst::audioMasterCallback host) noexcept
    : AudioEffectX(host, 0, kParameterCount), core_(), capabilities_() {
    capabilities_ = {"plugAsChannelInsert", "plugAsSend", "x2in2out"};
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kVst2UniqueId);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    programsAreChunks(true);
    setInitialDelay(static_cast<int32_t>(kLatencyFrames));
}

Larkvane::~Larkvane() = default;

void Larkvane::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    core_.setSampleRate(getSampleRate());
    core_.process(inputs, outputs, sampleFrames);
}

void Larkvane::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) {
    core_.setSampleRate(getSampleRate());
    core_.process(inputs, outputs, sampleFrames);
}

void Larkvane::setParameter(int32_t index, float value) {
    core_.setParameter(index, value);
}

float Larkvane::getParameter(int32_t index) {
    return core_.getParameter(index);
}

void Larkvane::setProgramName(char* name) {
    core_.setProgramName(name);
}

void Larkvane::getProgramName(char* name) {
    copyHostText(name, core_.programName(), vst::kMaxProgNameLen);
}

void Larkvane::getParameterLabel(int32_t index, char* label) {
    if (const ParameterInfo* parameter = findParameter(index)) {
        copyHostText(label, parameter->label, vst::kMaxParamStrLen);
    }
}

void Larkvane::getParameterDisplay(int32_t index, char* text) {
    if (isValidParameterIndex(index)) {
        writeDisplayText(core_.getParameter(index), text, vst::kMaxParamStrLen);
    }
}

void Larkvane::getParameterName(int32_t index, char* text) {
    if (const ParameterInfo* parameter = findParameter(index)) {
        copyHostText(text, parameter->name, vst::kMaxParamStrLen);
    }
}

int32_t Larkvane::getChunk(void** data, bool) {
    *data = const_cast<uint8_t*>(core_.getChunk());
    return static_cast<int32_t>(kChunkSize);
}

int32_t Larkvane::setChunk(void* data, int32_t byteSize, bool) {
    if (byteSize >= 0) {
        core_.setChunk(data, static_cast<std::size_t>(byteSize));
    }
    return 0;
}

bool Larkvane::getEffectName(char* name) {
    copyHostText(name, kPluginName, vst::kMaxEffectNameLen);
    return true;
}

bool Larkvane::getVendorString(char* text) {
    copyHostText(text, kVendorName, vst::kMaxVendorStrLen);
    return true;
}

bool Larkvane::getProductString(char* text) {
    copyHostText(text, kProductName, vst::kMaxProductStrLen);
    return true;
}

int32_t Larkvane::getVendorVersion() {
    return kVendorVersion;
}

int32_t Larkvane::canDo(const char* text) {
    for (const char* capability : capabilities_) {
        if (sameText(text, capability)) {
            return 1;
        }
    }
    return -1;
}

int32_t Larkvane::getPlugCategory() {
    return vst::kPlugCategEffect;
}

} // namespace larkvane
