#pragma once

// A host's session as a list of blocks, played through the CLAP module and the VST 2.4 module
// side by side. CLAP parameter events fall inside a block; the VST 2.4 host splits the block at
// the same frames and calls setParameter between the parts. Every output sample must agree.

#include "BlockScript.h"
#include "tools/host/ClapHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formattest {

struct ClapChange {
    uint32_t time;
    uint32_t id;
    double value;
};

struct ClapBlock {
    uint32_t frames;
    Wiring wiring = Wiring::Separate;
    std::vector<ClapChange> changes = {};
};

struct ClapScript {
    double sampleRate = 44100.0;
    bool doublePath = false;
    // Instances made on the thread before the two that play: the n-th instance of every format
    // starts from the same seeds.
    int earlierInstances = 0;
    std::vector<ClapBlock> blocks;
};

// The CLAP module, loaded once per process.
const larkvane::host::ClapModule& clapModule();

// Plays the script on a fresh thread and describes each block whose buffers differ (contents or
// guards), or whose status is not CONTINUE; empty when all agree.
std::vector<std::string> clapDifferences(const ClapScript& script);

} // namespace formattest
