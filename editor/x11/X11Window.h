#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Xlib's headers stay inside the backend: their macros (None, Bool, Status) would clash with
// the code that includes this.
// NOLINTBEGIN(bugprone-reserved-identifier): Xlib's own names for its types
struct _XDisplay;
struct _XGC;
union _XEvent;
// NOLINTEND(bugprone-reserved-identifier)

namespace larkvane::editor::x11 {

// An input or window event, in window pixels, as the window read it from its connection.
struct WindowEvent {
    enum class Kind { Press, Release, Move, Wheel, Key, FocusLost, Resized, Exposed };
    Kind kind = Kind::Exposed;
    int x = 0, y = 0;
    int button = 0;           // Press, Release: 1 left, 2 middle, 3 right
    float steps = 0.0f;       // Wheel: + away from the user
    unsigned state = 0;       // X modifier state (ShiftMask, ControlMask, Mod1Mask)
    uint32_t timeMs = 0;      // X server time
    unsigned long keysym = 0; // Key: the X keysym
    char32_t character = 0;
    int width = 0, height = 0; // Resized
};

// A child of the host's window on a connection of its own. Every call on one thread at a time;
// the owner keeps them on the thread that opened it. Errors on this connection are counted here
// and never reach the process's X error handler, so a plug-in fault cannot end the host.
class X11Window {
  public:
    // Null with the reason when libX11, the display or a TrueColor visual is missing, or the
    // server refuses the window (an unknown parent, say).
    static std::unique_ptr<X11Window> open(unsigned long parent, int width, int height,
                                           std::string& why);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    unsigned long id() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Xft.dpi / 96 from the server's resource database; 1 when it gives none.
    double desktopScale() const;
    // The connection's socket: readable when events wait.
    int connectionDescriptor() const;
    // X errors seen on this connection so far.
    long errors() const;

    // Hands every queued event to `handle`, then returns.
    template <typename Handler> void drainEvents(Handler&& handle) {
        WindowEvent event;
        while (nextEvent(event)) {
            handle(event);
        }
    }

    // Copies the rectangle (x, y, w, h) of a 0x00RRGGBB row-major image of imageWidth ×
    // imageHeight pixels to the same place in the window; what lies outside either is skipped.
    void put(const uint32_t* pixels, int imageWidth, int imageHeight, int x, int y, int w, int h);
    // Resizes the window itself (the editor asked for a size the host granted).
    void resize(int width, int height);
    // Keyboard focus to this window, as a click on it asks.
    void takeFocus(uint32_t timeMs);

  private:
    X11Window() = default;
    bool create(unsigned long parent, int width, int height, std::string& why);
    bool nextEvent(WindowEvent& out);
    bool translate(_XEvent& event, WindowEvent& out);
    void nameWindow();
    void settle();

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    _XGC* gc_ = nullptr;
    void* visual_ = nullptr; // Xlib's Visual
    int depth_ = 0;
    int width_ = 0, height_ = 0;
};

} // namespace larkvane::editor::x11
