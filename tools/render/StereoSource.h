/*
 * Gives the renderer one way to pull stereo audio, whether it comes from a sound file or from
 * memory. A caller asks for the rate, length and format, then reads blocks until fewer frames
 * arrive than it asked for. Each source keeps a single read position, shared by the float and
 * double overloads, and offers no way back to the start.
 */
#pragma once

#include "SoundFile.h"
#include "StandardStreams.h"

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::render {

// Where the audio to render comes from: a file, or the built-in demo.
class StereoSource {
  public:
    virtual ~StereoSource() = default;
    virtual std::string description() const = 0;
    virtual int sampleRate() const = 0;
    virtual int64_t frames() const = 0;
    virtual AudioFormat format() const = 0;
    // Up to `frames` frames, interleaved L, R; fewer only at the end.
    virtual int64_t read(float* interleaved, int64_t frames) = 0;
    virtual int64_t read(double* interleaved, int64_t frames) = 0;
};

// Forwards to a SoundReader, so construction throws RenderError for an input that cannot be
// opened, and reading throws it for a damaged or truncated one.
class FileSource final : public StereoSource {
  public:
    explicit FileSource(const std::string& path) : file_(path) {}
    std::string description() const override {
        return namesStandardStream(file_.path()) ? "standard input" : file_.path();
    }
    int sampleRate() const override { return file_.sampleRate(); }
    int64_t frames() const override { return file_.frames(); }
    AudioFormat format() const override { return file_.format(); }
    int64_t read(float* interleaved, int64_t frames) override {
        return file_.readStereo(interleaved, frames);
    }
    int64_t read(double* interleaved, int64_t frames) override {
        return file_.readStereo(interleaved, frames);
    }

  private:
    SoundReader file_;
};

// Interleaved stereo held in memory; the 32-bit path gets each sample rounded to float.
class MemorySource final : public StereoSource {
  public:
    MemorySource(std::vector<double> interleaved, int sampleRate, AudioFormat format,
                 std::string description);
    std::string description() const override { return description_; }
    int sampleRate() const override { return sampleRate_; }
    // Two samples make a frame; an odd last sample would not be counted or delivered.
    int64_t frames() const override { return static_cast<int64_t>(samples_.size() / 2); }
    AudioFormat format() const override { return format_; }
    int64_t read(float* interleaved, int64_t frames) override;
    int64_t read(double* interleaved, int64_t frames) override;

  private:
    template <typename Sample> int64_t copy(Sample* interleaved, int64_t frames);

    std::vector<double> samples_;
    int sampleRate_;
    AudioFormat format_;
    std::string description_;
    // Counted in frames, not samples, and kept between 0 and frames() as long as no negative count
    // is requested.
    int64_t position_ = 0;
};

} // namespace larkvane::render
