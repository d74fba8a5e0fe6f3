#include "Extensions.h"

#include "core/HostText.h"

#include <cstdint>

namespace larkvane {

namespace {

uint32_t noLatency(const clap::Plugin*) {
    return 0;
}

// The dither, and the hiss at high Compres, keep the output moving however long the input has
// been silent: the tail never ends.
uint32_t endlessTail(const clap::Plugin*) {
    return INT32_MAX;
}

constexpr clap::PluginLatency kLatency = {noLatency};
constexpr clap::PluginTail kTail = {endlessTail};

} // namespace

const clap::PluginLatency* latencyExtension() noexcept {
    return &kLatency;
}

const clap::PluginTail* tailExtension() noexcept {
    return &kTail;
}

const void* findExtension(const char* id) noexcept {
    if (sameText(id, clap::kExtAudioPorts)) {
        return audioPortsExtension();
    }
    if (sameText(id, clap::kExtParams)) {
        return paramsExtension();
    }
    if (sameText(id, clap::kExtState)) {
        return stateExtension();
    }
    if (sameText(id, clap::kExtLatency)) {
        return latencyExtension();
    }
    if (sameText(id, clap::kExtTail)) {
        return tailExtension();
    }
    return nullptr;
}

} // namespace larkvane
