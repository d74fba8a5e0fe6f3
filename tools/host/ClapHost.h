#pragma once

// A CLAP module opened as a host opens it, and instances driven through its entry only: the
// tests, the benchmarks and the render matrix host the CLAP binding through this.

#include "PluginFailure.h"
#include "SharedLibrary.h"
#include "clap/ClapAbi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::host {

// The file loaded, clap_entry found and initialised, its plug-in factory fetched; deinitialised
// and closed again when destroyed, so no instance may outlive it.
class ClapModule {
  public:
    ClapModule(const std::string& path, FailurePolicy policy);
    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const std::string& path() const { return path_; }
    const clap::PluginEntry& entry() const { return *entry_; }
    const clap::PluginFactory& factory() const { return *factory_; }

  private:
    std::string path_;
    SharedLibrary library_;
    const clap::PluginEntry* entry_ = nullptr;
    const clap::PluginFactory* factory_ = nullptr;
};

// Parameter value events for one call, in the layout the interface defines, handed over as the
// host's input list. Reserve before a block to keep the audio path free of allocation.
class ClapEventList {
  public:
    ClapEventList();
    ClapEventList(const ClapEventList&) = delete;
    ClapEventList& operator=(const ClapEventList&) = delete;

    void add(uint32_t time, clap::Id id, double value);
    void clear() { events_.clear(); }
    void reserve(std::size_t count) { events_.reserve(count); }
    const clap::InputEvents* list() const { return &list_; }

  private:
    std::vector<clap::EventParamValue> events_;
    clap::InputEvents list_;
};

// A host that answers null to every extension and ignores every request, as Qtractor's does.
const clap::Host* silentClapHost();

// One instance of the module's first plug-in: made, initialised, activated at the rate and
// started; stopped, deactivated and destroyed again when it goes. The host is the silent one
// unless the caller gives its own (a test's, with timers for an editor), which must outlive it.
class ClapInstance {
  public:
    ClapInstance(const ClapModule& module, double sampleRate, FailurePolicy policy,
                 uint32_t maxFrames = 4096, const clap::Host* host = nullptr);
    ~ClapInstance();
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    const clap::Plugin* plugin() const { return plugin_; }
    const clap::PluginParams& params() const { return *params_; }
    const clap::PluginState& state() const { return *state_; }

    // One block of the two channels, with the events at their frames; the status answered.
    int32_t process(const float* const* inputs, float* const* outputs, uint32_t frames,
                    const ClapEventList& events) const;
    int32_t process(const double* const* inputs, double* const* outputs, uint32_t frames,
                    const ClapEventList& events) const;
    int32_t process(const clap::Process& process) const;

    // A value set as a host sets one between blocks: through params.flush.
    void setParameter(clap::Id id, double value) const;
    double parameter(clap::Id id) const;
    // The plug-in's text for a value, read into a buffer far larger than a name.
    std::string valueText(clap::Id id, double value) const;

  private:
    FailurePolicy policy_;
    const clap::Plugin* plugin_ = nullptr;
    const clap::PluginParams* params_ = nullptr;
    const clap::PluginState* state_ = nullptr;
};

} // namespace larkvane::host
