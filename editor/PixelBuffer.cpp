/*
 * Combines rectangles by their edges, with right and bottom exclusive, and converts back to a
 * position and size at the end.
 */
#include "PixelBuffer.h"

#include <algorithm>

namespace larkvane::editor {

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    // Without these checks a default rectangle at 0, 0 would stretch the union to the origin.
    if (a.empty()) {
        return b.empty() ? PixelRect{} : b;
    }
    if (b.empty()) {
        return a;
    }
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

PixelRect intersect(const PixelRect& r, const PixelRect& bounds) {
    const int left = std::max(r.x, bounds.x);
    const int top = std::max(r.y, bounds.y);
    const int right = std::min(r.x + r.width, bounds.x + bounds.width);
    const int bottom = std::min(r.y + r.height, bounds.y + bounds.height);
    // Rectangles that only touch share no pixel: 0 to 10 and 10 to 20 give right = left = 10.
    if (right <= left || bottom <= top) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

} // namespace larkvane::editor
