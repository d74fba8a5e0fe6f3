#pragma once

#include "ClapAbi.h"

namespace larkvane {

// The extensions the plug-in offers, each a table that lives as long as the module.
const clap::PluginAudioPorts* audioPortsExtension() noexcept;
const clap::PluginParams* paramsExtension() noexcept;
const clap::PluginState* stateExtension() noexcept;
const clap::PluginLatency* latencyExtension() noexcept;
const clap::PluginTail* tailExtension() noexcept;
const clap::PluginGui* guiExtension() noexcept;
const clap::PluginTimerSupport* timerSupportExtension() noexcept;
const clap::PluginPosixFdSupport* posixFdSupportExtension() noexcept;

// One of the above by its id, or null for any other id.
const void* findExtension(const char* id) noexcept;

} // namespace larkvane
