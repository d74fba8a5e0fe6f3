#pragma once

#include "Measurement.h"

#include <cairo.h>

#include <cstdint>

#include <string>
#include <vector>

namespace larkvane::analyze {

// Below the panels, one block per setting: a line of figures, then the parameters five to a
// line (at least two lines of them).
constexpr int kCaptionLineHeight = 17;
int captionBlockHeight(std::size_t parameterCount);

// What a setting is called in the legend and the caption.
// The plug-in measured, its vendor version, the module's file name and the tool's version.
std::string pictureHeading(const std::string& effectName, intptr_t vendorVersion,
                           const std::string& moduleFile);

std::string legendLabel(const MeasuredSetting& s);

// The caption of one setting: what it makes the engine run (for Larkvane; else only the rate
// measured at), then its parameters as the plug-in displays them.
std::vector<std::string> captionLines(const MeasuredSetting& setting, double sampleRate);

// Every setting's caption block, the first at `top`, in its curve's colour.
void drawCaption(cairo_t* cr, double top, const std::vector<MeasuredSetting>& settings,
                 double sampleRate);

} // namespace larkvane::analyze
