#pragma once

#include "ClapAbi.h"
#include "ClapEditor.h"
#include "core/PluginCore.h"

#include <cstdint>

namespace larkvane {

// One plug-in instance as a CLAP host sees it: the host's calls mapped onto the plug-in core.
// Calls out of their order in the life cycle get a defined answer instead of running. Nothing is
// allocated on activation, so processing needs no start or stop of its own: a host that forgets
// start_processing still gets its blocks.
class ClapPlugin {
  public:
    ClapPlugin(const clap::PluginDescriptor* descriptor, const clap::Host* host) noexcept;

    const clap::Plugin* plugin() const { return &plugin_; }
    // The instance behind a host's plug-in pointer, or null for a null one.
    static ClapPlugin* of(const clap::Plugin* plugin) noexcept;

    PluginCore& core() { return core_; }
    ClapEditor& editor() { return editor_; }

    bool activate(double sampleRate) noexcept;
    void deactivate() noexcept;
    bool startProcessing() noexcept;
    void reset() noexcept;
    int32_t process(const clap::Process* process) noexcept;
    // Parameter events while no block runs: the values change, the audio does not move. The
    // editor's gestures go out with either.
    void flush(const clap::InputEvents* events, const clap::OutputEvents* out) noexcept;

  private:
    clap::Plugin plugin_;
    PluginCore core_;
    bool active_;
    // Last: the editor goes before the core it shows.
    ClapEditor editor_;
};

// Makes an instance, or null; the host frees it through plugin.destroy. Only the editor calls
// the host, and asks for its extensions only once one is created.
const clap::Plugin* createClapPlugin(const clap::PluginDescriptor* descriptor,
                                     const clap::Host* host) noexcept;

} // namespace larkvane
