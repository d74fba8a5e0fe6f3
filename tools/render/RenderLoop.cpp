/*
 * Runs audio block by block from a source through the plug-in to a sink. renderThrough picks the
 * sample type and renderWith does the work: it discards the pre-roll's output, then reads, applies
 * the input gain, pads with the tail, processes and measures the peak. Without normalization a
 * block goes straight to the sink; with it, blocks collect in an OutputSpool and are replayed
 * scaled once the loop has ended. Interleaved frames are the form for source, sink and spool,
 * while the plug-in gets separate left and right buffers.
 */
#include "RenderLoop.h"

#include "AtomicOutput.h"
#include "Interruption.h"
#include "RenderError.h"
#include "StandardStreams.h"
#include "dsp/math/Power.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <unistd.h>
#include <vector>

namespace larkvane::render {

namespace {

// The output of a normalized render, as doubles (which hold every float and double sample
// exactly) in an unlinked temporary file, until the peak is known.
class OutputSpool {
  public:
    // The spool owns the descriptor and closes it in the destructor, which is why copying is
    // deleted: two copies would close the same one.
    OutputSpool() : fd_(makeOutputSpool()) {}
    ~OutputSpool() { close(fd_); }
    OutputSpool(const OutputSpool&) = delete;
    OutputSpool& operator=(const OutputSpool&) = delete;

    template <typename Sample> void put(const Sample* interleaved, int64_t frames) {
        // Converts to double on the way in; assign reuses the buffer's storage from one block to
        // the next.
        buffer_.assign(interleaved, interleaved + 2 * frames);
        if (!writeAll(fd_, buffer_.data(), buffer_.size() * sizeof(double))) {
            throw RenderError("cannot hold the output until it is normalized: " +
                              systemError(errno));
        }
    }

    // Every frame again, each sample times `scale`, in blocks of `blockFrames`.
    template <typename Sample> void replay(double scale, int blockFrames, StereoSink& sink) {
        // put leaves the file position at the end, so reading starts with a rewind. All put calls
        // must come before this one.
        if (lseek(fd_, 0, SEEK_SET) != 0) {
            throw RenderError("cannot read back the output to normalize: " + systemError(errno));
        }
        std::vector<double> block(2 * static_cast<std::size_t>(blockFrames));
        std::vector<Sample> scaled(block.size());
        for (;;) {
            const ssize_t got = readSome(fd_, block.data(), block.size() * sizeof(double));
            // A stereo frame is 2 * 8 = 16 bytes. A read that ends inside a frame means damaged
            // data and would swap the channels from there on; no call failed in that case, so
            // errno says nothing and EIO stands in.
            if (got < 0 || got % static_cast<ssize_t>(2 * sizeof(double)) != 0) {
                throw RenderError("cannot read back the output to normalize: " +
                                  systemError(got < 0 ? errno : EIO));
            }
            if (got == 0) {
                return;
            }
            const auto samples = static_cast<std::size_t>(got) / sizeof(double);
            for (std::size_t i = 0; i < samples; ++i) {
                // The product is taken in double and rounded to Sample once.
                scaled[i] = static_cast<Sample>(block[i] * scale);
            }
            sink.writeStereo(scaled.data(), static_cast<int64_t>(samples / 2));
            interruptionStep();
        }
    }

  private:
    int fd_;
    std::vector<double> buffer_;
};

template <typename Sample> bool finite(Sample s) {
    return std::isfinite(s);
}

template <typename Sample>
RenderStats renderWith(host::PluginHost& plugin, StereoSource& source, StereoSink& sink,
                       const RenderSettings& settings,
                       const std::function<void(int64_t)>& progress) {
    const auto block = static_cast<std::size_t>(settings.blockFrames);
    std::vector<Sample> interleaved(2 * block);
    std::vector<Sample> inL(block), inR(block), outL(block), outR(block);
    Sample* inputs[2] = {inL.data(), inR.data()};
    Sample* outputs[2] = {outL.data(), outR.data()};

    // A host runs its plug-ins before a bounce starts; this gives the instance the same history.
    std::fill(inL.begin(), inL.end(), Sample(0));
    std::fill(inR.begin(), inR.end(), Sample(0));
    // The last call may be shorter: 1000 frames in blocks of 512 run as 512 and 488. The output
    // buffers are simply overwritten later, and these frames count neither in the stats nor in the
    // progress.
    for (int64_t left = settings.prerollFrames; left > 0;) {
        const int64_t frames = std::min<int64_t>(settings.blockFrames, left);
        plugin.process(inputs, outputs, static_cast<int32_t>(frames));
        left -= frames;
    }

    std::optional<OutputSpool> spool;
    if (settings.normalizePeak > 0.0) {
        spool.emplace();
    }
    RenderStats stats;
    bool sourceDone = false;
    int64_t tailLeft = settings.tailFrames;
    for (;;) {
        int64_t frames = 0;
        if (!sourceDone) {
            frames = source.read(interleaved.data(), settings.blockFrames);
            // A short read is taken as the end, so a source must fill whole blocks until it runs
            // out. A length that is an exact multiple of the block ends with a read of 0 frames.
            sourceDone = frames < settings.blockFrames;
            // Counted before the gain, so a sample that only overflows through the gain is not
            // reported as bad input.
            for (int64_t i = 0; i < 2 * frames; ++i) {
                stats.nonFiniteInputs += finite(interleaved[i]) ? 0 : 1;
            }
            if (settings.inputGain != 1.0) {
                for (int64_t i = 0; i < 2 * frames; ++i) {
                    interleaved[i] = static_cast<Sample>(interleaved[i] * settings.inputGain);
                }
            }
        }
        // The tail starts in the same block in which the source ends, leaving no gap. With blocks
        // of 512, a source of 1000 and a tail of 100, the second block holds 488 source frames and
        // 24 of silence, and the third holds the other 76. While the source fills its blocks, this
        // is 0.
        const int64_t silence = std::min<int64_t>(settings.blockFrames - frames, tailLeft);
        std::fill(interleaved.begin() + 2 * frames, interleaved.begin() + 2 * (frames + silence),
                  Sample(0));
        tailLeft -= silence;
        frames += silence;
        // Reached only when the source has ended and the tail is used up.
        if (frames == 0) {
            break;
        }
        for (int64_t i = 0; i < frames; ++i) {
            inL[i] = interleaved[2 * i];
            inR[i] = interleaved[2 * i + 1];
        }
        plugin.process(inputs, outputs, static_cast<int32_t>(frames));
        for (int64_t i = 0; i < frames; ++i) {
            interleaved[2 * i] = outL[i];
            interleaved[2 * i + 1] = outR[i];
            stats.peak = std::max({stats.peak, std::fabs(static_cast<double>(outL[i])),
                                   std::fabs(static_cast<double>(outR[i]))});
        }
        if (spool) {
            spool->put(interleaved.data(), frames);
        } else {
            sink.writeStereo(interleaved.data(), frames);
        }
        interruptionStep();
        stats.frames += frames;
        if (progress) {
            progress(stats.frames);
        }
    }
    // A measured peak of 0.25 and a target of 0.5 give a scale of 2. The stored peak is scaled
    // too, so that the stats describe what was written.
    if (spool) {
        // Silence stays silence: there is no level to bring up.
        const double scale = stats.peak > 0.0 ? settings.normalizePeak / stats.peak : 1.0;
        spool->template replay<Sample>(scale, settings.blockFrames, sink);
        stats.peak *= scale;
    }
    return stats;
}

} // namespace

// Both paths share one template, so a change to the loop affects 32-bit and 64-bit renders alike.
RenderStats renderThrough(host::PluginHost& plugin, StereoSource& source, StereoSink& sink,
                          const RenderSettings& settings,
                          const std::function<void(int64_t)>& progress) {
    return settings.doublePath ? renderWith<double>(plugin, source, sink, settings, progress)
                               : renderWith<float>(plugin, source, sink, settings, progress);
}

// For example, -20 dB gives 0.1^1 = 0.1, and +20 dB gives 1 / 0.1 = 10.
double decibelsToGain(double decibels) {
    // The pow takes a base in [0, 1]: 10^(dB/20) = 0.1^(-dB/20), inverted above 0 dB.
    return decibels <= 0.0 ? math::correctlyRoundedPow(0.1, -decibels / 20.0)
                           : 1.0 / math::correctlyRoundedPow(0.1, decibels / 20.0);
}

} // namespace larkvane::render
