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
    int64_t prerollFrames = 0; // silence run through first, its output not written
};

struct RenderStats {
    int64_t frames = 0;
    double peak = 0.0; // largest output magnitude, full scale 1
};

// Feeds the pre-roll of silence, the source, then the tail of silence through the running
// plug-in in blocks of at most blockFrames, and writes every output frame after the pre-roll.
// `progress` hears the frames done so far.
RenderStats renderThrough(host::PluginHost& plugin, StereoSource& source, StereoSink& sink,
                          const RenderSettings& settings,
                          const std::function<void(int64_t)>& progress = {});

} // namespace larkvane::render
