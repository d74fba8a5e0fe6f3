#pragma once

#include "core/ToneMeasurement.h"
#include "dsp/ParameterIndex.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace larkvane::editor {

// What the editor draws of a setting: its frequency response and level transfer, measured from
// the engine itself with the core's tone measurement, as --analyze measures the module, on a
// shorter plan (fewer, shorter tones; the transfer as one rising tone) so it is ready soon
// after a change.
struct Curves {
    ParameterValues values{}; // the setting measured
    std::vector<ResponsePoint> response;
    std::vector<TransferPoint> transfer;
    bool complete = false; // false when a newer setting stopped the measurement
};

// The editor's plan, and its maths: our own sin, cos, pow and logarithm, so the curves are the
// same on every machine.
const TonePlanOptions& editorTonePlan();
const ToneMaths& editorToneMaths();

// A pure function of the values. `cancel`, when set during the run, ends it early.
Curves measureCurves(const ParameterValues& values, ToneCancel cancel = nullptr);

// The editor's own thread: measures the latest setting asked for, dropping older ones.
// Started on the first request; the destructor stops a measurement under way and joins.
class CurveWorker {
  public:
    CurveWorker() = default;
    ~CurveWorker();
    CurveWorker(const CurveWorker&) = delete;
    CurveWorker& operator=(const CurveWorker&) = delete;

    void request(const ParameterValues& values);
    // True when `values` is the setting last asked for.
    bool requested(const ParameterValues& values) const { return asked_ && lastAsked_ == values; }
    // The newest complete curves since the last take, if any.
    bool take(Curves& curves);

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stopping_ = false;
    bool pending_ = false;
    ParameterValues wanted_{};
    bool ready_ = false;
    Curves done_;
    std::atomic<bool> cancel_{false};
    bool asked_ = false; // GUI thread only, like lastAsked_
    ParameterValues lastAsked_{};
};

} // namespace larkvane::editor
