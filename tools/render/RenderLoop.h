#pragma once

#include "StereoSink.h"
#include "StereoSource.h"
#include "tools/host/PluginHost.h"

#include <cstdint>
#include <functional>

namespace larkvane::render {

struct RenderSettings {
    bool doublePath = false;
    int blockFrames = 512;
    int64_t tailFrames = 0;
    int64_t prerollFrames = 0;  // silence run through first, its output not written
    double inputGain = 1.0;     // on every input sample, before the plug-in (1: untouched)
    double normalizePeak = 0.0; // the output's peak after scaling, full scale 1 (0: unscaled)
};

struct RenderStats {
    int64_t frames = 0;
    double peak = 0.0;           // largest output magnitude as written, full scale 1
    int64_t nonFiniteInputs = 0; // input samples that were NaN or infinite
};

// Feeds the pre-roll of silence, the source, then the tail of silence through the running
// plug-in in blocks of at most blockFrames, and writes every output frame after the pre-roll.
// `progress` hears the frames done so far. With normalizePeak, the output waits in a temporary
// file until its peak is known, then is written scaled.
RenderStats renderThrough(host::PluginHost& plugin, StereoSource& source, StereoSink& sink,
                          const RenderSettings& settings,
                          const std::function<void(int64_t)>& progress = {});

// 10^(dB/20), from our own correctly rounded pow, so a gain is the same on every machine.
double decibelsToGain(double decibels);

} // namespace larkvane::render
