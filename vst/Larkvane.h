#pragma once

#include "AudioEffectX.h"
#include "VstEditorHost.h"
#include "core/PeakMeters.h"
#include "core/PluginCore.h"
#include "core/PluginIdentity.h"
#include "editor/window/EditorSlot.h"

#include <array>
#include <cstdint>

namespace larkvane {

// The plug-in as a VST 2.4 host sees it: the host's requests mapped onto the plug-in core.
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

    bool editGetRect(vst::ERect** rect) override;
    bool editOpen(void* parent) override;
    void editClose() override;
    void editIdle() override;
    bool onKeyDown(int32_t character, intptr_t virtualKey, float modifiers) override;

    // For tests and tools linked with the engine: the memories carried between calls.
    const EngineState& engineState() const { return core_.engineState(); }

  private:
    PluginCore core_;
    std::array<const char*, 3> capabilities_;
    PeakMeters meters_;
    VstEditorHost editorHost_;
    vst::ERect editorRect_;
    // Last: the editor goes before what it uses.
    editor::EditorSlot editor_;
};

} // namespace larkvane
