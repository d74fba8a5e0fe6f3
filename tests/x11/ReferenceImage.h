#pragma once

#include "editor/PixelBuffer.h"

#include <vector>

namespace larkvane::test {

// The editor's image at these parameter values and the default size at scale 1, drawn here
// with no window: what an editor window must show.
editor::PixelBuffer referenceImage(const std::vector<float>& values);

} // namespace larkvane::test
