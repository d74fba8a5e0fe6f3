#pragma once

#include "ClapAbi.h"
#include "core/PluginCore.h"

#include <atomic>
#include <cstdint>

namespace larkvane {

// One plug-in instance as a CLAP host sees it: the host's calls mapped onto the plug-in core.
// Calls out of their order in the life cycle get a defined answer instead of running.
class ClapPlugin {
  public:
    explicit ClapPlugin(const clap::PluginDescriptor* descriptor) noexcept;

    const clap::Plugin* plugin() const { return &plugin_; }
    // The instance behind a host's plug-in pointer, or null for a null one.
    static ClapPlugin* of(const clap::Plugin* plugin) noexcept;

    PluginCore& core() { return core_; }

    bool activate(double sampleRate) noexcept;
    void deactivate() noexcept;
    bool startProcessing() noexcept;
    void stopProcessing() noexcept;
    void reset() noexcept;
    int32_t process(const clap::Process* process) noexcept;
    // Parameter events while no block runs: the values change, the audio does not move.
    void flush(const clap::InputEvents* events) noexcept;

  private:
    clap::Plugin plugin_;
    PluginCore core_;
    bool active_;
    std::atomic<bool> processing_;
};

// Makes an instance, or null; the host frees it through plugin.destroy. The instance never calls
// the host, so it keeps no pointer to it.
const clap::Plugin* createClapPlugin(const clap::PluginDescriptor* descriptor) noexcept;

} // namespace larkvane
