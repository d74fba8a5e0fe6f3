/*
 * Draws the whole picture into memory and returns its bytes as PNG, SVG or PDF, chosen by the
 * ending of the path; no file is written. pictureSize fixes the canvas from the caption blocks,
 * drawAll fills it the same way for each format, and gather collects what cairo emits. SVG and PDF
 * surfaces are tied to the byte string from their creation, while a PNG is encoded from the image
 * once drawing is done.
 */
#include "ResponsePlot.h"

#include "PlotCaption.h"
#include "PlotPanels.h"
#include "PlotPrimitives.h"
#include "tools/text/FileName.h"
#include "tools/text/TextCase.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <memory>

namespace larkvane::analyze {

namespace {
constexpr int kWidth = 1200;
constexpr int kPlotsHeight = 900;

void drawAll(cairo_t* cr, const std::string& heading, const std::vector<MeasuredSetting>& settings,
             const MeasureOptions& options) {
    const PictureSize size = pictureSize(settings);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.96);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, plot::kFontSize);
    cairo_set_line_width(cr, 1.0);
    const double left = 80.0;
    const double right = 30.0;
    const double width = size.width - left - right;
    drawResponse(cr, {left, 50.0, width, 400.0}, settings, options);
    // The width is 1200 - 80 - 30 = 1090, so each lower panel gets (1090 - 90) / 2 = 500 and the
    // right one runs from 670 to 1170, level with the edge of the response panel.
    const double halfW = (width - 90.0) * 0.5;
    drawTransferLevel(cr, {left, 530.0, halfW, 300.0}, settings);
    drawDistortion(cr, {left + halfW + 90.0, 530.0, halfW, 300.0}, settings);
    drawCaption(cr, kPlotsHeight, settings, options.sampleRate);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    plot::text(cr, size.width - right, 20.0, heading, 1.0);
}

// Cairo's output, gathered in memory: the files are written whole, as one set, elsewhere.
cairo_status_t gather(void* closure, const unsigned char* data, unsigned int length) {
    // Cairo may deliver the output in several pieces, so each is appended; closure is the string
    // given along with this function.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
} // namespace

PictureSize pictureSize(const std::vector<MeasuredSetting>& settings) {
    int captions = 0;
    for (const MeasuredSetting& s : settings) {
        captions += captionBlockHeight(s.names.size());
    }
    // Two settings of 12 parameters add 78 each: 900 + 10 + 156 = 1066 pixels high.
    return {kWidth, kPlotsHeight + 10 + captions};
}

bool drawPicture(const std::string& path, const std::string& heading,
                 const std::vector<MeasuredSetting>& settings, const MeasureOptions& options,
                 std::string& bytes, std::string& error) {
    const PictureSize size = pictureSize(settings);
    bytes.clear();
    const std::string ext = text::lowercase(text::fileExtension(path));
    SurfacePtr surface(nullptr, cairo_surface_destroy);
    if (ext == "png") {
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height));
    } else if (ext == "svg") {
        surface.reset(cairo_svg_surface_create_for_stream(gather, &bytes, size.width, size.height));
    } else if (ext == "pdf") {
        surface.reset(cairo_pdf_surface_create_for_stream(gather, &bytes, size.width, size.height));
    } else {
        error = "'" + path + "': the picture's name must end in .png, .svg or .pdf";
        return false;
    }
    {
        // The inner scope ends the context, and with it its hold on the surface, before the
        // surface is encoded or finished.
        ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
        drawAll(cr.get(), heading, settings, options);
    }
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (ext == "png") {
        status = cairo_surface_write_to_png_stream(surface.get(), gather, &bytes);
    } else {
        // Finishing sends the rest of the document through gather, so the status means something
        // only afterwards and `bytes` must still be alive here.
        cairo_surface_finish(surface.get());
        status = cairo_surface_status(surface.get());
    }
    // The surface has to go before cairo's static data is reset, which requires that no cairo
    // object is left; fontconfig comes last because cairo's font caches refer to its objects.
    surface.reset();
    // Give back the font caches, which are otherwise held until exit and reported as leaks.
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot draw '" + path + "': " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace larkvane::analyze
