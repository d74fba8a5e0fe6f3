#include "FramePipeline.h"

#include "PathChoice.h"

#if LARKVANE_TWO_LANES
#include "Kernels.h"
#include "LaneCoefficients.h"
#include "LaneMemories.h"
#include "Lanes.h"
#include "dsp/BandSplit.h"
#include "dsp/SmoothingSection.h"

namespace larkvane::twolane {

namespace {

// One section of a stage's band split, with the block's constants for it.
LARKVANE_ALWAYS_INLINE void splitSection(BandSplit<Lanes>& split, int section, Lanes* rowA,
                                         Lanes* rowB, const LaneCoefficients& p) {
    split.section(p.sectionCoef[section], p.sectionRest[section], p.bandGain[section],
                  rowA[section], rowB[section]);
}

// Where one frame's cabinet has got to. It runs one pole per step, in two halves, each beside
// the compressor stages of a later frame; the two halves of consecutive frames run side by side.
struct CabinetRun {
    Lanes s;
    Lanes v;
    int next;
    int end;
    int32_t frame; // the output frame, or -1 when there is none

    static CabinetRun none() { return {zeroLanes(), zeroLanes(), 0, 0, -1}; }
    static CabinetRun start(Lanes saturated, int32_t frame, const LaneCoefficients& p) {
        return {saturated, saturated, 0, p.cabinetHalf, frame};
    }

    bool done() const { return next >= end; }

    LARKVANE_ALWAYS_INLINE void step(LaneMemories& state, const LaneCoefficients& p) {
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
    CabinetRun resumed(const LaneCoefficients& p) const {
        CabinetRun run = *this;
        if (frame >= 0) {
            run.end = p.lowPoles + p.highPoles;
        }
        return run;
    }

    LARKVANE_ALWAYS_INLINE Lanes finish(LaneMemories& state, const LaneCoefficients& p) {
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
    StageZeroRun(Lanes x, LaneMemories& state, const LaneCoefficients& p, bool active)
        : split_(x), state_(state), p_(p), next_(active ? 0 : kSectionsPerStage) {}

    bool done() const { return next_ >= kSectionsPerStage; }

    LARKVANE_ALWAYS_INLINE void step() {
        splitSection(split_, next_++, state_.stageA[0], state_.stageB[0], p_);
    }

    Lanes total() const { return split_.total(p_.bandGain[kBandCount - 1]); }

  private:
    BandSplit<Lanes> split_;
    LaneMemories& state_;
    const LaneCoefficients& p_;
    int next_;
};

// The work beside the chain: the cabinet halves of two earlier frames and stage 0 of a later one.
class SideWork {
  public:
    SideWork(CabinetRun& older, CabinetRun& newer, StageZeroRun& ahead, LaneMemories& state,
             const LaneCoefficients& p)
        : older_(older), newer_(newer), ahead_(ahead), state_(state), p_(p) {}

    LARKVANE_ALWAYS_INLINE void step() {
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

    LARKVANE_ALWAYS_INLINE void finish() {
        while (!older_.done() || !newer_.done() || !ahead_.done()) {
            step();
        }
    }

  private:
    CabinetRun& older_;
    CabinetRun& newer_;
    StageZeroRun& ahead_;
    LaneMemories& state_;
    const LaneCoefficients& p_;
};

// The rest of one frame's stages once stage 0's band sum is known: its gain computer, then
// stages 1 onwards, with a side step after every section. The serial chain of the engine.
LARKVANE_ALWAYS_INLINE Lanes finishStages(Lanes x, Lanes totalZero, SideWork& side,
                                          LaneMemories& state, const LaneCoefficients& p) {
    if (p.stages == 0) {
        return x;
    }
    x = gainComputer(totalZero, state.compGain, state.compRate, p);
    for (int stage = 1; stage < p.stages; ++stage) {
        BandSplit<Lanes> split(x);
        for (int section = 0; section < kSectionsPerStage; ++section) {
            splitSection(split, section, state.stageA[stage], state.stageB[stage], p);
            side.step();
        }
        const Lanes total = split.total(p.bandGain[kBandCount - 1]);
        x = gainComputer(total, state.compGain, state.compRate, p);
    }
    return x;
}

inline Lanes stageZeroTotal(Lanes x, LaneMemories& state, const LaneCoefficients& p) {
    StageZeroRun run(x, state, p, p.stages > 0);
    while (!run.done()) {
        run.step();
    }
    return run.total();
}

template <typename Sample> Lanes readFrame(const Sample* const* inputs, int32_t i) {
    return lanesOf(static_cast<double>(inputs[0][i]), static_cast<double>(inputs[1][i]));
}

inline void writeFrame(Lanes y, Lanes draws, float* const* outputs, int32_t i) {
    ditherToFloat(y, draws, outputs[0][i], outputs[1][i]);
}

inline void writeFrame(Lanes y, Lanes, double* const* outputs, int32_t i) {
    _mm_storel_pd(&outputs[0][i], y.v);
    _mm_storeh_pd(&outputs[1][i], y.v);
}

// Five frames are in flight: the second half of frame n - 2's cabinet, the first half of frame
// n - 1's, the saturation of frame n, the stages of frame n + 1 from stage 0's gain computer on,
// and stage 0's band split of frame n + 2. Every memory still sees its frames in order. The
// saturation's sin takes a branch to its accurate phase about once in 2500 arguments; issued
// after the stages, a mispredicted branch there discards no work of the chain.
template <typename Sample>
void runFrames(EngineState& engine, const BlockCoefficients& k, const Sample* const* inputs,
               Sample* const* outputs, int32_t frames) {
    const LaneCoefficients p = makeLaneCoefficients(k);
    LaneMemories state;
    loadMemories(state, engine, p);
    uint32_t rngL = engine.rngL;
    uint32_t rngR = engine.rngR;

    // The draw of frame n is also the noise source of frame n + 1's input.
    const Lanes firstNoise = lanesOf(static_cast<double>(rngL), static_cast<double>(rngR));
    const Lanes first = conditionInput(readFrame(inputs, 0), firstNoise);
    const Lanes firstTotal = stageZeroTotal(first, state, p);
    Lanes drawOlder = zeroLanes();
    Lanes drawPrev = zeroLanes();
    Lanes drawThis = drawLanes(rngL, rngR);
    Lanes drawNext = zeroLanes();
    Lanes xNext = zeroLanes();
    Lanes totalNext = zeroLanes();
    if (frames > 1) {
        xNext = conditionInput(readFrame(inputs, 1), drawThis);
        drawNext = drawLanes(rngL, rngR);
        totalNext = stageZeroTotal(xNext, state, p);
    }
    CabinetRun older = CabinetRun::none();
    CabinetRun newer = CabinetRun::none();
    StageZeroRun noLookahead(first, state, p, false);
    SideWork nothingBeside(older, newer, noLookahead, state, p);
    Lanes compressed = finishStages(first, firstTotal, nothingBeside, state, p);

    for (int32_t n = 0; n < frames; ++n) {
        const bool hasNext = n < frames - 1;
        const bool hasAfter = n < frames - 2;
        const Lanes xAfter =
            hasAfter ? conditionInput(readFrame(inputs, n + 2), drawNext) : zeroLanes();
        StageZeroRun ahead(xAfter, state, p, hasAfter && p.stages > 0);
        SideWork side(older, newer, ahead, state, p);
        const Lanes compressedThis = compressed;
        if (hasNext) {
            compressed = finishStages(xNext, totalNext, side, state, p);
        }
        side.finish();
        const Lanes saturated = saturate(compressedThis, engine.left.sine, engine.right.sine);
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
            drawNext = drawLanes(rngL, rngR);
        }
    }
    if (older.frame >= 0) {
        writeFrame(older.finish(state, p), drawOlder, outputs, older.frame);
    }
    newer = newer.resumed(p);
    writeFrame(newer.finish(state, p), drawPrev, outputs, newer.frame);

    storeMemories(state, engine, p);
    engine.rngL = rngL;
    engine.rngR = rngR;
}

} // namespace

void processFrames(EngineState& state, const BlockCoefficients& k, const float* const* inputs,
                   float* const* outputs, int32_t frames) {
    runFrames(state, k, inputs, outputs, frames);
}

void processFrames(EngineState& state, const BlockCoefficients& k, const double* const* inputs,
                   double* const* outputs, int32_t frames) {
    runFrames(state, k, inputs, outputs, frames);
}

} // namespace larkvane::twolane

#endif
