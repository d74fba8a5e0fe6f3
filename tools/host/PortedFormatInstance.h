#pragma once

#include "FormatInstance.h"
#include "PortedModules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::host {

// An LV2 or LADSPA instance, activated. The audio ports are connected for each block; a control
// port at the first value set for it, so until then the instance keeps its own value, as with a
// host that leaves the port unconnected.
class PortedFormatInstance final : public FormatInstance {
  public:
    PortedFormatInstance(PortFormat format, const std::string& library, const InstanceSetup& setup,
                         FailurePolicy policy);

    PortedInstance& native() { return instance_; }

    PluginFormat format() const override;
    int parameterCount() const override { return static_cast<int>(controls_.size()); }
    void setParameter(int index, float value) override;
    bool takes(SampleSize size) const override { return size == SampleSize::float32; }
    void process(const float* const* inputs, float* const* outputs, uint32_t frames) override;

  private:
    PortFormat portFormat_;
    PortedInstance instance_;
    std::vector<float> controls_;
};

} // namespace larkvane::host
