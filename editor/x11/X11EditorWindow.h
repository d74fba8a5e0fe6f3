#pragma once

#include "X11Window.h"
#include "editor/Editor.h"
#include "editor/window/EditorWindow.h"

#include <memory>

namespace larkvane::editor::x11 {

// One Editor in one X11Window: X events become the editor's input, its changed pixels go to the
// window. Created and driven on one thread (EditorSlot keeps it so).
class X11EditorWindow final : public EditorWindow {
  public:
    X11EditorWindow(std::unique_ptr<X11Window> window, EditorHost& host, PeakMeters* meters,
                    double scale);

    void idle() override;
    int width() const override { return window_->width(); }
    int height() const override { return window_->height(); }
    void setScale(double scale) override;
    void resize(int width, int height) override;
    bool key(EditorKey key, char32_t character, unsigned mods) override;
    uintptr_t nativeWindow() const override { return window_->id(); }
    int eventDescriptor() const override { return window_->connectionDescriptor(); }

    const Editor& editor() const { return editor_; }

  private:
    void handle(const WindowEvent& event);
    void fitWindowToEditor();
    void showAll();
    void showChanged();

    std::unique_ptr<X11Window> window_;
    Editor editor_;
};

// The editor's modifier bits and key from an X event's state and keysym.
unsigned editorModifiers(unsigned xState);
EditorKey editorKey(unsigned long keysym, char32_t character);

} // namespace larkvane::editor::x11
