#pragma once

#include "AEffect.h"

#include <cstdint>

namespace vst {

// Base of a plug-in instance: owns the descriptor the host sees and turns the host's calls on it
// into calls of the virtual operations below. Requests it does not know answer 0.
class AudioEffect {
  public:
    AudioEffect(audioMasterCallback host, int32_t numPrograms, int32_t numParams) noexcept;
    // Virtual because dispatchEntry deletes the instance through a pointer to this base.
    virtual ~AudioEffect();
    // A copied descriptor would still point its object field at the original instance.
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // A derived class handles its own opcodes and passes the others down to this one, as
    // AudioEffectX does.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    // Only stores the rate; processing code fetches it with getSampleRate.
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }

    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames);
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames);

    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);

    virtual void setProgram(int32_t program);
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);

    virtual void getParameterLabel(int32_t index, char* label);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);

    virtual int32_t getChunk(void** data, bool isPreset);
    // The dispatcher refuses a null pointer or a negative size before it calls this.
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset);

    // The editor: none unless a plug-in gives one. The rectangle stays the plug-in's.
    virtual bool editGetRect(ERect** rect);
    virtual bool editOpen(void* parent);
    virtual void editClose() {}
    virtual void editIdle() {}

    // Gestures and values from the plug-in's editor, passed to the host.
    void beginEdit(int32_t index);
    void setParameterAutomated(int32_t index, float value);
    void endEdit(int32_t index);
    // Asks the host for a window of this size; true when it took it.
    bool sizeWindow(int32_t width, int32_t height);

    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setInitialDelay(int32_t frames) { cEffect.initialDelay = frames; }
    void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }
    void hasEditor(bool state) { setFlag(effFlagsHasEditor, state); }

    AEffect* getAeffect() { return &cEffect; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }

  protected:
    void setFlag(int32_t flag, bool state);

    // May be null, so wantEvents tests it before calling.
    audioMasterCallback audioMaster;
    AEffect cEffect;
    float sampleRate;
    int32_t blockSize;
    // The bound setProgram checks against; the constructor gives the descriptor's field the same
    // number.
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram;
};

} // namespace vst
