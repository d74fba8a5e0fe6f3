/*
 * The base of a plug-in: it builds the descriptor the host works through, answers requests with
 * neutral defaults and wraps the calls back to the host. The descriptor lives inside the object
 * and points back to it, so it is valid only as long as the object stays alive at the same
 * address.
 */
#include "AudioEffect.h"

#include "DescriptorEntries.h"
#include "core/HostText.h"

#include <cstring>

namespace vst {

using larkvane::copyHostText;

AudioEffect::AudioEffect(audioMasterCallback host, int32_t programs, int32_t params) noexcept
    : audioMaster(host), cEffect(), sampleRate(44100.0f), blockSize(1024), numPrograms(programs),
      numParams(params), curProgram(0) {
    // Clears the reserved fields and padding too. It has to come before installDescriptorEntries
    // and the assignments, which it would otherwise wipe out.
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    installDescriptorEntries(cEffect);
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.version = 1;
}

AudioEffect::~AudioEffect() = default;

// Changes only the given bits: from the initial 16, setting effFlagsHasEditor gives 17, and
// clearing it gives 16 again.
void AudioEffect::setFlag(int32_t flag, bool state) {
    if (state) {
        cEffect.flags |= flag;
    } else {
        cEffect.flags &= ~flag;
    }
}

// The default processing leaves the output buffers untouched; it does not write silence.
void AudioEffect::processReplacing(float**, float**, int32_t) {}
void AudioEffect::processDoubleReplacing(double**, double**, int32_t) {}
void AudioEffect::setParameter(int32_t, float) {}
float AudioEffect::getParameter(int32_t) {
    return 0.0f;
}

// Any number below the count is kept, negative ones included; with no programs that is the only
// kind there is.
void AudioEffect::setProgram(int32_t program) {
    if (program < numPrograms) {
        curProgram = program;
    }
}

void AudioEffect::setProgramName(char*) {}
void AudioEffect::getProgramName(char* name) {
    copyHostText(name, "", kMaxProgNameLen);
}
void AudioEffect::getParameterLabel(int32_t, char* label) {
    copyHostText(label, "", kMaxParamStrLen);
}
void AudioEffect::getParameterDisplay(int32_t, char* text) {
    copyHostText(text, "", kMaxParamStrLen);
}
void AudioEffect::getParameterName(int32_t, char* text) {
    copyHostText(text, "", kMaxParamStrLen);
}
// Zero bytes, and the data pointer is not set, so a caller has to go by the count.
int32_t AudioEffect::getChunk(void**, bool) {
    return 0;
}
int32_t AudioEffect::setChunk(void*, int32_t, bool) {
    return 0;
}

bool AudioEffect::editGetRect(ERect** rect) {
    *rect = nullptr;
    return false;
}

bool AudioEffect::editOpen(void*) {
    return false;
}

void AudioEffect::beginEdit(int32_t index) {
    audioMaster(&cEffect, audioMasterBeginEdit, index, 0, nullptr, 0.0f);
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
    // The value is applied before the host is told, so a host that reads the parameter back during
    // the call finds the new one.
    setParameter(index, value);
    audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::endEdit(int32_t index) {
    audioMaster(&cEffect, audioMasterEndEdit, index, 0, nullptr, 0.0f);
}

bool AudioEffect::sizeWindow(int32_t width, int32_t height) {
    // The host's non-zero answer is passed on as true.
    return audioMaster(&cEffect, audioMasterSizeWindow, width, height, nullptr, 0.0f) != 0;
}

} // namespace vst
