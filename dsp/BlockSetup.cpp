#include "BlockCoefficients.h"

#include "math/Power.h"
#include "math/Rounding.h"

#include <cmath>

namespace larkvane {

namespace {
constexpr double kInverse44100 = 2.2675736961451248e-05; // the double nearest to 1/44100
// 0.9 / rateScale rises as the rate falls; past the golden ratio (below 24529.8 Hz) the sections
// would grow without bound. The limit keeps them damped and first applies below 0.9 / 1.6 x 44100
// = 24806.25 Hz: every rate from there up keeps its coefficient.
constexpr double kMaxStageCoef = 1.6;
// x^y for a parameter x (a float value in 0..1) and a rate-dependent y, correctly rounded. At
// the rate 44100 Hz y is 1 or 4, with exact shortcuts: x itself, and the fourth power of a float.
double exactPower(double x, double y) {
    if (y == 1.0) {
        return x;
    }
    if (y == 4.0) {
        return math::fourthPowerOfFloat(static_cast<float>(x));
    }
    return math::correctlyRoundedPow(x, y);
}

double cachedPower(CachedPower& cache, double x, double y) {
    const uint64_t xBits = math::bitsOf(x);
    const uint64_t yBits = math::bitsOf(y);
    if (cache.xBits != xBits || cache.yBits != yBits) {
        cache.value = exactPower(x, y);
        cache.xBits = xBits;
        cache.yBits = yBits;
    }
    return cache.value;
}

} // namespace

double limitParameter(float value) {
    // fmin(fmax(v, 0.0), 1.0), NaN reading as 0.0, but a -0.0 (within the range) passes with its
    // sign on every platform: fmax may return either zero.
    const double v = value;
    if (v >= 0.0) {
        return std::fmin(v, 1.0);
    }
    return 0.0;
}

double usableSampleRate(float sampleRate) {
    if (std::isfinite(sampleRate) && sampleRate > 0.0f) {
        return sampleRate;
    }
    return kDefaultSampleRate;
}

BlockCoefficients makeBlockCoefficients(const ParameterValues& parameters, float sampleRate) {
    SetupPowers fresh{};
    return makeBlockCoefficients(parameters, sampleRate, fresh);
}

BlockCoefficients makeBlockCoefficients(const ParameterValues& parameters, float sampleRate,
                                        SetupPowers& powers) {
    const double compres = limitParameter(parameters[kCompres]);
    const double presnce = limitParameter(parameters[kPresnce]);
    const double high = limitParameter(parameters[kHigh]);
    const double mid = limitParameter(parameters[kMid]);
    const double low = limitParameter(parameters[kLow]);
    const double sub = limitParameter(parameters[kSub]);
    const double hSpeakr = limitParameter(parameters[kHSpeakr]);
    const double lSpeakr = limitParameter(parameters[kLSpeakr]);
    const double speed = limitParameter(parameters[kSpeed]);
    const double output = limitParameter(parameters[kOutput]);

    BlockCoefficients c{};
    c.rateScale = usableSampleRate(sampleRate) * kInverse44100;
    // compres holds a float's value: the cube and the square round once, as a correct pow does.
    c.stageCount = static_cast<int32_t>(math::cubeOfFloat(static_cast<float>(compres)) * 20.0);
    c.threshold = 1.0 - math::square(compres * 0.9);

    double* g = c.bandGain;
    g[0] = std::sqrt(presnce + presnce);
    g[2] = std::sqrt(high + high);
    g[4] = std::sqrt(mid + mid);
    g[6] = std::sqrt(low + low);
    g[8] = std::sqrt(sub + sub);
    g[1] = (g[2] + g[0]) * 0.5;
    g[3] = (g[2] + g[4]) * 0.5;
    g[5] = (g[6] + g[4]) * 0.5;
    g[7] = (g[6] + g[8]) * 0.5;
    g[9] = g[8];

    c.highCoef = cachedPower(powers.high, hSpeakr, c.rateScale);
    c.lowCoef = cachedPower(powers.low, lSpeakr, c.rateScale + 3.0);
    c.speedScale = (speed * 180.0 + 20.0) * c.rateScale;
    c.outputGain = output;
    c.highPoles = c.highCoef * 32.0 + 3.0;
    c.lowPoles = c.lowCoef * 32.0 + 3.0;
    c.stageCoef = std::fmin(0.9 / c.rateScale, kMaxStageCoef);
    return c;
}

} // namespace larkvane
