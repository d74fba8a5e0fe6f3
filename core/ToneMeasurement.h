#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace larkvane {

// How a setting's frequency response and level transfer are measured: sine tones through an
// instance, each measured on its fundamental once the filters have settled. --analyze measures
// the loaded module this way, the editor the engine itself, so its curves are by construction
// what --analyze reports. The transcendental functions come from the caller: --analyze keeps
// the C library's (its output is what it always was), the editor uses its own, so its pixels
// are the same on every machine.
struct ToneMaths {
    double (*sin)(double);
    double (*cos)(double);
    double (*pow)(double, double);
    double (*log2)(double);
    double (*decibels)(double); // 20 log10
};

// A test tone that fits a whole number of cycles into the measured span, so the fundamental and
// its harmonics are exactly orthogonal there and need no window.
struct TonePlan {
    double frequency;   // the exact frequency played, close to the one asked for
    int cycles;         // whole cycles in the measured span
    std::size_t frames; // length of the measured span
};

// At least minCycles cycles and minSeconds long.
TonePlan planTone(double wantedFrequency, double sampleRate, int minCycles, double minSeconds);

struct ToneLevels {
    double fundamental; // peak amplitude of the fundamental
    double harmonics;   // root-sum-square of the peak amplitudes of harmonics 2..20 below Nyquist
    double residualRms; // RMS of everything but DC and the fundamental
};

// `signal` holds exactly plan.frames samples of the steady response to the tone.
ToneLevels measureTone(const std::vector<double>& signal, const TonePlan& plan,
                       const ToneMaths& maths);

// 20 log10 with silence reported as a finite floor rather than minus infinity.
double toDecibels(double amplitude, const ToneMaths& maths);
constexpr double kSilenceDecibels = -400.0;

struct ResponsePoint {
    double frequency; // Hz, as played
    double gainDb;    // fundamental out relative to the tone in
};

struct TransferPoint {
    double inputDbfs;       // peak level of the 1 kHz tone, 0 dBFS = a full-scale sine
    double outputDbfs;      // peak level of the fundamental at the output
    double thdPercent;      // harmonics 2..20 relative to the fundamental
    double residualRmsDbfs; // everything but the fundamental, RMS against full scale
};

// What the tones go through: a stereo instance fed the same tone on both inputs; its left
// output is measured.
class ToneTarget {
  public:
    virtual ~ToneTarget() = default;
    virtual void start(float sampleRate, int32_t maxBlockFrames) = 0;
    virtual void process(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void process(double** inputs, double** outputs, int32_t frames) = 0;
};

// How long and how fine: --analyze's plan is the default; the editor's is shorter.
struct TonePlanOptions {
    float sampleRate = 44100.0f;
    bool doublePath = false; // 64-bit processing instead of the 32-bit (dithered) one
    double responseLevelDbfs = -40.0;
    int stepsPerOctave = 12;
    int responseMinCycles = 4;
    double responseMinSeconds = 0.04;
    double responseSettleSeconds = 0.03;
    double responseSettleCycles = 3.0; // added to the settling time, in periods of the tone
    double transferStepDb = 1.0;
    int transferMinCycles = 20;
    double transferMinSeconds = 0.05;
    // Long enough for the compressor's gain and the slowest speaker poles to come to rest.
    double preRollSeconds = 0.3;
    double noteSettleSeconds = 0.3;
    double stepSettleSeconds = 0.2;
};

// Stops a measurement early when set (the editor's worker, when the setting moved on); what is
// measured so far is returned.
using ToneCancel = const std::atomic<bool>*;

// Tones from 20 Hz to 20 kHz (or just below Nyquist) through one continuous run of `target`.
std::vector<ResponsePoint> measureResponse(ToneTarget& target, const TonePlanOptions& options,
                                           const ToneMaths& maths, ToneCancel cancel = nullptr);

// The levels of the transfer, from -60 to +12 dBFS.
std::vector<double> transferLevels(const TonePlanOptions& options);

// One level as a note of its own, played from silence into `fresh`.
TransferPoint measureNote(ToneTarget& fresh, double level, const TonePlanOptions& options,
                          const ToneMaths& maths);

// The same levels as one tone rising, each held until the gain has come to rest again.
std::vector<TransferPoint> measureSweep(ToneTarget& target, const TonePlanOptions& options,
                                        const ToneMaths& maths, ToneCancel cancel = nullptr);

} // namespace larkvane
