/*
 * Joins an editor to its X window: queued X events are translated and handed to the editor, and
 * the image it draws is put back into the window. Each path that may alter the editor's size or
 * picture ends by showing either the whole image or just the changed rectangle. Sizes flow both
 * ways, and the window must have its new size before pixels are put, because put clips to it.
 */
#include "X11EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace larkvane::editor::x11 {

// Only Shift, Control and Mod1 pass; other state bits, such as Caps Lock or held pointer buttons,
// are dropped.
unsigned editorModifiers(unsigned xState) {
    unsigned mods = 0;
    if ((xState & ShiftMask) != 0) {
        mods |= kModShift;
    }
    if ((xState & ControlMask) != 0) {
        mods |= kModControl;
    }
    if ((xState & Mod1Mask) != 0) {
        mods |= kModAlt;
    }
    return mods;
}

// Named keys are tried first, with the keypad's versions folded into the plain ones. Shift+Tab
// commonly arrives as XK_ISO_Left_Tab, so it maps to Tab, and the Shift bit tells the two apart. A
// keysym not in the table counts as Character only when it carries one.
EditorKey editorKey(unsigned long keysym, char32_t character) {
    struct Named {
        unsigned long keysym;
        EditorKey key;
    };
    static constexpr Named kNamed[] = {
        {XK_Left, EditorKey::Left},
        {XK_KP_Left, EditorKey::Left},
        {XK_Right, EditorKey::Right},
        {XK_KP_Right, EditorKey::Right},
        {XK_Up, EditorKey::Up},
        {XK_KP_Up, EditorKey::Up},
        {XK_Down, EditorKey::Down},
        {XK_KP_Down, EditorKey::Down},
        {XK_Page_Up, EditorKey::PageUp},
        {XK_KP_Page_Up, EditorKey::PageUp},
        {XK_Page_Down, EditorKey::PageDown},
        {XK_KP_Page_Down, EditorKey::PageDown},
        {XK_Home, EditorKey::Home},
        {XK_KP_Home, EditorKey::Home},
        {XK_End, EditorKey::End},
        {XK_KP_End, EditorKey::End},
        {XK_Return, EditorKey::Enter},
        {XK_KP_Enter, EditorKey::Enter},
        {XK_Escape, EditorKey::Escape},
        {XK_BackSpace, EditorKey::Backspace},
        {XK_Delete, EditorKey::Delete},
        {XK_KP_Delete, EditorKey::Delete},
        {XK_Tab, EditorKey::Tab},
        {XK_ISO_Left_Tab, EditorKey::Tab},
    };
    for (const Named& named : kNamed) {
        if (named.keysym == keysym) {
            return named.key;
        }
    }
    return character != 0 ? EditorKey::Character : EditorKey::Other;
}

// The window arrives at the default size while the editor sizes itself by the scale, so the window
// is fitted first. The first picture is sent whole, whatever draw reports. Members are destroyed
// in reverse order, the editor before its window.
X11EditorWindow::X11EditorWindow(std::unique_ptr<X11Window> window, EditorHost& host,
                                 PeakMeters* meters, double scale)
    : window_(std::move(window)), editor_(host, meters, scale) {
    fitWindowToEditor();
    editor_.idle();
    editor_.draw();
    showAll();
}

// Input goes in before the editor's idle, so what both changed reaches the screen in this same
// call.
void X11EditorWindow::idle() {
    window_->drainEvents([this](const WindowEvent& event) { handle(event); });
    editor_.idle();
    showChanged();
}

void X11EditorWindow::handle(const WindowEvent& event) {
    const unsigned mods = editorModifiers(event.state);
    switch (event.kind) {
    case WindowEvent::Kind::Press:
        // A click brings the keyboard here; until then the host's window may hold the focus and
        // get the keys.
        window_->takeFocus(event.timeMs);
        editor_.pointerPress(event.x, event.y, event.button, mods, event.timeMs);
        break;
    case WindowEvent::Kind::Release:
        editor_.pointerRelease(event.x, event.y, event.button, mods);
        break;
    case WindowEvent::Kind::Move:
        editor_.pointerMove(event.x, event.y, mods);
        break;
    case WindowEvent::Kind::Wheel:
        editor_.wheel(event.x, event.y, event.steps, mods);
        break;
    case WindowEvent::Kind::Key:
        editor_.key(editorKey(event.keysym, event.character), event.character, mods);
        break;
    case WindowEvent::Kind::FocusLost:
        editor_.focusLost();
        break;
    case WindowEvent::Kind::Resized:
        // The host sized the window; the editor fills it, down to its minimum.
        editor_.resize(event.width, event.height);
        // The window is not fitted back to the editor here. If the host made it smaller than the
        // editor's minimum, it stays so and put cuts off the excess.
        editor_.draw();
        showAll();
        break;
    case WindowEvent::Kind::Exposed:
        showAll();
        break;
    }
}

// Fitting comes before showing: put clips to the window's recorded size, so a grown image would
// otherwise lose its right and bottom edges.
void X11EditorWindow::setScale(double scale) {
    editor_.setScale(scale);
    fitWindowToEditor();
    editor_.draw();
    showAll();
}

// The editor may settle on another size than asked, and the window then follows the editor.
// Callers read width() and height() for the outcome.
void X11EditorWindow::resize(int width, int height) {
    editor_.resize(width, height);
    fitWindowToEditor();
    editor_.draw();
    showAll();
}

// These keys come by a call from the host, not through the X queue, so their effect is shown at
// once and does not wait for the next idle.
bool X11EditorWindow::key(EditorKey key, char32_t character, unsigned mods) {
    const bool used = editor_.key(key, character, mods);
    showChanged();
    return used;
}

// The comparison spares an unchanged size the request and the server round trip that
// X11Window::resize makes.
void X11EditorWindow::fitWindowToEditor() {
    if (window_->width() != editor_.width() || window_->height() != editor_.height()) {
        window_->resize(editor_.width(), editor_.height());
    }
}

// Sends every pixel without asking whether the editor changed, since after an expose the server
// may have lost a picture that is still current.
void X11EditorWindow::showAll() {
    const PixelBuffer& image = editor_.pixels();
    window_->put(image.pixels.data(), image.width, image.height, 0, 0, image.width, image.height);
}

// draw() answers whether there is anything new; changedRect is read only after it says so.
void X11EditorWindow::showChanged() {
    if (!editor_.draw()) {
        return;
    }
    const PixelBuffer& image = editor_.pixels();
    const PixelRect changed = editor_.changedRect();
    window_->put(image.pixels.data(), image.width, image.height, changed.x, changed.y,
                 changed.width, changed.height);
}

} // namespace larkvane::editor::x11

namespace larkvane::editor {

std::unique_ptr<EditorWindow> openEditorWindow(EditorHost& host, PeakMeters* meters,
                                               uintptr_t parent, double hostScale) {
    std::string why;
    auto window = x11::X11Window::open(parent, Editor::kDefaultWidth, Editor::kDefaultHeight, why);
    if (window == nullptr) {
        return nullptr;
    }
    // The desktop's scale can be read only over an open connection, hence the window opens at the
    // default size and the constructor refits it. A zero, negative or NaN host scale falls back to
    // the desktop's.
    const double scale = hostScale > 0.0 ? hostScale : window->desktopScale();
    return std::make_unique<x11::X11EditorWindow>(std::move(window), host, meters, scale);
}

} // namespace larkvane::editor
