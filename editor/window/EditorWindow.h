#pragma once

#include "editor/EditorHost.h"
#include "editor/EditorKeys.h"

#include <cstdint>
#include <memory>

namespace larkvane {
class PeakMeters;
}

namespace larkvane::editor {

// The editor shown in a child of the host's window: what a window backend (X11, Win32) makes of
// one Editor. Every call on one thread at a time; EditorSlot sees to that.
class EditorWindow {
  public:
    virtual ~EditorWindow() = default;
    // Window events, the editor's idle, then what changed to the screen.
    virtual void idle() = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The host's scale, over the desktop's: the editor takes its default size at it.
    virtual void setScale(double scale) = 0;
    // The host's size for the window; the editor keeps its minimum.
    virtual void resize(int width, int height) = 0;
    // A key the host passes on (VST 2.4 effEditKeyDown); false when the editor does not use it.
    virtual bool key(EditorKey key, char32_t character, unsigned mods) = 0;
    // The child window: an X11 Window id, or an HWND.
    virtual uintptr_t nativeWindow() const = 0;
    // The descriptor that becomes readable when idle() has window events to take (the X
    // connection), for hosts that watch one (a VST3 run loop, CLAP posix-fd); -1 where none.
    virtual int eventDescriptor() const { return -1; }
};

// Defined by the platform's backend. Null when no window can be made: no window system library,
// no display, a parent the server refuses. `hostScale` 0 takes the desktop's scale.
std::unique_ptr<EditorWindow> openEditorWindow(EditorHost& host, PeakMeters* meters,
                                               uintptr_t parent, double hostScale);

} // namespace larkvane::editor
