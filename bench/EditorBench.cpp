// The editor's costs: a full redraw at scale 1 and 2, an idle call and draw with nothing
// changed (what an open editor costs at the host's idle rate), one control's change, and the
// curves of a setting measured from the engine.
#include "core/FactoryPresets.h"
#include "editor/Curves.h"
#include "editor/Editor.h"

#include <benchmark/benchmark.h>

namespace {

using namespace larkvane;
using namespace larkvane::editor;

class Values : public EditorHost {
  public:
    std::array<float, kParameterCount> values = tableDefaults();
    float parameterValue(int index) const override { return values.at(index); }
    void beginEdit(int) override {}
    void performEdit(int index, float value) override { values.at(index) = value; }
    void endEdit(int) override {}
};

void fullRedraw(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    Values host;
    Editor editor(host, nullptr, scale);
    editor.computeCurvesNow();
    for (auto _ : state) {
        // A new scale is a new layout: everything is drawn again.
        editor.setScale(scale);
        benchmark::DoNotOptimize(editor.draw());
    }
    state.counters["pixels"] = static_cast<double>(editor.width()) * editor.height();
}
BENCHMARK(fullRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void idleWithNothingChanged(benchmark::State& state) {
    Values host;
    Editor editor(host, nullptr);
    editor.computeCurvesNow();
    editor.idle();
    editor.draw();
    for (auto _ : state) {
        editor.idle();
        benchmark::DoNotOptimize(editor.draw());
    }
}
BENCHMARK(idleWithNothingChanged)->Unit(benchmark::kMicrosecond);

// One value moved by the host, as automation moves it: its control is drawn again (the curves
// follow from the worker later, not timed here).
void oneControlChanged(benchmark::State& state) {
    Values host;
    Editor editor(host, nullptr);
    editor.computeCurvesNow();
    editor.idle();
    editor.draw();
    bool up = false;
    for (auto _ : state) {
        host.values[kMid] = up ? 0.6f : 0.55f;
        up = !up;
        editor.idle();
        benchmark::DoNotOptimize(editor.draw());
    }
}
BENCHMARK(oneControlChanged)->Unit(benchmark::kMicrosecond);

void curves(benchmark::State& state) {
    const ParameterValues values = kFactoryPresets[static_cast<std::size_t>(state.range(0))].values;
    for (auto _ : state) {
        benchmark::DoNotOptimize(measureCurves(values));
    }
    state.SetLabel(kFactoryPresets[static_cast<std::size_t>(state.range(0))].slug);
}
BENCHMARK(curves)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The heaviest setting the engine runs: every compressor stage.
void curvesAtFullCompression(benchmark::State& state) {
    ParameterValues values = tableDefaults();
    values[kCompres] = 1.0f;
    values[kHSpeakr] = 1.0f;
    values[kLSpeakr] = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(measureCurves(values));
    }
}
BENCHMARK(curvesAtFullCompression)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
