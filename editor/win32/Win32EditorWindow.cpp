/*
 * Hosts the editor in a Win32 child window. windowProcedure finds the object through a pointer
 * kept in the window's user data and passes messages to handle(), which turns them into editor
 * calls. After input or an idle, invalidateChanged() has the editor redraw its buffer and marks
 * only the changed area; the WM_PAINT that follows copies the buffer to the screen. Size changes
 * repaint the whole window instead. openEditorWindow() is the way in, and returns null if no
 * window came to be.
 */
#include "Win32EditorWindow.h"

#include <windowsx.h>

#include <cwchar>
#include <memory>

namespace larkvane::editor::win32 {

namespace {

constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT kIdleMs = 30;
constexpr int kWheelNotch = 120;

// Looks the module up by an address inside it, because in a plug-in a null module name would give
// the host's executable. The reference count is left alone, so this lookup does not keep the DLL
// loaded.
HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

// WM_NCCREATE carries the object pointer given to CreateWindowExW, and storing it here lets later
// messages find the object. While the slot is null, before that or once the destructor has cleared
// it, messages get the default handling.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32EditorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        return self->handle(window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// One class per loaded module, named after where the module sits: two plug-ins (or two copies
// of this one) in a process never share a class. Unregistered when the module unloads.
class WindowClass {
  public:
    WindowClass() {
        std::swprintf(name_, sizeof name_ / sizeof name_[0], L"LarkvaneEditor%p",
                      static_cast<void*>(thisModule()));
        WNDCLASSW description{};
        description.lpfnWndProc = windowProcedure;
        description.hInstance = thisModule();
        description.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        description.lpszClassName = name_;
        registered_ = RegisterClassW(&description) != 0;
    }
    ~WindowClass() {
        if (registered_) {
            UnregisterClassW(name_, thisModule());
        }
    }
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;
    const wchar_t* name() const { return registered_ ? name_ : nullptr; }

  private:
    wchar_t name_[64] = {};
    bool registered_ = false;
};

// Registers the class on the first call. A failure is remembered, so later calls return null as
// well.
const wchar_t* windowClass() {
    static WindowClass theClass;
    return theClass.name();
}

// GetKeyState sets the high bit for a held key, which makes the result negative. It reports the
// keys as they were when the current message was posted, not as they are now.
unsigned modifiers() {
    unsigned mods = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        mods |= kModShift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        mods |= kModControl;
    }
    if (GetKeyState(VK_MENU) < 0) {
        mods |= kModAlt;
    }
    return mods;
}

EditorKey namedKey(WPARAM virtualKey) {
    switch (virtualKey) {
    case VK_LEFT:
        return EditorKey::Left;
    case VK_RIGHT:
        return EditorKey::Right;
    case VK_UP:
        return EditorKey::Up;
    case VK_DOWN:
        return EditorKey::Down;
    case VK_PRIOR:
        return EditorKey::PageUp;
    case VK_NEXT:
        return EditorKey::PageDown;
    case VK_HOME:
        return EditorKey::Home;
    case VK_END:
        return EditorKey::End;
    case VK_RETURN:
        return EditorKey::Enter;
    case VK_ESCAPE:
        return EditorKey::Escape;
    case VK_BACK:
        return EditorKey::Backspace;
    case VK_DELETE:
        return EditorKey::Delete;
    case VK_TAB:
        return EditorKey::Tab;
    default:
        return EditorKey::Other;
    }
}

} // namespace

// On failure window_ stays null, which made() reports. CreateWindowExW sends messages to handle()
// before it returns, so editor_ has to be complete by then; the initialiser list sees to that.
Win32EditorWindow::Win32EditorWindow(HWND parent, EditorHost& host, PeakMeters* meters,
                                     double scale)
    : editor_(host, meters, scale) {
    const wchar_t* className = windowClass();
    if (className == nullptr || parent == nullptr || IsWindow(parent) == FALSE) {
        return;
    }
    window_ =
        CreateWindowExW(0, className, L"Larkvane", WS_CHILD | WS_VISIBLE, 0, 0, editor_.width(),
                        editor_.height(), parent, nullptr, thisModule(), this);
    if (window_ == nullptr) {
        return;
    }
    SetTimer(window_, kIdleTimer, kIdleMs, nullptr);
    // Fills the pixels before the first WM_PAINT needs them.
    editor_.idle();
    editor_.draw();
    InvalidateRect(window_, nullptr, FALSE);
}

Win32EditorWindow::~Win32EditorWindow() {
    if (window_ != nullptr) {
        KillTimer(window_, kIdleTimer);
        // Cleared before DestroyWindow, so that the messages it sends go to DefWindowProcW and not
        // to an object that is being torn down.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

// Runs from the host's idle and from WM_TIMER alike.
void Win32EditorWindow::idle() {
    editor_.idle();
    invalidateChanged();
}

void Win32EditorWindow::setScale(double scale) {
    editor_.setScale(scale);
    fitWindowToEditor();
}

void Win32EditorWindow::resize(int width, int height) {
    editor_.resize(width, height);
    fitWindowToEditor();
}

bool Win32EditorWindow::key(EditorKey key, char32_t character, unsigned mods) {
    const bool used = editor_.key(key, character, mods);
    invalidateChanged();
    return used;
}

// Takes the size the editor reports, not the one asked for. If the size changes, SetWindowPos
// sends WM_SIZE into handle() before it returns; the draw and invalidation here also cover a call
// that leaves the size as it was.
void Win32EditorWindow::fitWindowToEditor() {
    SetWindowPos(window_, nullptr, 0, 0, editor_.width(), editor_.height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    editor_.draw();
    InvalidateRect(window_, nullptr, FALSE);
}

void Win32EditorWindow::invalidateChanged() {
    if (!editor_.draw()) {
        return;
    }
    const PixelRect changed = editor_.changedRect();
    // RECT wants exclusive right and bottom edges: x 10 and width 30 become 10 and 40.
    const RECT area{changed.x, changed.y, changed.x + changed.width, changed.y + changed.height};
    InvalidateRect(window_, &area, FALSE);
}

// Passes the whole image, and the context from BeginPaint clips it to the invalid area. BeginPaint
// also validates that area; without it WM_PAINT would keep coming.
void Win32EditorWindow::paint() {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window_, &paint);
    const PixelBuffer& image = editor_.pixels();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height; // top-down, as the buffer is
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(context, 0, 0, static_cast<DWORD>(image.width),
                      static_cast<DWORD>(image.height), 0, 0, 0, static_cast<UINT>(image.height),
                      image.pixels.data(), &info, DIB_RGB_COLORS);
    EndPaint(window_, &paint);
}

LRESULT Win32EditorWindow::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages arrive before CreateWindowExW has returned the handle, and the calls below already
    // need it.
    window_ = window;
    // The signed macros matter during a captured drag, when the pointer can be left of or above
    // the window. For messages without a position these values mean nothing and go unused.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    const auto time = static_cast<uint32_t>(GetMessageTime());
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is already erased, which avoids a flash before the image is
        // copied.
        return 1;
    case WM_TIMER:
        if (wParam == kIdleTimer) {
            idle();
        }
        return 0;
    case WM_SIZE:
        editor_.resize(LOWORD(lParam), HIWORD(lParam));
        editor_.draw();
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // Key messages go to the window with the focus, and a click does not give a child window
        // the focus by itself. The capture keeps moves and the release coming when the pointer
        // leaves the window.
        SetFocus(window_);
        SetCapture(window_);
        const int button = message == WM_LBUTTONDOWN ? 1 : message == WM_MBUTTONDOWN ? 2 : 3;
        editor_.pointerPress(x, y, button, modifiers(), time);
        invalidateChanged();
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
        ReleaseCapture();
        const int button = message == WM_LBUTTONUP ? 1 : message == WM_MBUTTONUP ? 2 : 3;
        editor_.pointerRelease(x, y, button, modifiers());
        invalidateChanged();
        return 0;
    }
    case WM_MOUSEMOVE:
        editor_.pointerMove(x, y, modifiers());
        invalidateChanged();
        return 0;
    case WM_MOUSEWHEEL: {
        POINT point{x, y}; // the wheel comes in screen coordinates
        ScreenToClient(window_, &point);
        // A fraction is kept for fine wheels: a delta of 30 is a quarter step.
        const float steps = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / kWheelNotch;
        editor_.wheel(point.x, point.y, steps, modifiers());
        invalidateChanged();
        return 0;
    }
    case WM_KEYDOWN: {
        const EditorKey key = namedKey(wParam);
        if (key == EditorKey::Other) {
            break; // characters come as WM_CHAR
        }
        this->key(key, 0, modifiers());
        return 0;
    }
    case WM_CHAR:
        // Enter, Escape, Tab and Backspace also arrive here as control characters below 0x20.
        // WM_KEYDOWN has handled them already, so they must not reach the editor twice.
        if (wParam >= 0x20 && wParam != 0x7f) {
            this->key(EditorKey::Character, static_cast<char32_t>(wParam), modifiers());
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        editor_.focusLost();
        invalidateChanged();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace larkvane::editor::win32

namespace larkvane::editor {

// A scale of 0, the default in EditorSlot::open, means the host gave none and becomes 1.
std::unique_ptr<EditorWindow> openEditorWindow(EditorHost& host, PeakMeters* meters,
                                               uintptr_t parent, double hostScale) {
    auto window = std::make_unique<win32::Win32EditorWindow>(
        reinterpret_cast<HWND>(parent), host, meters, hostScale > 0.0 ? hostScale : 1.0);
    if (!window->made()) {
        return nullptr;
    }
    return window;
}

} // namespace larkvane::editor
