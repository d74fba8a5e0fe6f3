/*
 * Runs an LV2 or LADSPA plug-in behind the FormatInstance interface: control values are stored
 * here and reached by the plug-in through pointers, while audio buffers are passed straight on.
 */
#include "PortedFormatInstance.h"

#include "core/PortedPlugin.h"

#include <cmath>

namespace larkvane::host {

// The rate is rounded because the LADSPA path truncates it: 44099.9999 would become 44099 instead
// of 44100. controls_ gets its full size here and is not resized later, so pointers into it stay
// valid.
PortedFormatInstance::PortedFormatInstance(PortFormat format, const std::string& library,
                                           const InstanceSetup& setup, FailurePolicy policy)
    : FormatInstance(policy), portFormat_(format),
      instance_(format, library, std::round(setup.sampleRate), Activation::activated),
      controls_(kPortCount - kPortFirstControl) {}

PluginFormat PortedFormatInstance::format() const {
    return portFormat_ == PortFormat::Lv2 ? PluginFormat::lv2 : PluginFormat::ladspa;
}

void PortedFormatInstance::setParameter(int index, float value) {
    if (index < 0 || index >= parameterCount()) {
        fail(policy(), "no parameter " + std::to_string(index));
    }
    // Stored before connecting, since the port is given this element's address and not the value.
    controls_[static_cast<std::size_t>(index)] = value;
    instance_.connect(static_cast<uint32_t>(kPortFirstControl + index),
                      &controls_[static_cast<std::size_t>(index)]);
}

void PortedFormatInstance::process(const float* const* inputs, float* const* outputs,
                                   uint32_t frames) {
    instance_.connect(kPortInputLeft, const_cast<float*>(inputs[0]));
    instance_.connect(kPortInputRight, const_cast<float*>(inputs[1]));
    instance_.connect(kPortOutputLeft, outputs[0]);
    instance_.connect(kPortOutputRight, outputs[1]);
    instance_.run(frames);
}

} // namespace larkvane::host
