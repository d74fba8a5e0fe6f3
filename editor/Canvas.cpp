/*
 * Draws polygons, rectangles and masks into a pixel buffer within a clip rectangle. A fill takes
 * the box around its usable polygons, zeroes a scratch grid, lets the polygon edges add signed
 * area to the cells they cross, then sums the rows from the left and blends the colour by the size
 * of that sum. Strokes and lines become quads and go through the same fill, while a mask brings
 * its own coverage. The grid must be sized and zeroed before the first edge is added, because the
 * edges add to what is there.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace larkvane::editor {

namespace {
int channel(Colour c, int shift) {
    return static_cast<int>((c >> shift) & 0xffu);
}

struct Bounds {
    double left, top, right, bottom;
};

// The caller starts from an inverted box, so the first point sets all four sides.
void extend(Bounds& b, const Polygon& polygon) {
    for (const Point& p : polygon) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
}

// One infinite or NaN point rules out the whole polygon: such a coordinate has no cell, and
// converting it to int would be undefined.
bool finite(const Polygon& polygon) {
    return std::all_of(polygon.begin(), polygon.end(),
                       [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}
} // namespace

Colour blend(Colour under, Colour over, int coverage) {
    if (coverage <= 0) {
        return under;
    }
    if (coverage >= 255) {
        return over;
    }
    // The mixed result has its top byte clear, whereas the two early returns pass a colour through
    // whole.
    Colour out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Adding 127 before dividing by 255 rounds to nearest, and 255 being odd there are no
        // ties. White over black at coverage 128 gives (32640 + 127) / 255 = 128.
        const int mixed =
            channel(over, shift) * coverage + channel(under, shift) * (255 - coverage);
        out |= static_cast<Colour>((mixed + 127) / 255) << shift;
    }
    return out;
}

Canvas::Canvas(PixelBuffer& buffer, PixelRect clip) : buffer_(buffer) {
    setClip(clip);
}

// Holding the clip inside the buffer here is what lets the drawing loops index pixels without
// checks of their own.
void Canvas::setClip(PixelRect clip) {
    clip_ = intersect(clip, {0, 0, buffer_.width, buffer_.height});
}

void Canvas::fillRect(int x, int y, int width, int height, Colour colour) {
    const PixelRect r = intersect({x, y, width, height}, clip_);
    for (int row = r.y; row < r.y + r.height; ++row) {
        uint32_t* line = buffer_.pixels.data() + static_cast<std::size_t>(row) * buffer_.width;
        std::fill(line + r.x, line + r.x + r.width, colour);
    }
}

void Canvas::fill(const Polygon& polygon, Colour colour, int opacity) {
    fill(std::vector<Polygon>{polygon}, colour, opacity);
}

// The accumulation runs over the polygons' whole width and in coordinates from their own
// bounding box, whatever the clip: a pixel gets the same coverage whether the whole image is
// drawn or only the part of it that changed. Only rows outside the clip are skipped (each row is
// summed on its own). A shape reaching far beyond the image is held to a margin around it.
void Canvas::fill(const std::vector<Polygon>& polygons, Colour colour, int opacity) {
    Bounds b{1e300, 1e300, -1e300, -1e300};
    for (const Polygon& p : polygons) {
        if (p.size() >= 3 && finite(p)) {
            extend(b, p);
        }
    }
    // With no usable polygon the box is still inverted, left above right, and there is nothing to
    // draw.
    if (!(b.left <= b.right)) {
        return;
    }
    constexpr int kMargin = 1024;
    const double leftLimit = -kMargin;
    const double rightLimit = buffer_.width + kMargin;
    const double topLimit = -kMargin;
    const double bottomLimit = buffer_.height + kMargin;
    // The clamp comes before the conversion so that a huge coordinate still fits an int: a left
    // side of -1e9 becomes -1024. Floor and ceil then widen the box to whole pixels.
    const auto originX = static_cast<int>(std::floor(std::clamp(b.left, leftLimit, rightLimit)));
    const auto originY = static_cast<int>(std::floor(std::clamp(b.top, topLimit, bottomLimit)));
    const auto endX = static_cast<int>(std::ceil(std::clamp(b.right, leftLimit, rightLimit)));
    const auto endY = static_cast<int>(std::ceil(std::clamp(b.bottom, topLimit, bottomLimit)));
    const int rowFirst = std::max(originY, clip_.y);
    const int rowEnd = std::min(endY, clip_.y + clip_.height);
    const int colFirst = std::max(originX, clip_.x);
    const int colEnd = std::min(endX, clip_.x + clip_.width);
    if (rowEnd <= rowFirst || colEnd <= colFirst) {
        return;
    }
    const int width = endX - originX;
    const int rows = rowEnd - rowFirst;
    // The two spare columns take an edge lying on the right side of the box: at x = width it
    // writes to cells width and width + 1.
    area_.assign(static_cast<std::size_t>(width + 2) * rows, 0.0);
    // The window's rows count from the top of the shape's box, as the shifted edges do, not from
    // the top of the buffer.
    const Window window{originX, originY, width, rowFirst - originY, rowEnd - originY};
    for (const Polygon& p : polygons) {
        if (p.size() >= 3 && finite(p)) {
            accumulate(p, window);
        }
    }
    for (int row = 0; row < rows; ++row) {
        const double* a = area_.data() + static_cast<std::size_t>(row) * (width + 2);
        uint32_t* line =
            buffer_.pixels.data() + static_cast<std::size_t>(row + rowFirst) * buffer_.width;
        double sum = 0.0;
        for (int col = 0; col < colEnd - originX; ++col) {
            sum += a[col];
            // Columns left of the clip are not drawn, but their cells must already be in the sum
            // or the first visible pixel would start from the wrong coverage.
            if (col + originX < colFirst) {
                continue;
            }
            // The sign of the sum depends on which way the polygons wind, so its size is what
            // counts. Where two overlap it reaches 2 and is held to 1.
            const double cover = std::min(1.0, std::fabs(sum));
            const int coverage = static_cast<int>(std::lround(cover * opacity));
            line[originX + col] = blend(line[originX + col], colour, coverage);
        }
    }
}

void Canvas::accumulate(const Polygon& polygon, const Window& window) {
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = polygon[i];
        // The remainder joins the last point back to the first; an unclosed outline would leave
        // the running sum nonzero to the right of the shape.
        const Point& b = polygon[(i + 1) % n];
        accumulateLine({a.x - window.originX, a.y - window.originY},
                       {b.x - window.originX, b.y - window.originY}, window);
    }
}

// Adds the signed area the edge from p0 to p1 sweeps to the cells it crosses; a running sum
// along each row then gives the coverage. Rows outside the window are skipped; x is held within
// the window's width, which only a shape held to the margin reaches.
void Canvas::accumulateLine(Point p0, Point p1, const Window& window) {
    // A level edge sweeps no area, and the slope below would divide by zero.
    if (p0.y == p1.y) {
        return;
    }
    // The edge is always walked downwards; dir keeps its original direction, so the two sides of a
    // shape cancel once the sum has passed both.
    double dir = 1.0;
    if (p0.y > p1.y) {
        std::swap(p0, p1);
        dir = -1.0;
    }
    const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    const int rowFirst = std::max(window.rowFirst, static_cast<int>(std::floor(p0.y)));
    const int rowEnd = std::min(window.rowEnd, static_cast<int>(std::ceil(p1.y)));
    const double w = window.width;
    const std::size_t stride = static_cast<std::size_t>(window.width) + 2;
    for (int row = rowFirst; row < rowEnd; ++row) {
        const double yTop = std::max(static_cast<double>(row), p0.y);
        const double yBottom = std::min(static_cast<double>(row + 1), p1.y);
        const double dy = yBottom - yTop;
        if (!(dy > 0.0)) {
            continue;
        }
        const double xa = std::clamp(p0.x + dxdy * (yTop - p0.y), 0.0, w);
        const double xb = std::clamp(p0.x + dxdy * (yBottom - p0.y), 0.0, w);
        double* cells = area_.data() + static_cast<std::size_t>(row - window.rowFirst) * stride;
        const double d = dy * dir;
        const double lo = std::min(xa, xb);
        const double hi = std::max(xa, xb);
        const double loFloor = std::floor(lo);
        const auto loCell = static_cast<int>(loFloor);
        const double hiCeil = std::ceil(hi);
        const auto hiCell = static_cast<int>(hiCeil);
        // Within one cell the area splits by the edge's mean position. A full-height edge at x =
        // 2.25 adds 0.75 to cell 2 and 0.25 to cell 3, so the sum reads 0.75, then 1.
        if (hiCell <= loCell + 1) {
            const double mid = 0.5 * (xa + xb) - loFloor;
            cells[loCell] += d - d * mid;
            cells[loCell + 1] += d * mid;
            continue;
        }
        // The edge crosses several cells: a triangle in the first, a trapezoid strip in each
        // one between, a triangle in the last.
        const double s = 1.0 / (hi - lo);
        // The shares add up to 1. For x from 0.5 to 2.5, s is 0.5 and the cells get 0.0625,
        // 0.4375, 0.4375 and 0.0625, giving running sums of 0.0625, 0.5, 0.9375 and 1.
        const double loFraction = lo - loFloor;
        const double first = 0.5 * s * (1.0 - loFraction) * (1.0 - loFraction);
        const double hiFraction = hi - hiCeil + 1.0;
        const double last = 0.5 * s * hiFraction * hiFraction;
        cells[loCell] += d * first;
        // With two cells crossed, the second and the one before the last are the same cell, so it
        // takes the remainder once.
        if (hiCell == loCell + 2) {
            cells[loCell + 1] += d * (1.0 - first - last);
        } else {
            const double second = s * (1.5 - loFraction);
            cells[loCell + 1] += d * (second - first);
            for (int c = loCell + 2; c < hiCell - 1; ++c) {
                cells[c] += d * s;
            }
            const double beforeLast = second + s * (hiCell - loCell - 3);
            cells[hiCell - 1] += d * (1.0 - beforeLast - last);
        }
        cells[hiCell] += d * last;
    }
}

void Canvas::strokePolyline(const std::vector<Point>& points, double width, Colour colour) {
    std::vector<Polygon> quads;
    quads.reserve(points.size());
    for (std::size_t i = 1; i < points.size(); ++i) {
        Polygon q = segmentQuad(points[i - 1], points[i], width);
        if (!q.empty()) {
            quads.push_back(std::move(q));
        }
    }
    // All the segments go into one fill: filled one by one, their overlaps at the joints would be
    // blended twice.
    fill(quads, colour);
}

void Canvas::line(Point a, Point b, double width, Colour colour) {
    fill(segmentQuad(a, b, width), colour);
}

void Canvas::blendMask(int x, int y, const uint8_t* mask, int maskWidth, int maskHeight,
                       Colour colour) {
    const PixelRect r = intersect({x, y, maskWidth, maskHeight}, clip_);
    for (int row = r.y; row < r.y + r.height; ++row) {
        // The mask is indexed from its own corner, not the clipped one: placed at x = -3, its
        // first drawn column is 0 and reads m[3].
        const uint8_t* m = mask + static_cast<std::size_t>(row - y) * maskWidth;
        uint32_t* line = buffer_.pixels.data() + static_cast<std::size_t>(row) * buffer_.width;
        for (int col = r.x; col < r.x + r.width; ++col) {
            line[col] = blend(line[col], colour, m[col - x]);
        }
    }
}

} // namespace larkvane::editor
