#include "Resampler.h"

#include "RenderError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <soxr.h>
#include <string>

namespace larkvane::render {

namespace {

constexpr int kChannels = 2;
// Output room per call to the library, in frames.
constexpr std::size_t kChunkFrames = 4096;
// The fixed piece of input the library is given at a time, in frames.
constexpr std::size_t kPieceFrames = 1024;

} // namespace

void pinResamplerEngine() {
    setenv("SOXR_USE_SIMD", "0", 1);
    setenv("SOXR_USE_SIMD32", "0", 1);
    setenv("SOXR_USE_SIMD64", "0", 1);
}

int64_t resampledFrames(int64_t inputFrames, double inputRate, double outputRate) {
    const double frames = static_cast<double>(inputFrames) * outputRate / inputRate;
    // A stream that does not know its length says so with the largest count.
    return frames < 9.2e18 ? std::llround(frames) : INT64_MAX;
}

Resampler::Resampler(double inputRate, double outputRate)
    : inputRate_(inputRate), outputRate_(outputRate), room_(kChunkFrames * kChannels) {
    staged_.reserve(kPieceFrames * kChannels);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, SOXR_LINEAR_PHASE);
    // One thread: with more, the library splits the work over OpenMP threads.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(inputRate, outputRate, kChannels, &error, &io, &quality, &runtime);
    if (error != nullptr || soxr_ == nullptr) {
        soxr_delete(soxr_);
        throw RenderError(std::string("cannot resample from ") + std::to_string(inputRate) +
                          " Hz to " + std::to_string(outputRate) +
                          " Hz: " + (error != nullptr ? error : "libsoxr failed"));
    }
}

Resampler::~Resampler() {
    soxr_delete(soxr_);
}

const char* Resampler::engine() const {
    return soxr_engine(soxr_);
}

// Runs `frames` input frames (null: the end) through, collecting everything that comes out.
void Resampler::drain(const double* interleaved, int64_t frames, std::vector<double>& out) {
    for (;;) {
        std::size_t used = 0, made = 0;
        const soxr_error_t error =
            soxr_process(soxr_, interleaved, static_cast<std::size_t>(frames), &used, room_.data(),
                         kChunkFrames, &made);
        if (error != nullptr) {
            throw RenderError(std::string("resampling failed: ") + error);
        }
        if (interleaved != nullptr && frames > 0 && used == 0 && made == 0) {
            // Never seen; without it a library that stopped taking input would hang the render.
            throw RenderError("resampling stalled");
        }
        out.insert(out.end(), room_.data(), room_.data() + made * kChannels);
        framesOut_ += static_cast<int64_t>(made);
        if (interleaved != nullptr) {
            interleaved += used * kChannels;
            frames -= static_cast<int64_t>(used);
            if (frames == 0 && made < kChunkFrames) {
                return;
            }
        } else if (made == 0) {
            return;
        }
    }
}

void Resampler::drainStaged(std::vector<double>& out) {
    drain(staged_.data(), static_cast<int64_t>(staged_.size() / kChannels), out);
    staged_.clear();
}

void Resampler::push(const double* interleaved, int64_t frames, std::vector<double>& out) {
    if (frames <= 0) {
        return;
    }
    framesIn_ += frames;
    const double* const end = interleaved + frames * kChannels;
    while (interleaved != end) {
        const auto take = std::min<std::size_t>(static_cast<std::size_t>(end - interleaved),
                                                kPieceFrames * kChannels - staged_.size());
        staged_.insert(staged_.end(), interleaved, interleaved + take);
        interleaved += take;
        if (staged_.size() == kPieceFrames * kChannels) {
            drainStaged(out);
        }
    }
}

void Resampler::finish(std::vector<double>& out) {
    const std::size_t before = out.size();
    if (!staged_.empty()) {
        drainStaged(out);
    }
    drain(nullptr, 0, out);
    // The library's flush ends within a frame of the exact length; the length is made exact
    // here, so that it never depends on the library's rounding.
    const int64_t wanted = resampledFrames(framesIn_, inputRate_, outputRate_);
    if (framesOut_ < wanted) {
        out.resize(out.size() + static_cast<std::size_t>(wanted - framesOut_) * kChannels, 0.0);
    } else if (framesOut_ > wanted) {
        const auto extra = static_cast<std::size_t>(framesOut_ - wanted) * kChannels;
        out.resize(out.size() - std::min(extra, out.size() - before));
    }
    framesOut_ = wanted;
}

} // namespace larkvane::render
