#pragma once

#include "SettingsMailbox.h"
#include "core/PeakMeters.h"
#include "core/PluginCore.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace larkvane::live {

// One period of audio as the server hands it over: two inputs, two outputs, and the frame time
// of its first frame.
struct Cycle {
    const float* in1;
    const float* in2;
    float* out1;
    float* out2;
    uint32_t frames;
    uint32_t frameTime;
};

// A change as it reached the audio: which one, and the frame time of the cycle it applied from.
struct AppliedChange {
    uint32_t number = 0;
    uint32_t frameTime = 0;
};

// The engine as the live app plays it, knowing nothing of JACK. The audio side (process,
// selectFactoryPreset) neither locks nor allocates; every other member is for the control
// threads and reaches the audio through atomics, from the next cycle on.
class LiveEngine {
  public:
    // Made on the calling thread, whose first instance it should be: its random seeds are then
    // those of the renderer's instance, so the output equals the renderer's bit for bit.
    LiveEngine(const ParameterValues& start, float sampleRate);

    // Control side, from any thread. `change` returns the number the change gets in
    // appliedChange(); values() includes the changes the audio has not taken yet.
    uint32_t change(const ParameterValues& values);
    ParameterValues values() const;
    // The peaks of each period, for the editor's meters.
    PeakMeters& meters() { return meters_; }
    void setSampleRate(float rate) { sampleRate_.store(rate, std::memory_order_relaxed); }
    void setBypass(bool on) { bypass_.store(on, std::memory_order_relaxed); }
    void setMute(bool on) { mute_.store(on, std::memory_order_relaxed); }
    bool bypassed() const { return bypass_.load(std::memory_order_relaxed); }
    bool muted() const { return mute_.load(std::memory_order_relaxed); }
    // Only the first input connected: it feeds both channels, as a mono file does.
    void setMono(bool on) { mono_.store(on, std::memory_order_relaxed); }
    bool mono() const { return mono_.load(std::memory_order_relaxed); }

    AppliedChange appliedChange() const;
    // The last factory preset a program change selected, as its index; -1 when none yet.
    AppliedChange appliedProgram(int& program) const;

    bool started() const { return started_.load(std::memory_order_acquire); }
    uint32_t firstFrameTime() const { return firstFrameTime_.load(std::memory_order_relaxed); }
    uint64_t framesProcessed() const { return frames_.load(std::memory_order_relaxed); }

    // Audio side.
    // A program change: the factory preset of that place in the table, from this cycle on;
    // a number past the table is ignored.
    void selectFactoryPreset(int program, uint32_t frameTime) noexcept;
    void process(const Cycle& cycle) noexcept;

  private:
    void takeChange(uint32_t frameTime) noexcept;

    PluginCore core_;
    SettingsMailbox mailbox_;
    PeakMeters meters_;
    // The mailbox takes one writer at a time; the lock is the control side's only.
    mutable std::mutex posting_;
    ParameterValues posted_{};
    uint32_t postedNumber_ = 0;
    std::atomic<float> sampleRate_;
    std::atomic<bool> bypass_{false};
    std::atomic<bool> mute_{false};
    std::atomic<bool> mono_{false};
    uint32_t seenChange_ = 0; // audio side only
    std::atomic<uint32_t> appliedNumber_{0};
    std::atomic<uint32_t> appliedFrame_{0};
    std::atomic<uint32_t> programCount_{0};
    std::atomic<int> program_{-1};
    std::atomic<uint32_t> programFrame_{0};
    std::atomic<bool> started_{false};
    std::atomic<uint32_t> firstFrameTime_{0};
    std::atomic<uint64_t> frames_{0};
};

} // namespace larkvane::live
