/*
 * Answers a host's request for an extension by comparing the id with each supported one in turn
 * and returning that extension's constant function table. The latency and tail tables are filled
 * here from the core's constants, while the others come from accessors defined beside their
 * callbacks.
 */
#include "Extensions.h"

#include "core/HostText.h"
#include "core/LatencyAndTail.h"

#include <cstdint>

namespace larkvane {

namespace {

uint32_t latency(const clap::Plugin*) {
    return kLatencyFrames;
}

// INT32_MAX and beyond mean a tail that never ends.
uint32_t tail(const clap::Plugin*) {
    return kTailEnds ? 0 : INT32_MAX;
}

constexpr clap::PluginLatency kLatency = {latency};
constexpr clap::PluginTail kTail = {tail};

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
    if (sameText(id, clap::kExtGui)) {
        return guiExtension();
    }
    if (sameText(id, clap::kExtTimerSupport)) {
        return timerSupportExtension();
    }
#if !defined(_WIN32)
    // On Windows this test is compiled out, so the id falls through to the null return like an
    // unknown one.
    if (sameText(id, clap::kExtPosixFdSupport)) {
        return posixFdSupportExtension();
    }
#endif
    return nullptr;
}

} // namespace larkvane
