#pragma once

#include "ParameterSet.h"
#include "StateChunk.h"
#include "dsp/EngineState.h"

#include <cstddef>
#include <cstdint>

namespace larkvane {

// Longest program name kept; longer ones are cut.
constexpr std::size_t kProgramNameLength = 24;

// One instance of the plug-in whatever format carries it: the settings a host reads and writes,
// the saved state, and the engine's memories. The format binding only maps its calls onto these.
class PluginCore {
  public:
    // The first factory preset (the defaults, named "Default"), the engine at rest and two seed
    // draws on this thread: the n-th instance made on a thread gets the same seeds in every format.
    PluginCore() noexcept;

    void setParameter(int32_t index, float value) { parameters_.set(index, value); }
    float getParameter(int32_t index) const { return parameters_.get(index); }
    ParameterValues parameterValues() const { return parameters_.snapshot(); }

    // Keeps the first kProgramNameLength characters; a null name is the empty one.
    void setProgramName(const char* name) noexcept;
    const char* programName() const { return programName_; }

    // The current values in the saved layout, in a buffer this instance owns: valid and
    // unchanged until the next call or the end of the instance. Always kChunkSize bytes.
    const uint8_t* getChunk() noexcept;
    // Restores from the first kChunkSize bytes, clamped into 0..1. Shorter or missing data is a
    // corrupt state: nothing changes and false comes back.
    bool setChunk(const void* data, std::size_t byteSize) noexcept;

    // Any value is kept; the engine takes 0, negative or non-finite rates as 44100 Hz.
    void setSampleRate(float rate) { sampleRate_ = rate; }
    float sampleRate() const { return sampleRate_; }

    // One block with the parameters as they are at the call, at the rate last set.
    void process(const float* const* inputs, float* const* outputs, int32_t frames);
    void process(const double* const* inputs, double* const* outputs, int32_t frames);

    // The engine's memories back to where this instance started, seeds included; the settings
    // stay. A host that jumps in its timeline then hears what a fresh instance would play.
    void restartEngine() noexcept { engine_ = initialEngine_; }

    // For tests and tools linked with the engine: the memories carried between calls.
    const EngineState& engineState() const { return engine_; }

  private:
    char programName_[kProgramNameLength + 1];
    ParameterSet parameters_;
    EngineState engine_;
    EngineState initialEngine_;
    float sampleRate_;
    uint8_t chunk_[kChunkSize];
};

} // namespace larkvane
