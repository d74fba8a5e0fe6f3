#pragma once

namespace larkvane::editor::x11 {

// The desktop's scale from an X resource database text (as XResourceManagerString gives it):
// Xft.dpi / 96. 1 when the text is null, has no Xft.dpi, or gives a value outside 48..384 dpi.
double scaleFromResources(const char* resources);

} // namespace larkvane::editor::x11
