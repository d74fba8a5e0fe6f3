// The host library's one instance type: the format found from each module file and bundle, and
// values set between blocks reaching every format alike.

#include "tools/host/FormatInstance.h"
#include "dsp/ParameterIndex.h"
#include "tests/support/BitView.h"
#include "tests/support/FreshThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace formattest {
namespace {

using larkvane::host::FailurePolicy;
using larkvane::host::FormatInstance;
using larkvane::host::InstanceSetup;
using larkvane::host::PluginError;
using larkvane::host::PluginFormat;
using larkvane::host::SampleSize;

// Cuts the path at its last slash, so "a/b/c.so" gives "a/b". A path with no slash comes back
// whole, because rfind then yields npos and substr takes everything.
std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

struct ModuleCase {
    const char* name;
    std::string path;
    PluginFormat format;
};

// VST3 and LV2 appear both as the library and as the folder around it. The VST3 library lies three
// levels below its bundle's root, hence three calls of folderOf; LV2 needs one.
std::vector<ModuleCase> moduleCases() {
    const std::string vst3 = LARKVANE_VST3_MODULE;
    return {
        {"VST 2.4 file", LARKVANE_VST_MODULE, PluginFormat::vst2},
        {"VST3 library", vst3, PluginFormat::vst3},
        {"VST3 bundle", folderOf(folderOf(folderOf(vst3))), PluginFormat::vst3},
        {"VST3 bundle with a final slash", folderOf(folderOf(folderOf(vst3))) + "/",
         PluginFormat::vst3},
        {"CLAP file", LARKVANE_CLAP_MODULE, PluginFormat::clap},
        {"LV2 library", LARKVANE_LV2_MODULE, PluginFormat::lv2},
        {"LV2 bundle", folderOf(LARKVANE_LV2_MODULE), PluginFormat::lv2},
        {"LADSPA file", LARKVANE_LADSPA_MODULE, PluginFormat::ladspa},
    };
}

TEST(FormatInstance, TheFormatComesFromTheModuleAndItsInstanceIsOfIt) {
    for (const ModuleCase& c : moduleCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(larkvane::host::moduleFormat(c.path, FailurePolicy::raise), c.format);
        larkvane::test::onFreshThread([&] {
            // With FailurePolicy::raise a failed open throws, as the next test checks, so the
            // pointer is used with no null test.
            const auto instance = larkvane::host::openInstance(c.path, {}, FailurePolicy::raise);
            EXPECT_EQ(instance->format(), c.format);
            EXPECT_EQ(instance->parameterCount(), larkvane::kParameterCount);
        });
    }
}

TEST(FormatInstance, WhatIsNoModuleFailsNamingTheFile) {
    const std::string text = testing::TempDir() + "not-a-module.clap";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the loop opens the file.
    std::ofstream(text) << "not a plug-in\n";
    for (const std::string& path :
         {text, testing::TempDir() + "missing.so", testing::TempDir() + "missing.vst3"}) {
        SCOPED_TRACE(path);
        try {
            larkvane::host::openInstance(path, {}, FailurePolicy::raise);
            ADD_FAILURE() << "opened";
        } catch (const PluginError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot load plug-in"), std::string::npos)
                << e.what();
        }
    }
}

TEST(FormatInstance, ABlockOfASampleSizeTheInstanceDoesNotTakeFails) {
    struct Refusal {
        const char* module;
        SampleSize setUp;
    };
    for (const Refusal& r : {Refusal{LARKVANE_LV2_MODULE, SampleSize::float32},
                             Refusal{LARKVANE_LADSPA_MODULE, SampleSize::float32},
                             Refusal{LARKVANE_VST3_MODULE, SampleSize::float32}}) {
        SCOPED_TRACE(r.module);
        InstanceSetup setup;
        setup.sampleSize = r.setUp;
        const auto instance = larkvane::host::openInstance(r.module, setup, FailurePolicy::raise);
        EXPECT_FALSE(instance->takes(SampleSize::float64));
        // Both sides get valid buffers for the four frames, which leaves the sample size as the
        // reason to refuse.
        double in[2][4] = {};
        double out[2][4] = {};
        const double* inputs[2] = {in[0], in[1]};
        double* outputs[2] = {out[0], out[1]};
        EXPECT_THROW(instance->process(inputs, outputs, 4), PluginError);
    }
}

// A setting changed between blocks, then one block each: every format gives the VST 2.4 bits.
std::vector<float> blockAfterChanges(const std::string& module) {
    constexpr std::size_t kFrames = 256;
    constexpr uint32_t kHalf = kFrames / 2;
    // Four channels lie end to end: inputs from 0 and 256, outputs from 512 and 768.
    std::vector<float> samples(4 * kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        samples[i] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(i)));
        samples[kFrames + i] = static_cast<float>(0.3 * std::sin(0.03 * static_cast<double>(i)));
    }
    // On a new thread this is the first instance made, so every module starts from the same seeds;
    // otherwise the bits could differ with equal settings.
    larkvane::test::onFreshThread([&] {
        const auto instance = larkvane::host::openInstance(module, {}, FailurePolicy::raise);
        const float* inputs[2] = {&samples[0], &samples[kFrames]};
        float* outputs[2] = {&samples[2 * kFrames], &samples[3 * kFrames]};
        // The first 128 frames run at the default settings, so the changes below meet an engine
        // already in motion.
        instance->process(inputs, outputs, kHalf);
        instance->setParameter(larkvane::kCompres, 0.9f);
        instance->setParameter(larkvane::kOutput, 0.25f);
        // All four pointers move on by 128 frames: the second block continues the same sines and
        // leaves the first block's output in place.
        const float* secondIn[2] = {inputs[0] + kHalf, inputs[1] + kHalf};
        float* secondOut[2] = {outputs[0] + kHalf, outputs[1] + kHalf};
        instance->process(secondIn, secondOut, kHalf);
    });
    // Leaves the inputs out: 512 floats, left output then right, each with 128 frames from before
    // the changes and 128 from after.
    return std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(2 * kFrames),
                              samples.end());
}

TEST(FormatInstance, ValuesSetBetweenBlocksGiveTheVstBitsInEveryFormat) {
    const std::vector<float> reference = blockAfterChanges(LARKVANE_VST_MODULE);
    for (const char* module : {LARKVANE_VST3_MODULE, LARKVANE_CLAP_MODULE, LARKVANE_LV2_MODULE,
                               LARKVANE_LADSPA_MODULE}) {
        SCOPED_TRACE(module);
        const std::vector<float> output = blockAfterChanges(module);
        int differing = 0;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            // Bits are compared, not values: 0.0 and -0.0 count as different, and a NaN matches a
            // NaN of the same bits. Each mismatch adds one, so a differing module gives one
            // message with a count, not up to 512 messages.
            differing += larkvane::test::bitsOf(output[i]) != larkvane::test::bitsOf(reference[i]);
        }
        EXPECT_EQ(differing, 0) << "of " << reference.size();
    }
}

} // namespace
} // namespace formattest
