// A host that runs out of time in one block drops out: the worst block counts, not the average.
// ns per stereo frame, blocks of 512 frames, for
//   (a) typical input (a chord with noise), the reference of each row;
//   (b) constant inputs whose sine is hardest to round (tests/math/HardSineArguments.h);
//   (c) a sequence of only such values, a different one every sample;
//   (d) a parameter (hSpeakr, whose set-up needs a pow away from 44.1 kHz) changed every 16, 4
//       and 1 frames, each part its own processing call as VST3 and CLAP hosts make them, at
//       44.1 and 48 kHz, against (a) at the same rate; and the same parts without a change;
//   (e) bursts of NaN, infinities and subnormals in the typical input.
// Plain and two-lane path, 32-bit and 64-bit samples, at Compres 0 (the saturator sees the input
// itself) and at the default setting (four stages run). After the runs a table gives each case's
// median against (a) of its row. Run it on a quiet core: taskset -c N larkvane_worst_case_bench.
#include "core/Engine.h"
#include "core/ParameterTable.h"
#include "dsp/BlockCoefficients.h"
#include "dsp/EngineState.h"
#include "dsp/FloatingPointMode.h"
#include "dsp/PlainPath.h"
#include "tests/math/HardSineArguments.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace larkvane {
namespace {

constexpr int kBlock = 512;
constexpr int kRepetitions = 5;

enum class Path { Plain, TwoLane };
enum class Setting { CompresZero, Stages };

struct Row {
    Path path;
    bool doubles;
    Setting setting;

    std::string name() const {
        return std::string(path == Path::Plain ? "plain" : "two-lane") +
               (doubles ? " 64-bit" : " 32-bit") +
               (setting == Setting::CompresZero ? ", Compres 0" : ", stages");
    }
};

enum class Input { Typical, Constant, HardSequence, NaNBursts, InfinityBursts, SubnormalBursts };

struct Case {
    std::string name; // as the table shows it
    Input input;
    double constant = 0.0;
    float rate = 44100.0f;
    int part = kBlock; // frames per processing call
    bool changes = false;
};

ParameterValues parametersOf(Setting setting) {
    ParameterValues values{};
    for (int i = 0; i < kParameterCount; ++i) {
        values[i] = kParameterTable[i].defaultValue;
    }
    if (setting == Setting::CompresZero) {
        values[kCompres] = 0.0f;
    }
    return values;
}

std::vector<double> hardSequence() {
    std::vector<double> values;
    for (const math::test::HardSineArgument& h : math::test::kHardSineFloats) {
        values.push_back(h.x);
        values.push_back(-h.x);
    }
    return values;
}

template <typename Sample> std::vector<Sample> inputOf(const Case& c, int channel) {
    std::vector<Sample> s(kBlock);
    const std::vector<double> hard = hardSequence();
    uint32_t noise = 0x12345u + static_cast<uint32_t>(channel);
    for (int i = 0; i < kBlock; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = i / 44100.0;
        const double chord = std::sin(2 * M_PI * 110.0 * t) + 0.6 * std::sin(2 * M_PI * 164.8 * t) +
                             0.4 * std::sin(2 * M_PI * 220.0 * t + channel);
        double v = 0.3 * chord + 0.05 * (noise / 4294967296.0 - 0.5);
        const bool inBurst = i % 128 < 16;
        switch (c.input) {
        case Input::Typical:
            break;
        case Input::Constant:
            v = c.constant;
            break;
        case Input::HardSequence:
            v = hard[(static_cast<size_t>(i) + static_cast<size_t>(channel) * 7) % hard.size()];
            break;
        case Input::NaNBursts:
            v = inBurst ? std::numeric_limits<double>::quiet_NaN() : v;
            break;
        case Input::InfinityBursts:
            v = inBurst ? (i % 2 == 0 ? 1.0 : -1.0) * std::numeric_limits<double>::infinity() : v;
            break;
        case Input::SubnormalBursts:
            v = inBurst ? static_cast<double>(std::numeric_limits<Sample>::denorm_min()) * (i + 1)
                        : v;
            break;
        }
        s[i] = static_cast<Sample>(v);
    }
    return s;
}

// One processing call as the engine makes it: the set-up, then the frames on the path.
template <typename Sample>
void processCall(Path path, EngineState& state, const ParameterValues& parameters, float rate,
                 const Sample* const* ins, Sample* const* outs, int frames) {
    if (path == Path::TwoLane) {
        processBlock(state, parameters, rate, ins, outs, frames);
        return;
    }
    const StandardFloatingPointMode mode;
    const BlockCoefficients k = makeBlockCoefficients(parameters, rate, state.powers);
    processFramesPlain(state, k, ins, outs, frames);
}

template <typename Sample> void runCase(benchmark::State& bench, Row row, const Case& c) {
    std::vector<Sample> inL = inputOf<Sample>(c, 0);
    std::vector<Sample> inR = inputOf<Sample>(c, 1);
    std::vector<Sample> outL(kBlock), outR(kBlock);
    ParameterValues parameters = parametersOf(row.setting);
    EngineState state;
    initEngineState(state);
    uint32_t change = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        for (int first = 0; first < kBlock; first += c.part) {
            if (c.changes) {
                // A slow automation ramp below the default: every part a value not seen for a
                // long time, with the pole count of the default.
                parameters[kHSpeakr] = 0.8f - static_cast<float>(++change % 40000u) * 1e-7f;
            }
            const Sample* ins[2] = {inL.data() + first, inR.data() + first};
            Sample* outs[2] = {outL.data() + first, outR.data() + first};
            processCall(row.path, state, parameters, c.rate, ins, outs, c.part);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench.counters["ns_per_frame"] =
        seconds * 1e9 / (static_cast<double>(bench.iterations()) * kBlock);
}

std::vector<Case> casesOf(bool doubles) {
    std::vector<Case> cases = {{"(a) typical", Input::Typical}};
    // The float that started the issue, then the hardest floats; small doubles on the 64-bit path.
    std::vector<double> constants = {0x1.33eb28p-2};
    for (int i = 0; i < 8; ++i) {
        constants.push_back(math::test::kHardSineFloats[i].x);
    }
    if (doubles) {
        for (int i = 0; i < 3; ++i) {
            constants.push_back(math::test::kHardSineSmallDoubles[i].x);
        }
    }
    for (double v : constants) {
        char text[48];
        std::snprintf(text, sizeof text, "(b) constant %a", v);
        cases.push_back({text, Input::Constant, v});
    }
    cases.push_back({"(c) hard sequence", Input::HardSequence});
    for (float rate : {44100.0f, 48000.0f}) {
        const std::string at = rate == 44100.0f ? " at 44.1 kHz" : " at 48 kHz";
        if (rate != 44100.0f) {
            cases.push_back({"(a) typical" + at, Input::Typical, 0.0, rate});
        }
        for (int part : {16, 4, 1}) {
            const std::string every = " every " + std::to_string(part) + at;
            cases.push_back({"(d) change" + every, Input::Typical, 0.0, rate, part, true});
            cases.push_back({"(d) no change, parts" + every, Input::Typical, 0.0, rate, part});
        }
    }
    cases.push_back({"(e) NaN bursts", Input::NaNBursts});
    cases.push_back({"(e) infinity bursts", Input::InfinityBursts});
    cases.push_back({"(e) subnormal bursts", Input::SubnormalBursts});
    return cases;
}

// The reference of a case: (a) at its rate.
std::string referenceOf(const Case& c) {
    return c.rate == 44100.0f ? "(a) typical" : "(a) typical at 48 kHz";
}

struct Entry {
    std::string row;
    Case c;
};
std::vector<Entry> entries;

// Prints what the console reporter prints, keeps the medians, and after the last run the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("ns_per_frame");
            if (found != run.counters.end() &&
                (run.aggregate_name == "median" || run.aggregate_name.empty())) {
                medians_[run.run_name.function_name] = found->second.value;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nns per stereo frame (median of %d) and the ratio to (a) at the same rate\n",
                    kRepetitions);
        std::string row;
        for (const Entry& e : entries) {
            const auto found = medians_.find(e.row + ": " + e.c.name);
            if (found == medians_.end()) {
                continue; // filtered out
            }
            const double ns = found->second;
            if (e.row != row) {
                row = e.row;
                std::printf("\n%s\n", row.c_str());
            }
            const double reference = medians_[e.row + ": " + referenceOf(e.c)];
            std::printf("  %-44s %9.1f  %6.2fx\n", e.c.name.c_str(), ns,
                        reference > 0 ? ns / reference : 0.0);
        }
    }

  private:
    std::map<std::string, double> medians_;
};

void registerAll() {
    for (Path path : {Path::Plain, Path::TwoLane}) {
        for (bool doubles : {false, true}) {
            for (Setting setting : {Setting::CompresZero, Setting::Stages}) {
                const Row row{path, doubles, setting};
                for (const Case& c : casesOf(doubles)) {
                    entries.push_back({row.name(), c});
                    const std::string label = row.name() + ": " + c.name;
                    benchmark::RegisterBenchmark(label.c_str(),
                                                 [row, c](benchmark::State& s) {
                                                     if (row.doubles) {
                                                         runCase<double>(s, row, c);
                                                     } else {
                                                         runCase<float>(s, row, c);
                                                     }
                                                 })
                        ->MinTime(0.05)
                        ->Repetitions(kRepetitions)
                        ->ReportAggregatesOnly(true);
                }
            }
        }
    }
}

} // namespace
} // namespace larkvane

int main(int argc, char** argv) {
    larkvane::registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    larkvane::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
