#pragma once

// One instance of the plug-in in any of its five formats, opened from the module file or bundle
// and driven as that format's hosts drive it. The tests, benchmarks and tools that treat the
// formats alike hold this type; what only one format has stays on its own class
// (FormatInstances.h), and a new call every format answers (an editor, say) is one more virtual
// here with one override per format.

#include "PluginFailure.h"

#include <cstdint>
#include <memory>
#include <string>

namespace larkvane::host {

enum class PluginFormat { vst2, vst3, clap, lv2, ladspa };
const char* formatName(PluginFormat format);

enum class SampleSize { float32, float64 };

// What an instance is started with. VST3 commits to one sample size here; LV2 and LADSPA take
// the rate as a whole number.
struct InstanceSetup {
    double sampleRate = 44100.0;
    SampleSize sampleSize = SampleSize::float32;
    int32_t maxBlockFrames = 4096;
};

class FormatInstance {
  public:
    virtual ~FormatInstance() = default;
    FormatInstance(const FormatInstance&) = delete;
    FormatInstance& operator=(const FormatInstance&) = delete;

    virtual PluginFormat format() const = 0;
    virtual int parameterCount() const = 0;
    // A normalised value as the format's host sets one between blocks: the VST 2.4 call, the
    // LV2 and LADSPA control port, or a change at frame 0 of the next block (VST3, CLAP).
    virtual void setParameter(int index, float value) = 0;
    // Whether blocks of this sample size go through; process() with another one fails.
    virtual bool takes(SampleSize size) const = 0;
    // One block of the two channels; nothing is allocated once the instance is made.
    virtual void process(const float* const* inputs, float* const* outputs, uint32_t frames) = 0;
    virtual void process(const double* const* inputs, double* const* outputs, uint32_t frames);
    // The text the plug-in shows for a value. VST 2.4 has only the current value's text, so there
    // the value is set first; LV2 and LADSPA modules show none, and fail.
    virtual std::string valueText(int index, float value);

  protected:
    explicit FormatInstance(FailurePolicy policy) : policy_(policy) {}
    FailurePolicy policy() const { return policy_; }

  private:
    FailurePolicy policy_;
};

// The format of a module: a .vst3 or .lv2 bundle by its name, a file by the entry it exports.
// Fails when the file does not load or exports no entry of the five.
PluginFormat moduleFormat(const std::string& path, FailurePolicy policy);

// The library a host loads for a module: the machine's library in a .vst3 bundle, the one in an
// .lv2 bundle, else the file itself.
std::string moduleLibrary(const std::string& path);

// Loads the module, as the first openInstance would, and keeps it loaded: for a caller that wants
// the loading done before it makes instances, on another thread say. Fails as openInstance does.
PluginFormat loadModule(const std::string& path, FailurePolicy policy);

// An instance of the module's first plug-in, set up and started; stopped and released when it
// goes. Its module stays loaded for the process, as a host keeps a module it made instances of.
// The instance is the next one made on the calling thread (random seeds can depend on it).
std::unique_ptr<FormatInstance> openInstance(const std::string& path, const InstanceSetup& setup,
                                             FailurePolicy policy);

} // namespace larkvane::host
