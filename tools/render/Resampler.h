#pragma once

#include <cstdint>
#include <vector>

struct soxr;

namespace larkvane::render {

// Interleaved stereo doubles from one rate to another through libsoxr: very high quality
// (28-bit), linear phase, time-aligned with the input, and on the calling thread only. The
// library's last bits depend on how its input is split, so it is always given the same fixed
// pieces: the same input gives the same bits however it is pushed, on every run.
class Resampler {
  public:
    // Throws RenderError when libsoxr refuses the rates.
    Resampler(double inputRate, double outputRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Appends to `out` what `frames` more input frames give.
    void push(const double* interleaved, int64_t frames, std::vector<double>& out);
    // The input has ended: appends the rest, so that all output together holds the input's
    // frame count times the ratio, rounded to nearest.
    void finish(std::vector<double>& out);

    // The library's name for the code it chose ("cr64", "cr64s", ...).
    const char* engine() const;

  private:
    void drain(const double* interleaved, int64_t frames, std::vector<double>& out);
    void drainStaged(std::vector<double>& out);

    soxr* soxr_ = nullptr;
    double inputRate_;
    double outputRate_;
    std::vector<double> room_;   // what one call to the library may give
    std::vector<double> staged_; // input not yet given to the library, less than one piece
    int64_t framesIn_ = 0;
    int64_t framesOut_ = 0;
};

// Makes every Resampler made from now on use libsoxr's plain engine ("cr64"), whatever the
// processor and the environment offer: its SIMD engine gives other last bits, so the same
// render would differ between a processor with AVX and one without. It costs little beside the
// plug-in. Sets libsoxr's environment variables, so call it before any thread starts.
void pinResamplerEngine();

// The frame count `inputFrames` becomes at `outputRate / inputRate`.
int64_t resampledFrames(int64_t inputFrames, double inputRate, double outputRate);

} // namespace larkvane::render
