#pragma once

// What every panel of the analysis picture is drawn with: colours, axes, grid, text and curves.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace larkvane::analyze::plot {

constexpr double kFontSize = 13.0;

struct Colour {
    double r, g, b;
};
// Ten colours, one per curve; the next ten repeat them dashed, then dotted, then dash-dotted.
constexpr std::size_t kCurveColours = 10;
Colour colourOf(std::size_t index);
// The line of curve `index`: solid for the first ten.
void setCurveDash(cairo_t* cr, std::size_t index);

struct Rect {
    double x, y, w, h;
};

// Maps a value range onto pixels, linear or logarithmic.
struct Axis {
    double lo, hi;
    bool logarithmic;
    double fraction(double v) const {
        if (logarithmic) {
            return (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
        }
        return (v - lo) / (hi - lo);
    }
};

struct Panel {
    Rect area;
    Axis x, y;
    double px(double v) const { return area.x + x.fraction(v) * area.w; }
    double py(double v) const { return area.y + area.h - y.fraction(v) * area.h; }
};

std::string format(const char* pattern, double value);
std::string frequencyLabel(double f);
void setColour(cairo_t* cr, Colour c, double alpha = 1.0);
// Text whose left edge (alignX 0), centre (0.5) or right edge (1) is at x.
void text(cairo_t* cr, double x, double y, const std::string& s, double alignX = 0.0);
void line(cairo_t* cr, double x0, double y0, double x1, double y1);

// A range that holds every value with some air, on whole steps, no wider than maxSpan.
Axis decibelAxis(const std::vector<double>& values, double step, double maxSpan);
double gridStep(const Axis& axis);

void drawFrame(cairo_t* cr, const Panel& p, const std::string& title, const std::string& xName,
               const std::string& yName);
void drawGridX(cairo_t* cr, const Panel& p, double value, const std::string& label, bool major);
void drawGridY(cairo_t* cr, const Panel& p, double value, const std::string& label);
void drawLinearGridY(cairo_t* cr, const Panel& p);
void drawLinearGridX(cairo_t* cr, const Panel& p, double step);
void drawBorder(cairo_t* cr, const Panel& p);

// One polyline per setting, clipped to the panel; points that `value` rejects (NaN) break it.
template <typename Point>
void drawCurve(cairo_t* cr, const Panel& p, const std::vector<Point>& points, Colour colour,
               const std::function<double(const Point&)>& xOf,
               const std::function<double(const Point&)>& yOf, double width = 2.0) {
    cairo_save(cr);
    cairo_rectangle(cr, p.area.x, p.area.y, p.area.w, p.area.h);
    cairo_clip(cr);
    setColour(cr, colour);
    cairo_set_line_width(cr, width);
    bool open = false;
    for (const Point& point : points) {
        const double x = xOf(point);
        const double y = yOf(point);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            open = false;
            continue;
        }
        // Far-off points are pulled to just outside the panel so cairo never sees huge values.
        const double cy = std::clamp(p.py(y), p.area.y - 10.0, p.area.y + p.area.h + 10.0);
        if (open) {
            cairo_line_to(cr, p.px(x), cy);
        } else {
            cairo_move_to(cr, p.px(x), cy);
            open = true;
        }
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace larkvane::analyze::plot
