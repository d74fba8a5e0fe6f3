#pragma once

// Instances of the built module, made through its exported entry and driven through the
// descriptor only, exactly as a host drives them.

#include "tools/host/PluginInstance.h"
#include "vst/AEffect.h"

#include <cstdint>
#include <vector>

namespace robust {

using larkvane::host::Entry;

// VSTPluginMain of the module (LARKVANE_MODULE overrides the path), loaded once per process.
Entry moduleEntry();

// Opened with effOpen as hosts do; anything wrong with the module stops the test run at once.
class ModuleInstance : public larkvane::host::PluginInstance {
  public:
    ModuleInstance();

    void setSampleRate(float rate) const;
    void restore(const std::vector<uint8_t>& chunk) const { setChunk(chunk); }
};

// Two channels of one sample type, in separate buffers as hosts hand them over.
template <typename Sample> struct StereoBuffer {
    explicit StereoBuffer(int32_t frames) : left(frames > 0 ? frames : 1), right(left.size()) {}
    Sample** channels() {
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }
    std::vector<Sample> left;
    std::vector<Sample> right;
    Sample* pointers[2] = {};
};

} // namespace robust
