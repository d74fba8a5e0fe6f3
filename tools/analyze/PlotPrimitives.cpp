/*
 * Supplies the drawing steps that the panels and the caption share: curve colours and dashes,
 * number labels, aligned text, axis ranges, grids and frames. Value positions come from the Panel
 * passed in, which maps them to pixels through its two axes. Most state lives in the cairo
 * context: text takes the font size and colour set before it, and lines take the current colour,
 * width and dash, so callers set these first.
 */
#include "PlotPrimitives.h"

#include <cstdio>

namespace larkvane::analyze::plot {

namespace {
constexpr Colour kPalette[kCurveColours] = {
    {0.12, 0.40, 0.70}, {0.90, 0.45, 0.05}, {0.15, 0.58, 0.20}, {0.80, 0.15, 0.16},
    {0.50, 0.35, 0.70}, {0.55, 0.34, 0.29}, {0.89, 0.47, 0.76}, {0.62, 0.62, 0.05},
    {0.09, 0.70, 0.80}, {0.00, 0.00, 0.00}};
} // namespace

Colour colourOf(std::size_t index) {
    return kPalette[index % kCurveColours];
}

// Index 12 gets colour 2 and 12 / 10 = 1, dashed. Forty curves stay distinct; index 40 looks like
// index 0 again.
void setCurveDash(cairo_t* cr, std::size_t index) {
    static const double kDashed[] = {10.0, 5.0};
    static const double kDotted[] = {2.0, 4.0};
    static const double kDashDotted[] = {10.0, 4.0, 2.0, 4.0};
    switch ((index / kCurveColours) % 4) {
    case 0:
        cairo_set_dash(cr, nullptr, 0, 0.0);
        break;
    case 1:
        cairo_set_dash(cr, kDashed, 2, 0.0);
        break;
    case 2:
        cairo_set_dash(cr, kDotted, 2, 0.0);
        break;
    default:
        cairo_set_dash(cr, kDashDotted, 4, 0.0);
        break;
    }
}

// The pattern must consume exactly one double. Results longer than 63 characters are cut off.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string frequencyLabel(double f) {
    return f >= 1000.0 ? format("%gk", f / 1000.0) : format("%g", f);
}

void setColour(cairo_t* cr, Colour c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void text(cairo_t* cr, double x, double y, const std::string& s, double alignX) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    cairo_move_to(cr, x - alignX * extents.x_advance, y);
    cairo_show_text(cr, s.c_str());
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// With step 10, values from -35 to -3.5 give -40 to 0: each end moves out by 0.3 of a step, then
// on to the next whole step. When the span is too wide the low end gives way, so the loudest
// values stay in view.
Axis decibelAxis(const std::vector<double>& values, double step, double maxSpan) {
    double lo = 1e300;
    double hi = -1e300;
    for (double v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Replaces the search limits, which no value has touched; with step 10 the margin then makes
    // this -70 to 10.
    if (values.empty()) {
        lo = -60.0;
        hi = 0.0;
    }
    hi = std::ceil((hi + step * 0.3) / step) * step;
    lo = std::max(std::floor((lo - step * 0.3) / step) * step, hi - maxSpan);
    // A single value of -15 would give only -20 to -10, so the low end drops to -30.
    if (hi - lo < 2.0 * step) {
        lo = hi - 2.0 * step;
    }
    return {lo, hi, false};
}

double gridStep(const Axis& axis) {
    const double span = axis.hi - axis.lo;
    return span > 120.0 ? 20.0 : span > 40.0 ? 10.0 : 5.0;
}

void drawFrame(cairo_t* cr, const Panel& p, const std::string& title, const std::string& xName,
               const std::string& yName) {
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_rectangle(cr, p.area.x, p.area.y, p.area.w, p.area.h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_font_size(cr, kFontSize + 2.0);
    text(cr, p.area.x, p.area.y - 10.0, title);
    cairo_set_font_size(cr, kFontSize);
    text(cr, p.area.x + p.area.w * 0.5, p.area.y + p.area.h + 36.0, xName, 0.5);
    cairo_save(cr);
    cairo_move_to(cr, p.area.x - 48.0, p.area.y + p.area.h * 0.5);
    // After the quarter turn, text runs up the page. The point set before the turn stays where it
    // is, and the relative move then shifts back by half the text's length to centre it.
    cairo_rotate(cr, -M_PI / 2.0);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, yName.c_str(), &extents);
    cairo_rel_move_to(cr, -extents.x_advance * 0.5, 0.0);
    cairo_show_text(cr, yName.c_str());
    cairo_restore(cr);
}

void drawGridX(cairo_t* cr, const Panel& p, double value, const std::string& label, bool major) {
    cairo_set_source_rgb(cr, major ? 0.78 : 0.9, major ? 0.78 : 0.9, major ? 0.78 : 0.9);
    line(cr, p.px(value), p.area.y, p.px(value), p.area.y + p.area.h);
    if (!label.empty()) {
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text(cr, p.px(value), p.area.y + p.area.h + 16.0, label, 0.5);
    }
}

void drawGridY(cairo_t* cr, const Panel& p, double value, const std::string& label) {
    cairo_set_source_rgb(cr, 0.78, 0.78, 0.78);
    line(cr, p.area.x, p.py(value), p.area.x + p.area.w, p.py(value));
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    text(cr, p.area.x - 6.0, p.py(value) + 4.0, label, 1.0);
}

void drawLinearGridY(cairo_t* cr, const Panel& p) {
    const double step = gridStep(p.y);
    // Starts at the first multiple of the step inside the axis: from -130 with step 20 that is
    // -120. The small allowance keeps a line that falls on the upper end despite rounding.
    for (double v = std::ceil(p.y.lo / step) * step; v <= p.y.hi + 1e-9; v += step) {
        drawGridY(cr, p, v, format("%g", v));
    }
}

void drawLinearGridX(cairo_t* cr, const Panel& p, double step) {
    for (double v = std::ceil(p.x.lo / step) * step; v <= p.x.hi + 1e-9; v += step) {
        drawGridX(cr, p, v, format("%g", v), true);
    }
}

void drawBorder(cairo_t* cr, const Panel& p) {
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_rectangle(cr, p.area.x, p.area.y, p.area.w, p.area.h);
    cairo_stroke(cr);
}

} // namespace larkvane::analyze::plot
