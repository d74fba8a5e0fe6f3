/*
 * Ties the parameter values, the saved chunk and the engine memories of one instance together.
 * Setters and setChunk only store values; process takes a snapshot of them at its start and passes
 * it to the engine.
 */
#include "PluginCore.h"

#include "FactoryPresets.h"
#include "HostText.h"
#include "dsp/Engine.h"

namespace larkvane {

PluginCore::PluginCore() noexcept
    : programName_(), parameters_(), engine_(), initialEngine_(), sampleRate_(44100.0f), chunk_() {
    // The copy has to follow the initialisation, since restartEngine puts back exactly what is
    // stored here.
    initEngineState(engine_);
    initialEngine_ = engine_;
    setProgramName(kFactoryPresets.front().programName);
}

void PluginCore::setProgramName(const char* name) noexcept {
    copyHostText(programName_, name, kProgramNameLength);
}

const uint8_t* PluginCore::getChunk() noexcept {
    encodeChunk(parameters_.snapshot(), chunk_);
    return chunk_;
}

bool PluginCore::setChunk(const void* data, std::size_t byteSize) noexcept {
    // Restoring part of a truncated chunk would mix two states.
    if (data == nullptr || byteSize < kChunkSize) {
        return false;
    }
    // The whole chunk is decoded before the first value is stored, but the stores are separate, so
    // a block starting during the loop may run with some old values.
    const ParameterValues values = decodeChunk(static_cast<const uint8_t*>(data));
    for (int i = 0; i < kParameterCount; ++i) {
        parameters_.set(i, values[i]);
    }
    return true;
}

void PluginCore::process(const float* const* inputs, float* const* outputs, int32_t frames) {
    // One snapshot serves the whole block, so a setParameter call arriving during it is heard from
    // the next one.
    processBlock(engine_, parameters_.snapshot(), sampleRate_, inputs, outputs, frames);
}

void PluginCore::process(const double* const* inputs, double* const* outputs, int32_t frames) {
    processBlock(engine_, parameters_.snapshot(), sampleRate_, inputs, outputs, frames);
}

} // namespace larkvane
