/*
 * Sends sine tones through a stereo target and finds their levels by correlating the output with
 * sine and cosine tables. For each point a tone is planned, a ToneDriver plays it past its
 * settling time, and measureTone analyses the captured span. The driver starts its target when
 * constructed and carries the phase from one tone to the next, so a response or a sweep uses one
 * driver throughout, while a single note gets its own. Cancelling drops the tone in progress and
 * keeps the points already finished.
 */
#include "ToneMeasurement.h"

#include <algorithm>
#include <cmath>

namespace larkvane {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr int kHighestHarmonic = 20;
constexpr int kBlockFrames = 512;
constexpr double kLowestFrequency = 20.0;
constexpr double kHighestFrequency = 20000.0;
constexpr double kTransferFrequency = 1000.0;
constexpr double kTransferLowestDbfs = -60.0;
constexpr double kTransferHighestDbfs = 12.0;

struct Component {
    double cosine; // peak amplitude of the cosine part
    double sine;
    double amplitude() const { return std::sqrt(cosine * cosine + sine * sine); }
};

// The component that makes `cycles` whole cycles over the span.
Component component(const std::vector<double>& signal, const std::vector<double>& cosTable,
                    const std::vector<double>& sinTable, std::size_t cycles) {
    const std::size_t n = signal.size();
    double re = 0.0;
    double im = 0.0;
    std::size_t index = 0;
    for (std::size_t i = 0; i < n; ++i) {
        re += signal[i] * cosTable[index];
        im += signal[i] * sinTable[index];
        // The tables hold one full circle in n steps, so stepping by `cycles` modulo n serves any
        // whole-cycle frequency without new sines. With n = 8 and 3 cycles the indices run 0, 3,
        // 6, 1, 4 and so on.
        index = (index + cycles) % n;
    }
    // Over whole cycles below Nyquist a squared sine or cosine sums to n / 2, so 2 / n turns the
    // sums into peak amplitudes.
    const double scale = 2.0 / static_cast<double>(n);
    return {re * scale, im * scale};
}

bool cancelled(ToneCancel cancel) {
    // Relaxed order is enough because only the flag itself is read. A null pointer means the run
    // cannot be cancelled.
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// Plays one continuous tone per step into both inputs and keeps the left output. The phase runs
// on across steps, so a step changes only the frequency or level and the filters settle quickly.
class ToneDriver {
  public:
    ToneDriver(ToneTarget& target, const TonePlanOptions& options, const ToneMaths& maths,
               ToneCancel cancel = nullptr)
        : target_(target), rate_(options.sampleRate), doublePath_(options.doublePath),
          maths_(maths), cancel_(cancel) {
        // The block size announced here is the largest that play ever passes on.
        target_.start(rate_, kBlockFrames);
    }

    std::vector<double> play(const TonePlan& plan, double amplitude, double settleSeconds) {
        const double omega = kTwoPi * plan.frequency / rate_;
        // Rounded up, so the settling time is not cut short by a fraction of a frame.
        const auto settle = static_cast<std::size_t>(std::ceil(settleSeconds * rate_));
        std::vector<double> captured;
        captured.reserve(plan.frames);
        const std::size_t total = settle + plan.frames;
        // A cancelled run stops within a block; what it captured is then thrown away.
        for (std::size_t done = 0; done < total && !cancelled(cancel_);) {
            const std::size_t count = std::min<std::size_t>(kBlockFrames, total - done);
            for (std::size_t i = 0; i < count; ++i) {
                const double n = static_cast<double>(done + i);
                // The angle is computed from the frame number rather than by adding omega
                // repeatedly, which would let rounding errors build up over a long tone.
                input_[i] = amplitude * maths_.sin(phase_ + omega * n);
            }
            runBlock(count);
            for (std::size_t i = 0; i < count; ++i) {
                // The end of settling may fall inside a block, so each frame is tested. A full run
                // captures exactly plan.frames samples.
                if (done + i >= settle) {
                    captured.push_back(output_[i]);
                }
            }
            done += count;
        }
        // The phase moves on by settling and span together, to where the next tone must begin to
        // join without a jump. Reducing it modulo a turn keeps it small and precise.
        phase_ = std::fmod(phase_ + omega * static_cast<double>(total), kTwoPi);
        return captured;
    }

  private:
    void runBlock(std::size_t count) {
        const auto frames = static_cast<int32_t>(count);
        if (doublePath_) {
            // Both channels read the same input buffer, but each needs an output of its own. The
            // right output is discarded.
            double* in[2] = {input_, input_};
            double* out[2] = {output_, right_};
            target_.process(in, out, frames);
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            inputFloat_[i] = static_cast<float>(input_[i]);
        }
        float* in[2] = {inputFloat_, inputFloat_};
        float* out[2] = {outputFloat_, rightFloat_};
        target_.process(in, out, frames);
        for (std::size_t i = 0; i < count; ++i) {
            output_[i] = outputFloat_[i];
        }
    }

    ToneTarget& target_;
    float rate_;
    bool doublePath_;
    const ToneMaths& maths_;
    ToneCancel cancel_;
    double phase_ = 0.0;
    double input_[kBlockFrames] = {};
    double output_[kBlockFrames] = {};
    double right_[kBlockFrames] = {};
    float inputFloat_[kBlockFrames] = {};
    float outputFloat_[kBlockFrames] = {};
    float rightFloat_[kBlockFrames] = {};
};

TransferPoint transferPoint(double level, const ToneLevels& levels, const ToneMaths& maths) {
    TransferPoint p;
    p.inputDbfs = level;
    p.outputDbfs = toDecibels(levels.fundamental, maths);
    // A silent fundamental would divide by zero, so its distortion is reported as 0.
    p.thdPercent = levels.fundamental > 0.0 ? 100.0 * levels.harmonics / levels.fundamental : 0.0;
    p.residualRmsDbfs = toDecibels(levels.residualRms, maths);
    return p;
}

TonePlan transferPlan(const TonePlanOptions& options) {
    return planTone(kTransferFrequency, options.sampleRate, options.transferMinCycles,
                    options.transferMinSeconds);
}
} // namespace

// The cycle count is fixed first, then the span is rounded to whole frames and the frequency
// adjusted to fit it exactly. Asking for 440 Hz at 44100 Hz with at least 4 cycles and 0.04 s
// gives 18 cycles, 1804 frames and about 440.02 Hz.
TonePlan planTone(double wantedFrequency, double sampleRate, int minCycles, double minSeconds) {
    const double byTime = std::ceil(wantedFrequency * minSeconds);
    const int cycles = std::max(minCycles, static_cast<int>(byTime));
    const double frames = std::round(cycles * sampleRate / wantedFrequency);
    TonePlan plan;
    plan.cycles = cycles;
    plan.frames = static_cast<std::size_t>(frames);
    plan.frequency = cycles * sampleRate / frames;
    return plan;
}

ToneLevels measureTone(const std::vector<double>& signal, const TonePlan& plan,
                       const ToneMaths& maths) {
    const std::size_t n = signal.size();
    std::vector<double> cosTable(n);
    std::vector<double> sinTable(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = kTwoPi * static_cast<double>(i) / static_cast<double>(n);
        cosTable[i] = maths.cos(angle);
        sinTable[i] = maths.sin(angle);
    }
    const auto cycles = static_cast<std::size_t>(plan.cycles);

    ToneLevels levels{};
    const Component f = component(signal, cosTable, sinTable, cycles);
    levels.fundamental = f.amplitude();
    double harmonicPower = 0.0;
    // Harmonic h makes h * cycles cycles in n frames and lies below Nyquist only while twice that
    // is less than n. With 50 cycles in 2205 frames even the twentieth passes, as 2000 < 2205.
    for (std::size_t h = 2; h <= kHighestHarmonic && 2 * h * cycles < n; ++h) {
        const double a = component(signal, cosTable, sinTable, h * cycles).amplitude();
        harmonicPower += a * a;
    }
    levels.harmonics = std::sqrt(harmonicPower);

    // Subtracting the fitted tone sample by sample keeps a quiet residual exact under a loud tone.
    double sum = 0.0;
    for (double x : signal) {
        sum += x;
    }
    // Taking the mean out keeps a DC offset from counting as residual; the harmonics do stay in
    // it.
    const double mean = sum / static_cast<double>(n);
    double residualPower = 0.0;
    std::size_t index = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = signal[i] - mean - (f.cosine * cosTable[index] + f.sine * sinTable[index]);
        residualPower += r * r;
        index = (index + cycles) % n;
    }
    levels.residualRms = std::sqrt(residualPower / static_cast<double>(n));
    return levels;
}

double toDecibels(double amplitude, const ToneMaths& maths) {
    // Written as a negation so that NaN also lands on the floor.
    if (!(amplitude > 0.0)) {
        return kSilenceDecibels;
    }
    return std::max(maths.decibels(amplitude), kSilenceDecibels);
}

std::vector<ResponsePoint> measureResponse(ToneTarget& target, const TonePlanOptions& options,
                                           const ToneMaths& maths, ToneCancel cancel) {
    ToneDriver driver(target, options, maths, cancel);
    const double amplitude = maths.pow(10.0, options.responseLevelDbfs / 20.0);
    const double rate = options.sampleRate;
    const double top = std::min(kHighestFrequency, rate * 0.475); // clear of Nyquist
    const double octaves = maths.log2(kHighestFrequency / kLowestFrequency);
    // 20 Hz to 20 kHz is about 9.97 octaves, so 12 steps per octave round to 120 steps and 121
    // tones, both ends included.
    const int steps = static_cast<int>(std::round(octaves * options.stepsPerOctave));
    std::vector<ResponsePoint> points;
    for (int k = 0; k <= steps && !cancelled(cancel); ++k) {
        const double step =
            maths.pow(kHighestFrequency / kLowestFrequency, static_cast<double>(k) / steps);
        // pow may land a hair above the top; the last step is meant to be 20 kHz itself.
        const double wanted = std::min(kLowestFrequency * step, kHighestFrequency);
        // The frequencies only rise, so the first one above the limit ends the run.
        if (wanted > top) {
            break;
        }
        const TonePlan plan =
            planTone(wanted, rate, options.responseMinCycles, options.responseMinSeconds);
        // The first tone starts from rest and gets the longer pre-roll. The part counted in
        // periods matters at the low end: 3 periods at 20 Hz add 0.15 s.
        const double settle = (k == 0 ? options.preRollSeconds : options.responseSettleSeconds) +
                              options.responseSettleCycles / plan.frequency;
        const std::vector<double> captured = driver.play(plan, amplitude, settle);
        // This must come before measureTone: a cancelled capture can be shorter than the plan, and
        // its cycle count would no longer fit.
        if (cancelled(cancel)) {
            break;
        }
        const ToneLevels levels = measureTone(captured, plan, maths);
        points.push_back(
            {plan.frequency, toDecibels(levels.fundamental, maths) - options.responseLevelDbfs});
    }
    return points;
}

std::vector<double> transferLevels(const TonePlanOptions& options) {
    std::vector<double> levels;
    // A step of zero, below zero or NaN would keep the loop from ending, so 1 dB replaces it. That
    // step gives 73 levels.
    const double step = options.transferStepDb > 0.0 ? options.transferStepDb : 1.0;
    for (double level = kTransferLowestDbfs; level <= kTransferHighestDbfs; level += step) {
        levels.push_back(level);
    }
    return levels;
}

TransferPoint measureNote(ToneTarget& fresh, double level, const TonePlanOptions& options,
                          const ToneMaths& maths) {
    const TonePlan plan = transferPlan(options);
    ToneDriver driver(fresh, options, maths);
    const double amplitude = maths.pow(10.0, level / 20.0);
    const ToneLevels levels =
        measureTone(driver.play(plan, amplitude, options.noteSettleSeconds), plan, maths);
    return transferPoint(level, levels, maths);
}

std::vector<TransferPoint> measureSweep(ToneTarget& target, const TonePlanOptions& options,
                                        const ToneMaths& maths, ToneCancel cancel) {
    ToneDriver driver(target, options, maths, cancel);
    const TonePlan plan = transferPlan(options);
    std::vector<TransferPoint> points;
    for (const double level : transferLevels(options)) {
        // The exact comparison works because the first level is this very constant, before any
        // step is added.
        const double settle =
            level == kTransferLowestDbfs ? options.preRollSeconds : options.stepSettleSeconds;
        const double amplitude = maths.pow(10.0, level / 20.0);
        const std::vector<double> captured = driver.play(plan, amplitude, settle);
        if (cancelled(cancel)) {
            break;
        }
        points.push_back(transferPoint(level, measureTone(captured, plan, maths), maths));
    }
    return points;
}

} // namespace larkvane
