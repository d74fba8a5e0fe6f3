#pragma once

// The three built modules as hosts load them: the VST 2.4 module through its entry, the LV2 and
// LADSPA modules through their descriptors. Nothing of the plug-in is linked in.

#include "tools/host/PluginInstance.h"
#include "vst/AEffect.h"

#include <ladspa.h>
#include <lv2/core/lv2.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace formattest {

enum class Format { Lv2, Ladspa };
const char* formatName(Format format);
inline void PrintTo(Format format, std::ostream* os) {
    *os << formatName(format);
}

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

// An LV2 or LADSPA instance: one pointer per port, then runs.
class PortedInstance {
  public:
    PortedInstance(Format format, double sampleRate);
    ~PortedInstance();
    PortedInstance(const PortedInstance&) = delete;
    PortedInstance& operator=(const PortedInstance&) = delete;

    void connect(uint32_t port, void* data);
    void run(uint32_t frames);

  private:
    Format format_;
    const LV2_Descriptor* lv2_ = nullptr;
    const LADSPA_Descriptor* ladspa_ = nullptr;
    void* handle_ = nullptr;
};

} // namespace formattest
