#include "FastStereoProcessor.h"

#include "StereoProcessor.h"

#if defined(__x86_64__) || defined(_M_X64)
#define LARKVANE_TWO_LANES 1
#include "PairDither.h"
#include "PairState.h"

#include <cmath>
#endif

namespace larkvane {

#if LARKVANE_TWO_LANES
namespace {

// Each function below is its plain counterpart with the operands in the same order, on both lanes.

inline Pair crossoverSection(Pair u, Pair c, Pair rest, Pair& aEntry, Pair& bEntry) {
    const Pair a = aEntry;
    const Pair b = (u - a) * c + bEntry * rest;
    bEntry = b;
    const Pair m = (b * c + a) * rest;
    const Pair y = m + c * u;
    aEntry = m + y * c;
    return y;
}

inline Pair speakerPole(Pair v, Pair k, Pair rest, Pair& aEntry, Pair& bEntry) {
    const Pair a = aEntry;
    const Pair b = (v - a) * k + rest * bEntry;
    bEntry = b;
    const Pair w = (k * b + a) * rest;
    const Pair out = w + v * k;
    aEntry = w + out * k;
    return out;
}

// Both branches are worked out and the lanes pick theirs. Dividing each candidate by r before
// the choice gives the quotient the taken branch would, and keeps the divisions off the chain.
inline Pair gainComputer(Pair total, Pair& compGain, Pair& compRate, const PairCoefficients& p) {
    const Pair g = compGain;
    const Pair r = compRate;
    const Pair threshold = p.threshold;
    const Pair v = total * (g / threshold);
    const Pair magnitude = absolute(v);

    const Pair d = threshold / magnitude;
    const Pair h = r * g;
    const Pair raised = (magnitude * threshold + h) / r;
    const Pair lowered = (h - d) / r;
    const Pair moved = select(greater(threshold, d), raised, lowered);

    const Pair q = r * r;
    const Pair recovered = ((p.recoveryOffset - magnitude) + q * g) / q;

    Pair gain = select(greater(magnitude, threshold), moved, recovered);
    gain = maxWithBound(minWithBound(gain, p.one), threshold);
    compGain = gain;
    const Pair out = (gain * gain) * v;

    const Pair rate = (absolute(out * p.speedScale) + (r - p.one) * r) / r;
    compRate = maxWithBound(minWithBound(rate, p.speedLimit), p.speedScale);
    return out;
}

inline Pair saturate(Pair x) {
    const Pair c = minWithBound(maxWithBound(x, splat(-kHalfPi)), splat(kHalfPi));
    return pairOf(std::sin(leftOf(c)), std::sin(rightOf(c)));
}

// The cabinet of one frame, one pole per step, so that its steps can be spread among the
// compressor sections of the next frame.
class CabinetRun {
  public:
    CabinetRun(Pair s, PairState& state, const PairCoefficients& p)
        : s_(s), v_(s), state_(state), p_(p), end_(p.lowPoles + p.highPoles) {}

    // No poles at all: for the first frame's stages, which have no cabinet beside them.
    static CabinetRun idle(PairState& state, const PairCoefficients& p) {
        CabinetRun run(zeroPair(), state, p);
        run.end_ = 0;
        return run;
    }

    bool done() const { return next_ >= end_; }

    void step() {
        const int j = next_++;
        if (j < p_.lowPoles) {
            v_ = speakerPole(v_, p_.lowCoef, p_.lowRest, state_.lowCutA[j], state_.lowCutB[j]);
            s_ = s_ - p_.lowInverse * v_;
        } else {
            const int h = j - p_.lowPoles;
            s_ = speakerPole(s_, p_.highCoef, p_.highRest, state_.highCutA[h], state_.highCutB[h]);
        }
    }

    Pair finish() {
        while (!done()) {
            step();
        }
        return s_ * p_.outputGain;
    }

  private:
    Pair s_;
    Pair v_;
    PairState& state_;
    const PairCoefficients& p_;
    int next_ = 0;
    int end_;
};

// All compressor stages of one frame, with a cabinet step after every section while any remain.
inline Pair runStagesBeside(Pair x, CabinetRun& cabinet, PairState& state,
                            const PairCoefficients& p) {
    for (int stage = 0; stage < p.stages; ++stage) {
        Pair* rowA = state.stageA[stage];
        Pair* rowB = state.stageB[stage];
        Pair acc = zeroPair();
        Pair u = x;
        for (int section = 0; section < kSectionsPerStage; ++section) {
            const Pair y = crossoverSection(u, p.sectionCoef[section], p.sectionRest[section],
                                            rowA[section], rowB[section]);
            acc = (u - y) * p.bandGain[section] + acc;
            u = y;
            if (!cabinet.done()) {
                cabinet.step();
            }
        }
        const Pair total = p.bandGain[kBandCount - 1] * u + acc;
        x = gainComputer(total, state.compGain, state.compRate, p);
    }
    return x;
}

inline Pair runStages(Pair x, PairState& state, const PairCoefficients& p) {
    CabinetRun idle = CabinetRun::idle(state, p);
    return runStagesBeside(x, idle, state, p);
}

// conditionInput on both lanes, with the random states as they stand before the frame's step.
inline Pair conditionPair(Pair x, Pair noiseDraws) {
    const Pair magnitude = absolute(x);
    const Pair replace = either(less(magnitude, splat(kNearSilence)),
                                notLessOrEqual(magnitude, splat(kLargestFloat)));
    return select(replace, noiseDraws * splat(kSilenceNoiseScale), x);
}

template <typename Sample> Pair readFrame(const Sample* const* inputs, int32_t i) {
    return pairOf(static_cast<double>(inputs[0][i]), static_cast<double>(inputs[1][i]));
}

inline void writeFrame(Pair y, Pair draws, float* const* outputs, int32_t i) {
    ditherPair(y, draws, outputs[0][i], outputs[1][i]);
}

inline void writeFrame(Pair y, Pair, double* const* outputs, int32_t i) {
    _mm_storel_pd(&outputs[0][i], y.v);
    _mm_storeh_pd(&outputs[1][i], y.v);
}

// Frame n's cabinet runs beside frame n + 1's compressor stages: the stages never wait for the
// cabinet. The random draw of frame n is also the noise source of frame n + 1's input.
template <typename Sample>
void runTwoLanes(EngineState& engine, const BlockCoefficients& k, const Sample* const* inputs,
                 Sample* const* outputs, int32_t frames) {
    const PairCoefficients p = makePairCoefficients(k);
    PairState state;
    loadPairState(state, engine, p);
    uint32_t rngL = engine.rngL;
    uint32_t rngR = engine.rngR;

    const Pair firstNoise = pairOf(static_cast<double>(rngL), static_cast<double>(rngR));
    Pair compressed = runStages(conditionPair(readFrame(inputs, 0), firstNoise), state, p);
    for (int32_t n = 0; n < frames; ++n) {
        const Pair saturated = saturate(compressed);
        const Pair draws = drawPair(rngL, rngR);
        CabinetRun cabinet(saturated, state, p);
        if (n + 1 < frames) {
            const Pair x = conditionPair(readFrame(inputs, n + 1), draws);
            compressed = runStagesBeside(x, cabinet, state, p);
        }
        writeFrame(cabinet.finish(), draws, outputs, n);
    }

    storePairState(state, engine, p);
    engine.rngL = rngL;
    engine.rngR = rngR;
}

template <typename Sample>
void processAny(EngineState& state, const BlockCoefficients& k, const Sample* const* inputs,
                Sample* const* outputs, int32_t frames) {
    if (frames <= 0) {
        return;
    }
    if (!boundsSuitTwoLanes(k)) {
        processFramesPlain(state, k, inputs, outputs, frames);
        return;
    }
    runTwoLanes(state, k, inputs, outputs, frames);
}

} // namespace

bool hasTwoLanePath() {
    return true;
}

#else

namespace {
template <typename Sample>
void processAny(EngineState& state, const BlockCoefficients& k, const Sample* const* inputs,
                Sample* const* outputs, int32_t frames) {
    processFramesPlain(state, k, inputs, outputs, frames);
}
} // namespace

bool hasTwoLanePath() {
    return false;
}

#endif

void processFramesFast(EngineState& state, const BlockCoefficients& k, const float* const* inputs,
                       float* const* outputs, int32_t frames) {
    processAny(state, k, inputs, outputs, frames);
}

void processFramesFast(EngineState& state, const BlockCoefficients& k, const double* const* inputs,
                       double* const* outputs, int32_t frames) {
    processAny(state, k, inputs, outputs, frames);
}

} // namespace larkvane
