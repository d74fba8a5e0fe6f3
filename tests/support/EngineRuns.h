#pragma once

// Fresh engine memories with fixed seeds, and blocks run through the engine's entry or through
// the plain frame loop that is its reference.

#include "StereoBuffer.h"
#include "core/Engine.h"
#include "core/ParameterTable.h"
#include "dsp/BlockCoefficients.h"
#include "dsp/EngineState.h"
#include "dsp/FloatingPointMode.h"
#include "dsp/PlainPath.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace larkvane::test {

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
