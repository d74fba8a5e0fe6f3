/*
 * Words and lays out what the picture says about each measured setting: a heading, a name for the
 * curve and a block of text below the panels. A block's height follows from the number of
 * parameters alone, so the picture can be sized before anything is drawn, and drawCaption steps
 * down by those same heights. captionLines builds the whole block as plain strings; drawCaption
 * takes just its first line and sets the parameters out in columns itself.
 */
#include "PlotCaption.h"

#include "PlotPrimitives.h"
#include "core/PluginIdentity.h"

#include <algorithm>
#include <cmath>

namespace larkvane::analyze {

using namespace plot;

namespace {
constexpr std::size_t kParametersPerLine = 5;
} // namespace

std::string pictureHeading(const std::string& effectName, intptr_t vendorVersion,
                           const std::string& moduleFile) {
    return effectName + ", vendor version " + std::to_string(vendorVersion) + ", module " +
           moduleFile + ", measured by larkvane-render " + kVersionText;
}

std::string legendLabel(const MeasuredSetting& s) {
    return s.label.empty() ? std::string("default setting") : s.label;
}

int captionBlockHeight(std::size_t parameterCount) {
    // The division rounds up: 12 parameters need 16 / 5 = 3 lines, so 4 with the figures, and 4 *
    // 17 + 10 = 78 pixels. No parameters still give 3 * 17 + 10 = 61.
    const auto lines = 1 + (parameterCount + kParametersPerLine - 1) / kParametersPerLine;
    return static_cast<int>(std::max<std::size_t>(lines, 3)) * kCaptionLineHeight + 10;
}

std::vector<std::string> captionLines(const MeasuredSetting& setting, double sampleRate) {
    std::vector<std::string> lines;
    if (const auto& f = setting.figures) {
        lines.push_back(legendLabel(setting) + ":  " + std::to_string(f->stages) +
                        (f->stages == 1 ? " compressor stage" : " compressor stages") +
                        ", threshold " + decibelText(f->threshold) + ";  low cut " +
                        std::to_string(f->lowCutPoles) + " poles, high cut " +
                        std::to_string(f->highCutPoles) + " poles" +
                        format(";  at %g Hz", f->sampleRate));
    } else {
        lines.push_back(legendLabel(setting) + format(":  at %g Hz", sampleRate));
    }
    for (std::size_t i = 0; i < setting.names.size(); ++i) {
        // Index 0 opens a line too, so the parameters never run on from the figures and back() is
        // the line being filled.
        if (i % kParametersPerLine == 0) {
            lines.emplace_back();
        } else {
            lines.back() += "     ";
        }
        lines.back() += setting.names[i] + " " + setting.displays[i];
    }
    return lines;
}

void drawCaption(cairo_t* cr, double top, const std::vector<MeasuredSetting>& settings,
                 double sampleRate) {
    cairo_set_font_size(cr, kFontSize);
    constexpr double kTextLeft = 64.0;
    constexpr double kCellWidth = 165.0;
    double y = top;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const MeasuredSetting& s = settings[i];
        if (i > 0) {
            // Blocks may differ in height, so each starts below the one before it by that one's
            // own height.
            y += captionBlockHeight(settings[i - 1].names.size());
        }
        // Keeps the swatch's colour, dash and line width from reaching the text that follows.
        cairo_save(cr);
        setColour(cr, colourOf(i));
        if (i < kCurveColours) {
            cairo_rectangle(cr, 40.0, y + 2.0, 14.0, 14.0);
            cairo_fill(cr);
        } else {
            // A swatch cannot show the dashes that tell this curve from the one in its colour.
            setCurveDash(cr, i);
            cairo_set_line_width(cr, 3.0);
            line(cr, 30.0, y + 9.0, 58.0, y + 9.0);
        }
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text(cr, kTextLeft, y + 14.0, captionLines(s, sampleRate).front());
        // The parameters in columns, so settings drawn one below the other compare at a glance.
        for (std::size_t p = 0; p < s.names.size(); ++p) {
            const std::size_t line = 1 + p / kParametersPerLine;
            const double row = static_cast<double>(line);
            const double column = static_cast<double>(p % kParametersPerLine);
            const double x = kTextLeft + column * kCellWidth;
            const double baseline = y + 14.0 + kCaptionLineHeight * row;
            cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
            text(cr, x, baseline, s.names[p]);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            text(cr, x + 70.0, baseline, s.displays[p]);
        }
    }
}

} // namespace larkvane::analyze
