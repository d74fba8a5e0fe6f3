// What the editor looks like: every element that meets the clip, back to front.
#include "EditorState.h"
#include "Palette.h"
#include "core/FactoryPresets.h"
#include "core/ParameterText.h"

#include <algorithm>
#include <cmath>

namespace larkvane::editor {

using namespace palette;

namespace {
// Angles run clockwise since y points down: a value of 0.5 lies at 0.75 pi + 0.75 pi = 1.5 pi,
// straight up, and 1 at 2.25 pi, as far right of the bottom as 0 is left of it.
constexpr double kKnobStart = 0.75 * kPi; // 7:30 on a clock face, clockwise to 4:30
constexpr double kKnobSweep = 1.5 * kPi;

// The axis ends are also the outermost grid lines, so each graph's range must stay a whole number
// of its painter's steps: 120 dB in steps of 20 for the response, 72 dB in steps of 24 for the
// transfer.
constexpr double kResponseTopDb = 60.0;
constexpr double kResponseBottomDb = -60.0;
constexpr double kTransferLowDbfs = -60.0;
constexpr double kTransferHighDbfs = 12.0;
constexpr double kMeterFloorDbfs = -60.0;
constexpr double kMeterTopDbfs = 6.0;

// paint() has already filled the clip with the background, so this test must cover all that an
// element draws. Anything drawn outside the tested box would be erased, and not redrawn, when a
// clip touches just that part.
bool meets(const Canvas& canvas, const Box& box) {
    return !intersect(box.pixels(2), canvas.clip()).empty();
}

// Text centred on `centreX`, its capitals centred on `middleY`.
void centredText(Font& font, Canvas& canvas, double centreX, double middleY,
                 const std::string& text, double size, Colour colour) {
    // Font::draw takes a baseline and y grows downwards, so the baseline goes half a capital's
    // height below the middle: with capitals 8 pixels tall and a middle of 100 it is 104.
    const double w = font.width(text, size);
    font.draw(canvas, centreX - w * 0.5, middleY + font.capHeight(size) * 0.5, text, size, colour);
}

void panel(Canvas& canvas, const Box& b, double scale, Colour fill) {
    // The edge is not a stroke: the whole shape is filled in the edge colour, then a second one
    // inset by one unit covers all but a rim. The inner radius is 5, not 6, so both corners share
    // a centre and the rim keeps its width round them.
    canvas.fill(roundedRectangle(b.x, b.y, b.width, b.height, 6.0 * scale), kPanelEdge);
    canvas.fill(roundedRectangle(b.x + scale, b.y + scale, b.width - 2 * scale,
                                 b.height - 2 * scale, 5.0 * scale),
                fill);
}

// A closed outline of `width` pixels along a polygon.
void outline(Canvas& canvas, Polygon p, double width, Colour colour) {
    if (!p.empty()) {
        p.push_back(p.front());
    }
    canvas.strokePolyline(p, width, colour);
}

// The area a graph's curves go in: the panel less room for the scale's labels.
Box plotArea(const Box& panelBox, double s) {
    // The width loses 44: 34 on the left for the level labels and 10 on the right. The height
    // loses 42: 24 above for the title and 18 below for the labels under the axis.
    return {panelBox.x + 34 * s, panelBox.y + 24 * s, panelBox.width - 44 * s,
            panelBox.height - 42 * s};
}

// Not clamped: values outside the range give fractions below 0 or above 1, so callers clamp or let
// plotCurve cut the line. For example, along(-30, -60, 60) is 30 / 120 = 0.25. `low` and `high`
// must differ.
double along(double value, double low, double high) {
    return (value - low) / (high - low);
}

void gridLine(Canvas& canvas, Point a, Point b, double s) {
    canvas.line(a, b, 1.0 * s, kGrid);
}

void plotCurve(Canvas& canvas, const Box& area, const std::vector<Point>& points, double s,
               Colour colour) {
    // Intersecting with the old clip keeps the curve inside both the plot and the area being
    // repainted. The old clip has to come back, or everything painted after the curve would be cut
    // to this plot.
    const PixelRect saved = canvas.clip();
    canvas.setClip(intersect(saved, area.pixels(0)));
    canvas.strokePolyline(points, 2.0 * s, colour);
    canvas.setClip(saved);
}

// A factor of ten in frequency is 20 dB, a third of the axis: 200 Hz gives 20 / 60 = 0.333 and
// 20000 Hz gives 1. The frequency must be above 0 for the logarithm.
double frequencyFraction(double hz) {
    return decibelsOf(hz / 20.0) / 60.0; // three decades from 20 Hz
}
} // namespace

// Channels 0 and 1 are the input bars, 2 and 3 the output bars. Levels up to -60 dBFS give 0, and
// from +6 dBFS the full height. A level of 0.5 is about -6.02 dBFS, or 53.98 / 66 = 0.818 of the
// range, so a bar 200 pixels high fills 164.
int Editor::State::meterBarPixels(int channel) const {
    const Box& bar = channel < 2 ? layout.inputMeters[channel] : layout.outputMeters[channel - 2];
    const double db = decibelsOf(meterLevel[channel]);
    const double f = std::clamp(along(db, kMeterFloorDbfs, kMeterTopDbfs), 0.0, 1.0);
    return static_cast<int>(std::lround(f * bar.height));
}

std::string Editor::State::presetLabel() const {
    for (const FactoryPreset& p : kFactoryPresets) {
        if (p.values == values) {
            return p.programName;
        }
    }
    return "Custom";
}

namespace {

void paintHeader(Editor::State& st, Canvas& canvas) {
    const Layout& l = st.layout;
    const double s = l.scale;
    st.font.draw(canvas, 14 * s, 24 * s, "Larkvane", l.fontTitle, kText);
    st.font.draw(canvas, 14 * s + st.font.width("Larkvane", l.fontTitle) + 10 * s, 24 * s,
                 "amp and speaker cabinet", l.fontSmall, kDimText);
    const Box& b = l.presetButton;
    panel(canvas, b, s, st.menuOpen ? kKnob : kPanel);
    st.font.draw(canvas, b.x + 10 * s, b.y + b.height * 0.5 + st.font.capHeight(l.fontNormal) * 0.5,
                 "Preset: " + st.shownPreset, l.fontNormal, kText);
    // The arrow that says it opens.
    const double ax = b.right() - 18 * s;
    const double ay = b.y + b.height * 0.5;
    // The sign mirrors the triangle about ay: its tip is 3.5 units below when the menu is closed
    // and 3.5 above when it is open.
    const double flip = st.menuOpen ? -1.0 : 1.0;
    canvas.fill(Polygon{{ax - 5 * s, ay - 2.5 * s * flip},
                        {ax + 5 * s, ay - 2.5 * s * flip},
                        {ax, ay + 3.5 * s * flip}},
                kDimText);
}

void paintResponse(Editor::State& st, Canvas& canvas) {
    const Layout& l = st.layout;
    const double s = l.scale;
    panel(canvas, l.response, s, kPanel);
    st.font.draw(canvas, l.response.x + 10 * s, l.response.y + 16 * s,
                 "Frequency response at -40 dBFS", l.fontSmall, kDimText);
    const Box a = plotArea(l.response, s);
    for (double db = kResponseBottomDb; db <= kResponseTopDb; db += 20.0) {
        const double y = a.bottom() - a.height * along(db, kResponseBottomDb, kResponseTopDb);
        gridLine(canvas, {a.x, y}, {a.right(), y}, s);
        const std::string label = std::to_string(static_cast<int>(db));
        st.font.draw(canvas, a.x - 6 * s - st.font.width(label, l.fontSmall),
                     y + st.font.capHeight(l.fontSmall) * 0.5, label, l.fontSmall, kDimText);
    }
    struct Mark {
        double hz;
        const char* label;
    };
    for (const Mark m : {Mark{20, "20"}, Mark{100, "100"}, Mark{1000, "1k"}, Mark{10000, "10k"},
                         Mark{20000, "20k"}}) {
        const double x = a.x + a.width * frequencyFraction(m.hz);
        gridLine(canvas, {x, a.y}, {x, a.bottom()}, s);
        centredText(st.font, canvas, x, a.bottom() + 10 * s, m.label, l.fontSmall, kDimText);
    }
    if (!st.curvesShown) {
        return;
    }
    std::vector<Point> points;
    points.reserve(st.curves.response.size());
    for (const ResponsePoint& p : st.curves.response) {
        // The limits lie 10 dB outside the axis so that a curve leaving the range runs off the
        // plot and is cut there, rather than lying flat along the edge. A gain of -90 becomes -70,
        // which is 10 / 120 of the height below the bottom line.
        const double db = std::clamp(p.gainDb, kResponseBottomDb - 10.0, kResponseTopDb + 10.0);
        points.push_back({a.x + a.width * frequencyFraction(p.frequency),
                          a.bottom() - a.height * along(db, kResponseBottomDb, kResponseTopDb)});
    }
    plotCurve(canvas, a, points, s, kCurve);
}

void paintTransfer(Editor::State& st, Canvas& canvas) {
    const Layout& l = st.layout;
    const double s = l.scale;
    panel(canvas, l.transfer, s, kPanel);
    st.font.draw(canvas, l.transfer.x + 10 * s, l.transfer.y + 16 * s, "Level at 1 kHz",
                 l.fontSmall, kDimText);
    const Box a = plotArea(l.transfer, s);
    // Both axes share one range, so equal input and output fall on the diagonal: at(-24, -24) is
    // 36 / 72 each way, the middle of the plot.
    auto at = [&](double in, double out) {
        return Point{a.x + a.width * along(in, kTransferLowDbfs, kTransferHighDbfs),
                     a.bottom() - a.height * along(out, kTransferLowDbfs, kTransferHighDbfs)};
    };
    for (double db = kTransferLowDbfs; db <= kTransferHighDbfs; db += 24.0) {
        gridLine(canvas, at(kTransferLowDbfs, db), at(kTransferHighDbfs, db), s);
        gridLine(canvas, at(db, kTransferLowDbfs), at(db, kTransferHighDbfs), s);
        const std::string label = std::to_string(static_cast<int>(db));
        const Point left = at(kTransferLowDbfs, db);
        st.font.draw(canvas, left.x - 6 * s - st.font.width(label, l.fontSmall),
                     left.y + st.font.capHeight(l.fontSmall) * 0.5, label, l.fontSmall, kDimText);
        centredText(st.font, canvas, at(db, kTransferLowDbfs).x, a.bottom() + 10 * s, label,
                    l.fontSmall, kDimText);
    }
    // Where output equals input.
    canvas.line(at(kTransferLowDbfs, kTransferLowDbfs), at(kTransferHighDbfs, kTransferHighDbfs),
                1.0 * s, kTrack);
    if (!st.curvesShown) {
        return;
    }
    std::vector<Point> points;
    points.reserve(st.curves.transfer.size());
    for (const TransferPoint& p : st.curves.transfer) {
        points.push_back(at(p.inputDbfs, std::clamp(p.outputDbfs, -80.0, 30.0)));
    }
    plotCurve(canvas, a, points, s, kAccent);
}

void paintMeters(Editor::State& st, Canvas& canvas) {
    const Layout& l = st.layout;
    const double s = l.scale;
    panel(canvas, l.meters, s, kPanel);
    const double labelY = l.meters.y + 13 * s;
    centredText(st.font, canvas, l.inputMeters[0].right() + 1.5 * s, labelY, "In", l.fontSmall,
                kDimText);
    centredText(st.font, canvas, l.outputMeters[0].right() + 1.5 * s, labelY, "Out", l.fontSmall,
                kDimText);
    for (int c = 0; c < 4; ++c) {
        const Box& bar = c < 2 ? l.inputMeters[c] : l.outputMeters[c - 2];
        canvas.fill(roundedRectangle(bar.x, bar.y, bar.width, bar.height, 2 * s), kField);
        const int filled = st.meterBarPixels(c);
        // These marks use the scale of meterBarPixels() and so agree with the fill: 0 dBFS is at
        // 60 / 66 = 0.909 of the height, -6 dBFS at 54 / 66 = 0.818.
        const double zeroY = bar.bottom() - bar.height * along(0.0, kMeterFloorDbfs, kMeterTopDbfs);
        const double warnY =
            bar.bottom() - bar.height * along(-6.0, kMeterFloorDbfs, kMeterTopDbfs);
        if (filled > 0) {
            const double top = bar.bottom() - filled;
            const double greenTop = std::max(top, warnY);
            canvas.fill(Polygon{{bar.x, greenTop},
                                {bar.right(), greenTop},
                                {bar.right(), bar.bottom()},
                                {bar.x, bar.bottom()}},
                        kMeterLow);
            // The part above -6 dBFS has one colour, picked by the bar's top. In a bar 200 pixels
            // high the marks are about 36 and 18 pixels from its upper end: 170 filled puts the
            // top at 30 and gives kMeterHigh, 190 puts it at 10 and turns the whole part kClip.
            if (top < warnY) {
                canvas.fill(
                    Polygon{{bar.x, top}, {bar.right(), top}, {bar.right(), warnY}, {bar.x, warnY}},
                    top < zeroY ? kClip : kMeterHigh);
            }
        }
        canvas.line({bar.x - 2 * s, zeroY}, {bar.right() + 2 * s, zeroY}, 1.0 * s, kDimText);
        // The clip mark: lit once a sample reached full scale, until the meters are clicked.
        canvas.fill(roundedRectangle(bar.x, bar.y - 8 * s, bar.width, 5 * s, 1.5 * s),
                    st.clipped[c] ? kClip : kTrack);
    }
    const double bottomY = l.meters.bottom() - 8 * s;
    centredText(st.font, canvas, l.meters.centreX(), bottomY, "dBFS", l.fontSmall, kDimText);
}

void paintKnob(Canvas& canvas, const ControlBox& c, double value, double s) {
    const double r = c.knobRadius;
    const Point o = c.knobCentre;
    const double v = std::clamp(value, 0.0, 1.0);
    canvas.fill(arcBand(o, r * 0.80, r, kKnobStart, kKnobStart + kKnobSweep), kTrack);
    if (v > 0.0) {
        canvas.fill(arcBand(o, r * 0.80, r, kKnobStart, kKnobStart + kKnobSweep * v), kAccent);
    }
    canvas.fill(circlePolygon(o, r * 0.68), kKnob);
    // The pointer uses the angle where the accent band ends, so the two agree: 0.25 gives 0.75 pi
    // + 0.375 pi = 1.125 pi, left and a little up.
    const Direction d = directionOf(kKnobStart + kKnobSweep * v);
    canvas.line({o.x + r * 0.2 * d.cosine, o.y + r * 0.2 * d.sine},
                {o.x + r * 0.62 * d.cosine, o.y + r * 0.62 * d.sine}, 2.5 * s, kText);
}

void paintControl(Editor::State& st, Canvas& canvas, int index) {
    const Layout& l = st.layout;
    const double s = l.scale;
    const ControlBox& c = l.controls[index];
    centredText(st.font, canvas, c.cell.centreX(), c.name.y + c.name.height * 0.5,
                kParameterTable[index].name, l.fontNormal, kText);
    paintKnob(canvas, c, st.values[index], s);
    if (st.focus == index) {
        outline(canvas,
                roundedRectangle(c.cell.x + 2 * s, c.cell.y, c.cell.width - 4 * s,
                                 c.cell.height - 4 * s, 5 * s),
                1.5 * s, kFocus);
    }
    if (st.field.open && st.field.index == index) {
        const Box& f = c.value;
        canvas.fill(roundedRectangle(f.x, f.y + 4 * s, f.width, 20 * s, 3 * s),
                    st.field.error ? kClip : kFocus);
        canvas.fill(roundedRectangle(f.x + s, f.y + 5 * s, f.width - 2 * s, 18 * s, 2.5 * s),
                    kField);
        const double textWidth = st.font.width(st.field.text, l.fontNormal);
        const double x = f.x + 5 * s;
        const double baseline = f.y + 14 * s + st.font.capHeight(l.fontNormal) * 0.5;
        if (st.field.fresh && !st.field.text.empty()) {
            // Selected: the first key replaces it.
            canvas.fillRect(static_cast<int>(std::lround(x - s)),
                            static_cast<int>(std::lround(f.y + 7 * s)),
                            static_cast<int>(std::lround(textWidth + 2 * s)),
                            static_cast<int>(std::lround(14 * s)), kKnob);
        }
        // draw() returns where the pen stopped, which places the caret right after the text; with
        // an empty text it stands at x + s.
        const double end = st.font.draw(canvas, x, baseline, st.field.text, l.fontNormal, kText);
        canvas.line({end + s, f.y + 7 * s}, {end + s, f.y + 21 * s}, 1.0 * s, kFocus);
        return;
    }
    const std::vector<std::string> words =
        valueWords(static_cast<ParameterIndex>(index), st.figures, st.values);
    for (std::size_t i = 0; i < words.size(); ++i) {
        centredText(st.font, canvas, c.cell.centreX(),
                    c.value.y + (10 + 15 * static_cast<double>(i)) * s, words[i], l.fontSmall,
                    i == 0 ? kAccent : kDimText);
    }
}

void paintMenu(Editor::State& st, Canvas& canvas) {
    const Layout& l = st.layout;
    const double s = l.scale;
    const Box& m = l.presetMenu;
    panel(canvas, m, s, kPanel);
    // Found once before the loop, since it may compare the values with all the presets. The marked
    // row is the setting in use; menuRow is just the one pointed at, and the two can differ.
    const std::string current = st.presetLabel();
    for (std::size_t i = 0; i < kFactoryPresets.size(); ++i) {
        const double top = m.y + 4 * s + l.presetRowHeight * static_cast<double>(i);
        if (static_cast<int>(i) == st.menuRow) {
            canvas.fill(
                roundedRectangle(m.x + 4 * s, top, m.width - 8 * s, l.presetRowHeight, 3 * s),
                kKnob);
        }
        const bool chosen = current == kFactoryPresets[i].programName;
        const double baseline =
            top + l.presetRowHeight * 0.5 + st.font.capHeight(l.fontNormal) * 0.5;
        if (chosen) {
            st.font.draw(canvas, m.x + 10 * s, baseline, "\xE2\x9C\x93", l.fontNormal, kAccent);
        }
        st.font.draw(canvas, m.x + 28 * s, baseline, kFactoryPresets[i].programName, l.fontNormal,
                     kText);
    }
}
} // namespace

void Editor::State::paint(Canvas& canvas) {
    const Layout& l = layout;
    // The clip is erased first, so whatever meets it must be painted again below. The caller sets
    // the clip to the area to repaint beforehand.
    canvas.fillRect(canvas.clip().x, canvas.clip().y, canvas.clip().width, canvas.clip().height,
                    kBackground);
    if (meets(canvas, l.header)) {
        paintHeader(*this, canvas);
    }
    if (meets(canvas, l.response)) {
        paintResponse(*this, canvas);
    }
    if (meets(canvas, l.transfer)) {
        paintTransfer(*this, canvas);
    }
    if (meets(canvas, l.meters)) {
        paintMeters(*this, canvas);
    }
    // Group panels come before the controls, because a panel painted later would cover any control
    // lying on it.
    for (const GroupBox& g : l.groups) {
        if (meets(canvas, g.panel)) {
            panel(canvas, g.panel, l.scale, kPanel);
            centredText(font, canvas, g.panel.centreX(), g.panel.y + 11 * l.scale, g.title,
                        l.fontSmall, kDimText);
        }
    }
    for (int i = 0; i < kParameterCount; ++i) {
        if (meets(canvas, l.controls[i].cell)) {
            paintControl(*this, canvas, i);
        }
    }
    // Last, since the open menu goes over the other elements: painted earlier, it would be covered
    // by those it overlaps.
    if (menuOpen && meets(canvas, l.presetMenu)) {
        paintMenu(*this, canvas);
    }
}

} // namespace larkvane::editor
