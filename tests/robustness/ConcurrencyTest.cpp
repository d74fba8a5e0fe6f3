// The host's audio thread processes while its user-interface thread writes parameters, restores
// chunks and reads display texts: the access pattern every host has. Run under ThreadSanitizer
// in CI, where a data race anywhere on these paths fails the test.

#include "ModuleInstance.h"
#include "dsp/ParameterIndex.h"
#include "tests/x11/EditorDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace {

using robust::ModuleInstance;
using robust::StereoBuffer;

constexpr unsigned kParameters = larkvane::kParameterCount;

constexpr int kBlocks = 400;

// Until the other thread has finished `count` rounds. No clock: however the threads are
// scheduled, the two overlap.
void awaitRounds(const std::atomic<int>& rounds, int count) {
    while (rounds.load() < count) {
        std::this_thread::yield();
    }
}

// Audio thread: blocks of changing size, alternating the two paths, every output finite. It
// starts once the user-interface thread is running, and ends only after that thread has made a
// whole round while the audio ran.
void audioThread(const ModuleInstance& plugin, std::atomic<bool>& running,
                 const std::atomic<int>& rounds, bool& allFinite) {
    awaitRounds(rounds, 1);
    const int roundsBefore = rounds.load();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-2.0f, 2.0f);
    StereoBuffer<float> inF(512), outF(512);
    StereoBuffer<double> inD(512), outD(512);
    for (int32_t i = 0; i < 512; ++i) {
        inF.left[i] = sample(random);
        inF.right[i] = sample(random);
        inD.left[i] = inF.right[i];
        inD.right[i] = inF.left[i];
    }
    for (int block = 0; block < kBlocks; ++block) {
        const int32_t frames = 1 + static_cast<int32_t>(random() % 512);
        if (block % 2 == 0) {
            plugin.process(inF.channels(), outF.channels(), frames);
            for (int32_t i = 0; i < frames; ++i) {
                allFinite =
                    allFinite && std::isfinite(outF.left[i]) && std::isfinite(outF.right[i]);
            }
        } else {
            plugin.process(inD.channels(), outD.channels(), frames);
            for (int32_t i = 0; i < frames; ++i) {
                allFinite =
                    allFinite && std::isfinite(outD.left[i]) && std::isfinite(outD.right[i]);
            }
        }
    }
    awaitRounds(rounds, roundsBefore + 2);
    running = false;
}

// User-interface thread: everything a host's editor, automation and project code may send.
void controlThread(const ModuleInstance& plugin, const std::atomic<bool>& running,
                   const std::vector<uint8_t>& savedState, std::atomic<int>& rounds) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-0.5f, 1.5f);
    char text[vst::kMaxProgNameLen + 1];
    while (running) {
        const int32_t index = static_cast<int32_t>(random() % kParameters);
        plugin.setParameter(index, value(random));
        (void)plugin.getParameter(index);
        for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
            plugin.dispatch(vst::effGetParamDisplay, i, 0, text);
            plugin.dispatch(vst::effGetParamName, i, 0, text);
        }
        plugin.dispatch(vst::effSetProgramName, 0, 0, const_cast<char*>("Stage left"));
        plugin.dispatch(vst::effGetProgramName, 0, 0, text);
        const std::vector<uint8_t> now = plugin.chunk();
        plugin.restore(rounds % 2 == 0 ? savedState : now);
        ++rounds;
    }
}

TEST(ConcurrentHost, ProcessingWhileTheUserInterfaceWritesAndReads) {
    const ModuleInstance plugin;
    plugin.setSampleRate(48000.0f);
    plugin.dispatch(vst::effMainsChanged, 0, 1);
    plugin.setParameter(0, 0.9f); // many stages, so every block takes a while
    const std::vector<uint8_t> savedState = plugin.chunk();

    std::atomic<bool> running{true};
    bool allFinite = true;
    std::atomic<int> rounds{0};
    std::thread control(controlThread, std::cref(plugin), std::cref(running), std::cref(savedState),
                        std::ref(rounds));
    std::thread audio(audioThread, std::cref(plugin), std::ref(running), std::cref(rounds),
                      std::ref(allFinite));
    audio.join();
    control.join();

    EXPECT_TRUE(allFinite);
    // Whatever happened in between, the last restore is what the instance holds.
    plugin.restore(savedState);
    EXPECT_EQ(plugin.chunk(), savedState);
}

// Editor thread: the editor opened, idled and closed again and again, as a user opens and closes
// a plug-in window while the track plays.
void editorThread(const ModuleInstance& plugin, void* parent, const std::atomic<bool>& running,
                  std::atomic<int>& rounds, bool& allOpened) {
    while (running) {
        allOpened = allOpened && plugin.dispatch(vst::effEditOpen, 0, 0, parent) == 1;
        for (int idle = 0; idle < 4; ++idle) {
            plugin.dispatch(vst::effEditIdle);
        }
        plugin.dispatch(vst::effEditClose);
        ++rounds;
    }
}

using ConcurrentEditor = larkvane::test::EditorDisplayTest;

TEST_F(ConcurrentEditor, ProcessingWhileTheEditorOpensIdlesAndCloses) {
    const ModuleInstance plugin;
    plugin.setSampleRate(48000.0f);
    plugin.dispatch(vst::effMainsChanged, 0, 1);
    plugin.setParameter(0, 0.9f);
    std::atomic<bool> running{true};
    bool allFinite = true, allOpened = true;
    std::atomic<int> rounds{0};
    std::thread editor(editorThread, std::cref(plugin), parentPointer(), std::cref(running),
                       std::ref(rounds), std::ref(allOpened));
    std::thread audio(audioThread, std::cref(plugin), std::ref(running), std::cref(rounds),
                      std::ref(allFinite));
    audio.join();
    editor.join();
    EXPECT_TRUE(allFinite);
    EXPECT_TRUE(allOpened);
    EXPECT_TRUE(children(parent).empty());
}

// Two instances on two audio threads share nothing, so their outputs are those of one instance
// processing alone.
TEST(ConcurrentHost, InstancesOnSeparateThreadsDoNotMeet) {
    auto render = [](std::vector<double>& out) {
        const ModuleInstance plugin;
        StereoBuffer<double> in(256), result(256);
        for (int32_t i = 0; i < 256; ++i) {
            in.left[i] = std::sin(0.05 * i);
            in.right[i] = std::cos(0.03 * i);
        }
        for (int block = 0; block < 50; ++block) {
            plugin.process(in.channels(), result.channels(), 256);
        }
        out = result.left;
    };
    std::vector<double> alone;
    std::thread first(render, std::ref(alone));
    first.join();
    std::vector<double> a, b;
    std::thread t1(render, std::ref(a));
    std::thread t2(render, std::ref(b));
    t1.join();
    t2.join();
    // The double path carries no dither, so the left channel is fixed by input and settings.
    EXPECT_EQ(std::memcmp(a.data(), alone.data(), a.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(b.data(), alone.data(), b.size() * sizeof(double)), 0);
}

} // namespace
