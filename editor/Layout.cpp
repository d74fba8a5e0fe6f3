/*
 * Divides the window into boxes. The size is first divided by the scale, the arithmetic is done in
 * those units, and the box lambda multiplies each result back into pixels. The header and the
 * controls have fixed heights, so the graphs take whatever height remains between them. The last
 * loop walks kGroups and kControlOrder together to place the controls from left to right.
 */
#include "Layout.h"

#include <cmath>

namespace larkvane::editor {

// Near edges round down and far edges up: x 10.4 and width 5.2 with margin 1 give left 9, right 17
// and width 8.
PixelRect Box::pixels(int margin) const {
    const auto left = static_cast<int>(std::floor(x)) - margin;
    const auto top = static_cast<int>(std::floor(y)) - margin;
    const auto right = static_cast<int>(std::ceil(x + width)) + margin;
    const auto bottom = static_cast<int>(std::ceil(y + height)) + margin;
    return {left, top, right - left, bottom - top};
}

namespace {
struct GroupSpan {
    const char* title;
    int first; // position in kControlOrder
    int count;
};
// The spans must follow one another without gaps or overlap and together cover kControlOrder: 2 +
// 5 + 2 + 1 = 10.
constexpr GroupSpan kGroups[] = {
    {"Compressor", 0, 2}, {"Tone", 2, 5}, {"Speaker", 7, 2}, {"Output", 9, 1}};

constexpr double kMargin = 8.0;
constexpr double kGap = 8.0;
constexpr double kHeaderHeight = 34.0;
constexpr double kControlsHeight = 150.0;
constexpr double kMetersWidth = 78.0;
} // namespace

Layout makeLayout(int width, int height, double scale, int presetCount) {
    Layout l;
    l.scale = scale;
    const double s = scale;
    const double w = width / s; // the size at scale 1
    const double h = height / s;
    auto box = [s](double x, double y, double bw, double bh) {
        return Box{x * s, y * s, bw * s, bh * s};
    };
    l.all = Box{0, 0, static_cast<double>(width), static_cast<double>(height)};
    l.fontSmall = 11.0 * s;
    l.fontNormal = 12.0 * s;
    l.fontTitle = 17.0 * s;

    l.header = box(0, 0, w, kHeaderHeight);
    const double buttonWidth = 220.0;
    l.presetButton = box(w - kMargin - buttonWidth, 6, buttonWidth, 23);
    l.presetRowHeight = 22.0 * s;
    l.presetMenu =
        box(w - kMargin - buttonWidth, 6 + 23 + 2, buttonWidth, 22.0 * presetCount + 8.0);

    const double controlsTop = h - kMargin - kControlsHeight;
    const double graphsTop = kHeaderHeight + 4.0;
    // At h = 480 the controls start at 322 and the graphs at 38, leaving 322 - 8 - 38 = 276.
    const double graphsHeight = controlsTop - kGap - graphsTop;
    const double graphsWidth = w - 2 * kMargin - kMetersWidth - 2 * kGap;
    const double responseWidth = std::floor(graphsWidth * 0.62);
    l.response = box(kMargin, graphsTop, responseWidth, graphsHeight);
    l.transfer =
        box(kMargin + responseWidth + kGap, graphsTop, graphsWidth - responseWidth, graphsHeight);
    l.meters = box(w - kMargin - kMetersWidth, graphsTop, kMetersWidth, graphsHeight);
    const double barTop = graphsTop + 34.0;
    const double barHeight = graphsHeight - 34.0 - 20.0;
    const double mx = w - kMargin - kMetersWidth;
    // Each pair of bars is 10 wide and 13 apart, so 3 units separate left from right.
    for (int c = 0; c < 2; ++c) {
        l.inputMeters[c] = box(mx + 8 + 13 * c, barTop, 10, barHeight);
        l.outputMeters[c] = box(mx + 44 + 13 * c, barTop, 10, barHeight);
    }

    // Four groups have three gaps between them: w = 900 gives (900 - 16 - 24) / 10 = 86 per
    // control.
    const double cellWidth = (w - 2 * kMargin - 3 * kGap) / kParameterCount;
    double x = kMargin;
    for (int g = 0; g < 4; ++g) {
        const GroupSpan& span = kGroups[g];
        l.groups[g] = {box(x, controlsTop, cellWidth * span.count, kControlsHeight), span.title};
        for (int k = 0; k < span.count; ++k) {
            // Controls are stored by parameter index, not by position: the second place from the
            // left fills controls[8].
            const int index = kControlOrder[span.first + k];
            ControlBox& c = l.controls[index];
            const double cx = x + cellWidth * k;
            c.cell = box(cx, controlsTop + 20, cellWidth, kControlsHeight - 20);
            c.name = box(cx, controlsTop + 22, cellWidth, 16);
            c.knobCentre = {(cx + cellWidth * 0.5) * s, (controlsTop + 68) * s};
            c.knobRadius = 19.0 * s;
            c.value = box(cx + 3, controlsTop + 98, cellWidth - 6, 36);
        }
        x += cellWidth * span.count + kGap;
    }
    return l;
}

} // namespace larkvane::editor
