#pragma once

#include "Measurement.h"

#include <cairo.h>

#include <cstdint>

#include <string>
#include <vector>

namespace larkvane::analyze {

// Below the panels, one block of three lines per setting.
constexpr int kCaptionLineHeight = 17;
constexpr int kCaptionBlockHeight = 3 * kCaptionLineHeight + 10;

// What a setting is called in the legend and the caption.
// The plug-in measured, its vendor version, the module's file name and the tool's version.
std::string pictureHeading(const std::string& effectName, intptr_t vendorVersion,
                           const std::string& moduleFile);

std::string legendLabel(const MeasuredSetting& s);

// The caption of one setting: its parameters as the plug-in displays them, then what they make
// the engine run.
std::vector<std::string> captionLines(const MeasuredSetting& setting);

// Every setting's caption block, the first at `top`, in its curve's colour.
void drawCaption(cairo_t* cr, double top, const std::vector<MeasuredSetting>& settings);

} // namespace larkvane::analyze
