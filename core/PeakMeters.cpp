/*
 * Finds the largest magnitude in each channel of a block and merges it into that channel's shared
 * atomic, which take() later empties. Both record() overloads line up their pointers as in L, in
 * R, out L, out R, the order take() unpacks.
 */
#include "PeakMeters.h"

#include "dsp/FloatingPointMode.h"

#include <cmath>

namespace larkvane {

namespace {

template <typename Sample> float blockPeak(const Sample* samples, int32_t frames) {
    float peak = 0.0f;
    if (samples == nullptr) {
        // Zero never exceeds a stored peak, so a null channel leaves its meter alone.
        return peak;
    }
    for (int32_t i = 0; i < frames; ++i) {
        const auto magnitude = static_cast<float>(std::fabs(samples[i]));
        // A NaN fails the comparison and is skipped.
        if (magnitude > peak) {
            peak = magnitude;
        }
    }
    return peak;
}

void raise(std::atomic<float>& stored, float peak) {
    float seen = stored.load(std::memory_order_relaxed);
    // A failed exchange reloads seen: if take() clears a stored 0.5 just before 0.8 goes in, the
    // retry compares with 0 and 0.8 counts towards the next reading.
    while (peak > seen && !stored.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
    }
}

template <typename Sample>
void recordBlock(std::atomic<float> (&peaks)[4], const Sample* const (&channels)[4],
                 int32_t frames) {
    if (frames <= 0) {
        return;
    }
    // In the host's mode a NaN's comparison would raise the invalid flag there, and
    // flush-to-zero would take small peaks for none.
    const StandardFloatingPointMode mode;
    for (int c = 0; c < 4; ++c) {
        raise(peaks[c], blockPeak(channels[c], frames));
    }
}

} // namespace

static_assert(std::atomic<float>::is_always_lock_free, "the audio thread never waits");

void PeakMeters::record(const float* inL, const float* inR, const float* outL, const float* outR,
                        int32_t frames) {
    const float* const channels[4] = {inL, inR, outL, outR};
    recordBlock(peaks_, channels, frames);
}

void PeakMeters::record(const double* inL, const double* inR, const double* outL,
                        const double* outR, int32_t frames) {
    const double* const channels[4] = {inL, inR, outL, outR};
    recordBlock(peaks_, channels, frames);
}

PeakMeters::Peaks PeakMeters::take() {
    Peaks p{};
    // Reading and clearing in one step loses no peak raised in between; channels are cleared one
    // by one, so a reading may split a block.
    p.in[0] = peaks_[0].exchange(0.0f, std::memory_order_relaxed);
    p.in[1] = peaks_[1].exchange(0.0f, std::memory_order_relaxed);
    p.out[0] = peaks_[2].exchange(0.0f, std::memory_order_relaxed);
    p.out[1] = peaks_[3].exchange(0.0f, std::memory_order_relaxed);
    return p;
}

} // namespace larkvane
