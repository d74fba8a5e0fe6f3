#pragma once

// A host's session as a list of blocks, played through a VST 2.4 instance and an LV2 or LADSPA
// instance side by side; every output sample of the two must have the same bits.

#include "FormatModules.h"
#include "GuardedSamples.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace formattest {

// Where the four audio ports point in a block.
enum class Wiring {
    Separate,     // four buffers
    InPlace,      // each output on its own input
    Crosswise,    // left output on the right input and the other way round
    SharedInput,  // one buffer feeds both inputs
    SharedOutput, // both outputs on one buffer: the right channel, written last, stays
};
const char* wiringName(Wiring wiring);

struct Block {
    uint32_t frames;
    Wiring wiring = Wiring::Separate;
    // Parameter index and value, set before the block: a VST host calls setParameter, an LV2 or
    // LADSPA host writes the control port.
    std::vector<std::pair<int32_t, float>> changes = {};
};

// The buffers of one block, the inputs filled with a test signal that differs per block.
struct WiredBlock {
    std::vector<std::unique_ptr<GuardedSamples>> buffers;
    std::array<const float*, 2> inputs;
    std::array<float*, 2> outputs;
};
WiredBlock wireBlock(const Block& block, int blockIndex);

// The rate as the VST 2.4 host sends it (a float) and as the format's host does.
struct Rate {
    float vst;
    double format;
};

// Plays the blocks on a fresh thread, where both instances are the first of their modules, and
// describes each block whose buffers differ (contents or guards); empty when all agree.
std::vector<std::string> differences(Format format, Rate rate, const std::vector<Block>& blocks);

} // namespace formattest
