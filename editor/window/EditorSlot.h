#pragma once

#include "EditorWindow.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace larkvane::editor {

// A plug-in instance's one editor window, as every binding drives it. Hosts open, idle and close
// editors on a GUI thread of their own, and some close from another thread than they opened on,
// or not at all before the instance goes: every call here is serialised, a close asked for from
// inside the editor's own idle (a host reacting to a gesture) waits until that idle returns, and
// the destructor closes what is still open.
class EditorSlot {
  public:
    EditorSlot() = default;
    ~EditorSlot();
    EditorSlot(const EditorSlot&) = delete;
    EditorSlot& operator=(const EditorSlot&) = delete;

    // Closes any editor open, then opens one in `parent`. False when none could be made.
    bool open(EditorHost& host, PeakMeters* meters, uintptr_t parent, double hostScale = 0.0);
    void close();
    bool isOpen() const;
    void idle();

    // The open editor's size, else the default size at scale 1.
    void size(int& width, int& height) const;
    void setScale(double scale);
    void resize(int width, int height);
    bool key(EditorKey key, char32_t character, unsigned mods);
    uintptr_t nativeWindow() const;
    // The open window's event descriptor, else -1.
    int eventDescriptor() const;

  private:
    mutable std::recursive_mutex mutex_;
    std::unique_ptr<EditorWindow> window_;
    bool idling_ = false;
    bool closeAfterIdle_ = false;
};

} // namespace larkvane::editor
