#pragma once

#include <vector>

namespace larkvane::editor {

struct Point {
    double x;
    double y;
};

using Polygon = std::vector<Point>;

// cos and sin of an angle in radians, from our own correctly rounded sine: the same on every
// machine, unlike the C library's.
struct Direction {
    double cosine;
    double sine;
};
Direction directionOf(double radians);

constexpr double kPi = 3.141592653589793;

// A circle's outline as a polygon with enough corners for `radius` pixels to look round.
Polygon circlePolygon(Point centre, double radius);
// The band between two radii from angle `from` to `to` (radians, clockwise on screen from the
// positive x axis, y pointing down), closed.
Polygon arcBand(Point centre, double innerRadius, double outerRadius, double from, double to);
// A rectangle with quarter-circle corners of `radius` (limited to half the shorter side).
Polygon roundedRectangle(double x, double y, double width, double height, double radius);
// The quadrilateral a line of `width` from a to b covers, counter-clockwise. Empty for a == b.
Polygon segmentQuad(Point a, Point b, double width);

} // namespace larkvane::editor
