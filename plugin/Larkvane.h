/*
 * Declares the effect object a VST host drives, with the identity it reports. One parameter set
 * and one engine state serve both the float and the double audio calls. The object also owns the
 * storage behind the program name and the saved chunk, so text and bytes need no allocation by the
 * caller.
 */
#pragma once

#include "ParameterSet.h"
#include "StateChunk.h"
#include "dsp/EngineState.h"
#include "vst/AudioEffectX.h"

#include <array>
#include <cstdint>

namespace larkvane {

// Hosts recognise a plug-in in saved projects by this number, so it must stay the same between
// releases.
constexpr int32_t kUniqueId = vst::fourCharCode('l', 'k', 'v', 'n');
constexpr int32_t kVendorVersion = 1000;
constexpr const char* kEffectName = "Larkvane";
constexpr const char* kVendorName = "Moorwright";
constexpr const char* kProductName = "Moorwright Larkvane";

// The plug-in instance: settings the host reads and writes, and the engine's memories.
class Larkvane final : public vst::AudioEffectX {
  public:
    explicit Larkvane(vst::audioMasterCallback host) noexcept;
    ~Larkvane() override;

    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;

    void setProgramName(char* name) override;
    void getProgramName(char* name) override;

    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;

    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;

    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t canDo(const char* text) override;
    int32_t getPlugCategory() override;

    // For tests and tools linked with the engine: the memories carried between calls.
    const EngineState& engineState() const { return engine_; }

  private:
    // One byte longer than the limit given to copyHostText, for the terminating zero.
    char programName_[vst::kMaxProgNameLen + 1];
    // The size matches the list assigned in the constructor; a spare slot would be a null pointer
    // that canDo hands to sameText.
    std::array<const char*, 3> capabilities_;
    ParameterSet parameters_;
    EngineState engine_;
    // A member, not a local, because getChunk gives its address to the host.
    uint8_t chunk_[kChunkSize];
};

} // namespace larkvane
