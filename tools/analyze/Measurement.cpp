#include "Measurement.h"

#include "ToneAnalysis.h"
#include "tools/host/PluginHost.h"

#include <algorithm>
#include <memory>

namespace larkvane::analyze {

namespace {
// The module, loaded through its exported entry, as the tones' target.
class ModuleTarget : public ToneTarget {
  public:
    explicit ModuleTarget(host::PluginHost& plugin) : plugin_(plugin) {}
    void start(float sampleRate, int32_t maxBlockFrames) override {
        plugin_.start(sampleRate, maxBlockFrames);
    }
    void process(float** inputs, float** outputs, int32_t frames) override {
        plugin_.process(inputs, outputs, frames);
    }
    void process(double** inputs, double** outputs, int32_t frames) override {
        plugin_.process(inputs, outputs, frames);
    }

  private:
    host::PluginHost& plugin_;
};

TonePlanOptions planOptions(const MeasureOptions& options) {
    TonePlanOptions plan;
    plan.sampleRate = options.sampleRate;
    plan.doublePath = options.doublePath;
    plan.responseLevelDbfs = options.responseLevelDbfs;
    plan.stepsPerOctave = options.stepsPerOctave;
    return plan;
}

// Returns null with `error` filled when loading fails. The assignments are sent in list order, so
// a later one for the same parameter comes last.
std::unique_ptr<host::PluginHost> loadWithSetting(const std::string& modulePath,
                                                  const std::vector<text::Assignment>& assignments,
                                                  std::string& error) {
    auto plugin = host::PluginHost::load(modulePath, error);
    if (plugin) {
        // As sent: the plug-in limits what it uses.
        for (const text::Assignment& a : assignments) {
            plugin->setParameter(a.index, a.value);
        }
    }
    return plugin;
}

// Every level is a note of its own, played from silence into a fresh instance: around full
// scale the compressor's gain has more than one resting point, and a sweep from level to level
// would show the one its history led to rather than the one a note finds.
bool measureTransfer(const std::string& modulePath,
                     const std::vector<text::Assignment>& assignments,
                     const TonePlanOptions& options, std::vector<TransferPoint>& points,
                     std::string& error) {
    points.clear();
    for (const double level : transferLevels(options)) {
        auto plugin = loadWithSetting(modulePath, assignments, error);
        if (!plugin) {
            return false;
        }
        ModuleTarget target(*plugin);
        points.push_back(measureNote(target, level, options, kLibraryMaths));
    }
    return true;
}
} // namespace

bool measureSetting(const std::string& modulePath, const std::vector<text::Assignment>& assignments,
                    const MeasureOptions& options, MeasuredSetting& result, std::string& error) {
    auto plugin = loadWithSetting(modulePath, assignments, error);
    if (!plugin) {
        return false;
    }
    result.names.clear();
    result.displays.clear();
    result.values.clear();
    for (int i = 0; i < plugin->parameterCount(); ++i) {
        result.names.push_back(plugin->parameterName(i));
        result.displays.push_back(plugin->parameterDisplay(i));
        result.values.push_back(plugin->getParameter(i));
    }
    result.figures.reset();
    if (options.larkvaneFigures && result.values.size() == kParameterCount) {
        ParameterValues values{};
        std::copy(result.values.begin(), result.values.end(), values.begin());
        result.figures = deriveFigures(values, options.sampleRate);
    }
    const TonePlanOptions plan = planOptions(options);
    ModuleTarget responseTarget(*plugin);
    result.response = measureResponse(responseTarget, plan, kLibraryMaths);

    if (!measureTransfer(modulePath, assignments, plan, result.transfer, error)) {
        return false;
    }
    plugin = loadWithSetting(modulePath, assignments, error);
    if (!plugin) {
        return false;
    }
    ModuleTarget sweepTarget(*plugin);
    result.sweep = measureSweep(sweepTarget, plan, kLibraryMaths);
    return true;
}

} // namespace larkvane::analyze
