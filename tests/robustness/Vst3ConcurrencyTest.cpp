// The VST3 module with a host's two threads at once: the audio thread processes blocks that bring
// parameter changes while the user-interface thread sets and reads values, asks for texts and
// saves and restores the state. Run under ThreadSanitizer in CI.

#include "dsp/ParameterIndex.h"
#include "tools/host/Vst3Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

using larkvane::host::ChangePoint;
using larkvane::host::HostParameterChanges;
using larkvane::host::HostStream;
using larkvane::host::StereoBus;
using larkvane::host::Vst3Instance;

// Unsigned like ParamID, so the remainders and the loop bound below mix no signs.
constexpr unsigned kParameters = larkvane::kParameterCount;

constexpr int kBlocks = 300;

void audioThread(const Vst3Instance& plugin, std::atomic<bool>& running, bool& allFinite) {
    std::mt19937 random(5);
    // Samples reach twice full scale, so the finite check covers overloaded input too.
    std::uniform_real_distribution<float> sample(-2.0f, 2.0f);
    std::vector<float> inL(512), inR(512), outL(512), outR(512);
    for (int32_t i = 0; i < 512; ++i) {
        inL[i] = sample(random);
        inR[i] = sample(random);
    }
    StereoBus<float> in(inL.data(), inR.data()), out(outL.data(), outR.data());
    for (int block = 0; block < kBlocks; ++block) {
        const int32_t frames = 1 + static_cast<int32_t>(random() % 512);
        // Block 7 with 100 frames sets parameter 7 % kParameters to 0.5 at frame 50, then
        // parameter 0 to 0.9 at frame 99. The offsets never fall, even when both points name
        // parameter 0; in a one-frame block both are 0.
        const HostParameterChanges changes(
            {{static_cast<vst3::ParamID>(block % kParameters), frames / 2, 0.25 * (block % 5)},
             {0, frames - 1, 0.9}});
        HostParameterChanges blockChanges = changes;
        vst3::ProcessData data = larkvane::host::processData(&in, &out, frames, &blockChanges);
        plugin.processor()->process(data);
        // Only the first `frames` samples belong to this block; what follows may be left from a
        // longer one. One bad sample keeps allFinite false for the rest of the run.
        for (int32_t i = 0; i < frames; ++i) {
            allFinite = allFinite && std::isfinite(outL[i]) && std::isfinite(outR[i]);
        }
    }
    // Ends controlThread's loop, which has no other exit.
    running = false;
}

void controlThread(const Vst3Instance& plugin, const std::atomic<bool>& running, int& rounds) {
    std::mt19937 random(13);
    // A quarter of the draws fall below 0 and a quarter above 1, outside the normalised range.
    std::uniform_real_distribution<double> value(-0.5, 1.5);
    vst3::String128 text;
    vst3::IEditController* c = plugin.controller();
    while (running) {
        const vst3::ParamID id = static_cast<vst3::ParamID>(random() % kParameters);
        c->setParamNormalized(id, value(random));
        (void)c->getParamNormalized(id);
        for (vst3::ParamID i = 0; i < kParameters; ++i) {
            c->getParamStringByValue(i, c->getParamNormalized(i), text);
        }
        HostStream saved;
        plugin.component()->getState(&saved);
        HostStream restored(saved.bytes(), 3);
        c->setComponentState(&restored);
        ++rounds;
    }
}

TEST(ConcurrentHost, Vst3ProcessingWhileTheUserInterfaceWritesAndReads) {
    const Vst3Instance plugin(LARKVANE_VST3_MODULE_PATH);
    plugin.start(48000.0, vst3::kSample32);
    std::atomic<bool> running{true};
    bool allFinite = true;
    int rounds = 0;
    std::thread control(controlThread, std::cref(plugin), std::cref(running), std::ref(rounds));
    std::thread audio(audioThread, std::cref(plugin), std::ref(running), std::ref(allFinite));
    // The audio thread clears the flag the control thread waits for. Both joins must come before
    // the checks: allFinite and rounds are plain variables, each written by one thread.
    audio.join();
    control.join();
    EXPECT_TRUE(allFinite);
    EXPECT_GT(rounds, 0) << "the two threads never overlapped";
}

} // namespace
