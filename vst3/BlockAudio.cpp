/*
 * Sorts a block by what its first input and output bus offer, and writes silence where a block
 * cannot be processed. The caller classifies first, then silences in the agreed sample type, as
 * the silencing itself does not compare sizes.
 */
#include "BlockAudio.h"

#include <algorithm>

namespace larkvane {

namespace {

constexpr int32_t kStereoChannels = 2;

bool offersChannels(const vst3::AudioBusBuffers* bus) {
    return bus != nullptr && bus->numChannels > 0;
}

bool hasStereoPair(const vst3::AudioBusBuffers* bus) {
    // Both members of the union are the same pointer: which one is read does not matter here.
    return bus != nullptr && bus->numChannels >= kStereoChannels &&
           bus->channelBuffers32 != nullptr && bus->channelBuffers32[0] != nullptr &&
           bus->channelBuffers32[1] != nullptr;
}

} // namespace

vst3::AudioBusBuffers* mainBus(vst3::AudioBusBuffers* buses, int32_t count) {
    return buses != nullptr && count > 0 ? &buses[0] : nullptr;
}

BlockAudio blockAudio(const vst3::ProcessData& data, int32_t agreedSampleSize) {
    const vst3::AudioBusBuffers* in = mainBus(data.inputs, data.numInputs);
    const vst3::AudioBusBuffers* out = mainBus(data.outputs, data.numOutputs);
    // Tested before the sample size, so a flush counts as none whatever size it names.
    if (data.numSamples <= 0 || (!offersChannels(in) && !offersChannels(out))) {
        return BlockAudio::none;
    }
    if (data.symbolicSampleSize != agreedSampleSize) {
        return BlockAudio::otherSize;
    }
    // One channel in and two out is unusable; channels beyond the first two are accepted.
    return hasStereoPair(in) && hasStereoPair(out) ? BlockAudio::stereo : BlockAudio::unusable;
}

template <typename Sample> uint64_t silenceReachableOutputs(vst3::ProcessData& data) {
    vst3::AudioBusBuffers* out = mainBus(data.outputs, data.numOutputs);
    if (out == nullptr || channelsOf<Sample>(*out) == nullptr || data.numSamples <= 0) {
        return 0;
    }
    // Six channels give 2, one gives 1, and a count of zero skips the loop.
    const int32_t channels = std::min(out->numChannels, kStereoChannels);
    uint64_t silenced = 0;
    for (int32_t c = 0; c < channels; ++c) {
        Sample* channel = channelsOf<Sample>(*out)[c];
        if (channel != nullptr) {
            std::fill(channel, channel + data.numSamples, Sample(0));
            // Bit c stands for channel c: both zeroed give 3, a null first channel gives 2.
            silenced |= uint64_t{1} << c;
        }
    }
    return silenced;
}

// The template's body is in this file, so both sample types are instantiated here for outside
// callers.
template uint64_t silenceReachableOutputs<float>(vst3::ProcessData& data);
template uint64_t silenceReachableOutputs<double>(vst3::ProcessData& data);

} // namespace larkvane
