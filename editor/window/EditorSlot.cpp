/*
 * Guards one editor window with a recursive mutex and a flag. The mutex makes other threads wait,
 * but lets the thread inside idle() call back in; idling_ catches that case, so the window is not
 * destroyed or replaced while its own code is running. A close asked for then is noted in
 * closeAfterIdle_ and carried out when idle() ends.
 */
#include "EditorSlot.h"

#include "editor/Editor.h"

namespace larkvane::editor {

using Lock = std::lock_guard<std::recursive_mutex>;

EditorSlot::~EditorSlot() {
    close();
}

bool EditorSlot::open(EditorHost& host, PeakMeters* meters, uintptr_t parent, double hostScale) {
    const Lock lock(mutex_);
    if (idling_) {
        return false; // a host that reopens from inside a gesture gets a refusal, not a crash
    }
    // The old window goes before the new one is made, so two never exist together.
    window_.reset();
    closeAfterIdle_ = false;
    try {
        window_ = openEditorWindow(host, meters, parent, hostScale);
    } catch (...) {
        window_.reset();
    }
    return window_ != nullptr;
}

void EditorSlot::close() {
    const Lock lock(mutex_);
    if (idling_) {
        closeAfterIdle_ = true;
        return;
    }
    window_.reset();
}

bool EditorSlot::isOpen() const {
    const Lock lock(mutex_);
    // A window waiting to be closed already counts as closed.
    return window_ != nullptr && !closeAfterIdle_;
}

void EditorSlot::idle() {
    const Lock lock(mutex_);
    if (window_ == nullptr || idling_) {
        return;
    }
    idling_ = true;
    try {
        window_->idle();
    } catch (...) {
        // An editor that failed once is not trusted with the host's window again.
        closeAfterIdle_ = true;
    }
    idling_ = false;
    // A deferred close and a failed idle both end here, once the window's code has returned.
    if (closeAfterIdle_) {
        closeAfterIdle_ = false;
        window_.reset();
    }
}

void EditorSlot::size(int& width, int& height) const {
    const Lock lock(mutex_);
    if (window_ != nullptr) {
        width = window_->width();
        height = window_->height();
    } else {
        width = Editor::kDefaultWidth;
        height = Editor::kDefaultHeight;
    }
}

void EditorSlot::setScale(double scale) {
    const Lock lock(mutex_);
    // Ignored during an idle, not queued for later.
    if (window_ != nullptr && !idling_) {
        window_->setScale(scale);
    }
}

void EditorSlot::resize(int width, int height) {
    const Lock lock(mutex_);
    if (window_ != nullptr && !idling_) {
        window_->resize(width, height);
    }
}

// Returns false when the key was not passed on, just as when the window did not use it.
bool EditorSlot::key(EditorKey key, char32_t character, unsigned mods) {
    const Lock lock(mutex_);
    return window_ != nullptr && !idling_ && window_->key(key, character, mods);
}

uintptr_t EditorSlot::nativeWindow() const {
    const Lock lock(mutex_);
    return window_ != nullptr ? window_->nativeWindow() : 0;
}

int EditorSlot::eventDescriptor() const {
    const Lock lock(mutex_);
    return window_ != nullptr ? window_->eventDescriptor() : -1;
}

} // namespace larkvane::editor
