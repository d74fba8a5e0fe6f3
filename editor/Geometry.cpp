/*
 * Turns circles, bands, rounded rectangles and thick lines into corner lists, keeping no state
 * between calls. Curved outlines go through appendArc, which steps along an angle range and asks
 * directionOf for each corner; the step count comes from cornersFor first, so the exact space can
 * be reserved. directionOf folds its angle into one quadrant, so the sine routine sees arguments
 * from 0 to half pi only.
 */
#include "Geometry.h"

#include "dsp/math/Sine.h"

#include <algorithm>
#include <cmath>

namespace larkvane::editor {

namespace {
constexpr double kHalfPi = 1.5707963267948966;

double sineWithinQuadrant(double r) {
    return math::correctlyRoundedSin(r);
}

// Counts steps, not points: a full turn at radius 62 is an arc of 389.6, which gives 259 + 2 =
// 261.
int cornersFor(double radius, double radians) {
    // About one corner per 1.5 pixels of arc keeps the chord error far below a pixel.
    const double arc = radius * radians;
    return std::clamp(static_cast<int>(arc / 1.5) + 2, 2, 512);
}

void appendArc(Polygon& out, Point c, double radius, double from, double to, int corners) {
    for (int i = 0; i <= corners; ++i) {
        const double a = from + (to - from) * static_cast<double>(i) / corners;
        const Direction d = directionOf(a);
        out.push_back({c.x + radius * d.cosine, c.y + radius * d.sine});
    }
}
} // namespace

Direction directionOf(double radians) {
    if (!std::isfinite(radians)) {
        return {1.0, 0.0};
    }
    // floor rather than truncation keeps r non-negative for negative angles: -kHalfPi / 2 gives
    // quadrants -1, r a quarter pi, and q 3.
    const double quadrants = std::floor(radians / kHalfPi);
    double r = radians - quadrants * kHalfPi;
    // Rounding in the subtraction can leave r just outside the quadrant.
    r = std::clamp(r, 0.0, kHalfPi);
    const double s = sineWithinQuadrant(r);
    const double c = sineWithinQuadrant(kHalfPi - r);
    // fmod of an integral double by 4 is exact.
    const int q = static_cast<int>(std::fmod(quadrants, 4.0) + 4.0) % 4;
    switch (q) {
    case 0:
        return {c, s};
    case 1:
        return {-s, c};
    case 2:
        return {-c, -s};
    default:
        return {s, -c};
    }
}

Polygon circlePolygon(Point centre, double radius) {
    Polygon p;
    const int corners = cornersFor(radius, 2.0 * kPi);
    p.reserve(static_cast<std::size_t>(corners) + 1);
    appendArc(p, centre, radius, 0.0, 2.0 * kPi, corners);
    // The arc ends where it began, so its last corner would double the first.
    p.pop_back();
    return p;
}

Polygon arcBand(Point centre, double innerRadius, double outerRadius, double from, double to) {
    Polygon p;
    const double span = std::fabs(to - from);
    const int corners = cornersFor(outerRadius, span);
    p.reserve(2 * static_cast<std::size_t>(corners) + 2);
    appendArc(p, centre, outerRadius, from, to, corners);
    // Running back along the inner radius makes the band's two straight ends.
    appendArc(p, centre, innerRadius, to, from, corners);
    return p;
}

Polygon roundedRectangle(double x, double y, double width, double height, double radius) {
    radius = std::clamp(radius, 0.0, std::min(width, height) * 0.5);
    Polygon p;
    if (radius <= 0.0) {
        return {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    }
    const int corners = cornersFor(radius, kHalfPi);
    p.reserve(4 * static_cast<std::size_t>(corners) + 4);
    const double r = radius;
    // The straight sides come from joining one arc's end to the next one's start.
    appendArc(p, {x + width - r, y + r}, r, -kHalfPi, 0.0, corners);
    appendArc(p, {x + width - r, y + height - r}, r, 0.0, kHalfPi, corners);
    appendArc(p, {x + r, y + height - r}, r, kHalfPi, kPi, corners);
    appendArc(p, {x + r, y + r}, r, kPi, 1.5 * kPi, corners);
    return p;
}

Polygon segmentQuad(Point a, Point b, double width) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Negated so that a NaN length is refused along with zero, before the divisions.
    if (!(length > 0.0)) {
        return {};
    }
    const double nx = -dy / length * width * 0.5;
    const double ny = dx / length * width * 0.5;
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

} // namespace larkvane::editor
