// The LV2 and LADSPA modules against the VST 2.4 module: whatever a host does with ports,
// frame counts, control values and rates, every output sample has the VST path's bits, and
// nothing is written outside the buffers.

#include "BlockScript.h"
#include "FormatModules.h"
#include "core/PortedPlugin.h"
#include "tests/support/UnusualValues.h"

#include <thread>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace formattest {
namespace {

using larkvane::kPortCount;
using larkvane::kPortFirstControl;
using larkvane::kPortInputLeft;
using larkvane::kPortInputRight;
using larkvane::kPortOutputLeft;
using larkvane::kPortOutputRight;

constexpr Rate k44100 = {44100.0f, 44100.0};

class PortedFormat : public testing::TestWithParam<Format> {};

std::string formatLabel(const testing::TestParamInfo<Format>& info) {
    return formatName(info.param);
}

void expectSame(const std::vector<std::string>& differences) {
    for (const std::string& d : differences) {
        ADD_FAILURE() << d;
    }
}

// Block sizes a host may use one after another, empty runs among them, with settings that
// change between blocks.
TEST_P(PortedFormat, BlocksOfAnySizeAndSettingChangesMatchTheVstPath) {
    const std::vector<Block> blocks = {
        {512},
        {0},
        {1},
        {37, Wiring::Separate, {{larkvane::kCompres, 0.9f}}},
        {0, Wiring::Separate, {{larkvane::kSpeed, 0.1f}}},
        {4096},
        {3, Wiring::Separate, {{larkvane::kOutput, 1.0f}, {larkvane::kHSpeakr, 0.3f}}},
        {1000, Wiring::Separate, {{larkvane::kCompres, 0.0f}}},
    };
    for (const Rate rate : {k44100, Rate{48000.0f, 48000.0}, Rate{96000.0f, 96000.0},
                            Rate{22050.0f, 22050.0}, Rate{8000.0f, 8000.0}}) {
        SCOPED_TRACE(testing::Message() << rate.format << " Hz");
        expectSame(differences(GetParam(), rate, blocks));
    }
}

TEST_P(PortedFormat, PortsOnSharedBuffersMatchTheVstPath) {
    for (const Wiring wiring :
         {Wiring::InPlace, Wiring::Crosswise, Wiring::SharedInput, Wiring::SharedOutput}) {
        SCOPED_TRACE(wiringName(wiring));
        expectSame(differences(GetParam(), k44100,
                               {{256, wiring}, {0, wiring}, {1, wiring}, {700, wiring}}));
    }
    // A host may change its mind between blocks.
    expectSame(differences(GetParam(), k44100,
                           {{128, Wiring::InPlace},
                            {128, Wiring::Separate},
                            {128, Wiring::Crosswise},
                            {128, Wiring::SharedOutput}}));
}

// A control port holds whatever the host wrote; the VST path stores such a value unchanged too.
TEST_P(PortedFormat, ControlValuesOutOfRangeOrNotANumberMatchTheVstPath) {
    for (int32_t index = 0; index < larkvane::kParameterCount; ++index) {
        for (const float value : larkvane::test::kUnusualParameterValues) {
            SCOPED_TRACE(testing::Message() << "parameter " << index << " = " << value);
            expectSame(differences(GetParam(), k44100,
                                   {{64, Wiring::Separate, {{index, value}}},
                                    {64, Wiring::InPlace},
                                    {64, Wiring::Separate, {{index, 0.5f}}}}));
        }
    }
}

// Rates the format's host may hand over, against what a VST 2.4 host would send for them.
TEST_P(PortedFormat, OddSampleRatesMatchTheVstPath) {
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<Rate> rates = {
        {0.0f, 0.0}, {1.0f, 1.0}, {384000.0f, 384000.0}, {37800.0f, 37800.0}};
    if (GetParam() == Format::Lv2) {
        rates.insert(rates.end(), {{-1.0f, -1.0},
                                   {44100.5f, 44100.5},
                                   {static_cast<float>(44100.3), 44100.3},
                                   {std::nanf(""), std::nan("")},
                                   {infinity, std::numeric_limits<double>::infinity()},
                                   {infinity, 1e300},
                                   {-infinity, -1e300}});
    }
    for (const Rate rate : rates) {
        SCOPED_TRACE(testing::Message() << rate.format << " Hz");
        expectSame(differences(GetParam(), rate, {{300}, {0}, {200, Wiring::InPlace}}));
    }
}

// Fills a buffer and says whether anything in it changed afterwards.
struct Watched {
    explicit Watched(std::size_t frames, float fill) : samples(frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            samples.data()[i] = fill;
        }
    }
    bool untouched(float fill) const {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (samples.data()[i] != fill) {
                return false;
            }
        }
        return samples.guardsIntact();
    }
    GuardedSamples samples;
};

// A host may run an instance before it has connected every port, connect ports between runs and
// leave a control unconnected. Until all four audio ports are connected a run touches nothing
// (the engine does not move on, as with a block of no frames); an unconnected control keeps the
// last value it read, the default at first.
TEST_P(PortedFormat, PortsConnectedLateOrNeverMatchTheVstPath) {
    std::vector<std::string> found;
    std::thread([&] {
        try {
            VstInstance reference(44100.0f);
            PortedInstance ported(GetParam(), 44100.0);
            ported.run(64); // nothing connected at all
            Watched left(64, 0.25f), right(64, 0.25f);
            ported.connect(kPortOutputLeft, left.samples.data());
            ported.connect(kPortOutputRight, right.samples.data());
            ported.connect(kPortInputLeft, left.samples.data());
            ported.run(64); // the right input is missing
            if (!left.untouched(0.25f) || !right.untouched(0.25f)) {
                found.push_back("a run with an audio port unconnected wrote samples");
            }

            // Only Compres connected, to 0.9; then its port goes away and the value stays.
            float compres = 0.9f;
            ported.connect(kPortFirstControl + larkvane::kCompres, &compres);
            reference.setParameter(larkvane::kCompres, 0.9f);
            const Block block = {200};
            for (int b = 0; b < 3; ++b) {
                WiredBlock expected = wireBlock(block, b);
                WiredBlock got = wireBlock(block, b);
                reference.process(expected.inputs.data(), expected.outputs.data(), 200);
                ported.connect(kPortInputLeft, const_cast<float*>(got.inputs[0]));
                ported.connect(kPortInputRight, const_cast<float*>(got.inputs[1]));
                ported.connect(kPortOutputLeft, got.outputs[0]);
                ported.connect(kPortOutputRight, got.outputs[1]);
                ported.run(200);
                if (b == 0) {
                    ported.connect(kPortFirstControl + larkvane::kCompres, nullptr);
                    compres = 0.1f; // no longer connected: not read
                }
                for (std::size_t k = 0; k < got.buffers.size(); ++k) {
                    if (!got.buffers[k]->sameAs(*expected.buffers[k])) {
                        found.push_back("block " + std::to_string(b) + ": buffer " +
                                        std::to_string(k) + " differs");
                    }
                }
            }
        } catch (const std::exception& e) {
            found.push_back(e.what());
        }
    }).join();
    expectSame(found);
}

// Port numbers past the last port are ignored, not stored anywhere.
TEST_P(PortedFormat, PortNumbersOutsideTheLayoutAreIgnored) {
    std::thread([&] {
        PortedInstance ported(GetParam(), 44100.0);
        float value = 0.5f;
        for (const uint32_t port : {static_cast<uint32_t>(kPortCount), 15u, 1000u, 0xFFFFFFFFu}) {
            ported.connect(port, &value);
        }
        Watched in(32, 0.5f), out(32, 0.0f);
        for (uint32_t port = 0; port < 4; ++port) {
            ported.connect(port, port < 2 ? in.samples.data() : out.samples.data());
        }
        ported.run(32);
        EXPECT_TRUE(in.untouched(0.5f));
        EXPECT_TRUE(out.samples.guardsIntact());
        EXPECT_EQ(value, 0.5f);
    }).join();
}

INSTANTIATE_TEST_SUITE_P(Formats, PortedFormat, testing::Values(Format::Lv2, Format::Ladspa),
                         formatLabel);

TEST(Lv2Descriptor, OnePluginUnderOurUri) {
    std::string error;
    const LV2_Descriptor* descriptor = lv2Descriptor(0, error);
    ASSERT_NE(descriptor, nullptr) << error;
    EXPECT_STREQ(descriptor->URI, "urn:moorwright:larkvane");
    EXPECT_EQ(lv2Descriptor(1, error), nullptr);
    EXPECT_EQ(lv2Descriptor(0xFFFFFFFFu, error), nullptr);
    EXPECT_EQ(descriptor->extension_data("http://lv2plug.in/ns/ext/state#interface"), nullptr);
}

TEST(LadspaDescriptor, OnePluginWithTheLv2PortsAndTheNearestDefaultHints) {
    std::string error;
    const LADSPA_Descriptor* d = ladspaDescriptor(0, error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_EQ(ladspaDescriptor(1, error), nullptr);
    EXPECT_EQ(d->UniqueID, 0x6B766Eu);
    EXPECT_STREQ(d->Label, "larkvane");
    EXPECT_STREQ(d->Name, "Larkvane");
    EXPECT_STREQ(d->Maker, "Moorwright");
    EXPECT_EQ(d->Properties, LADSPA_PROPERTY_HARD_RT_CAPABLE); // in place is fine
    ASSERT_EQ(d->PortCount, kPortCount);
    EXPECT_EQ(d->run_adding, nullptr);
    const LADSPA_PortDescriptor audioIn = LADSPA_PORT_AUDIO | LADSPA_PORT_INPUT;
    const LADSPA_PortDescriptor audioOut = LADSPA_PORT_AUDIO | LADSPA_PORT_OUTPUT;
    EXPECT_EQ(d->PortDescriptors[kPortInputLeft], audioIn);
    EXPECT_EQ(d->PortDescriptors[kPortInputRight], audioIn);
    EXPECT_EQ(d->PortDescriptors[kPortOutputLeft], audioOut);
    EXPECT_EQ(d->PortDescriptors[kPortOutputRight], audioOut);
    // What a host makes of each hint: 0.6 cannot be said, the middle is nearest.
    const float hinted[] = {0.5f, 0.75f, 0.75f, 0.5f, 0.75f, 0.5f, 0.75f, 0.5f, 0.75f, 0.75f};
    for (int i = 0; i < larkvane::kParameterCount; ++i) {
        const unsigned long port = kPortFirstControl + i;
        SCOPED_TRACE(d->PortNames[port]);
        EXPECT_STREQ(d->PortNames[port], larkvane::kParameterTable[i].name);
        EXPECT_EQ(d->PortDescriptors[port], LADSPA_PORT_CONTROL | LADSPA_PORT_INPUT);
        const LADSPA_PortRangeHint& h = d->PortRangeHints[port];
        EXPECT_TRUE(LADSPA_IS_HINT_BOUNDED_BELOW(h.HintDescriptor));
        EXPECT_TRUE(LADSPA_IS_HINT_BOUNDED_ABOVE(h.HintDescriptor));
        EXPECT_EQ(h.LowerBound, 0.0f);
        EXPECT_EQ(h.UpperBound, 1.0f);
        const int mask = h.HintDescriptor & LADSPA_HINT_DEFAULT_MASK;
        const float hostDefault = mask == LADSPA_HINT_DEFAULT_MIDDLE ? 0.5f
                                  : mask == LADSPA_HINT_DEFAULT_HIGH ? 0.75f
                                                                     : -1.0f;
        EXPECT_EQ(hostDefault, hinted[i]);
    }
}

} // namespace
} // namespace formattest
