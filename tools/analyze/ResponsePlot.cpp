#include "ResponsePlot.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace larkvane::analyze {

namespace {
constexpr int kWidth = 1200;
constexpr int kPlotsHeight = 900;
constexpr int kCaptionLineHeight = 17;
constexpr int kCaptionBlockHeight = 3 * kCaptionLineHeight + 10;
constexpr std::size_t kParametersPerLine = 5;
constexpr double kFontSize = 13.0;
constexpr double kAudibleDbfs = -120.0;

struct Colour {
    double r, g, b;
};
constexpr Colour kPalette[] = {{0.12, 0.40, 0.70}, {0.90, 0.45, 0.05}, {0.15, 0.58, 0.20},
                               {0.80, 0.15, 0.16}, {0.50, 0.35, 0.70}, {0.55, 0.34, 0.29}};
Colour colourOf(std::size_t index) {
    return kPalette[index % std::size(kPalette)];
}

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

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string frequencyLabel(double f) {
    return f >= 1000.0 ? format("%gk", f / 1000.0) : format("%g", f);
}

void setColour(cairo_t* cr, Colour c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void text(cairo_t* cr, double x, double y, const std::string& s, double alignX = 0.0) {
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

// A range that holds every value with some air, on whole steps, no wider than maxSpan.
Axis decibelAxis(const std::vector<double>& values, double step, double maxSpan) {
    double lo = 1e300;
    double hi = -1e300;
    for (double v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (values.empty()) {
        lo = -60.0;
        hi = 0.0;
    }
    hi = std::ceil((hi + step * 0.3) / step) * step;
    lo = std::max(std::floor((lo - step * 0.3) / step) * step, hi - maxSpan);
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

std::string legendLabel(const MeasuredSetting& s) {
    return s.label.empty() ? std::string("default setting") : s.label;
}

// A curve that lies wholly below the panel would vanish without a word; the legend says where.
std::string responseLegend(const MeasuredSetting& s, const Axis& gainAxis) {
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

void drawLegend(cairo_t* cr, const Panel& p, const std::vector<MeasuredSetting>& settings) {
    std::vector<std::string> labels;
    double width = 0.0;
    for (const MeasuredSetting& s : settings) {
        labels.push_back(responseLegend(s, p.y));
        cairo_text_extents_t extents;
        cairo_text_extents(cr, labels.back().c_str(), &extents);
        width = std::max(width, extents.x_advance);
    }
    const double boxW = width + 44.0;
    const double boxH = 10.0 + 18.0 * static_cast<double>(settings.size());
    const double x0 = p.area.x + p.area.w - boxW - 10.0;
    const double y0 = p.area.y + p.area.h - boxH - 10.0;
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.9);
    cairo_rectangle(cr, x0, y0, boxW, boxH);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const double y = y0 + 18.0 + 18.0 * static_cast<double>(i);
        setColour(cr, colourOf(i));
        cairo_set_line_width(cr, 3.0);
        line(cr, x0 + 8.0, y - 4.0, x0 + 30.0, y - 4.0);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text(cr, x0 + 36.0, y, labels[i]);
    }
    cairo_set_line_width(cr, 1.0);
}

void drawResponse(cairo_t* cr, const Rect& area, const std::vector<MeasuredSetting>& settings,
                  const MeasureOptions& options) {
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
    for (double decade = 10.0; decade <= 10000.0; decade *= 10.0) {
        for (int m = 1; m <= 9; ++m) {
            const double f = decade * m;
            if (f < 20.0 || f > 20000.0) {
                continue;
            }
            const bool labelled = m == 1 || m == 2 || m == 5;
            drawGridX(cr, p, f, labelled ? frequencyLabel(f) : "", labelled);
        }
    }
    drawGridX(cr, p, 20000.0, "20k", true);
    drawLinearGridY(cr, p);
    for (std::size_t i = 0; i < settings.size(); ++i) {
        drawCurve<ResponsePoint>(
            cr, p, settings[i].response, colourOf(i),
            [](const ResponsePoint& q) { return q.frequency; },
            [](const ResponsePoint& q) { return q.gainDb; });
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
    const Panel p{area, {-60.0, 12.0, false}, decibelAxis(levels, 10.0, 160.0)};
    drawFrame(cr, p, "Level transfer, 1 kHz sine", "input level (dBFS)", "fundamental out (dBFS)");
    cairo_set_line_width(cr, 1.0);
    drawLinearGridX(cr, p, 12.0);
    drawLinearGridY(cr, p);
    // Unity gain for reference.
    cairo_save(cr);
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
    for (std::size_t i = 0; i < settings.size(); ++i) {
        cairo_save(cr);
        cairo_set_dash(cr, fineDash, 2, 0.0);
        drawCurve<TransferPoint>(
            cr, p, settings[i].sweep, colourOf(i),
            [](const TransferPoint& q) { return q.inputDbfs; },
            [](const TransferPoint& q) { return q.outputDbfs; }, 1.2);
        cairo_restore(cr);
    }
    for (std::size_t i = 0; i < settings.size(); ++i) {
        drawCurve<TransferPoint>(
            cr, p, settings[i].transfer, colourOf(i),
            [](const TransferPoint& q) { return q.inputDbfs; },
            [](const TransferPoint& q) { return q.outputDbfs; });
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
    const double bottom = std::max(std::pow(10.0, std::floor(std::log10(lowest))), top * 1e-7);
    const Panel p{area, {-60.0, 12.0, false}, {bottom, top, true}};
    drawFrame(cr, p, "Total harmonic distortion, 1 kHz sine", "input level (dBFS)",
              "THD, harmonics 2-20 (%)");
    cairo_set_line_width(cr, 1.0);
    drawLinearGridX(cr, p, 12.0);
    for (double v = bottom; v <= top * 1.0001; v *= 10.0) {
        drawGridY(cr, p, v, format("%g", v));
    }
    for (std::size_t i = 0; i < settings.size(); ++i) {
        drawCurve<TransferPoint>(
            cr, p, settings[i].transfer, colourOf(i),
            [](const TransferPoint& q) { return q.inputDbfs; },
            [](const TransferPoint& q) {
                // A fundamental down in the dither says nothing about distortion.
                const bool audible = q.outputDbfs > kAudibleDbfs && q.thdPercent > 0.0;
                return audible ? q.thdPercent : std::nan("");
            });
    }
    drawBorder(cr, p);
}

void drawCaption(cairo_t* cr, double top, const std::vector<MeasuredSetting>& settings) {
    cairo_set_font_size(cr, kFontSize);
    constexpr double kTextLeft = 64.0;
    constexpr double kCellWidth = 165.0;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const MeasuredSetting& s = settings[i];
        const double y = top + static_cast<double>(i) * kCaptionBlockHeight;
        setColour(cr, colourOf(i));
        cairo_rectangle(cr, 40.0, y + 2.0, 14.0, 14.0);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text(cr, kTextLeft, y + 14.0, captionLines(s).front());
        // The parameters in columns, so settings drawn one below the other compare at a glance.
        for (std::size_t p = 0; p < s.names.size(); ++p) {
            const double row = static_cast<double>(1 + p / kParametersPerLine);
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

void drawAll(cairo_t* cr, const std::vector<MeasuredSetting>& settings,
             const MeasureOptions& options) {
    const PictureSize size = pictureSize(settings.size());
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.96);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    cairo_set_line_width(cr, 1.0);
    const double left = 80.0;
    const double right = 30.0;
    const double width = size.width - left - right;
    drawResponse(cr, {left, 50.0, width, 400.0}, settings, options);
    const double halfW = (width - 90.0) * 0.5;
    drawTransferLevel(cr, {left, 530.0, halfW, 300.0}, settings);
    drawDistortion(cr, {left + halfW + 90.0, 530.0, halfW, 300.0}, settings);
    drawCaption(cr, kPlotsHeight, settings);
}

std::string extensionOf(const std::string& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
} // namespace

bool knownPictureName(const std::string& path) {
    const std::string ext = extensionOf(path);
    return ext == "png" || ext == "svg" || ext == "pdf";
}

PictureSize pictureSize(std::size_t settingCount) {
    return {kWidth, kPlotsHeight + 10 + kCaptionBlockHeight * static_cast<int>(settingCount)};
}

std::vector<std::string> captionLines(const MeasuredSetting& setting) {
    const DerivedFigures& f = setting.figures;
    std::vector<std::string> lines;
    lines.push_back(legendLabel(setting) + ":  " + std::to_string(f.stages) +
                    (f.stages == 1 ? " compressor stage" : " compressor stages") +
                    format(", threshold %.1f dB", 20.0 * std::log10(f.threshold)) + ";  low cut " +
                    std::to_string(f.lowCutPoles) + " poles, high cut " +
                    std::to_string(f.highCutPoles) + " poles" +
                    format(";  at %g Hz", f.sampleRate));
    for (std::size_t i = 0; i < setting.names.size(); ++i) {
        if (i % kParametersPerLine == 0) {
            lines.emplace_back();
        } else {
            lines.back() += "     ";
        }
        lines.back() += setting.names[i] + " " + setting.displays[i];
    }
    return lines;
}

bool drawPicture(const std::string& path, const std::vector<MeasuredSetting>& settings,
                 const MeasureOptions& options, std::string& error) {
    const PictureSize size = pictureSize(settings.size());
    const std::string ext = extensionOf(path);
    SurfacePtr surface(nullptr, cairo_surface_destroy);
    if (ext == "png") {
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height));
    } else if (ext == "svg") {
        surface.reset(cairo_svg_surface_create(path.c_str(), size.width, size.height));
    } else if (ext == "pdf") {
        surface.reset(cairo_pdf_surface_create(path.c_str(), size.width, size.height));
    } else {
        error = "'" + path + "': the picture's name must end in .png, .svg or .pdf";
        return false;
    }
    {
        ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
        drawAll(cr.get(), settings, options);
    }
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (ext == "png") {
        status = cairo_surface_write_to_png(surface.get(), path.c_str());
    } else {
        cairo_surface_finish(surface.get());
        status = cairo_surface_status(surface.get());
    }
    surface.reset();
    // Give back the font caches, which are otherwise held until exit and reported as leaks.
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write '" + path + "': " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace larkvane::analyze
