/*
 * Serves stereo samples from memory in successive blocks, with one template behind both sample
 * types.
 */
#include "StereoSource.h"

#include <algorithm>

namespace larkvane::render {

MemorySource::MemorySource(std::vector<double> interleaved, int sampleRate, AudioFormat format,
                           std::string description)
    : samples_(std::move(interleaved)), sampleRate_(sampleRate), format_(format),
      description_(std::move(description)) {}

int64_t MemorySource::read(float* interleaved, int64_t frames) {
    return copy(interleaved, frames);
}

int64_t MemorySource::read(double* interleaved, int64_t frames) {
    return copy(interleaved, frames);
}

template <typename Sample> int64_t MemorySource::copy(Sample* interleaved, int64_t frames) {
    // At the end the remainder is 0, so nothing is copied and 0 is returned. With 10 frames held
    // and 8 read, a request for 4 gives 2.
    const int64_t count = std::min(frames, this->frames() - position_);
    for (int64_t i = 0; i < 2 * count; ++i) {
        interleaved[i] = static_cast<Sample>(samples_[static_cast<std::size_t>(2 * position_ + i)]);
    }
    position_ += count;
    return count;
}

} // namespace larkvane::render
