#include "RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace larkvane::render {

namespace {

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
    for (int64_t left = settings.prerollFrames; left > 0;) {
        const int64_t frames = std::min<int64_t>(settings.blockFrames, left);
        plugin.process(inputs, outputs, static_cast<int32_t>(frames));
        left -= frames;
    }

    RenderStats stats;
    bool sourceDone = false;
    int64_t tailLeft = settings.tailFrames;
    for (;;) {
        int64_t frames = 0;
        if (!sourceDone) {
            frames = source.read(interleaved.data(), settings.blockFrames);
            sourceDone = frames < settings.blockFrames;
        }
        const int64_t silence = std::min<int64_t>(settings.blockFrames - frames, tailLeft);
        std::fill(interleaved.begin() + 2 * frames, interleaved.begin() + 2 * (frames + silence),
                  Sample(0));
        tailLeft -= silence;
        frames += silence;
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
        sink.writeStereo(interleaved.data(), frames);
        stats.frames += frames;
        if (progress) {
            progress(stats.frames);
        }
    }
    return stats;
}

} // namespace

RenderStats renderThrough(host::PluginHost& plugin, StereoSource& source, StereoSink& sink,
                          const RenderSettings& settings,
                          const std::function<void(int64_t)>& progress) {
    return settings.doublePath ? renderWith<double>(plugin, source, sink, settings, progress)
                               : renderWith<float>(plugin, source, sink, settings, progress);
}

} // namespace larkvane::render
