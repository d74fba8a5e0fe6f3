#pragma once

#include "Measurement.h"
#include "PlotCaption.h"

#include <string>
#include <vector>

namespace larkvane::analyze {

struct PictureSize {
    int width;
    int height;
};

// The caption grows by one block per setting; everything above it keeps its size.
PictureSize pictureSize(const std::vector<MeasuredSetting>& settings);

// The picture's bytes: PNG, or SVG or PDF when `path` ends so; false with a message for any
// other name. `heading` names what was measured, above the panels.
bool drawPicture(const std::string& path, const std::string& heading,
                 const std::vector<MeasuredSetting>& settings, const MeasureOptions& options,
                 std::string& bytes, std::string& error);

} // namespace larkvane::analyze
