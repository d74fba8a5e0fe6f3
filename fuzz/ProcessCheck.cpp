/*
 * Draws one processing call from the fuzz data, runs it on one instance or on two, and aborts when
 * an invariant fails. describeCall() fixes the frames, buffer layout, samples and floating-point
 * mode in a ProcessCall, and runCall() copies the samples into fresh buffers, so a second instance
 * gets the same call. runCall() checks each instance by itself; processBothTyped() then compares
 * the two results bit for bit.
 */
#include "ProcessCheck.h"

#include "FuzzValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
// MXCSR exists only on x86; elsewhere the mode is still drawn from the data but not applied.
#define FUZZHOST_MXCSR 1
#endif

namespace fuzzhost {

namespace {

constexpr int32_t kGuardSamples = 8;

template <typename Sample> Sample guardSample() {
    Sample x;
    const auto b = Bits<Sample>::kGuard;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// In kCrosswise each input is the other channel's output buffer; kSharedInput gives both inputs
// one buffer. kLayoutCount must stay last, as it bounds the random choice.
enum Layout { kSeparate, kInPlace, kCrosswise, kSharedInput, kLayoutCount };

// One processing call as the input describes it, replayable on more than one instance.
template <typename Sample> struct ProcessCall {
    int32_t frames = 0;
    Layout layout = kSeparate;
    uint32_t mode = 0x1F80u;
    std::vector<Sample> in[2];
};

template <typename Sample>
ProcessCall<Sample> describeCall(FuzzedDataProvider& data, int32_t maxFrames) {
    ProcessCall<Sample> call;
    // One value in sixteen asks for no frames and one for a negative count, which goes to the
    // plug-in as it is. maxFrames must be at least 1, or the default case has an empty range.
    switch (data.ConsumeIntegralInRange(0, 15)) {
    case 0:
        call.frames = 0;
        break;
    case 1:
        call.frames = data.ConsumeIntegralInRange(std::numeric_limits<int32_t>::min(), -1);
        break;
    default:
        call.frames = data.ConsumeIntegralInRange<int32_t>(1, maxFrames);
    }
    call.layout = static_cast<Layout>(data.ConsumeIntegralInRange(0, kLayoutCount - 1));
    const int family = data.ConsumeIntegralInRange(0, 5);
    const bool mixed = data.ConsumeBool();
    const int32_t n = call.frames > 0 ? call.frames : 0;
    for (auto& channel : call.in) {
        // Exactly as long as the frames, so a read past them is caught; one sample when none.
        channel.resize(n > 0 ? n : 1);
        for (Sample& x : channel) {
            x = anySample<Sample>(data, mixed ? data.ConsumeIntegralInRange(0, 5) : family);
        }
    }
    if (call.layout == kSharedInput) {
        call.in[1] = call.in[0];
    }
    call.mode = hostMode(data);
    return call;
}

// Runs the call on the instance with fresh buffers and checks every invariant; returns the
// frames written, left channel then right.
template <typename Sample>
std::vector<Sample> runCall(const Instance& instance, const ProcessCall<Sample>& call) {
    // A negative count gives n = 0: the output buffers then hold guard samples only, so a changed
    // bit in any of them is caught.
    const int32_t n = call.frames > 0 ? call.frames : 0;
    std::vector<Sample> in[2] = {call.in[0], call.in[1]};
    std::vector<Sample> out[2] = {std::vector<Sample>(n + kGuardSamples, guardSample<Sample>()),
                                  std::vector<Sample>(n + kGuardSamples, guardSample<Sample>())};
    Sample* inputs[2] = {in[0].data(), in[1].data()};
    Sample* outputs[2] = {out[0].data(), out[1].data()};
    switch (call.layout) {
    case kInPlace:
    case kCrosswise:
        for (int c = 0; c < 2; ++c) {
            std::copy(in[c].begin(), in[c].begin() + n, out[c].begin());
        }
        // With kCrosswise the left input is out[1], filled from in[1], and the right input is
        // out[0]. A plug-in that writes a left output sample before reading the right input of
        // that frame reads its own output back.
        inputs[0] = outputs[call.layout == kInPlace ? 0 : 1];
        inputs[1] = outputs[call.layout == kInPlace ? 1 : 0];
        break;
    case kSharedInput:
        inputs[1] = inputs[0];
        break;
    default:
        break;
    }

#if FUZZHOST_MXCSR
    _mm_setcsr(call.mode);
    instance.process(inputs, outputs, call.frames);
    // The mode is read back before it is reset to the default. The comparison covers the sticky
    // flags too, so a flag the call newly raises and leaves set fails it.
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(0x1F80u);
    require(after == call.mode, "the processing call changed the host's floating-point mode");
#else
    instance.process(inputs, outputs, call.frames);
#endif

    std::vector<Sample> written;
    written.reserve(2 * static_cast<std::size_t>(n));
    for (int c = 0; c < 2; ++c) {
        for (int32_t i = 0; i < n; ++i) {
            require(std::isfinite(out[c][i]), "an output sample is not finite");
            written.push_back(out[c][i]);
        }
        for (int32_t i = n; i < n + kGuardSamples; ++i) {
            // Compared as bits, since the guard is a NaN and never equals itself.
            require(bitsOf(out[c][i]) == Bits<Sample>::kGuard, "a write past the last frame");
        }
    }
    if (call.layout == kSeparate || call.layout == kSharedInput) {
        for (int c = 0; c < 2; ++c) {
            require(std::memcmp(in[c].data(), call.in[c].data(), in[c].size() * sizeof(Sample)) ==
                        0,
                    "the plug-in wrote into an input buffer");
        }
    }
    return written;
}

template <typename Sample>
void processBothTyped(const Instance& a, const Instance& b, FuzzedDataProvider& data,
                      int32_t maxFrames) {
    const ProcessCall<Sample> call = describeCall<Sample>(data, maxFrames);
    const std::vector<Sample> first = runCall(a, call);
    const std::vector<Sample> second = runCall(b, call);
    require(first.size() == second.size(), "the two modules wrote different frame counts");
    // An empty result skips memcmp, whose pointers must be valid even for size 0.
    require(first.empty() ||
                std::memcmp(first.data(), second.data(), first.size() * sizeof(Sample)) == 0,
            "the two modules gave different output bits");
}

} // namespace

void processChecked(const Instance& instance, FuzzedDataProvider& data, int32_t maxFrames) {
    if (data.ConsumeBool()) {
        runCall(instance, describeCall<float>(data, maxFrames));
    } else {
        runCall(instance, describeCall<double>(data, maxFrames));
    }
}

void processBothChecked(const Instance& a, const Instance& b, FuzzedDataProvider& data,
                        int32_t maxFrames) {
    if (data.ConsumeBool()) {
        processBothTyped<float>(a, b, data, maxFrames);
    } else {
        processBothTyped<double>(a, b, data, maxFrames);
    }
}

} // namespace fuzzhost
