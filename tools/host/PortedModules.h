#pragma once

// The LV2 and LADSPA modules as their hosts load them: through the exported descriptor function
// only, nothing of the plug-in linked in.

#include <ladspa.h>
#include <lv2/core/lv2.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace larkvane::host {

enum class PortFormat { Lv2, Ladspa };
const char* formatName(PortFormat format);
inline std::ostream& operator<<(std::ostream& os, PortFormat format) {
    return os << formatName(format);
}

// The module at `path` is loaded once per process and kept loaded, since descriptors point into
// it. Null, with the file and the cause in `error`, when it does not load or has no such entry.
const LV2_Descriptor* lv2Descriptor(const std::string& path, uint32_t index, std::string& error);
const LADSPA_Descriptor* ladspaDescriptor(const std::string& path, unsigned long index,
                                          std::string& error);

enum class Activation { activated, never };

// The first plug-in of an LV2 or LADSPA module: one instance, ports connected one pointer at a
// time, then runs. LADSPA takes the rate as a whole number, so give it one.
class PortedInstance {
  public:
    // Throws std::runtime_error naming the cause when the module or the instance is not there.
    PortedInstance(PortFormat format, const std::string& path, double sampleRate,
                   Activation activation);
    ~PortedInstance();
    PortedInstance(const PortedInstance&) = delete;
    PortedInstance& operator=(const PortedInstance&) = delete;

    void connect(uint32_t port, void* data) const;
    void run(uint32_t frames) const;

  private:
    PortFormat format_;
    Activation activation_;
    const LV2_Descriptor* lv2_ = nullptr;
    const LADSPA_Descriptor* ladspa_ = nullptr;
    void* handle_ = nullptr;
};

} // namespace larkvane::host
