#pragma once

// Instances of the built module, made through its exported entry and driven through the
// descriptor only, exactly as a host drives them.

#include "vst/AEffect.h"

#include <cstdint>
#include <vector>

namespace robust {

using Entry = vst::AEffect* (*)(vst::audioMasterCallback);

// VSTPluginMain of the module (LARKVANE_MODULE overrides the path), loaded once per process.
Entry moduleEntry();

class ModuleInstance {
  public:
    ModuleInstance();
    ~ModuleInstance();
    ModuleInstance(const ModuleInstance&) = delete;
    ModuleInstance& operator=(const ModuleInstance&) = delete;

    vst::AEffect* effect() const { return effect_; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;

    void setSampleRate(float rate) const;
    void setParameter(int32_t index, float value) const;
    float getParameter(int32_t index) const;
    // The chunk's 40 bytes, copied out of the instance as a host copies them.
    std::vector<uint8_t> chunk() const;
    void restore(const std::vector<uint8_t>& chunk) const;

    void process(float** inputs, float** outputs, int32_t frames) const;
    void process(double** inputs, double** outputs, int32_t frames) const;

  private:
    vst::AEffect* effect_;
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
