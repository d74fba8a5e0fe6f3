/*
 * Turns parameter values into the figures and short texts shown for them. settingFigures runs the
 * engine's block set-up once and copies out what it needs; valueWords then picks the figure that
 * suits a parameter and words it through the text helpers. The figures and the values handed to
 * valueWords must belong to the same setting, or its lines contradict each other.
 */
#include "SoundWords.h"

#include "ParameterText.h"
#include "dsp/BlockCoefficients.h"
#include "dsp/Cabinet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace larkvane {

namespace {
constexpr double kLn2 = 0.6931471805599453;
constexpr double kTwentyOverLn10 = 8.685889638065035; // 20 / ln 10
constexpr double kSqrtHalf = 0.7071067811865476;

// ln(x) for a finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh(s) with
// s = (m - 1)/(m + 1), |s| < 0.172, summed to s^25 (the next term is below 2^-60 of the sum).
double naturalLog(double x) {
    int e = 0;
    double m = std::frexp(x, &e);
    // frexp gives m in [0.5, 1); doubling the small ones centres m on 1, where the series
    // converges fastest. For x = 10, m = 0.625 and e = 4 become 1.25 and 3, so s = 0.25 / 2.25.
    if (m < kSqrtHalf) {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double series = 0.0;
    for (int k = 25; k >= 3; k -= 2) {
        series = (series + 1.0 / k) * s2;
    }
    const double atanh = s + s * series;
    return e * kLn2 + 2.0 * atanh;
}

std::string counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
} // namespace

SettingFigures settingFigures(const ParameterValues& values, float sampleRate) {
    const BlockCoefficients k = makeBlockCoefficients(values, sampleRate);
    SettingFigures f{};
    f.sampleRate = usableSampleRate(sampleRate);
    f.stages = std::clamp<int>(k.stageCount, 0, kMaxStages);
    f.threshold = k.threshold;
    f.lowCutPoles = poleCount(k.lowPoles);
    f.highCutPoles = poleCount(k.highPoles);
    f.outputGain = k.outputGain;
    // The even entries of bandGain belong to the five tone controls; the odd ones between them are
    // averages of their neighbours.
    for (std::size_t band = 0; band < 5; ++band) {
        f.toneGain[band] = k.bandGain[2 * band];
    }
    return f;
}

double decibelsOf(double amplitude) {
    // NaN has to go first, as it would also pass the next test and come out as -inf.
    if (std::isnan(amplitude)) {
        return amplitude;
    }
    if (!(amplitude > 0.0)) {
        return -std::numeric_limits<double>::infinity();
    }
    if (std::isinf(amplitude)) {
        return amplitude;
    }
    return kTwentyOverLn10 * naturalLog(amplitude);
}

std::string decibelText(double amplitude, bool plus) {
    if (!(amplitude > 0.0)) {
        return "off";
    }
    const double db = decibelsOf(amplitude);
    char text[32];
    std::snprintf(text, sizeof text, plus ? "%+.1f dB" : "%.1f dB", db);
    return text;
}

std::string stagesText(int stages) {
    return stages <= 0 ? std::string("no stages") : counted(stages, "stage", "stages");
}

std::string polesText(int poles) {
    return counted(poles, "pole", "poles");
}

std::vector<std::string> valueWords(ParameterIndex index, const SettingFigures& figures,
                                    const ParameterValues& values) {
    switch (index) {
    case kCompres:
        // Without a stage the threshold acts on nothing, so it is left out. Compres at 0.5 gives 2
        // stages and a threshold of 0.7975, worded "2 stages" and "at -2.0 dB".
        if (figures.stages <= 0) {
            return {stagesText(0)};
        }
        return {stagesText(figures.stages), "at " + decibelText(figures.threshold)};
    case kPresnce:
    case kHigh:
    case kMid:
    case kLow:
    case kSub:
        // The subtraction needs the five tone indices to be consecutive, in toneGain's order.
        return {decibelText(figures.toneGain[index - kPresnce], true)};
    case kHSpeakr:
        return {polesText(figures.highCutPoles)};
    case kLSpeakr:
        return {polesText(figures.lowCutPoles)};
    case kOutput:
        return {decibelText(figures.outputGain)};
    case kSpeed:
    default: {
        char text[kDisplayTextChars + 1] = {};
        formatParameterValue(values[index], text, 5);
        return {text};
    }
    }
}

} // namespace larkvane
