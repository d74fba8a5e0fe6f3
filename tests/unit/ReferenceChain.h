/*
 * Computes the expected output of the chain one stereo frame at a time. setUp turns parameters and
 * sample rate into Coefficients; Stereo::frame then conditions each input, sends it through the
 * compressor stages and the cabinet, and dithers float output. All memory lives in Channel and the
 * two random states, so frames must run in order on one Stereo. The order of operations within
 * expressions decides the last bit and must stay as written.
 */
#pragma once

// A second, deliberately plain transcription of the per-sample chain, written apart from the
// engine so the two can be compared bit for bit. The section-0 coefficient here is always
// 0.9 / rateScale, without the engine's low-rate limit. sin and pow are correctly rounded, the
// general pow for all four powers.

#include "dsp/ParameterIndex.h"
#include "dsp/math/Power.h"
#include "dsp/math/Sine.h"

#include <cmath>
#include <cstdint>

namespace larkvane::reference {

struct Coefficients {
    double rateScale, threshold, stageCoef, speedScale, highCoef, highPoles, lowCoef, lowPoles,
        outputGain;
    int32_t stageCount;
    double band[10];
};

// The stages each have their own filter memories but share gain and rate, so each stage starts
// from what the previous one left. Coefficients of at most 1 need 35 poles, which fit in the 37
// entries.
struct Channel {
    double stageA[20][9] = {};
    double stageB[20][9] = {};
    double highA[37] = {}, highB[37] = {}, lowA[37] = {}, lowB[37] = {};
    double gain = 1.0;
    double rate = 100.0;
};

inline Coefficients setUp(const ParameterValues& p, float sampleRate) {
    Coefficients c{};
    const double compres = p[kCompres];
    c.rateScale = static_cast<double>(sampleRate) * 2.2675736961451248e-05;
    // The cast truncates: compres 0.9 gives 14.58, so 14 stages.
    c.stageCount = static_cast<int32_t>(math::correctlyRoundedPow(compres, 3.0) * 20.0);
    // The factor 0.9 keeps the threshold at 0.19 or more for compres up to 1; stage divides by it.
    c.threshold = 1.0 - math::correctlyRoundedPow(compres * 0.9, 2.0);
    const double presnce = p[kPresnce], high = p[kHigh], mid = p[kMid], low = p[kLow],
                 sub = p[kSub];
    // A setting of 0.5 gives a band gain of 1. Odd bands average their neighbours, so the even
    // ones come first.
    c.band[0] = std::sqrt(presnce + presnce);
    c.band[2] = std::sqrt(high + high);
    c.band[4] = std::sqrt(mid + mid);
    c.band[6] = std::sqrt(low + low);
    c.band[8] = std::sqrt(sub + sub);
    c.band[1] = (c.band[2] + c.band[0]) * 0.5;
    c.band[3] = (c.band[2] + c.band[4]) * 0.5;
    c.band[5] = (c.band[6] + c.band[4]) * 0.5;
    c.band[7] = (c.band[6] + c.band[8]) * 0.5;
    c.band[9] = c.band[8];
    c.highCoef = math::correctlyRoundedPow(static_cast<double>(p[kHSpeakr]), c.rateScale);
    c.lowCoef = math::correctlyRoundedPow(static_cast<double>(p[kLSpeakr]), c.rateScale + 3.0);
    c.speedScale = (static_cast<double>(p[kSpeed]) * 180.0 + 20.0) * c.rateScale;
    c.outputGain = p[kOutput];
    c.highPoles = c.highCoef * 32.0 + 3.0;
    c.lowPoles = c.lowCoef * 32.0 + 3.0;
    c.stageCoef = 0.9 / c.rateScale;
    return c;
}

// Nine filters in series each split off the faster part of the signal, weighted by its band gain.
// With all gains at 1 the parts add up to the input again, apart from rounding.
inline double stage(double x, double* A, double* B, Channel& ch, const Coefficients& k) {
    double c = k.stageCoef;
    double acc = 0.0;
    double u = x;
    for (int s = 0; s < 9; ++s) {
        if (s > 0) {
            c = c * 0.618033988749894;
        }
        const double a = A[s];
        double b = B[s];
        b = (u - a) * c + b * (1.0 - c);
        B[s] = b;
        const double m = (b * c + a) * (1.0 - c);
        const double y = m + c * u;
        A[s] = m + y * c;
        acc = (u - y) * k.band[s] + acc;
        u = y;
    }
    const double total = k.band[9] * u + acc;

    const double g = ch.gain, r = ch.rate, t = k.threshold;
    const double v = total * (g / t);
    if (std::fabs(v) > t) {
        // With t = 0.7084, g = 1, r = 100 and |v| = 0.8, d is 0.8855 and the gain falls to
        // 0.991145.
        const double d = t / std::fabs(v);
        double h = r * g;
        if (t > d) {
            h = std::fabs(v) * t + h;
        } else {
            h = h - d;
        }
        ch.gain = h / r;
    } else {
        const double q = r * r;
        ch.gain = (((t + 1.1) - std::fabs(v)) + q * g) / q;
    }
    // This also turns a NaN gain into 1, since fmin returns the other operand.
    ch.gain = std::fmax(std::fmin(ch.gain, 1.0), t);
    const double out = (ch.gain * ch.gain) * v;
    // Without output the rate falls by 1 per stage, down to speedScale, which stays above zero as
    // a divisor.
    ch.rate = (std::fabs(out * k.speedScale) + (r - 1.0) * r) / r;
    ch.rate = std::fmax(std::fmin(ch.rate, 2 * k.speedScale), k.speedScale);
    return out;
}

inline double stages(double x, Channel& ch, const Coefficients& k) {
    for (int s = 0; s < k.stageCount; ++s) {
        x = stage(x, ch.stageA[s], ch.stageB[s], ch, k);
    }
    return x;
}

inline double pole(double v, double k, double& A, double& B) {
    const double a = A, b = B;
    const double b2 = (v - a) * k + (1.0 - k) * b;
    B = b2;
    const double w = (k * b2 + a) * (1.0 - k);
    const double v2 = w + v * k;
    A = w + v2 * k;
    return v2;
}

inline double cabinet(double x, Channel& ch, const Coefficients& k) {
    // The sine peaks at the clamp's edges, so louder input stays at 1 or -1 instead of folding
    // back.
    double s =
        math::correctlyRoundedSin(std::fmin(std::fmax(x, -1.5707963267948966), 1.5707963267948966));
    if (k.lowPoles > 0) {
        const double inv = 1.0 / k.lowPoles;
        double v = s;
        int j = 0;
        do {
            // Poles run in series and each output is subtracted in part; lowPoles of 23.8 runs 24
            // poles.
            v = pole(v, k.lowCoef, ch.lowA[j], ch.lowB[j]);
            s = s - inv * v;
            ++j;
        } while (k.lowPoles > j);
    }
    if (k.highPoles > 0) {
        int j = 0;
        do {
            s = pole(s, k.highCoef, ch.highA[j], ch.highB[j]);
            ++j;
        } while (k.highPoles > j);
    }
    return s * k.outputGain;
}

// Zero would stay zero for good, so a state must start non-zero.
inline uint32_t step(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// For y = 0.5 and state 1, the step gives 270369, d is about -5.446e-08, and the result rounds to
// 0.49999994.
inline float dither(double y, uint32_t& state) {
    const double f = static_cast<float>(y);
    int e;
    std::frexp(f, &e);
    const double q = static_cast<double>(step(state)) - 2147483647.0;
    const double d = (q * 5.5e-36) * std::pow(2.0, static_cast<double>(e + 62));
    return static_cast<float>(y + d);
}

// One stereo frame as the host sees it: conditioning, both chains, output step.
struct Stereo {
    // The random states have no default; set them before the first frame.
    Channel left, right;
    uint32_t rngL, rngR;

    template <typename Sample>
    void frame(Sample inL, Sample inR, Sample& outL, Sample& outR, const Coefficients& k) {
        double l = inL, r = inR;
        if (std::fabs(l) < 1.18e-23) {
            l = static_cast<double>(rngL) * 1.18e-17;
        }
        if (std::fabs(r) < 1.18e-23) {
            r = static_cast<double>(rngR) * 1.18e-17;
        }
        l = cabinet(stages(l, left, k), left, k);
        r = cabinet(stages(r, right, k), right, k);
        if constexpr (sizeof(Sample) == sizeof(float)) {
            outL = dither(l, rngL);
            outR = dither(r, rngR);
        } else {
            // Double output is not dithered, but the states step all the same, to stay level with
            // the float path.
            step(rngL);
            step(rngR);
            outL = l;
            outR = r;
        }
    }
};

} // namespace larkvane::reference
