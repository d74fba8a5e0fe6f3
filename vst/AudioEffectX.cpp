#include "AudioEffectX.h"

namespace vst {

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    // A null text is skipped; the answer stays the one the plug-in gives for that request.
    case effGetEffectName: {
        char scratch[kMaxEffectNameLen + 1];
        return getEffectName(text != nullptr ? text : scratch) ? 1 : 0;
    }
    case effGetVendorString: {
        char scratch[kMaxVendorStrLen + 1];
        return getVendorString(text != nullptr ? text : scratch) ? 1 : 0;
    }
    case effGetProductString: {
        char scratch[kMaxProductStrLen + 1];
        return getProductString(text != nullptr ? text : scratch) ? 1 : 0;
    }
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        return text != nullptr ? canDo(text) : -1;
    case effGetTailSize:
        return getGetTailSize();
    case effGetVstVersion:
        return getVstVersion();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

int32_t AudioEffectX::getPlugCategory() {
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

void AudioEffectX::resume() {
    if (canDo("receiveVstMidiEvent") == 1 || (cEffect.flags & effFlagsIsSynth) != 0) {
        wantEvents();
    }
}

void AudioEffectX::wantEvents() {
    if (audioMaster != nullptr) {
        audioMaster(&cEffect, audioMasterWantMidi, 0, 1, nullptr, 0.0f);
    }
}

} // namespace vst
