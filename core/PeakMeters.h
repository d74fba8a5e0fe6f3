#pragma once

#include <atomic>
#include <cstdint>

namespace larkvane {

// The input and output peaks since the editor last looked, handed from the audio thread to the
// editor without locks or allocation: record() raises each channel's peak with a relaxed atomic
// max-store, take() reads and clears them. NaN samples are not peaks; an infinite one is.
class PeakMeters {
  public:
    struct Peaks {
        float in[2];
        float out[2];
    };

    // Audio thread, once per block. Null channels and frames <= 0 record nothing.
    void record(const float* inL, const float* inR, const float* outL, const float* outR,
                int32_t frames);
    void record(const double* inL, const double* inR, const double* outL, const double* outR,
                int32_t frames);

    // GUI thread: the peaks (linear, >= 0) since the last take, and zero for the next.
    Peaks take();

  private:
    std::atomic<float> peaks_[4] = {};
};

} // namespace larkvane
