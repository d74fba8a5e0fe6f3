#pragma once

#include "Geometry.h"
#include "PixelBuffer.h"
#include "dsp/EngineLimits.h"

#include <array>

namespace larkvane::editor {

// A rectangle in buffer pixels, with fractions: the layout is worked out at scale 1 and scaled.
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    double centreX() const { return x + width * 0.5; }
    // The whole pixels it touches, grown by `margin` pixels for anti-aliased edges.
    PixelRect pixels(int margin = 1) const;
};

// One parameter's place: its name, its knob and the words of its value under it.
struct ControlBox {
    Box cell;
    Box name;
    Point knobCentre;
    double knobRadius;
    Box value; // the words, and the field a typed value goes into
};

struct GroupBox {
    Box panel;
    const char* title;
};

// Where everything is at one size and scale: the header with the preset button, the frequency
// response, the level transfer and the meters above, the ten controls in four groups below.
struct Layout {
    double scale = 1.0;
    Box all;
    Box header;
    Box presetButton;
    Box presetMenu; // the open list below the button
    double presetRowHeight = 0;
    Box response;
    Box transfer;
    Box meters;
    std::array<Box, 2> inputMeters;
    std::array<Box, 2> outputMeters;
    std::array<ControlBox, kParameterCount> controls;
    std::array<GroupBox, 4> groups;

    double fontSmall = 0, fontNormal = 0, fontTitle = 0; // em heights in pixels
};

// The order the controls stand in, left to right: compressor, tone bands, speaker, output.
constexpr std::array<int, kParameterCount> kControlOrder = {0, 8, 1, 2, 3, 4, 5, 6, 7, 9};

Layout makeLayout(int width, int height, double scale, int presetCount);

} // namespace larkvane::editor
