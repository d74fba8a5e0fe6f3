/*
 * Turns a VST host's calls into work for the engine. Settings go into parameters_, and each audio
 * call takes a snapshot of them and runs it through processBlock with engine_, whose memories
 * carry over from one block to the next. The float and double calls share that engine state. A
 * saved state is encoded from a snapshot and comes back through the same parameters_.set that a
 * single change uses.
 */
#include "Larkvane.h"

#include "ParameterTable.h"
#include "dsp/Engine.h"
#include "vst/HostText.h"

namespace larkvane {

Larkvane::Larkvane(vst::audioMasterCallback host) noexcept
    : AudioEffectX(host, 0, kParameterCount), programName_(), capabilities_(), parameters_(),
      engine_(), chunk_() {
    // The initialiser list only value-initialises engine_; its starting state is set here, before
    // a block can run.
    initEngineState(engine_);
    capabilities_ = {"plugAsChannelInsert", "plugAsSend", "x2in2out"};
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kUniqueId);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    // Tells the host to save and restore through getChunk and setChunk instead of value by value.
    programsAreChunks(true);
    vst::copyHostText(programName_, "Default", vst::kMaxProgNameLen);
}

Larkvane::~Larkvane() = default;

void Larkvane::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    processBlock(engine_, parameters_.snapshot(), getSampleRate(), inputs, outputs, sampleFrames);
}

void Larkvane::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) {
    processBlock(engine_, parameters_.snapshot(), getSampleRate(), inputs, outputs, sampleFrames);
}

void Larkvane::setParameter(int32_t index, float value) { parameters_.set(index, value); }

float Larkvane::getParameter(int32_t index) { return parameters_.get(index); }

void Larkvane::setProgramName(char* name) {
    vst::copyHostText(programName_, name, vst::kMaxProgNameLen);
}

void Larkvane::getProgramName(char* name) {
    vst::copyHostText(name, programName_, vst::kMaxProgNameLen);
}

void Larkvane::getParameterLabel(int32_t index, char* label) {
    // An index out of range leaves the host's buffer untouched; the display and name calls keep
    // the same rule.
    if (ParameterSet::isValidIndex(index)) {
        vst::copyHostText(label, "", vst::kMaxParamStrLen);
    }
}

void Larkvane::getParameterDisplay(int32_t index, char* text) {
    if (ParameterSet::isValidIndex(index)) {
        float2string(parameters_.get(index), text, static_cast<int32_t>(vst::kMaxParamStrLen));
    }
}

void Larkvane::getParameterName(int32_t index, char* text) {
    if (ParameterSet::isValidIndex(index)) {
        vst::copyHostText(text, kParameterTable[index].name, vst::kMaxParamStrLen);
    }
}

// The host receives a pointer into this instance, not a copy to free: the bytes last until the
// next getChunk or the end of the instance. The unnamed flag is ignored, so a bank and a single
// preset give the same chunk.
int32_t Larkvane::getChunk(void** data, bool) {
    encodeChunk(parameters_.snapshot(), chunk_);
    *data = chunk_;
    return static_cast<int32_t>(kChunkSize);
}

int32_t Larkvane::setChunk(void* data, int32_t byteSize, bool) {
    // A short chunk is a corrupt one: restoring part of it would mix two states.
    if (data == nullptr || byteSize < static_cast<int32_t>(kChunkSize)) {
        return 0;
    }
    // decodeChunk is given no length and relies on the size check above. A chunk longer than
    // kChunkSize is accepted.
    const ParameterValues values = decodeChunk(static_cast<const uint8_t*>(data));
    for (int i = 0; i < kParameterCount; ++i) {
        parameters_.set(i, values[i]);
    }
    return 0;
}

bool Larkvane::getEffectName(char* name) {
    vst::copyHostText(name, kEffectName, vst::kMaxEffectNameLen);
    return true;
}

bool Larkvane::getVendorString(char* text) {
    vst::copyHostText(text, kVendorName, vst::kMaxVendorStrLen);
    return true;
}

bool Larkvane::getProductString(char* text) {
    vst::copyHostText(text, kProductName, vst::kMaxProductStrLen);
    return true;
}

int32_t Larkvane::getVendorVersion() { return kVendorVersion; }

int32_t Larkvane::canDo(const char* text) {
    for (const char* capability : capabilities_) {
        if (vst::sameText(text, capability)) {
            return 1;
        }
    }
    // In VST, -1 is a definite no, while 0 would mean "don't know".
    return -1;
}

int32_t Larkvane::getPlugCategory() { return vst::kPlugCategEffect; }

} // namespace larkvane
