// The VST3 module as a host may drive it: blocks of any frame count, sample size and bus layout
// with parameter changes at any offsets, ids and values; states of any bytes through streams
// that move any number of bytes per call; parameter values and texts both ways. The sanitizers
// watch, and every answer is checked against what the interface promises.

#include "FuzzHost.h"
#include "FuzzValues.h"
#include "core/StateChunk.h"
#include "tools/host/Vst3Host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
// Defined on x86 only, where processBlock can set and read back the floating-point control
// register around the call.
#define FUZZHOST_MXCSR 1
#endif

namespace {

using larkvane::host::ChangePoint;
using larkvane::host::HostParameterChanges;
using larkvane::host::HostStream;
using larkvane::host::StereoBus;
using larkvane::host::Vst3Instance;

// Ids 0 to kParameters - 1 are known to the plug-in; every check on an id's answer rests on that.
constexpr vst3::ParamID kParameters = larkvane::kParameterCount;
// Both the block size announced to start and the largest block processBlock offers, so no block
// breaks the host's own promise.
constexpr int32_t kMaxFrames = 512;
constexpr std::size_t kGuard = 8;

// Half the draws stay near the table: 0 to kParameters + 1 includes two unknown ids just past its
// end. The other half may be any id.
vst3::ParamID anyId(FuzzedDataProvider& data) {
    return data.ConsumeBool() ? data.ConsumeIntegralInRange<vst3::ParamID>(0, kParameters + 1)
                              : data.ConsumeIntegral<vst3::ParamID>();
}

double anyValue(FuzzedDataProvider& data) {
    return data.ConsumeBool() ? data.ConsumeProbability<double>()
                              : fuzzhost::interestingDouble(data);
}

// One draw in six is any integer, negative ones included. The others reach from 0 to frames
// inclusive, one past the last sample: a block of 64 can get offset 64, and a block of 0 or -1
// frames gets 0 or 1.
int32_t anyOffset(FuzzedDataProvider& data, int32_t frames) {
    return data.ConsumeIntegralInRange(0, 5) == 0
               ? data.ConsumeIntegral<int32_t>()
               : data.ConsumeIntegralInRange(0, frames > 0 ? frames : 1);
}

// Four channels between guards; the inputs hold any samples.
template <typename Sample> struct Channels {
    // Every sample starts as the guard pattern, not just the guards. processBlock then overwrites
    // the inputs, while the outputs keep the pattern until the plug-in writes them. The pattern is
    // copied as bytes, so no floating-point conversion can alter it.
    explicit Channels(std::size_t frames)
        : frames(frames), storage(4, std::vector<Sample>(frames + 2 * kGuard)) {
        for (auto& channel : storage) {
            for (Sample& s : channel) {
                std::memcpy(&s, &fuzzhost::Bits<Sample>::kGuard, sizeof s);
            }
        }
    }
    Sample* at(int c) { return storage[c].data() + kGuard; }
    // Compares bits, not values, so the check holds for any pattern, even one that would not equal
    // itself as a number. With 512 frames the guards are samples 0 to 7 and 520 to 527.
    bool guardsIntact(int c) const {
        for (std::size_t i = 0; i < kGuard; ++i) {
            if (fuzzhost::bitsOf(storage[c][i]) != fuzzhost::Bits<Sample>::kGuard ||
                fuzzhost::bitsOf(storage[c][kGuard + frames + i]) !=
                    fuzzhost::Bits<Sample>::kGuard) {
                return false;
            }
        }
        return true;
    }
    std::size_t frames;
    std::vector<std::vector<Sample>> storage;
};

// Draws one block, calls process, then works out from the block alone what the answer, the samples
// and the silence flags must be. Sample must be the width that start was given.
template <typename Sample> void processBlock(const Vst3Instance& plugin, FuzzedDataProvider& data) {
    // Both -1 and 0 are blocks without audio; room is then 0 and each channel is nothing but its
    // guards.
    const int32_t frames = data.ConsumeIntegralInRange(-1, kMaxFrames);
    const std::size_t room = frames > 0 ? static_cast<std::size_t>(frames) : 0;
    Channels<Sample> channels(room);
    const int family = data.ConsumeIntegralInRange(0, 5);
    for (int c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < room; ++i) {
            channels.at(c)[i] = fuzzhost::anySample<Sample>(data, family);
        }
    }
    std::vector<ChangePoint> points;
    const int count = data.ConsumeIntegralInRange(0, 12);
    points.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        // Points go in as drawn: offsets may run backwards and an id may come up more than once.
        points.push_back({anyId(data), anyOffset(data, frames), anyValue(data)});
    }
    HostParameterChanges changes(points);
    HostParameterChanges* changesIn = data.ConsumeIntegralInRange(0, 7) == 0 ? nullptr : &changes;
    // Layouts 0 and 6 have separate buffers, 1 works in place, 2 works in place with the channels
    // crossed, 3 has no buses, 4 has an output bus of 0 or 1 channels, and 5 lacks one input
    // channel.
    const int layout = data.ConsumeIntegralInRange(0, 6);
    Sample* in[2] = {channels.at(0), channels.at(1)};
    Sample* out[2] = {channels.at(2), channels.at(3)};
    if (layout == 1) {
        out[0] = in[0];
        out[1] = in[1];
    } else if (layout == 2) {
        out[0] = in[1];
        out[1] = in[0];
    }
    StereoBus<Sample> inBus(in[0], in[1]), outBus(out[0], out[1]);
    // All flags start set, so a flag the plug-in fails to write shows up in the checks below.
    outBus.bus.silenceFlags = ~uint64_t{0};
    vst3::ProcessData call = larkvane::host::processData(&inBus, &outBus, frames, changesIn);
    if (layout == 3) {
        call = larkvane::host::processData<Sample>(nullptr, nullptr, frames, changesIn);
    } else if (layout == 4) {
        outBus.bus.numChannels = data.ConsumeIntegralInRange(0, 1);
    } else if (layout == 5) {
        // Only the bus loses its pointer; the channel's storage stays, so its guards and samples
        // are still checked.
        inBus.channels[data.ConsumeIntegralInRange(0, 1)] = nullptr;
    }
    if (data.ConsumeIntegralInRange(0, 15) == 0) {
        // The draw may happen to be the right size, which is why rightSize is worked out from the
        // call afterwards.
        call.symbolicSampleSize = data.ConsumeIntegral<int32_t>();
    }
    // Taken once the inputs are filled and before the call; it covers the guards too.
    std::vector<std::vector<Sample>> before = channels.storage;
#if FUZZHOST_MXCSR
    // The mode is read back directly after process, before other code can touch the register, and
    // a fixed mode is set before the checks run, so that they do not compute under the drawn one.
    // The whole register must come back as it was, its status bits included.
    const uint32_t mode = fuzzhost::hostMode(data);
    _mm_setcsr(mode);
    const vst3::tresult result = plugin.processor()->process(call);
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(0x1F80u);
    fuzzhost::require(after == mode, "process changed the host's floating-point mode");
#else
    const vst3::tresult result = plugin.processor()->process(call);
#endif
    const bool rightSize =
        call.symbolicSampleSize == (sizeof(Sample) == 4 ? vst3::kSample32 : vst3::kSample64);
    // Tells where the outputs lie: channels 2 and 3 when separate, channels 0 and 1 when in place.
    const bool separate = layout == 0 || layout == 6;
    // Layout 3 offers no channel at all; 4 and 5 offer no stereo pair.
    const bool flush = frames <= 0 || layout == 3;
    const bool ran = !flush && rightSize && layout != 4 && layout != 5;
    // A block of the right size without a stereo pair is refused, yet the output channels it does
    // offer must be cleared.
    const bool silenced = !flush && rightSize && !ran;
    // A flush comes before the size check: a block of 0 frames with a wrong sample size is still
    // answered with kResultOk.
    const vst3::tresult expected = flush || ran ? vst3::kResultOk : vst3::kInvalidArgument;
    fuzzhost::require(result == expected, "process gave the wrong answer for its block");
    for (int c = 0; c < 4; ++c) {
        fuzzhost::require(channels.guardsIntact(c), "a write outside the buffers");
    }
    // Channels 2 and 3 are the outputs of layouts 4 and 5; each is silenced when reachable.
    const int reachable = layout == 4 ? outBus.bus.numChannels : 2;
    for (int c = 0; c < 4; ++c) {
        // In layout 0 a block that ran may change channels 2 and 3 only, in layout 1 channels 0
        // and 1 only. In layout 4 with one channel, channel 2 may be cleared but channel 3 must
        // keep its pattern.
        const bool moves = ran ? (c >= 2) == separate : silenced && c >= 2 && c - 2 < reachable;
        if (!moves) {
            // Compared as bytes, since inputs may hold samples that are not equal to themselves.
            fuzzhost::require(std::memcmp(channels.storage[c].data(), before[c].data(),
                                          before[c].size() * sizeof(Sample)) == 0,
                              "a sample was moved that the block did not allow");
        }
    }
    // No sample may have moved here, so no output may be called silent: process must have cleared
    // the flags set before the call. Layout 3 never showed it the bus, so there the flags prove
    // nothing.
    if (flush || !rightSize) {
        fuzzhost::require(layout == 3 || outBus.bus.silenceFlags == 0, "untouched output flagged");
        return;
    }
    uint64_t silent = 0;
    for (int c = 0; c < 2; ++c) {
        // An output the plug-in could not reach counts as not silent: in layout 4 with one
        // channel, the expected flags are 1, not 3.
        bool zeros = silenced ? c < reachable : true;
        // A block that ran is read to its end, as each sample must be finite; a silenced one can
        // stop at the first sample that is not zero.
        for (std::size_t i = 0; i < room && (ran || zeros); ++i) {
            if (ran) {
                fuzzhost::require(std::isfinite(out[c][i]), "an output sample is not finite");
            }
            zeros = zeros && out[c][i] == Sample(0);
        }
        silent |= zeros ? uint64_t{1} << c : 0;
    }
    fuzzhost::require(outBus.bus.silenceFlags == silent, "silence flags not those of the output");
}

// Offers up to 48 bytes as a state and holds the plug-in to all or nothing: a refusal leaves every
// value as it was, and a success leaves every value within 0 to 1.
void loadState(const Vst3Instance& plugin, FuzzedDataProvider& data) {
    const std::vector<uint8_t> bytes =
        data.ConsumeBytes<uint8_t>(data.ConsumeIntegralInRange<std::size_t>(0, 48));
    HostStream stream(bytes, data.ConsumeIntegralInRange(1, 64));
    const bool refuses = data.ConsumeIntegralInRange(0, 7) == 0;
    if (refuses) {
        stream.failFromCall(data.ConsumeIntegralInRange(0, 12));
    }
    std::vector<double> before;
    for (vst3::ParamID id = 0; id < kParameters; ++id) {
        before.push_back(plugin.controller()->getParamNormalized(id));
    }
    // Either way in is judged by the controller's values, so a state set through the component
    // must show there too.
    const vst3::tresult result = data.ConsumeBool()
                                     ? plugin.component()->setState(&stream)
                                     : plugin.controller()->setComponentState(&stream);
    fuzzhost::require(!stream.misused(), "the state was read with a bad request");
    // Only a failing stream excuses refusing a state of exactly kChunkSize bytes. A longer one
    // must be refused unless the stream was set to fail, which can hide the surplus.
    if (result != vst3::kResultOk) {
        fuzzhost::require(bytes.size() != larkvane::kChunkSize || refuses,
                          "a whole chunk was refused");
        for (vst3::ParamID id = 0; id < kParameters; ++id) {
            // Bits are compared, so even a change from 0.0 to -0.0 counts.
            const double now = plugin.controller()->getParamNormalized(id);
            fuzzhost::require(std::memcmp(&now, &before[id], sizeof now) == 0,
                              "a refused state changed a value");
        }
        return;
    }
    // A stream that fails after the chunk has ended as far as the plug-in can tell.
    fuzzhost::require(bytes.size() == larkvane::kChunkSize ||
                          (refuses && bytes.size() > larkvane::kChunkSize),
                      "a state of the wrong size was taken");
    for (vst3::ParamID id = 0; id < kParameters; ++id) {
        const double now = plugin.controller()->getParamNormalized(id);
        fuzzhost::require(now >= 0.0 && now <= 1.0, "a restored value outside 0 to 1");
    }
}

void saveState(const Vst3Instance& plugin, FuzzedDataProvider& data) {
    HostStream stream({}, data.ConsumeIntegralInRange(1, 64));
    const bool refuses = data.ConsumeIntegralInRange(0, 3) == 0;
    if (refuses) {
        stream.failFromCall(data.ConsumeIntegralInRange(0, 12));
    }
    const vst3::tresult result = plugin.component()->getState(&stream);
    fuzzhost::require(!stream.misused(), "the state was written with a bad request");
    // A stream set to fail may still see a success, if the plug-in finished before the failing
    // call; the chunk must then be complete.
    fuzzhost::require(result == vst3::kResultOk ? stream.bytes().size() == larkvane::kChunkSize
                                                : refuses,
                      "a state of the wrong size, or a refusal from a willing stream");
}

// Sends one id and value through set, show and parse, then parses a text of random bytes.
void parameterRequests(const Vst3Instance& plugin, FuzzedDataProvider& data) {
    vst3::IEditController* c = plugin.controller();
    const vst3::ParamID id = anyId(data);
    const double value = anyValue(data);
    const bool known = id < kParameters;
    const vst3::tresult set = c->setParamNormalized(id, value);
    // The answer depends on the id alone: a known id must be accepted even with a value outside 0
    // to 1.
    fuzzhost::require((set == vst3::kResultOk) == known, "an id's answer is not its own");
    // Room for the 128 characters VST3 allows, with one guard character at each end; the plug-in
    // gets text + 1.
    vst3::TChar text[130];
    std::fill(std::begin(text), std::end(text), u'\xAAAA');
    if (c->getParamStringByValue(id, value, text + 1) == vst3::kResultOk) {
        fuzzhost::require(known, "a text for an unknown id");
        std::size_t n = 0;
        // The limit keeps the count inside the buffer when the text has no terminator; n is then
        // 128 and fails the check below.
        while (n < 128 && text[1 + n] != 0) {
            ++n;
        }
        fuzzhost::require(n <= 8, "a display text longer than 8 characters");
        // A shown value in range, typed back as it is shown, keeps its text.
        vst3::ParamValue confirmed = -1.0;
        if (value >= 0.0 && value <= 1.0 &&
            c->getParamValueByString(id, text + 1, confirmed) == vst3::kResultOk) {
            vst3::TChar again[130] = {};
            c->getParamStringByValue(id, confirmed, again);
            // Compares n + 1 characters, terminator included, so a second text that merely starts
            // like the first fails.
            fuzzhost::require(std::equal(text + 1, text + 1 + n + 1, again),
                              "a shown text typed back shows another");
        } else {
            // Reached when the value is out of range, which is allowed, or when the plug-in
            // refused its own text, which is not.
            fuzzhost::require(!(value >= 0.0 && value <= 1.0), "a shown text was refused");
        }
    }
    fuzzhost::require(text[0] == u'\xAAAA' && text[129] == u'\xAAAA', "a text written outside");
    std::u16string typed;
    const std::string bytes = data.ConsumeRandomLengthString(40);
    for (const char ch : bytes) {
        // Goes through unsigned char so that byte 0xE9 becomes character 0x00E9 and is not
        // sign-extended to 0xFFE9.
        typed.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));
    }
    // Starts out of range, so a success that writes no value is caught.
    vst3::ParamValue parsed = -1.0;
    if (c->getParamValueByString(id, typed.data(), parsed) == vst3::kResultOk) {
        fuzzhost::require(known && parsed >= 0.0 && parsed <= 1.0, "a typed value outside 0 to 1");
    }
}

// Each input gets its own instance, and one sample width for all its blocks, because start fixes
// the width.
void runInput(const uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const Vst3Instance plugin(LARKVANE_FUZZ_VST3_MODULE_PATH);
    const bool wide = data.ConsumeBool();
    plugin.start(data.ConsumeBool() ? fuzzhost::interestingDouble(data)
                                    : data.ConsumeFloatingPointInRange(1.0, 400000.0),
                 wide ? vst3::kSample64 : vst3::kSample32, kMaxFrames);
    // Stops when the data runs out: the provider would then give the same lowest draws at every
    // further step.
    for (int step = 0; step < 16 && data.remaining_bytes() > 0; ++step) {
        switch (data.ConsumeIntegralInRange(0, 5)) {
        case 0:
            loadState(plugin, data);
            break;
        case 1:
            saveState(plugin, data);
            break;
        case 2:
            parameterRequests(plugin, data);
            break;
        // Three of the six draws land here, so about half the steps are audio blocks.
        default:
            if (wide) {
                processBlock<double>(plugin, data);
            } else {
                processBlock<float>(plugin, data);
            }
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    // The lambda copies the pointer, not the bytes, which libFuzzer lends for this call only; the
    // run has to end before the return.
    fuzzhost::onFreshThread([=] { runInput(bytes, size); });
    return 0;
}
