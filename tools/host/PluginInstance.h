#pragma once

#include "Module.h"
#include "PluginFailure.h"
#include "vst/AEffect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::host {

// The host callback of a host that answers the version query and nothing else.
intptr_t VST_CALLBACK answerVersionOnly(vst::AEffect* effect, int32_t opcode, int32_t index,
                                        intptr_t value, void* ptr, float opt);

// One instance made through a module's entry and driven through its descriptor only. The caller
// gives the host callback and what to do when the plug-in breaks a rule: a descriptor that
// cannot be trusted, a text written past even a generous buffer, a chunk of an absurd size.
// Texts are read into a buffer far larger than the interface's limit, then cut to the limit.
class PluginInstance {
  public:
    // `source` names the module in messages; it outlives the instance, which keeps no copy.
    PluginInstance(Entry entry, vst::audioMasterCallback callback, FailurePolicy policy,
                   const std::string& source);
    // effClose, unless close() was called.
    virtual ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    vst::AEffect* effect() const { return effect_; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;
    // Sends effClose and hands back the answer; the instance is gone afterwards.
    intptr_t close();
    // A fresh instance from the same entry in place of a closed one.
    void reopen();

    int parameterCount() const { return effect_->numParams; }
    float getParameter(int32_t index) const;
    void setParameter(int32_t index, float value) const;
    // Every parameter's value, in index order.
    std::vector<float> parameters() const;

    // A text request (effGetParamName, effGetProgramName, ...) cut to `limit` characters.
    std::string requestText(int32_t opcode, int32_t index, std::size_t limit) const;
    std::string parameterName(int32_t index) const;
    std::string parameterDisplay(int32_t index) const;
    std::string effectName() const;
    std::string programName() const;
    // The host's text is cut to the plug-in's limit before it is handed over.
    void setProgramName(const std::string& name) const;

    // The chunk's bytes, copied out of the instance as a host copies them.
    std::vector<uint8_t> chunk(bool isPreset = false) const;
    // The host's own copy, in a block of exactly its size, handed to effSetChunk; the answer.
    intptr_t setChunk(const std::vector<uint8_t>& bytes, bool isPreset = false) const;

    void process(float** inputs, float** outputs, int32_t frames) const;
    void process(double** inputs, double** outputs, int32_t frames) const;

  protected:
    FailurePolicy policy() const { return policy_; }
    const std::string& source() const { return *source_; }

  private:
    void open();

    Entry entry_;
    vst::audioMasterCallback callback_;
    FailurePolicy policy_;
    const std::string* source_;
    vst::AEffect* effect_ = nullptr;
};

} // namespace larkvane::host
