#pragma once

#include "Geometry.h"
#include "PixelBuffer.h"

#include <cstdint>
#include <vector>

namespace larkvane::editor {

using Colour = uint32_t; // 0x00RRGGBB

// `over` laid on `under` with coverage 0..255, rounded to nearest in integers.
Colour blend(Colour under, Colour over, int coverage);

// Draws into a PixelBuffer within a clip rectangle. Shapes are anti-aliased by the exact area of
// each pixel they cover (signed-area accumulation), in doubles: the same pixels on every machine.
// Overlapping polygons of one fill add their winding, so a point is covered once however many
// cover it (all polygons of a fill must wind the same way, which the shape helpers do).
class Canvas {
  public:
    Canvas(PixelBuffer& buffer, PixelRect clip);

    PixelRect clip() const { return clip_; }
    void setClip(PixelRect clip);

    // Whole pixels from (x, y), width by height, no anti-aliasing.
    void fillRect(int x, int y, int width, int height, Colour colour);
    void fill(const Polygon& polygon, Colour colour, int opacity = 255);
    void fill(const std::vector<Polygon>& polygons, Colour colour, int opacity = 255);
    // A line through the points, `width` pixels wide, with plain (butt) ends.
    void strokePolyline(const std::vector<Point>& points, double width, Colour colour);
    void line(Point a, Point b, double width, Colour colour);
    // An 8-bit coverage mask (stride maskWidth) laid at (x, y).
    void blendMask(int x, int y, const uint8_t* mask, int maskWidth, int maskHeight, Colour colour);

  private:
    // The cells a fill accumulates into: columns 0..width of the polygons' box from originX,
    // rows rowFirst..rowEnd of it from originY (those in the clip).
    struct Window {
        int originX, originY, width, rowFirst, rowEnd;
    };
    void accumulate(const Polygon& polygon, const Window& window);
    void accumulateLine(Point p0, Point p1, const Window& window);

    PixelBuffer& buffer_;
    PixelRect clip_;
    std::vector<double> area_; // the accumulation scratch, kept between fills
};

} // namespace larkvane::editor
