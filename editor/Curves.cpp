/*
 * Measures the response and transfer curves of a setting by running the engine on tones, away from
 * the caller's thread when asked through the worker. A request stores the setting and cancels the
 * run under way; the worker loop copies it, measures with the lock released, and publishes the
 * result unless a newer request has come in; take then moves it out. The mutex guards the
 * handover, and the atomic flag reaches into a running measurement.
 */
#include "Curves.h"

#include "Geometry.h"
#include "core/Engine.h"
#include "core/SoundWords.h"
#include "dsp/EngineState.h"
#include "dsp/math/Power.h"

#include <limits>
#include <memory>

namespace larkvane::editor {

namespace {
double ownSin(double x) {
    return directionOf(x).sine;
}
double ownCos(double x) {
    return directionOf(x).cosine;
}

// x^y for x > 0 from the correctly rounded pow, which takes x in [0, 1] and y >= 0.
double ownPow(double x, double y) {
    if (!(x > 0.0)) {
        // Zero to a positive power is 0; a negative or NaN x, or zero to any other power, gives
        // NaN.
        return x == 0.0 && y > 0.0 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    }
    const bool small = x <= 1.0;
    // A base above 1 is inverted to fit the range, and the result is inverted back unless y is
    // negative too: 4^0.5 becomes 1 / 0.25^0.5 = 2, and 4^-0.5 is 0.25^0.5 = 0.5.
    const double base = small ? x : 1.0 / x;
    const double power = math::correctlyRoundedPow(base, y >= 0.0 ? y : -y);
    return small == (y >= 0.0) ? power : 1.0 / power;
}

constexpr double kDecibelsPerOctave = 6.020599913279624; // 20 log10 2
double ownLog2(double x) {
    return decibelsOf(x) / kDecibelsPerOctave;
}

// The engine on its own state; the random states fixed, so a run is a pure function.
class EngineTarget : public ToneTarget {
  public:
    explicit EngineTarget(const ParameterValues& values) : values_(values) {}
    void start(float sampleRate, int32_t) override {
        rate_ = sampleRate;
        initEngineState(*state_);
        // The seeds go in after the initialisation, which could otherwise overwrite them.
        state_->rngL = 0x2545F491u;
        state_->rngR = 0x9E3779B9u;
    }
    void process(float** inputs, float** outputs, int32_t frames) override {
        processBlock(*state_, values_, rate_, inputs, outputs, frames);
    }
    void process(double** inputs, double** outputs, int32_t frames) override {
        processBlock(*state_, values_, rate_, inputs, outputs, frames);
    }

  private:
    ParameterValues values_;
    float rate_ = 44100.0f;
    std::unique_ptr<EngineState> state_ = std::make_unique<EngineState>();
};

TonePlanOptions makePlan() {
    TonePlanOptions plan;
    plan.sampleRate = 44100.0f;
    plan.doublePath = true;
    plan.stepsPerOctave = 3;
    plan.responseMinCycles = 2;
    plan.responseMinSeconds = 0.01;
    plan.responseSettleSeconds = 0.01;
    plan.responseSettleCycles = 1.0;
    plan.transferStepDb = 3.0;
    plan.transferMinCycles = 10;
    plan.transferMinSeconds = 0.01;
    plan.preRollSeconds = 0.15;
    plan.stepSettleSeconds = 0.03;
    return plan;
}

bool stopped(ToneCancel cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}
} // namespace

const TonePlanOptions& editorTonePlan() {
    // Both measuring threads may get here first; a local static is built once even then.
    static const TonePlanOptions plan = makePlan();
    return plan;
}

const ToneMaths& editorToneMaths() {
    static const ToneMaths maths = {ownSin, ownCos, ownPow, ownLog2, decibelsOf};
    return maths;
}

Curves measureCurves(const ParameterValues& values, ToneCancel cancel) {
    Curves c;
    c.values = values;
    // The two curves share nothing: the response on a thread of its own halves the wait.
    std::thread responseThread([&c, &values, cancel] {
        EngineTarget response(values);
        c.response = measureResponse(response, editorTonePlan(), editorToneMaths(), cancel);
    });
    EngineTarget transfer(values);
    c.transfer = measureSweep(transfer, editorTonePlan(), editorToneMaths(), cancel);
    // The thread writes into the local c through a reference, so it must end before c is read or
    // returned.
    responseThread.join();
    c.complete = !stopped(cancel);
    return c;
}

CurveWorker::~CurveWorker() {
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep.
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        cancel_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CurveWorker::request(const ParameterValues& values) {
    asked_ = true;
    lastAsked_ = values;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = values;
        pending_ = true;
        // The run under way measures a setting nobody will see.
        cancel_.store(true, std::memory_order_relaxed);
        // Later requests find the thread running and just replace the wanted setting.
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
}

bool CurveWorker::take(Curves& curves) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_) {
        return false;
    }
    curves = std::move(done_);
    ready_ = false;
    return true;
}

void CurveWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pending_; });
        if (stopping_) {
            return;
        }
        const ParameterValues values = wanted_;
        pending_ = false;
        // Cleared under the same lock as the copy: a request made after the unlock sets the flag
        // again and stops this run.
        cancel_.store(false, std::memory_order_relaxed);
        lock.unlock();
        Curves measured = measureCurves(values, &cancel_);
        lock.lock();
        // A request can arrive after the measurement read the flag but before the lock is retaken,
        // hence the second test.
        if (measured.complete && !pending_) {
            done_ = std::move(measured);
            ready_ = true;
        }
    }
}

} // namespace larkvane::editor
