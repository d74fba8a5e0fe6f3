#pragma once

#include "Vst3Processor.h"

#include <cstdint>

namespace larkvane {

// What a block's main buses offer the module, for the sample size set up.
enum class BlockAudio {
    none,      // no frames, or not one channel either way: a flush
    otherSize, // frames in a sample size other than the one set up: no sample may be touched
    stereo,    // two channels each way
    unusable   // frames, but no stereo pair to take them from or give them to
};

BlockAudio blockAudio(const vst3::ProcessData& data, int32_t agreedSampleSize);

// A bus's channel pointers in one sample size.
template <typename Sample> Sample** channelsOf(vst3::AudioBusBuffers& bus);
template <> inline float** channelsOf<float>(vst3::AudioBusBuffers& bus) {
    return bus.channelBuffers32;
}
template <> inline double** channelsOf<double>(vst3::AudioBusBuffers& bus) {
    return bus.channelBuffers64;
}

// The main bus of `count` buses at `buses`, or null.
vst3::AudioBusBuffers* mainBus(vst3::AudioBusBuffers* buses, int32_t count);

// Zeros every output channel of the main output bus that the host left reachable, of the two
// the bus was agreed to carry, and returns their silence flags.
template <typename Sample> uint64_t silenceReachableOutputs(vst3::ProcessData& data);

} // namespace larkvane
