#pragma once

// The three built modules as hosts load them: the VST 2.4 module through its entry, the LV2 and
// LADSPA modules through their descriptors. Nothing of the plug-in is linked in.

#include "tools/host/PluginInstance.h"
#include "tools/host/PortedModules.h"
#include "vst/AEffect.h"

#include <cstdint>
#include <string>

namespace formattest {

using Format = larkvane::host::PortFormat;
using larkvane::host::formatName;

// Each module is loaded once per process; a failure names the file and the cause.
const LV2_Descriptor* lv2Descriptor(uint32_t index, std::string& error);
const LADSPA_Descriptor* ladspaDescriptor(unsigned long index, std::string& error);

// A VST 2.4 instance through the one module loader, the reference: what a host gets from the
// module the formats must match. Sample rate set and switched on.
class VstInstance : public larkvane::host::PluginInstance {
  public:
    explicit VstInstance(float sampleRate);

    using PluginInstance::process;
    void process(const float* const* inputs, float* const* outputs, int32_t frames) const;
};

// The built LV2 or LADSPA module's instance, switched on.
class PortedInstance : public larkvane::host::PortedInstance {
  public:
    PortedInstance(Format format, double sampleRate);
};

} // namespace formattest
