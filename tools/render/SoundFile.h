#pragma once

#include "AtomicOutput.h"
#include "AudioFormat.h"
#include "SampleConversion.h"
#include "StereoSink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace larkvane::render {

// An audio file opened for reading with libsndfile, mono or stereo, delivered as stereo; "-" is
// standard input.
class SoundReader {
  public:
    // Throws RenderError naming the file: missing, unreadable, not audio, or neither mono
    // nor stereo.
    explicit SoundReader(std::string path);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    const std::string& path() const { return path_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    AudioFormat format() const { return format_; }

    // Up to `frames` frames, interleaved L, R (a mono file gives each sample to both). Fewer
    // only at the end; throws RenderError when the file is damaged or shorter than it claims.
    int64_t readStereo(float* interleaved, int64_t frames);
    int64_t readStereo(double* interleaved, int64_t frames);

  private:
    template <typename Sample> int64_t read(Sample* interleaved, int64_t frames);
    // Reads the file through to learn its length, then goes back to its start.
    bool countFrames();

    std::string path_;
    std::string name_; // for messages
    sf_private_tag* file_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    int64_t delivered_ = 0;
    AudioFormat format_;
};

struct WriteOptions {
    bool tpdfDither = false;   // for 8- and 16-bit integer files
    bool keepExisting = false; // commit() leaves a file that exists by then alone
};

// A stereo audio file written with libsndfile into an AtomicOutput: it appears under its name
// (or, for "-", on standard output) only after commit(). Integer samples come from our own
// conversion (SampleConversion.h), not the library's.
class SoundWriter final : public StereoSink {
  public:
    SoundWriter(const std::string& path, AudioFormat format, int sampleRate,
                WriteOptions options = {});
    ~SoundWriter() override;
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    void writeStereo(const float* interleaved, int64_t frames) override;
    void writeStereo(const double* interleaved, int64_t frames) override;
    void commit();

  private:
    void check(int64_t written, int64_t frames);
    template <typename Sample> void write(const Sample* interleaved, int64_t frames);

    AtomicOutput output_;
    sf_private_tag* file_ = nullptr;
    int integerBits_ = 0; // 0: the library writes the samples as they are
    bool dithered_ = false;
    bool keepExisting_ = false;
    TpdfDither dither_;
    std::vector<int32_t> integers_;
};

} // namespace larkvane::render
