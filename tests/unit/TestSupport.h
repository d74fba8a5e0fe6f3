#pragma once

// Small helpers shared by the engine and instance tests.

#include "core/ParameterTable.h"
#include "dsp/BlockCoefficients.h"
#include "dsp/Engine.h"
#include "dsp/EngineState.h"
#include "dsp/FloatingPointMode.h"
#include "dsp/PlainPath.h"
#include "tests/support/BitView.h"
#include "tests/support/DefaultSetting.h"
#include "vst/Larkvane.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace larkvane::test {

// An instance as the module builds it: zero-filled storage, then construction.
struct InstanceDeleter {
    void operator()(Larkvane* p) const {
        p->~Larkvane();
        ::operator delete(p);
    }
};
using InstancePtr = std::unique_ptr<Larkvane, InstanceDeleter>;

inline InstancePtr makeInstance() {
    void* storage = ::operator new(sizeof(Larkvane));
    std::memset(storage, 0, sizeof(Larkvane));
    return InstancePtr(new (storage) Larkvane(nullptr));
}

inline ChannelState freshChannel() {
    ChannelState s;
    resetChannelState(s);
    return s;
}

// A fresh engine state with fixed seeds, so tests do not depend on the per-thread generator.
inline EngineState freshEngine(uint32_t rngL = 4294967255u, uint32_t rngR = 4294948829u) {
    EngineState s;
    std::memset(&s, 0, sizeof s);
    resetChannelState(s.left);
    resetChannelState(s.right);
    s.rngL = rngL;
    s.rngR = rngR;
    return s;
}

// Two channels of one sample type, with the pointer arrays a host hands over.
template <typename Sample> struct StereoBuffer {
    std::vector<Sample> left, right;
    Sample* channels[2];

    explicit StereoBuffer(std::size_t frames, Sample fill = 0)
        : left(frames, fill), right(frames, fill) {
        channels[0] = left.data();
        channels[1] = right.data();
    }
    StereoBuffer(const StereoBuffer& other) : left(other.left), right(other.right) {
        channels[0] = left.data();
        channels[1] = right.data();
    }
    StereoBuffer& operator=(const StereoBuffer&) = delete;
    std::size_t frames() const { return left.size(); }
};

// Noise with a few louder stretches and an exact-silence stretch, as floats so both paths
// can take the very same values.
inline StereoBuffer<float> testSignal(std::size_t frames, uint32_t seed, float level = 0.5f) {
    StereoBuffer<float> b(frames);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-level, level);
    for (std::size_t i = 0; i < frames; ++i) {
        const bool silent = (i / 64) % 7 == 3;
        const float loud = (i / 256) % 5 == 1 ? 4.0f : 1.0f;
        b.left[i] = silent ? 0.0f : dist(gen) * loud;
        b.right[i] = silent ? 0.0f : dist(gen);
    }
    return b;
}

inline StereoBuffer<double> widened(const StereoBuffer<float>& in) {
    StereoBuffer<double> out(in.frames());
    for (std::size_t i = 0; i < in.frames(); ++i) {
        out.left[i] = in.left[i];
        out.right[i] = in.right[i];
    }
    return out;
}

// The engine's own entry, or the plain frame loop that is its reference.
enum class Path { engine, plain };

// Runs frames [begin, end) of the input into the same range of the output.
template <typename Sample>
void processRange(EngineState& state, const ParameterValues& p, float rate,
                  const StereoBuffer<Sample>& in, StereoBuffer<Sample>& out, std::size_t begin,
                  std::size_t end, Path path = Path::engine) {
    const Sample* inputs[2] = {in.left.data() + begin, in.right.data() + begin};
    Sample* outputs[2] = {out.left.data() + begin, out.right.data() + begin};
    const auto frames = static_cast<int32_t>(end - begin);
    if (path == Path::engine) {
        processBlock(state, p, rate, inputs, outputs, frames);
        return;
    }
    const StandardFloatingPointMode mode;
    const BlockCoefficients k = makeBlockCoefficients(p, rate);
    if (frames > 0) {
        processFramesPlain(state, k, inputs, outputs, frames);
    }
}

template <typename Sample>
StereoBuffer<Sample> processAll(EngineState& state, const ParameterValues& p, float rate,
                                const StereoBuffer<Sample>& in, Path path = Path::engine) {
    StereoBuffer<Sample> out(in.frames());
    processRange(state, p, rate, in, out, 0, in.frames(), path);
    return out;
}

} // namespace larkvane::test
