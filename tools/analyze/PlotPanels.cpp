/*
 * Draws the three panels of the picture: frequency response, level transfer and distortion. Each
 * one first scans the measured points for its value range, then paints frame, grid, curves and
 * border in that order, so that curves cover the grid and the border covers the curve ends. A
 * curve's index in `settings` picks its colour and dash in every panel, which is what lets the
 * single legend, in the response panel, serve all three.
 */
#include "PlotPanels.h"

#include "PlotCaption.h"

namespace larkvane::analyze {

using namespace plot;

namespace {
// Both the range scan and the curve in drawDistortion use this limit, so a point that is not drawn
// cannot stretch the axis either.
constexpr double kAudibleDbfs = -120.0;

// A curve that lies wholly below the panel would vanish without a word; the legend says where.
std::string responseLegend(const MeasuredSetting& s, const Axis& gainAxis) {
    // Starts below any real gain, so the first point replaces it. Without points it would stay
    // there and pass for a curve below the panel, which is why the test below asks for a non-empty
    // response.
    double highest = -1e300;
    for (const ResponsePoint& point : s.response) {
        highest = std::max(highest, point.gainDb);
    }
    std::string label = legendLabel(s);
    if (!s.response.empty() && highest < gainAxis.lo) {
        label += format(" (below %g dB everywhere)", gainAxis.lo);
    }
    return label;
}

// Measures every label before drawing, because the box must be as wide as the longest one. The
// widths hold for the font size current at the call, which drawFrame has left at kFontSize.
void drawLegend(cairo_t* cr, const Panel& p, const std::vector<MeasuredSetting>& settings) {
    std::vector<std::string> labels;
    double width = 0.0;
    for (const MeasuredSetting& s : settings) {
        labels.push_back(responseLegend(s, p.y));
        cairo_text_extents_t extents;
        cairo_text_extents(cr, labels.back().c_str(), &extents);
        width = std::max(width, extents.x_advance);
    }
    // Text starts 36 units into the box, so 44 leaves 8 to its right.
    const double boxW = width + 44.0;
    const double boxH = 10.0 + 18.0 * static_cast<double>(settings.size());
    const double x0 = p.area.x + p.area.w - boxW - 10.0;
    const double y0 = p.area.y + p.area.h - boxH - 10.0;
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.9);
    cairo_rectangle(cr, x0, y0, boxW, boxH);
    // Keeps the rectangle as the current path, so the stroke below outlines the same box.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const double y = y0 + 18.0 + 18.0 * static_cast<double>(i);
        // The dash belongs to the cairo state; restoring it keeps later lines and outlines solid.
        cairo_save(cr);
        setColour(cr, colourOf(i));
        setCurveDash(cr, i);
        cairo_set_line_width(cr, 3.0);
        line(cr, x0 + 8.0, y - 4.0, x0 + 30.0, y - 4.0);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text(cr, x0 + 36.0, y, labels[i]);
    }
    cairo_set_line_width(cr, 1.0);
}

// Output level against input level.
void drawLevelCurve(cairo_t* cr, const Panel& p, const std::vector<TransferPoint>& points,
                    Colour colour, double width) {
    drawCurve<TransferPoint>(
        cr, p, points, colour, [](const TransferPoint& q) { return q.inputDbfs; },
        [](const TransferPoint& q) { return q.outputDbfs; }, width);
}
} // namespace

void drawResponse(cairo_t* cr, const Rect& area, const std::vector<MeasuredSetting>& settings,
                  const MeasureOptions& options) {
    // The gains of all settings go into one list, since the curves share one axis.
    std::vector<double> gains;
    for (const MeasuredSetting& s : settings) {
        for (const ResponsePoint& point : s.response) {
            gains.push_back(point.gainDb);
        }
    }
    const Panel p{area, {20.0, 20000.0, true}, decibelAxis(gains, 10.0, 120.0)};
    drawFrame(
        cr, p,
        format("Frequency response, %g dBFS sine in, fundamental out", options.responseLevelDbfs),
        "frequency (Hz)", "gain (dB)");
    cairo_set_line_width(cr, 1.0);
    // Walks 10, 20 ... 90, then 100, 200 and so on. The range test drops 10 at the low end and
    // 30000 to 90000 at the high end.
    for (double decade = 10.0; decade <= 10000.0; decade *= 10.0) {
        for (int m = 1; m <= 9; ++m) {
            const double f = decade * m;
            if (f < 20.0 || f > 20000.0) {
                continue;
            }
            // Labels only 1, 2 and 5 of each decade, such as 100, 200 and 500; on a logarithmic
            // axis the others crowd together.
            const bool labelled = m == 1 || m == 2 || m == 5;
            drawGridX(cr, p, f, labelled ? frequencyLabel(f) : "", labelled);
        }
    }
    drawGridX(cr, p, 20000.0, "20k", true);
    drawLinearGridY(cr, p);
    for (std::size_t i = 0; i < settings.size(); ++i) {
        cairo_save(cr);
        setCurveDash(cr, i);
        drawCurve<ResponsePoint>(
            cr, p, settings[i].response, colourOf(i),
            [](const ResponsePoint& q) { return q.frequency; },
            [](const ResponsePoint& q) { return q.gainDb; });
        cairo_restore(cr);
    }
    drawBorder(cr, p);
    drawLegend(cr, p, settings);
}

void drawTransferLevel(cairo_t* cr, const Rect& area,
                       const std::vector<MeasuredSetting>& settings) {
    std::vector<double> levels;
    for (const MeasuredSetting& s : settings) {
        for (const TransferPoint& point : s.transfer) {
            levels.push_back(point.outputDbfs);
        }
    }
    // The input range is fixed, whereas the output range follows the notes alone; a sweep point
    // outside it is held just beyond the panel edge by drawCurve.
    const Panel p{area, {-60.0, 12.0, false}, decibelAxis(levels, 10.0, 160.0)};
    drawFrame(cr, p, "Level transfer, 1 kHz sine", "input level (dBFS)", "fundamental out (dBFS)");
    cairo_set_line_width(cr, 1.0);
    drawLinearGridX(cr, p, 12.0);
    drawLinearGridY(cr, p);
    // Unity gain for reference.
    cairo_save(cr);
    // The output axis may be narrower than -60 to 12 dB, and then the ends of the unity line lie
    // outside the panel. The clip cuts them off.
    cairo_rectangle(cr, p.area.x, p.area.y, p.area.w, p.area.h);
    cairo_clip(cr);
    const double dash[] = {6.0, 4.0};
    cairo_set_dash(cr, dash, 2, 0.0);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    line(cr, p.px(-60.0), p.py(-60.0), p.px(12.0), p.py(12.0));
    cairo_restore(cr);
    // The rising tone shows only where it parts from the notes: where the gain has two resting
    // points and the one a note finds depends on what came before.
    const double fineDash[] = {3.0, 3.0};
    // All sweeps go down before any note curve, so the thicker note curves hide them wherever the
    // two agree.
    for (std::size_t i = 0; i < settings.size(); ++i) {
        cairo_save(cr);
        cairo_set_dash(cr, fineDash, 2, 0.0);
        drawLevelCurve(cr, p, settings[i].sweep, colourOf(i), 1.2);
        cairo_restore(cr);
    }
    for (std::size_t i = 0; i < settings.size(); ++i) {
        cairo_save(cr);
        setCurveDash(cr, i);
        drawLevelCurve(cr, p, settings[i].transfer, colourOf(i), 2.0);
        cairo_restore(cr);
    }
    drawBorder(cr, p);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    // Bottom right, where loud input never leaves a quiet output for long.
    const double right = p.area.x + p.area.w - 8.0;
    const double bottom = p.area.y + p.area.h - 10.0;
    text(cr, right, bottom - 32.0, "solid: each level a new note", 1.0);
    text(cr, right, bottom - 16.0, "fine dashes: one rising tone", 1.0);
    text(cr, right, bottom, "grey dashes: output = input", 1.0);
}

void drawDistortion(cairo_t* cr, const Rect& area, const std::vector<MeasuredSetting>& settings) {
    // These starting values guarantee an axis of at least 10 to 100 %, and keep both logarithms
    // defined when no point qualifies.
    double lowest = 10.0;
    double highest = 100.0;
    for (const MeasuredSetting& s : settings) {
        for (const TransferPoint& point : s.transfer) {
            if (point.thdPercent > 0.0 && point.outputDbfs > kAudibleDbfs) {
                lowest = std::min(lowest, point.thdPercent);
                highest = std::max(highest, point.thdPercent);
            }
        }
    }
    // Harmonics can outweigh a fundamental that the filters cut, so the top may pass 100 %.
    const double top = std::min(std::pow(10.0, std::ceil(std::log10(highest))), 1e4);
    // Rounds outwards to whole decades: a lowest value of 0.03 gives 0.01. The range never exceeds
    // seven decades, so with the top at 100 the bottom stops at 1e-5.
    const double bottom = std::max(std::pow(10.0, std::floor(std::log10(lowest))), top * 1e-7);
    const Panel p{area, {-60.0, 12.0, false}, {bottom, top, true}};
    drawFrame(cr, p, "Total harmonic distortion, 1 kHz sine", "input level (dBFS)",
              "THD, harmonics 2-20 (%)");
    cairo_set_line_width(cr, 1.0);
    drawLinearGridX(cr, p, 12.0);
    // Each step is one decade. The small factor on the top keeps rounding in the repeated
    // multiplication from dropping the last grid line.
    for (double v = bottom; v <= top * 1.0001; v *= 10.0) {
        drawGridY(cr, p, v, format("%g", v));
    }
    for (std::size_t i = 0; i < settings.size(); ++i) {
        cairo_save(cr);
        setCurveDash(cr, i);
        drawCurve<TransferPoint>(
            cr, p, settings[i].transfer, colourOf(i),
            [](const TransferPoint& q) { return q.inputDbfs; },
            [](const TransferPoint& q) {
                // A fundamental down in the dither says nothing about distortion.
                const bool audible = q.outputDbfs > kAudibleDbfs && q.thdPercent > 0.0;
                // drawCurve breaks the line at NaN, leaving a gap instead of joining the
                // neighbours. A zero must go the same way, as it has no place on a logarithmic
                // axis.
                return audible ? q.thdPercent : std::nan("");
            });
        cairo_restore(cr);
    }
    drawBorder(cr, p);
}

} // namespace larkvane::analyze
