#pragma once

#include <cstdint>
#include <vector>

namespace larkvane::editor {

// 0x00RRGGBB per pixel, row-major, stride = width: what an X11 ZPixmap (24/32 bpp TrueColor) and
// a 32-bit top-down GDI DIB both take as is.
struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The smallest rectangle holding both; an empty one adds nothing.
PixelRect unite(const PixelRect& a, const PixelRect& b);
// The part of `r` inside `bounds`, empty when none is.
PixelRect intersect(const PixelRect& r, const PixelRect& bounds);

} // namespace larkvane::editor
