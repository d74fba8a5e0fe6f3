#pragma once

#include "vst/AEffect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace larkvane::host {

// Loads a VST 2.4 module the way a DAW does and drives one instance through its descriptor only:
// what a tool renders through it is bit for bit what a host gets from the same file.
class PluginHost {
  public:
    // Null with a message naming the file and the cause when the module does not load.
    static std::unique_ptr<PluginHost> load(const std::string& modulePath, std::string& error);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    vst::AEffect* effect() const { return effect_; }
    const std::string& modulePath() const { return modulePath_; }

    int parameterCount() const;
    std::string parameterName(int index) const;
    std::string parameterDisplay(int index) const;
    float getParameter(int index) const;
    void setParameter(int index, float value);
    // Case-insensitive match on the name the host shows; -1 when there is none.
    int findParameter(const std::string& name) const;
    // Every parameter's name, in index order.
    std::vector<std::string> parameterNames() const;

    std::string effectName() const;
    std::string programName() const;
    // The host's text is cut to the plug-in's limit before it is handed over.
    void setProgramName(const std::string& name);
    bool canDoubleReplacing() const;
    int32_t uniqueId() const { return effect_->uniqueID; }
    int32_t version() const { return effect_->version; }

    std::vector<uint8_t> getChunk(bool isPreset = false);
    void setChunk(const std::vector<uint8_t>& chunk, bool isPreset = false);

    // Sample rate, block size, then switched on; stop() switches it off.
    void start(float sampleRate, int32_t maxBlockFrames);
    void stop();
    bool running() const { return running_; }

    void process(float** inputs, float** outputs, int32_t frames);
    void process(double** inputs, double** outputs, int32_t frames);

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;

  private:
    PluginHost(void* library, vst::AEffect* effect, std::string modulePath);

    void* library_;
    vst::AEffect* effect_;
    std::string modulePath_;
    bool running_ = false;
};

} // namespace larkvane::host
