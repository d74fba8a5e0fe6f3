#pragma once

#include "editor/PixelBuffer.h"

#include <string>

namespace larkvane::png {

// Writes 0x00RRGGBB pixels as an RGB PNG; with `zeroIsTransparent` as RGBA, pixel 0 clear.
bool writePng(const std::string& path, const editor::PixelBuffer& image,
              bool zeroIsTransparent = false);
// Reads a PNG back as 0x00RRGGBB (alpha dropped); false when it cannot.
bool readPng(const std::string& path, editor::PixelBuffer& image);

} // namespace larkvane::png
