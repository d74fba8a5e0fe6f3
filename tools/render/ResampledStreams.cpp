/*
 * Puts a Resampler between two stereo streams of different rates. The source side pulls: a read is
 * served from pending_, which refill tops up from the inner source in chunks. The sink side
 * pushes: each write is converted into made_ and handed on at once. Buffers hold interleaved
 * samples, two per frame, and the sink needs finish() after its last write to release what the
 * resampler still holds.
 */
#include "ResampledStreams.h"

#include <algorithm>
#include <cmath>

namespace larkvane::render {

namespace {

constexpr int64_t kReadFrames = 4096;

} // namespace

// inner_ is declared before resampler_, so it already owns the source when its rate is read here.
ResampledSource::ResampledSource(std::unique_ptr<StereoSource> inner, int rate)
    : inner_(std::move(inner)), rate_(rate), resampler_(inner_->sampleRate(), rate),
      read_(2 * kReadFrames) {}

int64_t ResampledSource::frames() const {
    return resampledFrames(inner_->frames(), inner_->sampleRate(), rate_);
}

// Resamples more of the inner source until `frames` frames wait or it has ended.
void ResampledSource::refill(int64_t frames) {
    // Dropping delivered samples keeps pending_ from growing with the stream, and lets the loop
    // below compare its whole size with the request.
    if (next_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(next_));
        next_ = 0;
    }
    while (!ended_ && static_cast<int64_t>(pending_.size()) < 2 * frames) {
        const int64_t got = inner_->read(read_.data(), kReadFrames);
        resampler_.push(read_.data(), got, pending_);
        // A short read, zero included, counts as the end; ended_ then keeps the resampler from
        // being finished twice.
        if (got < kReadFrames) {
            resampler_.finish(pending_);
            ended_ = true;
        }
    }
}

template <typename Sample> int64_t ResampledSource::deliver(Sample* interleaved, int64_t frames) {
    if (static_cast<int64_t>(pending_.size() - next_) < 2 * frames) {
        refill(frames);
    }
    // Falls short of the request only once the inner source has ended: 300 samples left for 512
    // frames asked gives 150.
    const int64_t count = std::min(frames, static_cast<int64_t>((pending_.size() - next_) / 2));
    for (int64_t i = 0; i < 2 * count; ++i) {
        interleaved[i] = static_cast<Sample>(pending_[next_ + static_cast<std::size_t>(i)]);
    }
    next_ += static_cast<std::size_t>(2 * count);
    return count;
}

int64_t ResampledSource::read(float* interleaved, int64_t frames) {
    return deliver(interleaved, frames);
}

int64_t ResampledSource::read(double* interleaved, int64_t frames) {
    return deliver(interleaved, frames);
}

ResampledSink::ResampledSink(StereoSink& inner, int inputRate, int outputRate)
    : inner_(inner), resampler_(inputRate, outputRate) {}

void ResampledSink::writeStereo(const float* interleaved, int64_t frames) {
    widened_.assign(interleaved, interleaved + 2 * frames);
    resampler_.push(widened_.data(), frames, made_);
    pass();
}

void ResampledSink::writeStereo(const double* interleaved, int64_t frames) {
    resampler_.push(interleaved, frames, made_);
    pass();
}

void ResampledSink::finish() {
    resampler_.finish(made_);
    pass();
}

void ResampledSink::pass() {
    // The resampler stages its input in fixed pieces, so a small write may produce nothing yet.
    if (made_.empty()) {
        return;
    }
    for (const double sample : made_) {
        peak_ = std::max(peak_, std::fabs(sample));
    }
    inner_.writeStereo(made_.data(), static_cast<int64_t>(made_.size() / 2));
    // The resampler appends to made_, so samples left here would be written again.
    made_.clear();
}

} // namespace larkvane::render
