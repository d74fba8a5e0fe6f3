#include "PortedPlugin.h"

#include <algorithm>
#include <limits>

namespace larkvane {

PortedPlugin::PortedPlugin(float sampleRate) noexcept
    : core_(), meters_(), inputs_(), outputs_(), controls_() {
    core_.setSampleRate(sampleRate);
}

void PortedPlugin::connectPort(uint32_t port, void* data) noexcept {
    switch (port) {
    case kPortInputLeft:
    case kPortInputRight:
        inputs_[port - kPortInputLeft] = static_cast<const float*>(data);
        break;
    case kPortOutputLeft:
    case kPortOutputRight:
        outputs_[port - kPortOutputLeft] = static_cast<float*>(data);
        break;
    default:
        // Ports 4 to 13 map to parameters 0 to 9.
        if (port >= kPortFirstControl && port < kPortCount) {
            controls_[port - kPortFirstControl] = static_cast<const float*>(data);
        }
        break;
    }
}

void PortedPlugin::run(uint64_t frames) noexcept {
    for (int i = 0; i < kParameterCount; ++i) {
        if (controls_[i] != nullptr) {
            core_.setParameter(i, *controls_[i]);
        }
    }
    if (inputs_[0] == nullptr || inputs_[1] == nullptr || outputs_[0] == nullptr ||
        outputs_[1] == nullptr) {
        return;
    }
    // The engine counts frames in 32 bits; a longer run is cut into calls the output cannot
    // tell apart from one, since nothing changes the settings in between.
    const float* inputs[2] = {inputs_[0], inputs_[1]};
    float* outputs[2] = {outputs_[0], outputs_[1]};
    constexpr uint64_t kLongestCall = std::numeric_limits<int32_t>::max();
    do {
        const uint64_t framesNow = std::min(frames, kLongestCall);
        const auto framesThisCall = static_cast<int32_t>(framesNow);
        // Inputs before the block, outputs after: a host may run in place.
        meters_.record(inputs[0], inputs[1], nullptr, nullptr, framesThisCall);
        core_.process(inputs, outputs, framesThisCall);
        meters_.record(nullptr, nullptr, outputs[0], outputs[1], framesThisCall);
        frames -= framesNow;
        for (int c = 0; c < 2; ++c) {
            inputs[c] += framesNow;
            outputs[c] += framesNow;
        }
    } while (frames > 0);
}

} // namespace larkvane
