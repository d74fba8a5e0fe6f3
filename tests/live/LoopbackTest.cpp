// The app against the renderer, bit for bit: a file played through the app in freewheel, with
// the frames the app ran before the file started given to the renderer as --preroll.

#include "Loopback.h"
#include "LiveHarness.h"
#include "core/FactoryPresets.h"
#include "core/PluginCore.h"
#include "tests/tools/ToolHarness.h"
#include "tools/live/StartSettings.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <thread>

namespace livetest {
namespace {

// What happens partway through the file. With none the whole recording is held against the
// renderer; with the other two only the part before the change is, and engineRun() supplies the
// expected samples for the whole file.
enum class Change { none, command, midi };

// Both option lists hold flag and value pairs. The test walks appOptions two at a time and applies
// each value as setting text, so a case with a change may only use --set there.
struct LoopCase {
    const char* name;
    int rate;
    int period;
    std::vector<std::string> appOptions;
    std::vector<std::string> renderOptions;
    bool mono;
    Change change;
};

const std::string kHeavy = sourcePath("presets/heavy-and-bright.fxp");
const std::string kCleanFile = sourcePath("presets/clean-and-dark.fxp");
// The same text is sent to the app and applied to the expected values, so the two cannot drift
// apart.
const char* const kCommandChange = "compres=0.9,output=0.5";
// Sent as the MIDI program number and used unshifted as the index into kFactoryPresets.
constexpr int kMidiProgram = 2;

// Each rate meets each of the three period lengths once. The renderer gets the preset's file where
// the app is given its factory name.
std::vector<LoopCase> loopCases() {
    return {
        {"Defaults44100At32", 44100, 32, {}, {}, false, Change::none},
        {"PresetFile44100At256",
         44100,
         256,
         {"--preset", kHeavy},
         {"--preset", kHeavy},
         false,
         Change::none},
        {"MonoWithSet44100At1024",
         44100,
         1024,
         {"--set", "compres=0.8,sub=0.6"},
         {"--set", "compres=0.8,sub=0.6"},
         true,
         Change::none},
        {"CommandChange48000At32", 48000, 32, {}, {}, false, Change::command},
        {"FactoryName48000At256",
         48000,
         256,
         {"--preset", "Clean and dark"},
         {"--preset", kCleanFile},
         false,
         Change::none},
        {"MidiProgram48000At1024",
         48000,
         1024,
         {"--set", "speed=0.5"},
         {"--set", "speed=0.5"},
         false,
         Change::midi},
    };
}

// Two seconds of the renderer tests' tone, rounded to float as the file holds it.
tooltest::Audio inputFor(const LoopCase& c) {
    tooltest::Audio audio =
        tooltest::testTone(c.mono ? 1 : 2, c.rate, 2.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    for (double& s : audio.samples) {
        s = static_cast<float>(s);
    }
    return audio;
}

// Picks one channel out of interleaved samples: in stereo, frame 3 of channel 1 is sample 3 * 2 +
// 1 = 7.
std::vector<float> channelOf(const tooltest::Audio& audio, int channel) {
    std::vector<float> out;
    for (int64_t i = 0; i < audio.frames(); ++i) {
        out.push_back(static_cast<float>(
            audio.samples[static_cast<std::size_t>(i * audio.channels + channel)]));
    }
    return out;
}

// The engine as the app runs it, on a fresh thread as the renderer's instance is made: the
// pre-roll and the file in periods, with `later` from the file frame `changeAt` on.
std::vector<double> engineRun(const tooltest::Audio& input, float rate, int period, int64_t preroll,
                              const larkvane::ParameterValues& first, int64_t changeAt,
                              const larkvane::ParameterValues& later) {
    std::vector<double> out;
    // The thread is joined in the same statement, so the locals captured by reference outlive it
    // and out is complete when returned.
    std::thread([&] {
        larkvane::PluginCore core;
        core.setSampleRate(rate);
        const auto set = [&core](const larkvane::ParameterValues& values) {
            for (int i = 0; i < larkvane::kParameterCount; ++i) {
                core.setParameter(i, values[i]);
            }
        };
        set(first);
        std::vector<float> inL(static_cast<std::size_t>(period)), inR(inL), outL(inL), outR(inL);
        const std::vector<float> left = channelOf(input, 0);
        // For a mono file this is channel 0 again, so both engine inputs get the same signal.
        const std::vector<float> right = channelOf(input, input.channels - 1);
        const int64_t total = preroll + input.frames();
        // Periods are counted from the first pre-roll frame, not from the file's start, so the
        // file may begin inside a period. The last period is run whole, with silence past the end.
        for (int64_t at = 0; at < total; at += period) {
            // Met only if changeAt is the first frame of a period; otherwise `later` would not be
            // applied at all. With a pre-roll of 96 and periods of 32, file frame 32000 is such a
            // frame: 32096 = 1003 * 32.
            if (at - preroll == changeAt) {
                set(later);
            }
            for (int i = 0; i < period; ++i) {
                // Negative during the pre-roll. With a pre-roll of 48 and periods of 32, the
                // second period has 16 silent frames and then file frame 0.
                const int64_t f = at + i - preroll;
                const bool inFile = f >= 0 && f < input.frames();
                inL[static_cast<std::size_t>(i)] =
                    inFile ? left[static_cast<std::size_t>(f)] : 0.0f;
                inR[static_cast<std::size_t>(i)] =
                    inFile ? right[static_cast<std::size_t>(f)] : 0.0f;
            }
            const float* in[2] = {inL.data(), inR.data()};
            float* outs[2] = {outL.data(), outR.data()};
            core.process(in, outs, period);
            for (int i = 0; i < period; ++i) {
                // Drops the pre-roll and the padding after the file, leaving two samples for each
                // file frame.
                if (at + i >= preroll && at + i < total) {
                    out.push_back(outL[static_cast<std::size_t>(i)]);
                    out.push_back(outR[static_cast<std::size_t>(i)]);
                }
            }
        }
    }).join();
    return out;
}

std::vector<double> interleaved(const Loopback& loop) {
    std::vector<double> out;
    for (std::size_t i = 0; i < loop.frames(); ++i) {
        out.push_back(loop.recorded(0)[i]);
        out.push_back(loop.recorded(1)[i]);
    }
    return out;
}

class LiveLoopback : public ::testing::TestWithParam<LoopCase> {};

// Plays the file through the app, works out how many frames the app had run before it, and gives
// the renderer that count, since both engines must have the same past for their samples to match.
TEST_P(LiveLoopback, RecordingEqualsTheRendererBitForBit) {
    const LoopCase& c = GetParam();
    tooltest::ScratchFolder scratch;
    const tooltest::Audio input = inputFor(c);
    tooltest::writeAudio(scratch.file("in.wav"), input);

    // Declared before the app and the loopback, so it is destroyed after both of its clients.
    JackServer server(c.rate, c.period);
    ChildProcess app(appArgs("lv", c.appOptions),
                     {server.environment(), configEnvironment(scratch.file("config"))});
    LoopbackPlan plan;
    plan.server = server.name();
    plan.app = "lv";
    plan.left = channelOf(input, 0);
    if (!c.mono) {
        plan.right = channelOf(input, 1);
    }
    const int64_t changeFrom = input.frames() / 3;
    if (c.change == Change::command) {
        plan.slowFrom = changeFrom;
    } else if (c.change == Change::midi) {
        plan.programAt = changeFrom;
        plan.program = kMidiProgram;
    }
    // The app's ports are there once it reports its settings folder or is connectable.
    for (int tries = 0; tries < 500 && app.running(); ++tries) {
        jack_status_t status{};
        // JackNoStartServer makes a failed connection return null instead of starting another
        // server; the next try opens a new client.
        jack_client_t* probe = jack_client_open(
            "ports", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
            server.name().c_str());
        const bool there = probe != nullptr && jack_port_by_name(probe, "lv:midi_in") != nullptr;
        if (probe != nullptr) {
            jack_client_close(probe);
        }
        if (there) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(app.running()) << app.err();

    Loopback loop(plan);
    if (c.mono) {
        ASSERT_FALSE(app.waitForOutput("in_1 alone").empty()) << app.out() << app.err();
    }
    loop.start();
    std::string changeLine;
    if (c.change == Change::command) {
        // From frame 32000 of 96000, periods of 32 leave 2000 periods, which at 2 ms each give the
        // command about four seconds to arrive.
        while (!loop.reachedSlowStretch()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        app.send(std::string("set ") + kCommandChange + "\n");
        // The answer must come before release(), or freewheel could run through the rest of the
        // file before the change takes effect.
        changeLine = app.waitForOutput("from frame");
        loop.release();
    }
    ASSERT_TRUE(loop.finish()) << server.log();
    if (c.change == Change::midi) {
        changeLine = app.waitForOutput("from frame");
    }
    app.send("quit\n");
    ASSERT_EQ(app.wait(), 0) << app.err();
    const std::string state = app.waitForOutput("frames processed from frame");
    const int64_t firstFrame = numberAfter(state, "frames processed from frame ");
    ASSERT_GE(firstFrame, 0) << app.out();
    // Frame times are 32 bits wide and may wrap; unsigned subtraction still gives the distance.
    // From 4294967000 to 1000 it is 1296.
    const int64_t preroll =
        static_cast<uint32_t>(loop.startFrame() - static_cast<uint32_t>(firstFrame));

    std::vector<std::string> args = {"--quiet", "--block", std::to_string(c.period), "--preroll",
                                     std::to_string(preroll)};
    args.insert(args.end(), c.renderOptions.begin(), c.renderOptions.end());
    args.insert(args.end(), {scratch.file("in.wav"), "-o", scratch.file("out.wav")});
    const tooltest::RunResult render = tooltest::runRender(args);
    ASSERT_EQ(render.status, 0) << render.err;
    const std::vector<double> rendered = tooltest::readAudio(scratch.file("out.wav")).samples;
    const std::vector<double> recorded = interleaved(loop);
    ASSERT_EQ(rendered.size(), recorded.size());
    if (c.change == Change::none) {
        EXPECT_EQ(tooltest::differingSamples(rendered, recorded), 0)
            << "pre-roll " << preroll << ", app output " << app.out();
        return;
    }

    // Up to the period the change reached, the renderer's samples; from there on, the engine's
    // with the change at that very frame.
    const int64_t changedAt = numberAfter(changeLine, "from frame ");
    ASSERT_GE(changedAt, 0) << app.out() << app.err();
    // Read as signed, so a change before the file's start comes out negative and fails the next
    // check instead of looking like a huge frame.
    const int64_t fileFrame =
        static_cast<int32_t>(static_cast<uint32_t>(changedAt) - loop.startFrame());
    ASSERT_GT(fileFrame, 0) << changeLine;
    ASSERT_LT(fileFrame, input.frames()) << changeLine;
    const std::vector<double> before(recorded.begin(), recorded.begin() + 2 * fileFrame);
    EXPECT_EQ(tooltest::differingSamples(rendered, before), 0);
    larkvane::ParameterValues first = larkvane::tableDefaults();
    for (std::size_t i = 0; i < c.appOptions.size(); i += 2) {
        larkvane::live::applySettingText(first, c.appOptions[i + 1]);
    }
    larkvane::ParameterValues later = first;
    if (c.change == Change::command) {
        larkvane::live::applySettingText(later, kCommandChange);
    } else {
        // A program replaces every value, including those set by the options, while a command
        // alters only the ones it names.
        later = larkvane::kFactoryPresets[kMidiProgram].values;
    }
    const std::vector<double> expected =
        engineRun(input, static_cast<float>(c.rate), c.period, preroll, first, fileFrame, later);
    EXPECT_EQ(tooltest::differingSamples(expected, recorded), 0) << changeLine;
    // Without this, a change that had no audible effect would pass the checks above.
    EXPECT_GT(tooltest::differingSamples(rendered, recorded), 0) << "the change changed nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveLoopback, ::testing::ValuesIn(loopCases()),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                             // Becomes part of the test's name, so names must be unique and hold
                             // only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace livetest
