#pragma once

#include "Measurement.h"
#include "PlotPrimitives.h"

#include <vector>

namespace larkvane::analyze {

// The three panels, each within `area`: every setting's curve in its own colour.
void drawResponse(cairo_t* cr, const plot::Rect& area, const std::vector<MeasuredSetting>& settings,
                  const MeasureOptions& options);
void drawTransferLevel(cairo_t* cr, const plot::Rect& area,
                       const std::vector<MeasuredSetting>& settings);
void drawDistortion(cairo_t* cr, const plot::Rect& area,
                    const std::vector<MeasuredSetting>& settings);

} // namespace larkvane::analyze
