#pragma once

#include "Commands.h"
#include "EngineEditorHost.h"
#include "editor/PixelBuffer.h"

#include <memory>
#include <string>

// Xlib's types stay inside the window's source.
struct _XDisplay; // NOLINT(bugprone-reserved-identifier): Xlib's own name

namespace larkvane::editor {
class EditorWindow;
class Font;
namespace x11 {
class X11Window;
}
} // namespace larkvane::editor

namespace larkvane::live {

// The app's window: a top-level X window with the editor (the X11 backend's window, as a host
// holds it) above a strip with the JACK state and the bypass and mute switches. Everything on
// the thread that opened it.
class LiveWindow {
  public:
    // Null with the reason when there is no libX11, no display, or the editor cannot open.
    static std::unique_ptr<LiveWindow> open(Controls& controls, const std::string& title,
                                            std::string& why);
    ~LiveWindow();
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Events, the editor's idle, the strip's figures. False once the window was closed.
    bool idle();

  private:
    explicit LiveWindow(Controls& controls);
    bool create(const std::string& title, std::string& why);
    bool closeRequested();
    void drawStrip();
    void click(int x);

    Controls& controls_;
    EngineEditorHost host_;
    _XDisplay* display_ = nullptr;
    unsigned long shell_ = 0;
    unsigned long holder_ = 0; // the strip's place below the editor
    unsigned long deleteAtom_ = 0;
    std::unique_ptr<editor::EditorWindow> editor_;
    std::unique_ptr<editor::x11::X11Window> strip_;
    std::unique_ptr<editor::Font> font_;
    editor::PixelBuffer pixels_;
    int ticks_ = 0;
};

} // namespace larkvane::live
