#pragma once

#include "PeakMeters.h"
#include "PluginCore.h"

#include <cstdint>

namespace larkvane {

// The port layout the LV2 and LADSPA bindings declare: the audio first, then one control input
// per parameter in parameter order.
enum PluginPort : uint32_t {
    kPortInputLeft = 0,
    kPortInputRight,
    kPortOutputLeft,
    kPortOutputRight,
    kPortFirstControl,
    kPortCount = kPortFirstControl + kParameterCount,
};

// An instance for formats that hand the plug-in one pointer per port and a frame count per run.
// The host may connect or move a port at any time between runs; a run reads the controls once at
// its start, as a VST 2.4 block reads its parameters, and then processes on the 32-bit path.
class PortedPlugin {
  public:
    explicit PortedPlugin(float sampleRate) noexcept;

    // A port number outside the layout is ignored.
    void connectPort(uint32_t port, void* data) noexcept;

    // Controls first: each connected one is stored as it is (out of range and NaN included, as a
    // VST host's value would be); an unconnected one keeps its last value, at first the default.
    // With an audio port unconnected no sample is touched, as in a block of no frames.
    void run(uint64_t frames) noexcept;

    const PluginCore& core() const { return core_; }
    // The peaks of each run, for an editor that reaches this instance (LV2 instance-access).
    PeakMeters& meters() { return meters_; }

  private:
    PluginCore core_;
    PeakMeters meters_;
    const float* inputs_[2];
    float* outputs_[2];
    const float* controls_[kParameterCount];
};

} // namespace larkvane
