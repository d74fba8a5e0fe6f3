#pragma once

#include "editor/Editor.h"
#include "editor/window/EditorWindow.h"

#include <windows.h>

namespace larkvane::editor::win32 {

// One Editor in a child of the host's HWND: the window's messages become the editor's input, its
// pixels are blitted on WM_PAINT, and a timer drives it where the host's idle does not come.
// Everything on the thread that made it, which owns the window's messages.
class Win32EditorWindow final : public EditorWindow {
  public:
    Win32EditorWindow(HWND parent, EditorHost& host, PeakMeters* meters, double scale);
    ~Win32EditorWindow() override;
    Win32EditorWindow(const Win32EditorWindow&) = delete;
    Win32EditorWindow& operator=(const Win32EditorWindow&) = delete;

    bool made() const { return window_ != nullptr; }

    void idle() override;
    int width() const override { return editor_.width(); }
    int height() const override { return editor_.height(); }
    void setScale(double scale) override;
    void resize(int width, int height) override;
    bool key(EditorKey key, char32_t character, unsigned mods) override;
    uintptr_t nativeWindow() const override { return reinterpret_cast<uintptr_t>(window_); }

    // The window's messages, from its first (during CreateWindowEx) on.
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void fitWindowToEditor();
    void invalidateChanged();
    void paint();

    Editor editor_;
    HWND window_ = nullptr;
};

} // namespace larkvane::editor::win32
