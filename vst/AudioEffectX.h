#pragma once

#include "AudioEffect.h"

namespace vst {

// The VST 2 extensions: identity, capabilities and the version answers.
class AudioEffectX : public AudioEffect {
  public:
    AudioEffectX(audioMasterCallback host, int32_t numPrograms, int32_t numParams) noexcept
        : AudioEffect(host, numPrograms, numParams) {}

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                        float opt) override;

    void resume() override;

    virtual bool canParameterBeAutomated(int32_t) { return true; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t canDo(const char*) { return 0; }
    virtual int32_t getPlugCategory();
    virtual int32_t getTailSize() { return 0; }
    virtual int32_t getVstVersion() { return kVstVersion; }
    // A key the host passes to the editor: `character` the character, `virtualKey` the host's
    // key code, `modifiers` its modifier bits. True when the editor used it.
    virtual bool onKeyDown(int32_t, intptr_t, float) { return false; }
    virtual bool onKeyUp(int32_t, intptr_t, float) { return false; }

  protected:
    void wantEvents();
};

} // namespace vst
