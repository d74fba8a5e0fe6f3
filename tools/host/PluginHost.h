#pragma once

#include "Module.h"
#include "PluginInstance.h"
#include "vst/AEffect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace larkvane::host {

// Loads a VST 2.4 module the way a DAW does and drives one instance through its descriptor only:
// what a tool renders through it is bit for bit what a host gets from the same file. Whatever
// the plug-in does wrong ends in a PluginError with a message naming the module.
class PluginHost {
  public:
    // Null with a message naming the file and the cause when the module does not load or its
    // descriptor cannot be trusted. The instance is the `instanceNumber`-th made on the calling
    // thread from this load of the module: as many less one are opened and closed before it,
    // as a host that made others first would have done (random seeds can depend on it).
    static std::unique_ptr<PluginHost> load(const std::string& modulePath, std::string& error,
                                            int instanceNumber = 1);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    vst::AEffect* effect() const { return instance_->effect(); }
    const std::string& modulePath() const { return module_->path(); }

    int parameterCount() const { return instance_->parameterCount(); }
    std::string parameterName(int index) const { return instance_->parameterName(index); }
    std::string parameterDisplay(int index) const { return instance_->parameterDisplay(index); }
    float getParameter(int index) const { return instance_->getParameter(index); }
    void setParameter(int index, float value) { instance_->setParameter(index, value); }
    // Case-insensitive match on the name the host shows; -1 when there is none.
    int findParameter(const std::string& name) const;
    // Every parameter's name, in index order.
    std::vector<std::string> parameterNames() const;

    std::string effectName() const { return instance_->effectName(); }
    std::string programName() const { return instance_->programName(); }
    // The host's text is cut to the plug-in's limit before it is handed over.
    void setProgramName(const std::string& name) { instance_->setProgramName(name); }
    bool canDoubleReplacing() const;
    int32_t uniqueId() const { return effect()->uniqueID; }
    int32_t version() const { return effect()->version; }

    std::vector<uint8_t> getChunk(bool isPreset = false) { return instance_->chunk(isPreset); }
    void setChunk(const std::vector<uint8_t>& chunk, bool isPreset = false) {
        instance_->setChunk(chunk, isPreset);
    }

    // Sample rate, block size, then switched on; stop() switches it off.
    void start(float sampleRate, int32_t maxBlockFrames);
    void stop();
    bool running() const { return running_; }

    // Two channels each way. Outputs that are not finite numbers are refused: no host can use
    // them, and a file would keep them.
    void process(float** inputs, float** outputs, int32_t frames);
    void process(double** inputs, double** outputs, int32_t frames);

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const {
        return instance_->dispatch(opcode, index, value, ptr, opt);
    }

  private:
    PluginHost(const std::string& modulePath, int instanceNumber);
    template <typename Sample> void checkFinite(Sample** outputs, int32_t frames) const;

    std::unique_ptr<Module> module_;
    std::unique_ptr<PluginInstance> instance_;
    bool running_ = false;
};

} // namespace larkvane::host
