// LV2 and LADSPA hosts as they may behave: ports connected late, moved between runs, pointed at
// one another or left unconnected, control values of any bits, runs of any length the buffers
// allow, any rate. Every buffer must come out with the bits a VST 2.4 host gets from the VST
// module for the same session, and nothing may be read or written outside the buffers.

#include "FuzzHost.h"
#include "FuzzValues.h"
#include "core/HostDouble.h"
#include "core/ParameterTable.h"
#include "tools/host/PortedModules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr uint32_t kAudioPorts = 4;
constexpr uint32_t kControls = larkvane::kParameterCount;
constexpr uint32_t kBuffers = 4;
constexpr uint32_t kUnconnected = kBuffers;

void runInput(const uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const bool isLv2 = data.ConsumeBool();
    double rate = 44100.0;
    float vstRate = 44100.0f;
    if (isLv2) {
        rate = data.ConsumeBool() ? fuzzhost::interestingDouble(data)
                                  : data.ConsumeFloatingPointInRange(1.0, 1e6);
        vstRate = larkvane::floatFromHostDouble(rate);
    } else {
        const unsigned long ladspaRate =
            data.ConsumeBool() ? data.ConsumeIntegral<uint32_t>() : 44100ul;
        rate = static_cast<double>(ladspaRate);
        vstRate = static_cast<float>(ladspaRate);
    }
    const fuzzhost::Instance reference;
    vst::AEffect* e = reference.effect();
    reference.dispatch(vst::effSetSampleRate, 0, 0, nullptr, vstRate);
    reference.dispatch(vst::effMainsChanged, 0, 1);
    // An instance that is not there throws, and the uncaught exception stops the run.
    const larkvane::host::PortedInstance ported(
        isLv2 ? larkvane::host::PortFormat::Lv2 : larkvane::host::PortFormat::Ladspa,
        isLv2 ? LARKVANE_FUZZ_LV2_MODULE_PATH : LARKVANE_FUZZ_LADSPA_MODULE_PATH, rate,
        larkvane::host::Activation::never);

    // Each buffer exists twice, one for each instance; exactly sized, so that the address
    // sanitizer sees any access outside.
    std::array<std::vector<float>, kBuffers> mine, theirs;
    for (uint32_t b = 0; b < kBuffers; ++b) {
        const std::size_t frames = data.ConsumeIntegralInRange<std::size_t>(0, 600);
        mine[b].resize(frames);
        for (float& x : mine[b]) {
            x = fuzzhost::anySample<float>(data, data.ConsumeIntegralInRange(0, 4));
        }
        theirs[b] = mine[b];
    }
    std::array<uint32_t, kAudioPorts> wiring;
    wiring.fill(kUnconnected);
    std::array<float, kControls> controls{};
    for (uint32_t i = 0; i < kControls; ++i) {
        controls[i] = larkvane::kParameterTable[i].defaultValue;
    }
    std::array<bool, kControls> connected{};
    for (uint32_t i = 0; i < kControls; ++i) {
        connected[i] = data.ConsumeBool();
        ported.connect(kAudioPorts + i, connected[i] ? &controls[i] : nullptr);
    }

    for (int op = 0; op < 24 && data.remaining_bytes() > 0; ++op) {
        switch (data.ConsumeIntegralInRange(0, 6)) {
        case 0: {
            const uint32_t i = data.ConsumeIntegralInRange<uint32_t>(0, kControls - 1);
            controls[i] = fuzzhost::anyFloat(data);
            break;
        }
        case 1: {
            const uint32_t i = data.ConsumeIntegralInRange<uint32_t>(0, kControls - 1);
            connected[i] = data.ConsumeBool();
            ported.connect(kAudioPorts + i, connected[i] ? &controls[i] : nullptr);
            break;
        }
        case 2: {
            const uint32_t port = data.ConsumeIntegralInRange<uint32_t>(0, kAudioPorts - 1);
            wiring[port] = data.ConsumeIntegralInRange<uint32_t>(0, kUnconnected);
            ported.connect(port,
                           wiring[port] == kUnconnected ? nullptr : theirs[wiring[port]].data());
            break;
        }
        case 3: // a port number past the layout: ignored
            ported.connect(
                data.ConsumeIntegralInRange<uint32_t>(kAudioPorts + kControls, 0xFFFFFFFFu),
                &controls[0]);
            break;
        default: {
            bool all = true;
            std::size_t room = std::numeric_limits<std::size_t>::max();
            for (const uint32_t b : wiring) {
                all = all && b != kUnconnected;
                if (b != kUnconnected) {
                    room = std::min(room, mine[b].size());
                }
            }
            // A host never runs more frames than its connected buffers hold.
            const uint32_t frames = static_cast<uint32_t>(
                data.ConsumeIntegralInRange<std::size_t>(0, all ? room : 600));
            for (uint32_t i = 0; i < kControls; ++i) {
                if (connected[i]) {
                    e->setParameter(e, static_cast<int32_t>(i), controls[i]);
                }
            }
            if (all) {
                float* in[2] = {mine[wiring[0]].data(), mine[wiring[1]].data()};
                float* out[2] = {mine[wiring[2]].data(), mine[wiring[3]].data()};
                e->processReplacing(e, in, out, static_cast<int32_t>(frames));
            }
            ported.run(frames);
            for (uint32_t b = 0; b < kBuffers; ++b) {
                fuzzhost::require(std::equal(mine[b].begin(), mine[b].end(), theirs[b].begin(),
                                             [](float x, float y) {
                                                 return fuzzhost::bitsOf(x) == fuzzhost::bitsOf(y);
                                             }),
                                  "a buffer differs from the VST 2.4 module's");
            }
            break;
        }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    fuzzhost::onFreshThread([=] { runInput(bytes, size); });
    return 0;
}
