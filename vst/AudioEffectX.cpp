/*
 * On resume, asks the host for MIDI events when the plug-in's canDo answer or its synth flag says
 * it takes them.
 */
#include "AudioEffectX.h"

namespace vst {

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
