#pragma once

#include "EditorHost.h"
#include "EditorKeys.h"
#include "PixelBuffer.h"

#include <cstdint>
#include <memory>

namespace larkvane {
class PeakMeters;
}

namespace larkvane::editor {

// One editor instance: the ten parameters as controls, the factory presets, the frequency
// response and level transfer of the setting, and the peak meters, drawn into its own pixel
// buffer. Knows no plug-in format and no window system. Every call on one thread (the GUI
// thread, the one that created it).
class Editor {
  public:
    static constexpr int kDefaultWidth = 720, kDefaultHeight = 420; // at scale 1
    static constexpr int kMinimumWidth = 600, kMinimumHeight = 360; // at scale 1

    // `meters` may be null (the meters then stay at rest); it must outlive the editor.
    Editor(EditorHost& host, PeakMeters* meters, double scale = 1.0);
    ~Editor(); // joins its own curve worker thread, if any
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Resizes to the default size at that scale. Taken within 1 to 4; anything else is 1.
    void setScale(double scale);
    double scale() const;
    // Pixels; clamped to the minimum at the scale, and to 8192 either way.
    void resize(int width, int height);
    int width() const;
    int height() const;

    // Input, in buffer pixels. timeMs: the event's time in milliseconds on any monotonic clock
    // (X event time, GetMessageTime); the editor detects double clicks.
    void pointerPress(int x, int y, int button /*1 left, 2 middle, 3 right*/, unsigned mods,
                      uint32_t timeMs);
    void pointerMove(int x, int y, unsigned mods);
    void pointerRelease(int x, int y, int button, unsigned mods);
    void wheel(int x, int y, float steps /* + away from the user */, unsigned mods);
    // False: not used, give it back to the host.
    bool key(EditorKey key, char32_t character, unsigned mods);
    void focusLost();

    // At the host's idle rate: reads parameter values, meters, finished curves; marks what
    // changed.
    void idle();
    // Repaints what changed into pixels(); true if anything changed.
    bool draw();
    // Union of what the last draw() changed.
    PixelRect changedRect() const;
    const PixelBuffer& pixels() const;

    // Tests and the icon: compute the curves on the calling thread, so the image is a pure
    // function of the settings, the size and the scale.
    void computeCurvesNow();

    struct State;

  private:
    std::unique_ptr<State> state_;
};

} // namespace larkvane::editor
