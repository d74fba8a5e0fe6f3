#include "FastStereoProcessor.h"

#include "StereoProcessor.h"

#if LARKVANE_TWO_LANES
#include "PairDither.h"
#include "PairState.h"

#include <cmath>
#endif

namespace larkvane {

#if LARKVANE_TWO_LANES
namespace {

// The chain and everything beside it must end up in one loop body, where the side work's values
// live in registers and the processor sees both at once.
#define LARKVANE_INLINE inline __attribute__((always_inline))

// Each function below is its plain counterpart with the operands in the same order, on both lanes.

// The one smoothing section of the crossover and the speaker cascades; rest is 1 - k.
LARKVANE_INLINE Pair smoothingSection(Pair v, Pair k, Pair rest, Pair& aEntry, Pair& bEntry) {
    const Pair a = aEntry;
    const Pair b = (v - a) * k + bEntry * rest;
    bEntry = b;
    const Pair w = (b * k + a) * rest;
    const Pair out = w + k * v;
    aEntry = w + out * k;
    return out;
}

// Both branches are worked out and the lanes pick theirs. Dividing each candidate by r before
// the choice gives the quotient the taken branch would, and takes one division off the chain.
LARKVANE_INLINE Pair gainComputer(Pair total, Pair& compGain, Pair& compRate,
                                  const PairCoefficients& p) {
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

LARKVANE_INLINE Pair saturate(Pair x) {
    const Pair c = minWithBound(maxWithBound(x, splat(-kHalfPi)), splat(kHalfPi));
    return pairOf(std::sin(leftOf(c)), std::sin(rightOf(c)));
}

// Where one frame's cabinet has got to. It runs one pole per step, in two halves, each beside
// the compressor stages of a later frame; the two halves of consecutive frames run side by side.
struct CabinetRun {
    Pair s;
    Pair v;
    int next;
    int end;
    int32_t frame; // the output frame, or -1 when there is none

    static CabinetRun none() { return {zeroPair(), zeroPair(), 0, 0, -1}; }
    static CabinetRun start(Pair saturated, int32_t frame, const PairCoefficients& p) {
        return {saturated, saturated, 0, p.cabinetHalf, frame};
    }

    bool done() const { return next >= end; }

    LARKVANE_INLINE void step(PairState& state, const PairCoefficients& p) {
        const int j = next++;
        if (j < p.lowPoles) {
            v = smoothingSection(v, p.lowCoef, p.lowRest, state.lowCutA[j], state.lowCutB[j]);
            s = s - p.lowInverse * v;
        } else {
            const int h = j - p.lowPoles;
            s = smoothingSection(s, p.highCoef, p.highRest, state.highCutA[h], state.highCutB[h]);
        }
    }

    // On to the second half.
    CabinetRun resumed(const PairCoefficients& p) const {
        CabinetRun run = *this;
        if (frame >= 0) {
            run.end = p.lowPoles + p.highPoles;
        }
        return run;
    }

    LARKVANE_INLINE Pair finish(PairState& state, const PairCoefficients& p) {
        while (!done()) {
            step(state, p);
        }
        return s * p.outputGain;
    }
};

// Stage 0's band split of one frame, a section per step. It needs only the frame's input and
// row 0, never the gain states, so it can run two frames ahead of the rest of the chain.
class StageZeroRun {
  public:
    StageZeroRun(Pair x, PairState& state, const PairCoefficients& p, bool active)
        : u_(x), state_(state), p_(p), next_(active ? 0 : kSectionsPerStage) {}

    bool done() const { return next_ >= kSectionsPerStage; }

    LARKVANE_INLINE void step() {
        const int section = next_++;
        const Pair y = smoothingSection(u_, p_.sectionCoef[section], p_.sectionRest[section],
                                        state_.stageA[0][section], state_.stageB[0][section]);
        acc_ = (u_ - y) * p_.bandGain[section] + acc_;
        u_ = y;
    }

    Pair total() const { return p_.bandGain[kBandCount - 1] * u_ + acc_; }

  private:
    Pair u_;
    Pair acc_ = zeroPair();
    PairState& state_;
    const PairCoefficients& p_;
    int next_;
};

// The work beside the chain: the cabinet halves of two earlier frames and stage 0 of a later one.
class SideWork {
  public:
    SideWork(CabinetRun& older, CabinetRun& newer, StageZeroRun& ahead, PairState& state,
             const PairCoefficients& p)
        : older_(older), newer_(newer), ahead_(ahead), state_(state), p_(p) {}

    LARKVANE_INLINE void step() {
        if (!older_.done()) {
            older_.step(state_, p_);
        }
        if (!newer_.done()) {
            newer_.step(state_, p_);
        }
        if (!ahead_.done()) {
            ahead_.step();
        }
    }

    LARKVANE_INLINE void finish() {
        while (!older_.done() || !newer_.done() || !ahead_.done()) {
            step();
        }
    }

  private:
    CabinetRun& older_;
    CabinetRun& newer_;
    StageZeroRun& ahead_;
    PairState& state_;
    const PairCoefficients& p_;
};

// The rest of one frame's stages once stage 0's band sum is known: its gain computer, then
// stages 1 onwards, with a side step after every section. The serial chain of the engine.
LARKVANE_INLINE Pair finishStages(Pair x, Pair totalZero, SideWork& side, PairState& state,
                                  const PairCoefficients& p) {
    if (p.stages == 0) {
        return x;
    }
    x = gainComputer(totalZero, state.compGain, state.compRate, p);
    for (int stage = 1; stage < p.stages; ++stage) {
        Pair* rowA = state.stageA[stage];
        Pair* rowB = state.stageB[stage];
        Pair acc = zeroPair();
        Pair u = x;
        for (int section = 0; section < kSectionsPerStage; ++section) {
            const Pair y = smoothingSection(u, p.sectionCoef[section], p.sectionRest[section],
                                            rowA[section], rowB[section]);
            acc = (u - y) * p.bandGain[section] + acc;
            u = y;
            side.step();
        }
        const Pair total = p.bandGain[kBandCount - 1] * u + acc;
        x = gainComputer(total, state.compGain, state.compRate, p);
    }
    return x;
}

inline Pair stageZeroTotal(Pair x, PairState& state, const PairCoefficients& p) {
    StageZeroRun run(x, state, p, p.stages > 0);
    while (!run.done()) {
        run.step();
    }
    return run.total();
}

// conditionInput on both lanes, with the random states as they stand before the frame's step.
LARKVANE_INLINE Pair conditionPair(Pair x, Pair noiseDraws) {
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

// Five frames are in flight: the second half of frame n - 2's cabinet, the first half of frame
// n - 1's, the saturation of frame n, the stages of frame n + 1 from stage 0's gain computer on,
// and stage 0's band split of frame n + 2. Every memory still sees its frames in order. The
// library's sin branches on its argument; issued after the stages, a mispredicted branch there
// discards no work of the chain.
template <typename Sample>
void runTwoLanes(EngineState& engine, const BlockCoefficients& k, const Sample* const* inputs,
                 Sample* const* outputs, int32_t frames) {
    const PairCoefficients p = makePairCoefficients(k);
    PairState state;
    loadPairState(state, engine, p);
    uint32_t rngL = engine.rngL;
    uint32_t rngR = engine.rngR;

    // The draw of frame n is also the noise source of frame n + 1's input.
    const Pair firstNoise = pairOf(static_cast<double>(rngL), static_cast<double>(rngR));
    const Pair first = conditionPair(readFrame(inputs, 0), firstNoise);
    const Pair firstTotal = stageZeroTotal(first, state, p);
    Pair drawOlder = zeroPair();
    Pair drawPrev = zeroPair();
    Pair drawThis = drawPair(rngL, rngR);
    Pair drawNext = zeroPair();
    Pair xNext = zeroPair();
    Pair totalNext = zeroPair();
    if (frames > 1) {
        xNext = conditionPair(readFrame(inputs, 1), drawThis);
        drawNext = drawPair(rngL, rngR);
        totalNext = stageZeroTotal(xNext, state, p);
    }
    CabinetRun older = CabinetRun::none();
    CabinetRun newer = CabinetRun::none();
    StageZeroRun noLookahead(first, state, p, false);
    SideWork nothingBeside(older, newer, noLookahead, state, p);
    Pair compressed = finishStages(first, firstTotal, nothingBeside, state, p);

    for (int32_t n = 0; n < frames; ++n) {
        const bool hasNext = n < frames - 1;
        const bool hasAfter = n < frames - 2;
        const Pair xAfter =
            hasAfter ? conditionPair(readFrame(inputs, n + 2), drawNext) : zeroPair();
        StageZeroRun ahead(xAfter, state, p, hasAfter && p.stages > 0);
        SideWork side(older, newer, ahead, state, p);
        const Pair compressedThis = compressed;
        if (hasNext) {
            compressed = finishStages(xNext, totalNext, side, state, p);
        }
        side.finish();
        const Pair saturated = saturate(compressedThis);
        if (older.frame >= 0) {
            writeFrame(older.finish(state, p), drawOlder, outputs, older.frame);
        }
        older = newer.resumed(p);
        newer = CabinetRun::start(saturated, n, p);
        xNext = xAfter;
        totalNext = ahead.total();
        drawOlder = drawPrev;
        drawPrev = drawThis;
        drawThis = drawNext;
        if (hasAfter) {
            drawNext = drawPair(rngL, rngR);
        }
    }
    if (older.frame >= 0) {
        writeFrame(older.finish(state, p), drawOlder, outputs, older.frame);
    }
    newer = newer.resumed(p);
    writeFrame(newer.finish(state, p), drawPrev, outputs, newer.frame);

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

#undef LARKVANE_INLINE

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
