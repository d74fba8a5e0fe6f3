#pragma once

#include "Canvas.h"
#include "Curves.h"
#include "Editor.h"
#include "Font.h"
#include "Layout.h"
#include "core/SoundWords.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace larkvane::editor {

// Everything an Editor holds; painting lives in EditorPaint.cpp, input in Editor.cpp.
struct Editor::State {
    State(EditorHost& h, PeakMeters* m, double s);

    EditorHost& host;
    PeakMeters* meters;
    double scale;
    PixelBuffer buffer;
    Layout layout;
    Font font;
    std::vector<PixelRect> dirty; // what the next draw repaints
    PixelRect changed;            // what the last draw repainted

    ParameterValues values{}; // as the host holds them (or as just sent to it)
    SettingFigures figures{};

    int focus = -1; // the control keys go to
    struct Drag {
        bool active = false;
        int index = -1;
        int lastY = 0;
        double value = 0.0;
    } drag;
    struct Click {
        bool valid = false;
        int index = -1;
        int x = 0, y = 0;
        uint32_t timeMs = 0;
    } lastClick;
    struct Field {
        bool open = false;
        int index = -1;
        std::string text;
        bool fresh = true;  // the first character typed replaces the text shown
        bool error = false; // the text typed is no value
    } field;
    bool menuOpen = false;
    std::string shownPreset; // the name on the preset button
    int menuRow = 0;         // the preset the keys or the pointer point at

    std::array<float, 4> meterLevel{}; // in L, in R, out L, out R: linear, falling back slowly
    std::array<bool, 4> clipped{};
    std::array<int, 4> meterPixels{}; // bar heights drawn, to redraw only when they move

    Curves curves; // what the graphs show; empty until measured
    bool curvesShown = false;
    std::unique_ptr<CurveWorker> worker;

    // Geometry and what changed.
    void setSize(int width, int height);
    void invalidate(const Box& box);
    void invalidate(const PixelRect& rect);
    void invalidateAll();
    void invalidateControl(int index);
    void setValues(const ParameterValues& next); // marks what the change touches

    // Painting (EditorPaint.cpp): everything that meets `canvas`'s clip, back to front.
    void paint(Canvas& canvas);
    int meterBarPixels(int channel) const;
    std::string presetLabel() const;
};

} // namespace larkvane::editor
