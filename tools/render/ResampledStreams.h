#pragma once

#include "Resampler.h"
#include "StereoSink.h"
#include "StereoSource.h"

#include <memory>
#include <vector>

namespace larkvane::render {

// Another source heard at `rate`: what the plug-in reads when it runs oversampled.
class ResampledSource final : public StereoSource {
  public:
    ResampledSource(std::unique_ptr<StereoSource> inner, int rate);
    std::string description() const override { return inner_->description(); }
    int sampleRate() const override { return rate_; }
    int64_t frames() const override;
    AudioFormat format() const override { return inner_->format(); }
    int64_t read(float* interleaved, int64_t frames) override;
    int64_t read(double* interleaved, int64_t frames) override;

  private:
    template <typename Sample> int64_t deliver(Sample* interleaved, int64_t frames);
    void refill(int64_t frames);

    std::unique_ptr<StereoSource> inner_;
    int rate_;
    Resampler resampler_;
    std::vector<double> read_;    // the inner source's frames, one chunk
    std::vector<double> pending_; // resampled, not yet delivered
    std::size_t next_ = 0;        // first sample of pending_ not delivered
    bool ended_ = false;
};

// Frames written at one rate, passed on to `inner` at another; finish() passes the rest.
class ResampledSink final : public StereoSink {
  public:
    ResampledSink(StereoSink& inner, int inputRate, int outputRate);
    void writeStereo(const float* interleaved, int64_t frames) override;
    void writeStereo(const double* interleaved, int64_t frames) override;
    void finish();
    // The largest magnitude passed on so far, full scale 1.
    double peak() const { return peak_; }

  private:
    void pass();

    StereoSink& inner_;
    Resampler resampler_;
    std::vector<double> widened_;
    std::vector<double> made_;
    double peak_ = 0.0;
};

} // namespace larkvane::render
