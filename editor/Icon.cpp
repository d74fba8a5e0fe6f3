/*
 * Paints the icon back to front on a design grid of 256 units, which s scales to the wanted size:
 * panel, curve, knob, ring, pointer. The order matters, since each later shape covers what it
 * overlaps.
 */
#include "Icon.h"

#include "Canvas.h"
#include "Palette.h"

#include <algorithm>

namespace larkvane::editor {

PixelBuffer drawIcon(int size) {
    size = std::clamp(size, 16, 4096);
    PixelBuffer icon;
    icon.width = icon.height = size;
    icon.pixels.assign(static_cast<std::size_t>(size) * size, 0);
    Canvas canvas(icon, {0, 0, size, size});
    const double s = size / 256.0;
    canvas.fill(roundedRectangle(8 * s, 8 * s, 240 * s, 240 * s, 44 * s), palette::kPanel);
    // A speaker's response: a hump in the lows, a dip, a rise, then the steep high cut.
    std::vector<Point> curve;
    for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0;
        // The crest lies at t = 0.3, where y is 150 - 60 = 90; the fall adds nothing until t
        // passes 0.75.
        const double hump = 1.0 - 4.0 * (t - 0.3) * (t - 0.3);
        const double fall = t > 0.75 ? (t - 0.75) * (t - 0.75) * 9.0 : 0.0;
        curve.push_back({(28 + 200 * t) * s, (150 - 60 * hump + 200 * fall) * s});
    }
    canvas.strokePolyline(curve, 9 * s, palette::kCurve);
    const Point centre{128 * s, 150 * s};
    canvas.fill(circlePolygon(centre, 62 * s), palette::kKnob);
    canvas.fill(arcBand(centre, 68 * s, 84 * s, 0.75 * kPi, 2.25 * kPi), palette::kTrack);
    // Covers 1.15 of the track's 1.5 pi, and the pointer below uses the same end angle.
    canvas.fill(arcBand(centre, 68 * s, 84 * s, 0.75 * kPi, 1.9 * kPi), palette::kAccent);
    const Direction d = directionOf(1.9 * kPi);
    canvas.line({centre.x + 18 * s * d.cosine, centre.y + 18 * s * d.sine},
                {centre.x + 56 * s * d.cosine, centre.y + 56 * s * d.sine}, 12 * s, palette::kText);
    return icon;
}

} // namespace larkvane::editor
