#include "Measurement.h"

#include "ToneAnalysis.h"
#include "tools/host/PluginHost.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace larkvane::analyze {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr int kBlockFrames = 512;
constexpr double kLowestFrequency = 20.0;
constexpr double kHighestFrequency = 20000.0;
constexpr double kTransferFrequency = 1000.0;
constexpr double kTransferLowestDbfs = -60.0;
constexpr double kTransferHighestDbfs = 12.0;
// Long enough for the compressor's gain and the slowest speaker poles to come to rest.
constexpr double kPreRollSeconds = 0.3;
constexpr double kResponseSettleSeconds = 0.03;
constexpr double kNoteSettleSeconds = 0.3;
constexpr double kStepSettleSeconds = 0.2;

// Plays one continuous tone per step into both inputs and keeps the left output. The phase runs
// on across steps, so a step changes only the frequency or level and the filters settle quickly.
class ToneDriver {
  public:
    ToneDriver(host::PluginHost& plugin, const MeasureOptions& options)
        : plugin_(plugin), rate_(options.sampleRate), doublePath_(options.doublePath) {
        plugin_.start(rate_, kBlockFrames);
    }

    std::vector<double> play(const TonePlan& plan, double amplitude, double settleSeconds) {
        const double omega = kTwoPi * plan.frequency / rate_;
        const auto settle = static_cast<std::size_t>(std::ceil(settleSeconds * rate_));
        std::vector<double> captured;
        captured.reserve(plan.frames);
        const std::size_t total = settle + plan.frames;
        for (std::size_t done = 0; done < total;) {
            const std::size_t count = std::min<std::size_t>(kBlockFrames, total - done);
            for (std::size_t i = 0; i < count; ++i) {
                const double n = static_cast<double>(done + i);
                input_[i] = amplitude * std::sin(phase_ + omega * n);
            }
            runBlock(count);
            for (std::size_t i = 0; i < count; ++i) {
                if (done + i >= settle) {
                    captured.push_back(output_[i]);
                }
            }
            done += count;
        }
        phase_ = std::fmod(phase_ + omega * static_cast<double>(total), kTwoPi);
        return captured;
    }

  private:
    void runBlock(std::size_t count) {
        const auto frames = static_cast<int32_t>(count);
        if (doublePath_) {
            double* in[2] = {input_, input_};
            double* out[2] = {output_, right_};
            plugin_.process(in, out, frames);
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            inputFloat_[i] = static_cast<float>(input_[i]);
        }
        float* in[2] = {inputFloat_, inputFloat_};
        float* out[2] = {outputFloat_, rightFloat_};
        plugin_.process(in, out, frames);
        for (std::size_t i = 0; i < count; ++i) {
            output_[i] = outputFloat_[i];
        }
    }

    host::PluginHost& plugin_;
    float rate_;
    bool doublePath_;
    double phase_ = 0.0;
    double input_[kBlockFrames] = {};
    double output_[kBlockFrames] = {};
    double right_[kBlockFrames] = {};
    float inputFloat_[kBlockFrames] = {};
    float outputFloat_[kBlockFrames] = {};
    float rightFloat_[kBlockFrames] = {};
};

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

std::vector<ResponsePoint> measureResponse(host::PluginHost& plugin,
                                           const MeasureOptions& options) {
    ToneDriver driver(plugin, options);
    const double amplitude = std::pow(10.0, options.responseLevelDbfs / 20.0);
    const double rate = options.sampleRate;
    const double top = std::min(kHighestFrequency, rate * 0.475); // clear of Nyquist
    const double octaves = std::log2(kHighestFrequency / kLowestFrequency);
    const int steps = static_cast<int>(std::round(octaves * options.stepsPerOctave));
    std::vector<ResponsePoint> points;
    for (int k = 0; k <= steps; ++k) {
        const double step =
            std::pow(kHighestFrequency / kLowestFrequency, static_cast<double>(k) / steps);
        // pow may land a hair above the top; the last step is meant to be 20 kHz itself.
        const double wanted = std::min(kLowestFrequency * step, kHighestFrequency);
        if (wanted > top) {
            break;
        }
        const TonePlan plan = planTone(wanted, rate, 4, 0.04);
        const double settle =
            (k == 0 ? kPreRollSeconds : kResponseSettleSeconds) + 3.0 / plan.frequency;
        const ToneLevels levels = measureTone(driver.play(plan, amplitude, settle), plan);
        points.push_back(
            {plan.frequency, toDecibels(levels.fundamental) - options.responseLevelDbfs});
    }
    return points;
}

TransferPoint transferPoint(double level, const ToneLevels& levels) {
    TransferPoint p;
    p.inputDbfs = level;
    p.outputDbfs = toDecibels(levels.fundamental);
    p.thdPercent = levels.fundamental > 0.0 ? 100.0 * levels.harmonics / levels.fundamental : 0.0;
    p.residualRmsDbfs = toDecibels(levels.residualRms);
    return p;
}

// One tone rising in 1 dB steps, each held until the gain has come to rest again.
std::vector<TransferPoint> measureSweep(host::PluginHost& plugin, const MeasureOptions& options) {
    ToneDriver driver(plugin, options);
    const TonePlan plan = planTone(kTransferFrequency, options.sampleRate, 20, 0.05);
    std::vector<TransferPoint> points;
    for (double level = kTransferLowestDbfs; level <= kTransferHighestDbfs; level += 1.0) {
        const double settle = level == kTransferLowestDbfs ? kPreRollSeconds : kStepSettleSeconds;
        const double amplitude = std::pow(10.0, level / 20.0);
        points.push_back(
            transferPoint(level, measureTone(driver.play(plan, amplitude, settle), plan)));
    }
    return points;
}

// Every level is a note of its own, played from silence into a fresh instance: around full
// scale the compressor's gain has more than one resting point, and a sweep from level to level
// would show the one its history led to rather than the one a note finds.
bool measureTransfer(const std::string& modulePath,
                     const std::vector<text::Assignment>& assignments,
                     const MeasureOptions& options, std::vector<TransferPoint>& points,
                     std::string& error) {
    const TonePlan plan = planTone(kTransferFrequency, options.sampleRate, 20, 0.05);
    points.clear();
    for (double level = kTransferLowestDbfs; level <= kTransferHighestDbfs; level += 1.0) {
        auto plugin = loadWithSetting(modulePath, assignments, error);
        if (!plugin) {
            return false;
        }
        ToneDriver driver(*plugin, options);
        const double amplitude = std::pow(10.0, level / 20.0);
        const ToneLevels levels =
            measureTone(driver.play(plan, amplitude, kNoteSettleSeconds), plan);
        points.push_back(transferPoint(level, levels));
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
    result.response = measureResponse(*plugin, options);

    if (!measureTransfer(modulePath, assignments, options, result.transfer, error)) {
        return false;
    }
    plugin = loadWithSetting(modulePath, assignments, error);
    if (!plugin) {
        return false;
    }
    result.sweep = measureSweep(*plugin, options);
    return true;
}

} // namespace larkvane::analyze
