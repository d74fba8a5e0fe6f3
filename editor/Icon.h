#pragma once

#include "PixelBuffer.h"

namespace larkvane::editor {

// The app icon, `size` pixels square (at least 16), drawn with the editor's canvas: a knob on
// a speaker-shaped response curve. Outside the rounded square the pixels are 0 (the PNG
// writer makes them transparent).
PixelBuffer drawIcon(int size);

} // namespace larkvane::editor
