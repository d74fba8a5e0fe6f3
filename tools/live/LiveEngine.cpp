/*
 * Holds the parameters and runs the audio, one period per call of process(). Other threads post a
 * complete set of values with change(), and process() takes it from the mailbox at the start of a
 * period, so a running core is altered from the audio callback alone. Counters published after
 * each change tell the posting side which one is in force and from which frame.
 */
#include "LiveEngine.h"

#include "core/FactoryPresets.h"

#include <cstring>

namespace larkvane::live {

LiveEngine::LiveEngine(const ParameterValues& start, float sampleRate) : sampleRate_(sampleRate) {
    for (int i = 0; i < kParameterCount; ++i) {
        core_.setParameter(i, start[i]);
    }
}

uint32_t LiveEngine::change(const ParameterValues& values) {
    const std::lock_guard<std::mutex> hold(posting_);
    // The copy and its number change under one lock, so values() cannot pair a new set with an old
    // number. The audio side does not take this lock.
    posted_ = values;
    postedNumber_ = mailbox_.post(values);
    return postedNumber_;
}

ParameterValues LiveEngine::values() const {
    {
        const std::lock_guard<std::mutex> hold(posting_);
        // While the newest change still waits, the core holds older values, and an edit built on
        // those would undo the waiting one.
        if (appliedNumber_.load(std::memory_order_acquire) < postedNumber_) {
            return posted_;
        }
    }
    ParameterValues values{};
    for (int i = 0; i < kParameterCount; ++i) {
        values[i] = core_.getParameter(i);
    }
    return values;
}

AppliedChange LiveEngine::appliedChange() const {
    AppliedChange applied;
    // The number is read first, with acquire, so the frame read next is at least as new as that
    // number.
    applied.number = appliedNumber_.load(std::memory_order_acquire);
    applied.frameTime = appliedFrame_.load(std::memory_order_relaxed);
    return applied;
}

AppliedChange LiveEngine::appliedProgram(int& program) const {
    AppliedChange applied;
    applied.number = programCount_.load(std::memory_order_acquire);
    applied.frameTime = programFrame_.load(std::memory_order_relaxed);
    program = program_.load(std::memory_order_relaxed);
    return applied;
}

void LiveEngine::selectFactoryPreset(int program, uint32_t frameTime) noexcept {
    if (program < 0 || program >= static_cast<int>(kFactoryPresets.size())) {
        return;
    }
    const ParameterValues& values = kFactoryPresets[static_cast<std::size_t>(program)].values;
    for (int i = 0; i < kParameterCount; ++i) {
        core_.setParameter(i, values[i]);
    }
    // The count is raised last, with release, so a reader that sees it also sees this program and
    // its frame.
    program_.store(program, std::memory_order_relaxed);
    programFrame_.store(frameTime, std::memory_order_relaxed);
    programCount_.fetch_add(1, std::memory_order_release);
}

void LiveEngine::takeChange(uint32_t frameTime) noexcept {
    ParameterValues values{};
    uint32_t number = 0;
    if (!mailbox_.take(seenChange_, values, number)) {
        return;
    }
    for (int i = 0; i < kParameterCount; ++i) {
        core_.setParameter(i, values[i]);
    }
    seenChange_ = number;
    appliedFrame_.store(frameTime, std::memory_order_relaxed);
    // Published after the core has the values: until then values() must go on answering from
    // posted_.
    appliedNumber_.store(number, std::memory_order_release);
}

void LiveEngine::process(const Cycle& cycle) noexcept {
    if (!started_.load(std::memory_order_relaxed)) {
        // Stored before started_, so whoever sees the start also finds its frame.
        firstFrameTime_.store(cycle.frameTime, std::memory_order_relaxed);
        started_.store(true, std::memory_order_release);
    }
    // Handed over each period, so a new rate reaches the core between two periods.
    core_.setSampleRate(sampleRate_.load(std::memory_order_relaxed));
    takeChange(cycle.frameTime);
    // In mono in_1 stands in for the second input as well, for the core, the bypass and the meters
    // alike.
    const float* inputs[2] = {cycle.in1, mono() ? cycle.in1 : cycle.in2};
    float* outputs[2] = {cycle.out1, cycle.out2};
    const auto frames = static_cast<int32_t>(cycle.frames);
    // The engine runs also when its output is not heard, so switching back is seamless.
    core_.process(inputs, outputs, frames);
    const std::size_t bytes = sizeof(float) * cycle.frames;
    // Mute is tested first and so wins when both are on.
    if (muted()) {
        std::memset(outputs[0], 0, bytes);
        std::memset(outputs[1], 0, bytes);
    } else if (bypassed()) {
        std::memcpy(outputs[0], inputs[0], bytes);
        std::memcpy(outputs[1], inputs[1], bytes);
    }
    // The meters see the outputs after mute and bypass, thus what is heard.
    meters_.record(inputs[0], inputs[1], outputs[0], outputs[1], frames);
    frames_.fetch_add(cycle.frames, std::memory_order_relaxed);
}

} // namespace larkvane::live
