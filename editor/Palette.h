/*
 * Compile-time colours for a dark scheme, written as 0xRRGGBB. The app icon draws from kPanel,
 * kCurve, kKnob, kTrack, kAccent and kText, so changing one of those changes the icon too.
 */
#pragma once

#include "Canvas.h"

namespace larkvane::editor::palette {

constexpr Colour kBackground = 0x1d2024;
constexpr Colour kPanel = 0x2a2e34;
constexpr Colour kPanelEdge = 0x3a3f47;
constexpr Colour kText = 0xe8e4dc;
constexpr Colour kDimText = 0x9aa0a8;
constexpr Colour kAccent = 0xf0a040; // the amber of a value and its arc
constexpr Colour kTrack = 0x454b54;
constexpr Colour kKnob = 0x3b4048;
constexpr Colour kCurve = 0x62c0e8;
constexpr Colour kGrid = 0x343941;
constexpr Colour kFocus = 0x8fd0ff;
constexpr Colour kMeterLow = 0x58c070;
constexpr Colour kMeterHigh = 0xe8c040;
constexpr Colour kClip = 0xe84040;
constexpr Colour kField = 0x101214;

} // namespace larkvane::editor::palette
