/*
 * Picks the four channel pointers of a process call and reports through usable whether they form a
 * complete stereo set. Port and channel counts are checked before takeChannels indexes the channel
 * arrays.
 */
#include "StereoBuffers.h"

namespace larkvane {

namespace {

template <typename Sample>
bool takeChannels(Sample* const* in, Sample* const* out, const Sample* (&inputs)[2],
                  Sample* (&outputs)[2]) {
    if (in == nullptr || out == nullptr) {
        return false;
    }
    for (int c = 0; c < 2; ++c) {
        // A null second channel fails after the first pair is already stored, so a filled pointer
        // proves nothing while usable is false.
        if (in[c] == nullptr || out[c] == nullptr) {
            return false;
        }
        inputs[c] = in[c];
        outputs[c] = out[c];
    }
    return true;
}

} // namespace

StereoBuffers stereoBuffers(const clap::Process& process) noexcept {
    StereoBuffers buffers;
    if (process.audioInputs == nullptr || process.audioOutputs == nullptr ||
        process.audioInputsCount < 1 || process.audioOutputsCount < 1) {
        return buffers;
    }
    const clap::AudioBuffer& in = process.audioInputs[0];
    const clap::AudioBuffer& out = process.audioOutputs[0];
    if (in.channelCount < 2 || out.channelCount < 2) {
        return buffers;
    }
    // Ports that differ in size fall to the 32-bit branch, while a null 64-bit channel gives an
    // unusable result without trying 32 bits.
    if (in.data64 != nullptr && out.data64 != nullptr) {
        buffers.is64 = true;
        buffers.usable = takeChannels(in.data64, out.data64, buffers.inputs64, buffers.outputs64);
    } else {
        buffers.usable = takeChannels(in.data32, out.data32, buffers.inputs32, buffers.outputs32);
    }
    return buffers;
}

} // namespace larkvane
