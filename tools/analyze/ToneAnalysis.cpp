/*
 * Plans a test tone and measures its level, harmonics and residual in a recorded response.
 * planTone picks a frequency that fits whole cycles into the span, and measureTone relies on that
 * fit to separate components by plain correlation. The signal must therefore be as long as the
 * plan's frames, or the components leak into each other.
 */
#include "ToneAnalysis.h"

#include <algorithm>
#include <cmath>

namespace larkvane::analyze {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr int kHighestHarmonic = 20;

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
    // The tables hold one cycle over n entries, and stepping by cycles modulo n reads the wanted
    // tone from them: with n 8 and cycles 3 the indices run 0, 3, 6, 1, 4. Integer steps gather no
    // phase error.
    for (std::size_t i = 0; i < n; ++i) {
        re += signal[i] * cosTable[index];
        im += signal[i] * sinTable[index];
        index = (index + cycles) % n;
    }
    // A cosine of amplitude A correlates to A times n/2, so 2/n brings back the peak amplitude.
    const double scale = 2.0 / static_cast<double>(n);
    return {re * scale, im * scale};
}
} // namespace

TonePlan planTone(double wantedFrequency, double sampleRate, int minCycles, double minSeconds) {
    const double byTime = std::ceil(wantedFrequency * minSeconds);
    const int cycles = std::max(minCycles, static_cast<int>(byTime));
    // A span has whole frames, so the frequency is adjusted to fit: 10 cycles of 7000 Hz at 48000
    // Hz need 68.57 frames, rounded to 69, and the tone played is about 6956.5 Hz.
    const double frames = std::round(cycles * sampleRate / wantedFrequency);
    TonePlan plan;
    plan.cycles = cycles;
    plan.frames = static_cast<std::size_t>(frames);
    plan.frequency = cycles * sampleRate / frames;
    return plan;
}

ToneLevels measureTone(const std::vector<double>& signal, const TonePlan& plan) {
    const std::size_t n = signal.size();
    std::vector<double> cosTable(n);
    std::vector<double> sinTable(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = kTwoPi * static_cast<double>(i) / static_cast<double>(n);
        cosTable[i] = std::cos(angle);
        sinTable[i] = std::sin(angle);
    }
    const auto cycles = static_cast<std::size_t>(plan.cycles);

    ToneLevels levels{};
    const Component f = component(signal, cosTable, sinTable, cycles);
    levels.fundamental = f.amplitude();
    double harmonicPower = 0.0;
    // Harmonics must stay below half the sample rate: with 10 cycles in 69 frames only the second
    // and third count, as 2*4*10 exceeds 69.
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

double toDecibels(double amplitude) {
    // Written as a negated test so that NaN also gives the floor.
    if (!(amplitude > 0.0)) {
        return kSilenceDecibels;
    }
    return std::max(20.0 * std::log10(amplitude), kSilenceDecibels);
}

} // namespace larkvane::analyze
