#pragma once

#include "FakeHost.h"
#include "editor/Editor.h"
#include "editor/PixelBuffer.h"

#include <functional>
#include <string>

namespace larkvane::editor::test {

// The images the golden PNGs hold: each a setting and what the player has open.
struct ImageCase {
    const char* name; // the file tests/editor/golden/NAME.png
    double scale;
    std::function<void(FakeHost&)> setting;
    std::function<void(Editor&)> action; // after the curves are measured
};

const std::vector<ImageCase>& imageCases();

// The image of one case, drawn from scratch with its curves measured on this thread.
PixelBuffer renderCase(const ImageCase& c);

// How many pixels differ; images of different sizes differ in all of the larger one's.
std::size_t differingPixels(const PixelBuffer& a, const PixelBuffer& b);

} // namespace larkvane::editor::test
