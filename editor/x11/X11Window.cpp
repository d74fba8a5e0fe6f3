/*
 * Runs a child window on its own X connection: opening it, reading its events, copying pixels into
 * it and closing it. Xlib is reached through the loaded function table, and errors go to the
 * counting hook, which must be in place before the first request that can fail and until the last
 * sync. width_ and height_ hold the size last requested or reported; put clips to them, and
 * translate uses them to tell the host's resizes from our own. Requests after opening end in a
 * round trip through settle.
 */
#include "X11Window.h"

#include "ConnectionErrors.h"
#include "DesktopScale.h"
#include "XlibLibrary.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>

namespace larkvane::editor::x11 {

namespace {

// translate drops key releases, yet selecting them keeps the server from passing them up to the
// parent window.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
// The server fills the window with this until pixels are put there.
constexpr unsigned long kBackground = 0x202020;
constexpr int kLargestSide = 16384;

// Latin-1 keysyms are their code points; others carry Unicode above 0x01000000.
char32_t characterOf(KeySym keysym) {
    // Keysym 0x41 is 'A' as it stands, and 0x010020ac becomes U+20AC, the euro sign. Arrows,
    // Return and other keysyms outside both ranges give 0.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
        return static_cast<char32_t>(keysym);
    }
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff) {
        return static_cast<char32_t>(keysym - 0x01000000);
    }
    return 0;
}

// put hands over 0x00RRGGBB words unconverted, so the visual's masks must place the colours in
// exactly those bits.
bool suitsOurPixels(const Visual* visual, int depth) {
    return visual != nullptr && visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
           visual->red_mask == 0xff0000 && visual->green_mask == 0x00ff00 &&
           visual->blue_mask == 0x0000ff;
}

} // namespace

std::unique_ptr<X11Window> X11Window::open(unsigned long parent, int width, int height,
                                           std::string& why) {
    if (xlib() == nullptr) {
        why = "libX11.so.6 cannot be opened";
        return nullptr;
    }
    // If create fails at any step, the destructor runs on the half-made object and releases what
    // it had got so far.
    std::unique_ptr<X11Window> window(new X11Window());
    if (!window->create(parent, width, height, why)) {
        return nullptr;
    }
    return window;
}

bool X11Window::create(unsigned long parent, int width, int height, std::string& why) {
    const XlibLibrary& x = *xlib();
    if (parent == 0 || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        why = "no parent window or no size";
        return false;
    }
    display_ = x.openDisplay(nullptr);
    if (display_ == nullptr) {
        why = "no X display";
        return false;
    }
    // From here on errors are counted from zero, so after the sync below any count means that the
    // window was refused.
    watchErrors(display_);
    const int screen = DefaultScreen(display_);
    Visual* visual = DefaultVisual(display_, screen);
    visual_ = visual;
    depth_ = DefaultDepth(display_, screen);
    if (!suitsOurPixels(visual, depth_)) {
        why = "the screen is not 24-bit TrueColor";
        return false;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = kBackground;
    // Border pixel and colormap are given outright: if the parent has another depth or visual, the
    // inherited defaults would make the server refuse with BadMatch.
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(display_, screen);
    attributes.event_mask = kEventMask;
    window_ = x.createWindow(display_, parent, 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, depth_, InputOutput, visual,
                             CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    // XCreateWindow returns an id without waiting for the server; only this round trip shows
    // whether the window exists.
    x.sync(display_, False);
    if (errorCount(display_) != 0) {
        // The window was never made: nothing to destroy, and no more requests on it.
        window_ = 0;
        why = "the X server refused the editor's window";
        return false;
    }
    gc_ = x.createGC(display_, window_, 0, nullptr);
    nameWindow();
    x.mapWindow(display_, window_);
    x.sync(display_, False);
    width_ = width;
    height_ = height;
    return true;
}

void X11Window::nameWindow() {
    const XlibLibrary& x = *xlib();
    char name[] = "Larkvane";
    char className[] = "larkvane";
    x.storeName(display_, window_, name);
    const Atom utf8 = x.internAtom(display_, "UTF8_STRING", False);
    const Atom netName = x.internAtom(display_, "_NET_WM_NAME", False);
    // Format 8 counts the length in bytes, without the closing null.
    x.changeProperty(display_, window_, netName, utf8, 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*>(name),
                     static_cast<int>(std::strlen(name)));
    XClassHint hint{};
    hint.res_name = className;
    hint.res_class = className;
    x.setClassHint(display_, window_, &hint);
}

// The members tell how far create got: no display means nothing to release, and a zero window was
// refused. If the host destroyed the parent first, this window went with it, and the error from
// destroying it again ends in the hook.
X11Window::~X11Window() {
    if (display_ == nullptr) {
        return;
    }
    const XlibLibrary& x = *xlib();
    if (gc_ != nullptr) {
        x.freeGC(display_, gc_);
    }
    if (window_ != 0) {
        x.destroyWindow(display_, window_);
    }
    // Errors still on the way are read here, while the hook is still ours.
    x.sync(display_, True);
    forgetErrors(display_);
    x.closeDisplay(display_);
}

// The resource text is null when the server has none, which scaleFromResources turns into 1.
double X11Window::desktopScale() const {
    return scaleFromResources(xlib()->resourceManagerString(display_));
}

int X11Window::connectionDescriptor() const {
    return ConnectionNumber(display_);
}

long X11Window::errors() const {
    return errorCount(display_);
}

bool X11Window::nextEvent(WindowEvent& out) {
    const XlibLibrary& x = *xlib();
    // XNextEvent blocks on an empty queue, so it is called only when XPending reports an event.
    // XPending also flushes waiting requests. Events that translate rejects are skipped here, and
    // false means the queue is empty.
    while (x.pending(display_) > 0) {
        XEvent event;
        x.nextEvent(display_, &event);
        if (translate(event, out)) {
            return true;
        }
    }
    return false;
}

bool X11Window::translate(XEvent& event, WindowEvent& out) {
    out = WindowEvent();
    switch (event.type) {
    case Expose:
        out.kind = WindowEvent::Kind::Exposed;
        // Exposed areas come as a run of events counting down to 0. The whole image is repainted,
        // so the last one is enough.
        return event.xexpose.count == 0;
    case ConfigureNotify:
        // resize() has already recorded its size, so the notice it causes matches and stops here,
        // as do mere moves. After resize(800, 600) a notice of 800 by 600 is dropped, while one of
        // 900 by 600 is the host's and goes on.
        if (event.xconfigure.window != window_ ||
            (event.xconfigure.width == width_ && event.xconfigure.height == height_)) {
            return false;
        }
        width_ = event.xconfigure.width;
        height_ = event.xconfigure.height;
        out.kind = WindowEvent::Kind::Resized;
        out.width = width_;
        out.height = height_;
        return true;
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& button = event.xbutton;
        out.x = button.x;
        out.y = button.y;
        out.state = button.state;
        out.timeMs = static_cast<uint32_t>(button.time);
        // X reports a wheel notch as a press and a release of button 4 or 5; taking only the press
        // makes it one step.
        if (button.button == Button4 || button.button == Button5) {
            out.kind = WindowEvent::Kind::Wheel;
            out.steps = button.button == Button4 ? 1.0f : -1.0f;
            return event.type == ButtonPress;
        }
        // Higher buttons, such as those for sideways scrolling, are not passed on.
        if (button.button > Button3) {
            return false;
        }
        out.kind =
            event.type == ButtonPress ? WindowEvent::Kind::Press : WindowEvent::Kind::Release;
        out.button = static_cast<int>(button.button);
        return true;
    }
    case MotionNotify:
        out.kind = WindowEvent::Kind::Move;
        out.x = event.xmotion.x;
        out.y = event.xmotion.y;
        out.state = event.xmotion.state;
        return true;
    case KeyPress: {
        KeySym keysym = 0;
        char text[8];
        // Used for the keysym, with Shift and Caps Lock applied; the text is ignored. With Control
        // held the text for A would be a control code, while the keysym is still the letter.
        xlib()->lookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
        out.kind = WindowEvent::Kind::Key;
        out.keysym = keysym;
        out.character = characterOf(keysym);
        out.state = event.xkey.state;
        return true;
    }
    case FocusOut:
        // Focus moving inside our window, or the pointer's focus passing by, is not a loss.
        out.kind = WindowEvent::Kind::FocusLost;
        return event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer;
    default:
        return false;
    }
}

void X11Window::put(const uint32_t* pixels, int imageWidth, int imageHeight, int x0, int y0, int w,
                    int h) {
    // Clips to the rectangle, the image and the window at once. x0 = -10 with w = 50 leaves
    // columns 0 to 39. An empty result sends nothing.
    const int left = std::max(x0, 0);
    const int top = std::max(y0, 0);
    const int right = std::min({x0 + w, imageWidth, width_});
    const int bottom = std::min({y0 + h, imageHeight, height_});
    if (pixels == nullptr || right <= left || bottom <= top) {
        return;
    }
    const XlibLibrary& x = *xlib();
    // Xlib only reads the pixels; the image header is ours for the one call.
    XImage* image = x.createImage(
        display_, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
        reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), static_cast<unsigned>(imageWidth),
        static_cast<unsigned>(imageHeight), 32, imageWidth * 4);
    if (image == nullptr) {
        return;
    }
    // Xlib takes the bits per pixel from the server's format for this depth; a packed 24-bit
    // format does not fit our 32-bit words and is not drawn.
    if (image->bits_per_pixel == 32) {
        // Our words in this machine's byte order; Xlib swaps when the server's differs.
        const uint32_t probe = 1;
        unsigned char first = 0;
        std::memcpy(&first, &probe, 1);
        image->byte_order = first == 1 ? LSBFirst : MSBFirst;
        x.putImage(display_, window_, gc_, image, left, top, left, top,
                   static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
    }
    // Destroying an image also frees its data, but these pixels belong to the caller, so they are
    // detached first. XDestroyImage is a macro that calls through the image itself and needs no
    // entry in the function table.
    image->data = nullptr;
    XDestroyImage(image);
    settle();
}

void X11Window::resize(int width, int height) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        return;
    }
    xlib()->resizeWindow(display_, window_, static_cast<unsigned>(width),
                         static_cast<unsigned>(height));
    // Recorded without waiting for the server's notice, so the next put already clips to the new
    // size.
    width_ = width;
    height_ = height;
    settle();
}

void X11Window::takeFocus(uint32_t timeMs) {
    // The click's own time lets the server ignore a request older than the latest focus change.
    // RevertToParent gives the focus to the host's window when this one goes away.
    xlib()->setInputFocus(display_, window_, RevertToParent, timeMs);
    settle();
}

// A round trip after each batch of requests: their errors come back now, to our hook, and the
// server has done the work before the host's next frame.
void X11Window::settle() {
    xlib()->sync(display_, False);
}

} // namespace larkvane::editor::x11
