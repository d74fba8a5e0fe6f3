// The answers every binding gives a host, asked of each built module through its own entry, so
// the formats cannot drift apart: display and typed texts, host doubles as floats, port names,
// latency, tail and silence. Hosts call from threads in any floating-point mode, so each rule is
// also asked from threads that round another way or take subnormals for zero, and each such thread
// must get its mode back.

#include "ClapScript.h"
#include "ClapStream.h"
#include "FormatModules.h"
#include "core/StateChunk.h"
#include "dsp/ParameterIndex.h"
#include "tests/support/BitView.h"
#include "tests/support/FreshThread.h"
#include "tools/host/FormatInstance.h"
#include "tools/host/Vst3Host.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace formattest {
namespace {

using larkvane::host::ClapEventList;
using larkvane::host::ClapInstance;
using larkvane::host::FailurePolicy;
using larkvane::host::Vst3Instance;
using larkvane::test::bitsOf;

constexpr uint32_t kParameters = larkvane::kParameterCount;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct HostMode {
    const char* name;
    int rounding;
    bool subnormalsAreZero; // flush-to-zero and denormals-are-zero, where the machine has them
};

constexpr HostMode kHostModes[] = {
    {"rounding to nearest", FE_TONEAREST, false},
    {"rounding upwards", FE_UPWARD, false},
    {"rounding downwards", FE_DOWNWARD, false},
    {"rounding towards zero", FE_TOWARDZERO, false},
    {"taking subnormals for zero", FE_TONEAREST, true},
};

#if defined(__x86_64__) || defined(_M_X64)
constexpr uint32_t kSubnormalsAreZero = 0x8040; // MXCSR flush-to-zero and denormals-are-zero
// The control bits, without the flags of exceptions raised so far.
uint32_t controlBits() {
    return _mm_getcsr() & 0xFFC0u;
}
void takeSubnormalsForZero(bool on) {
    _mm_setcsr(on ? _mm_getcsr() | kSubnormalsAreZero : _mm_getcsr() & ~kSubnormalsAreZero);
}
#else
uint32_t controlBits() {
    return 0;
}
void takeSubnormalsForZero(bool) {}
#endif

// Runs `ask` on a fresh thread in the given mode, as a host's thread might be, and checks that
// the thread still has that mode when the plug-in is done.
template <typename Ask> void onHostThread(const HostMode& mode, Ask ask) {
    SCOPED_TRACE(testing::Message() << "a host thread " << mode.name);
    larkvane::test::onFreshThread([&] {
        ASSERT_EQ(std::fesetround(mode.rounding), 0);
        takeSubnormalsForZero(mode.subnormalsAreZero);
        const uint32_t control = controlBits();
        ask();
        EXPECT_EQ(std::fegetround(), mode.rounding) << "the host's rounding was not handed back";
        EXPECT_EQ(controlBits(), control) << "the host's mode was not handed back";
        takeSubnormalsForZero(false);
        std::fesetround(FE_TONEAREST);
    });
}

// A host's double and the float nearest to it, worked out here in the standard mode.
struct HostValue {
    double value;
    float nearest;
    double widened; // the nearest float as a double
};

float nearestFloat(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::fabs(value) > kLargest) {
        return value > 0.0 ? std::numeric_limits<float>::infinity()
                           : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// Every k/1000, then values whose float another rounding mode or a thread that treats subnormals
// as zero would get wrong, and values no host should send.
std::vector<HostValue> hostValues() {
    std::vector<HostValue> values;
    for (int k = 0; k <= 1000; ++k) {
        values.push_back({k / 1000.0, nearestFloat(k / 1000.0), nearestFloat(k / 1000.0)});
    }
    for (const double v : {0.7, 1e-40, -1e-40, 1e-320, -0.0, 1.0000000001, -0.3, 2.5, 123456.789,
                           1e300, -1e300, kInfinity, -kInfinity}) {
        values.push_back({v, nearestFloat(v), nearestFloat(v)});
    }
    return values;
}

std::string vst3Text(const Vst3Instance& vst3, uint32_t id, double value) {
    vst3::String128 text = {};
    EXPECT_EQ(vst3.controller()->getParamStringByValue(id, value, text), vst3::kResultOk);
    return larkvane::host::asciiOf(text);
}

bool vst3Typed(const Vst3Instance& vst3, uint32_t id, const std::string& text, double* value) {
    std::u16string wide = larkvane::host::utf16Of(text);
    return vst3.controller()->getParamValueByString(id, reinterpret_cast<vst3::TChar*>(wide.data()),
                                                    *value) == vst3::kResultOk;
}

bool clapTyped(const ClapInstance& clap, uint32_t id, const std::string& text, double* value) {
    return clap.params().textToValue(clap.plugin(), id, text.c_str(), value);
}

// The bindings that show and read texts, each made on the calling thread.
struct TextHosts {
    VstInstance vst{44100.0f};
    Vst3Instance vst3{LARKVANE_VST3_MODULE};
    ClapInstance clap{clapModule(), 44100.0, FailurePolicy::raise};
};

// VST 2.4 shows the float its host stores, VST3 and CLAP the double their host holds; all three
// show the VST 2.4 module's text for the nearest float, whatever mode the host's thread is in.
TEST(HostAnswers, EveryBindingShowsOneText) {
    const std::vector<HostValue> values = hostValues();
    std::vector<std::string> expected;
    larkvane::test::onFreshThread([&] {
        const VstInstance vst(44100.0f);
        for (const HostValue& v : values) {
            vst.setParameter(0, v.nearest);
            expected.push_back(vst.parameterDisplay(0));
        }
    });
    for (const HostMode& mode : kHostModes) {
        onHostThread(mode, [&] {
            TextHosts hosts;
            for (std::size_t i = 0; i < values.size(); ++i) {
                const HostValue& v = values[i];
                for (const uint32_t id : {0u, kParameters - 1}) {
                    hosts.vst.setParameter(static_cast<int32_t>(id), v.nearest);
                    EXPECT_EQ(hosts.vst.parameterDisplay(static_cast<int32_t>(id)), expected[i])
                        << "VST 2.4, " << v.value;
                    EXPECT_EQ(vst3Text(hosts.vst3, id, v.value), expected[i])
                        << "VST3, " << v.value;
                    EXPECT_EQ(hosts.clap.valueText(id, v.value), expected[i])
                        << "CLAP, " << v.value;
                }
            }
        });
    }
}

// A user who confirms the text a host shows, by pressing Enter in its value box, keeps it: for
// every k/1000 of every parameter, in both bindings that read texts, and both give one value.
TEST(HostAnswers, AShownTextConfirmedKeepsItsValue) {
    for (const HostMode& mode : {kHostModes[0], kHostModes[1], kHostModes[4]}) {
        onHostThread(mode, [&] {
            TextHosts hosts;
            int moved = 0;
            for (uint32_t id = 0; id < kParameters; ++id) {
                for (int k = 0; k <= 1000; ++k) {
                    const std::string shown = vst3Text(hosts.vst3, id, k / 1000.0);
                    double fromVst3 = -1.0;
                    double fromClap = -1.0;
                    ASSERT_TRUE(vst3Typed(hosts.vst3, id, shown, &fromVst3)) << shown;
                    ASSERT_TRUE(clapTyped(hosts.clap, id, shown, &fromClap)) << shown;
                    EXPECT_EQ(bitsOf(fromVst3), bitsOf(fromClap)) << shown;
                    if (vst3Text(hosts.vst3, id, fromVst3) != shown ||
                        hosts.clap.valueText(id, fromClap) != shown) {
                        ++moved;
                        ADD_FAILURE() << "parameter " << id << ": " << shown << " moved";
                    }
                }
            }
            EXPECT_EQ(moved, 0);
        });
    }
}

struct TypedCase {
    const char* text;
    bool accepted;
    double value; // when accepted
};

// Beyond the range, however far, a number means the range's end; a number inside it gives the
// float shown as the digits typed; what is no number, NaN included, is refused.
constexpr TypedCase kTyped[] = {
    {"1e400", true, 1.0},
    {"-1e400", true, 0.0},
    {"1e39", true, 1.0},
    {"inf", true, 1.0},
    {"-inf", true, 0.0},
    {"2", true, 1.0},
    {"-0.5", true, 0.0},
    {"1e-50", true, 0.0},
    {" 0.25\t", true, 0.25},
    {"+.5", true, 0.5},
    {"0.009999", true, 0.0099990004673600197},
    {"0.01", true, 0.010000000707805157},
    {"nan", false, 0.0},
    {"-nan", false, 0.0},
    {"", false, 0.0},
    {"abc", false, 0.0},
    {"0.5x", false, 0.0},
    {"0,5", false, 0.0},
};

TEST(HostAnswers, TypedTextsClampAndRefuseAlikeInEveryBinding) {
    for (const HostMode& mode : kHostModes) {
        onHostThread(mode, [&] {
            TextHosts hosts;
            for (const TypedCase& c : kTyped) {
                double fromVst3 = -1.0;
                double fromClap = -1.0;
                EXPECT_EQ(vst3Typed(hosts.vst3, 3, c.text, &fromVst3), c.accepted)
                    << "VST3, '" << c.text << "'";
                EXPECT_EQ(clapTyped(hosts.clap, 3, c.text, &fromClap), c.accepted)
                    << "CLAP, '" << c.text << "'";
                if (c.accepted) {
                    EXPECT_EQ(bitsOf(fromVst3), bitsOf(c.value)) << "VST3, '" << c.text << "'";
                    EXPECT_EQ(bitsOf(fromClap), bitsOf(c.value)) << "CLAP, '" << c.text << "'";
                }
            }
        });
    }
}

// A double from the host, set between blocks or in one, is stored as the float nearest to it,
// the float a VST 2.4 host would store.
TEST(HostAnswers, HostDoublesAreStoredAsTheirNearestFloat) {
    const std::vector<HostValue> values = hostValues();
    for (const HostMode& mode : kHostModes) {
        onHostThread(mode, [&] {
            Vst3Instance vst3(LARKVANE_VST3_MODULE);
            vst3.start(44100.0, vst3::kSample32, 64);
            const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
            float inputs[2][1] = {{0.0f}, {0.0f}};
            float outputs[2][1] = {};
            larkvane::host::StereoBus<float> in(inputs[0], inputs[1]);
            larkvane::host::StereoBus<float> out(outputs[0], outputs[1]);
            const float* clapInputs[2] = {inputs[0], inputs[1]};
            float* clapOutputs[2] = {outputs[0], outputs[1]};
            ClapEventList events;
            for (const HostValue& v : values) {
                // Compared as the doubles handed back: this thread may take subnormals for zero.
                const auto stored = [](double got) { return bitsOf(got); };
                const uint64_t expected = bitsOf(v.widened);
                vst3.controller()->setParamNormalized(1, v.value);
                EXPECT_EQ(stored(vst3.controller()->getParamNormalized(1)), expected)
                    << "VST3 set, " << v.value;
                larkvane::host::HostParameterChanges changes({{2, 0, v.value}});
                vst3::ProcessData data = larkvane::host::processData(&in, &out, 1, &changes);
                vst3.processor()->process(data);
                EXPECT_EQ(stored(vst3.controller()->getParamNormalized(2)), expected)
                    << "VST3 block, " << v.value;
                clap.setParameter(1, v.value);
                EXPECT_EQ(stored(clap.parameter(1)), expected) << "CLAP flush, " << v.value;
                events.clear();
                events.add(0, 2, v.value);
                clap.process(clapInputs, clapOutputs, 1, events);
                EXPECT_EQ(stored(clap.parameter(2)), expected) << "CLAP block, " << v.value;
            }
        });
    }
}

// One block of a stereo ramp through a module opened at this rate, on a fresh thread in `mode`.
std::vector<float> rendered(const std::string& path, double rate, const HostMode& mode) {
    constexpr uint32_t kFrames = 512;
    std::vector<float> left(kFrames);
    std::vector<float> right(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) {
        left[i] = static_cast<float>(i % 97) / 48.5f - 1.0f;
        right[i] = static_cast<float>(i % 61) / -30.5f + 1.0f;
    }
    std::vector<float> output(std::size_t{2} * kFrames);
    onHostThread(mode, [&] {
        larkvane::host::InstanceSetup setup;
        setup.sampleRate = rate;
        const auto instance = larkvane::host::openInstance(path, setup, FailurePolicy::raise);
        instance->setParameter(0, 0.9f);
        const float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {output.data(), output.data() + kFrames};
        instance->process(inputs, outputs, kFrames);
    });
    return output;
}

// A rate handed over as a double gives the coefficients of its nearest float: the output is the
// VST 2.4 module's at that float, however the host's thread rounds.
TEST(HostAnswers, ARateIsTheNearestFloatInEveryMode) {
    // Rounded upwards this rate is the next float above 44100, which sounds different.
    const double rate = 44100.000000001;
    const HostMode& nearest = kHostModes[0];
    const std::vector<float> expected = rendered(LARKVANE_VST_MODULE, 44100.0, nearest);
    ASSERT_NE(expected, rendered(LARKVANE_VST_MODULE, std::nextafter(44100.0f, 48000.0f), nearest));
    for (const HostMode& mode : kHostModes) {
        for (const char* path : {LARKVANE_VST3_MODULE, LARKVANE_CLAP_MODULE, LARKVANE_LV2_MODULE}) {
            EXPECT_EQ(rendered(path, rate, mode), expected) << path;
        }
    }
}

struct StreamCase {
    std::size_t size;
    std::size_t step;
    std::size_t failAt; // byte at which every later call fails
    bool restores;
};

// Exactly one chunk, however the stream cuts it, is a state; a shorter or longer stream, or one
// that fails within the chunk, is not. Both formats with streams answer alike.
constexpr std::size_t kChunk = larkvane::kChunkSize;
constexpr StreamCase kStreams[] = {
    {kChunk, kChunk, SIZE_MAX, true}, {kChunk, 1, SIZE_MAX, true},
    {kChunk, 7, SIZE_MAX, true},      {0, kChunk, SIZE_MAX, false},
    {kChunk - 1, 1, SIZE_MAX, false}, {kChunk + 1, kChunk, SIZE_MAX, false},
    {kChunk + 1, 1, SIZE_MAX, false}, {2 * kChunk, 8, SIZE_MAX, false},
    {kChunk, 5, kChunk / 2, false},   {kChunk, 8, 0, false},
};

TEST(HostAnswers, StateIsExactlyOneChunkInEveryStreamingFormat) {
    larkvane::test::onFreshThread([] {
        const VstInstance vst(44100.0f);
        for (int32_t i = 0; i < static_cast<int32_t>(kParameters); ++i) {
            vst.setParameter(i, 0.05f + 0.09f * static_cast<float>(i));
        }
        const std::vector<uint8_t> chunk = vst.chunk();
        const std::vector<float> defaults = VstInstance(44100.0f).parameters();
        for (const StreamCase& c : kStreams) {
            SCOPED_TRACE(testing::Message()
                         << c.size << " bytes, " << c.step << " per call, failing at " << c.failAt);
            std::vector<uint8_t> bytes(c.size);
            for (std::size_t i = 0; i < c.size; ++i) {
                bytes[i] = chunk[i % chunk.size()];
            }
            Vst3Instance vst3(LARKVANE_VST3_MODULE);
            larkvane::host::HostStream vst3Stream(bytes, static_cast<int32_t>(c.step));
            if (c.failAt != SIZE_MAX) {
                vst3Stream.failFromCall(static_cast<int32_t>(c.failAt / c.step));
            }
            EXPECT_EQ(vst3.component()->setState(&vst3Stream) == vst3::kResultTrue, c.restores)
                << "VST3";
            const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
            ClapStream clapStream{bytes};
            clapStream.step = c.step;
            clapStream.failAt = c.failAt;
            const clap::InputStream in = clapStream.input();
            EXPECT_EQ(clap.state().load(clap.plugin(), &in), c.restores) << "CLAP";
            for (uint32_t id = 0; id < kParameters; ++id) {
                const float expected =
                    c.restores ? vst.getParameter(static_cast<int32_t>(id)) : defaults[id];
                EXPECT_EQ(bitsOf(static_cast<float>(vst3.controller()->getParamNormalized(id))),
                          bitsOf(expected))
                    << "VST3, parameter " << id;
                EXPECT_EQ(bitsOf(static_cast<float>(clap.parameter(id))), bitsOf(expected))
                    << "CLAP, parameter " << id;
            }
            if (c.restores) {
                larkvane::host::HostStream saved({}, static_cast<int32_t>(c.step));
                EXPECT_EQ(vst3.component()->getState(&saved), vst3::kResultTrue);
                EXPECT_EQ(saved.bytes(), chunk) << "VST3 saved";
                ClapStream clapSaved;
                clapSaved.step = c.step;
                const clap::OutputStream out = clapSaved.output();
                EXPECT_TRUE(clap.state().save(clap.plugin(), &out));
                EXPECT_EQ(clapSaved.bytes, chunk) << "CLAP saved";
            }
        }
    });
}

std::string clapPortName(const ClapInstance& clap, bool isInput) {
    const auto* ports = static_cast<const clap::PluginAudioPorts*>(
        clap.plugin()->getExtension(clap.plugin(), clap::kExtAudioPorts));
    clap::AudioPortInfo info{};
    EXPECT_TRUE(ports != nullptr && ports->get(clap.plugin(), 0, isInput, &info));
    return info.name;
}

std::string vst3BusName(const Vst3Instance& vst3, int32_t direction) {
    vst3::BusInfo info{};
    EXPECT_EQ(vst3.component()->getBusInfo(vst3::kAudio, direction, 0, info), vst3::kResultTrue);
    return larkvane::host::asciiOf(info.name);
}

// The formats that group the channels name the stereo pair alike; the formats that name each
// channel give each port the same name.
TEST(HostAnswers, PortsAreNamedAlike) {
    larkvane::test::onFreshThread([] {
        const Vst3Instance vst3(LARKVANE_VST3_MODULE);
        const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
        EXPECT_EQ(vst3BusName(vst3, vst3::kInput), clapPortName(clap, true));
        EXPECT_EQ(vst3BusName(vst3, vst3::kOutput), clapPortName(clap, false));
        EXPECT_NE(clapPortName(clap, true), clapPortName(clap, false));
    });
    std::string error;
    const LADSPA_Descriptor* ladspa = ladspaDescriptor(0, error);
    ASSERT_NE(ladspa, nullptr) << error;
    const std::string lv2Folder =
        std::string(LARKVANE_LV2_MODULE).substr(0, std::string(LARKVANE_LV2_MODULE).rfind('/'));
    std::ifstream file(lv2Folder + "/larkvane.ttl");
    std::stringstream turtle;
    turtle << file.rdbuf();
    const std::string text = turtle.str();
    for (unsigned long port = 0; port < ladspa->PortCount; ++port) {
        const std::size_t at = text.find("lv2:index " + std::to_string(port) + " ;");
        ASSERT_NE(at, std::string::npos) << port;
        const std::size_t name = text.find("lv2:name \"", at) + 10;
        EXPECT_EQ(text.substr(name, text.find('"', name) - name), ladspa->PortNames[port]) << port;
    }
}

uint32_t clapAnswer(const ClapInstance& clap, const char* extension) {
    const auto* latency = static_cast<const clap::PluginLatency*>(
        clap.plugin()->getExtension(clap.plugin(), extension));
    return latency != nullptr ? latency->get(clap.plugin()) : 12345u;
}

// No latency anywhere; a tail that never ends where the format can say so.
TEST(HostAnswers, NoLatencyAndAnEndlessTail) {
    larkvane::test::onFreshThread([] {
        const VstInstance vst(44100.0f);
        const Vst3Instance vst3(LARKVANE_VST3_MODULE);
        const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
        EXPECT_EQ(vst.effect()->initialDelay, 0);
        EXPECT_EQ(vst3.processor()->getLatencySamples(), 0u);
        EXPECT_EQ(clapAnswer(clap, clap::kExtLatency), 0u);
        EXPECT_EQ(vst3.processor()->getTailSamples(), vst3::kInfiniteTail);
        EXPECT_GE(clapAnswer(clap, clap::kExtTail), static_cast<uint32_t>(INT32_MAX));
    });
}

// Output at 0 leaves exact zeros on the 64-bit path: both formats that can say so report both
// channels silent, and none at the default setting.
TEST(HostAnswers, SilenceIsReportedExactlyWhereTheOutputIsZero) {
    for (const float output : {0.0f, 0.8f}) {
        SCOPED_TRACE(testing::Message() << "Output " << output);
        const uint64_t expected = output == 0.0f ? 3u : 0u;
        for (const HostMode& mode : kHostModes) {
            onHostThread(mode, [&] {
                std::vector<double> left(256, 0.25);
                std::vector<double> right(256, -0.5);
                std::vector<double> outLeft(256, 1.0);
                std::vector<double> outRight(256, 1.0);

                Vst3Instance vst3(LARKVANE_VST3_MODULE);
                vst3.start(44100.0, vst3::kSample64, 256);
                larkvane::host::StereoBus<double> in(left.data(), right.data());
                larkvane::host::StereoBus<double> out(outLeft.data(), outRight.data());
                larkvane::host::HostParameterChanges changes({{9, 0, output}});
                vst3::ProcessData data = larkvane::host::processData(&in, &out, 256, &changes);
                EXPECT_EQ(vst3.processor()->process(data), vst3::kResultOk);
                EXPECT_EQ(out.bus.silenceFlags, expected) << "VST3";

                const ClapInstance clap(clapModule(), 44100.0, FailurePolicy::raise);
                clap.setParameter(9, output);
                double* ins[2] = {left.data(), right.data()};
                double* outs[2] = {outLeft.data(), outRight.data()};
                clap::AudioBuffer audio[2] = {{nullptr, ins, 2, 0, 0},
                                              {nullptr, outs, 2, 0, ~0ull}};
                clap::Process process{};
                process.framesCount = 256;
                process.audioInputs = &audio[0];
                process.audioOutputs = &audio[1];
                process.audioInputsCount = 1;
                process.audioOutputsCount = 1;
                EXPECT_EQ(clap.process(process), clap::kProcessContinue);
                EXPECT_EQ(audio[1].constantMask, expected) << "CLAP";
            });
        }
    }
}

} // namespace
} // namespace formattest
