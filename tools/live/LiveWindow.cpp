/*
 * Builds the app's top-level X window, with the editor on top and a strip below it that shows the
 * JACK figures and two switches. After open succeeds, the main loop calls idle, which handles
 * window events, runs the editor and redraws the strip when something may have changed. The
 * switches keep no state here: a click flips the flag in the LiveEngine and drawing reads it back,
 * so a change made elsewhere shows at the next redraw. The calls belong on the thread that opened
 * the window.
 */
#include "LiveWindow.h"

#include "StateReport.h"
#include "editor/Canvas.h"
#include "editor/Editor.h"
#include "editor/Font.h"
#include "editor/Palette.h"
#include "editor/window/EditorWindow.h"
#include "editor/x11/ConnectionErrors.h"
#include "editor/x11/X11Window.h"
#include "editor/x11/XlibLibrary.h"

#include <X11/Xatom.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace larkvane::live {

namespace {

using editor::x11::xlib;
namespace palette = editor::palette;

constexpr int kStripHeight = 32; // at scale 1
constexpr int kButtonWidth = 76;
constexpr int kRefreshTicks = 10; // of the main loop's 20 ms: the figures four times a second

// The switches at the strip's right end, rightmost first.
enum class Switch { mute, bypass };

// Each button takes its width plus a gap of 8 pixels, counted from the right. At a width of 800,
// mute starts at 800 - 84 = 716 and bypass at 800 - 168 = 632. Drawing and clicking both use this,
// so they cannot disagree.
int buttonLeft(int width, Switch which) {
    return width - (which == Switch::mute ? 1 : 2) * (kButtonWidth + 8);
}

// Fixed size: the editor sits at its size above the strip, and the window cannot move it.
void holdSize(Display* display, Window window, int width, int height) {
    // WM_NORMAL_HINTS is 18 items of format 32, which Xlib reads from an array of long even where
    // long has 64 bits. Items 5 and 6 are the least width and height, 7 and 8 the greatest; equal
    // pairs leave the window manager no room to resize.
    long hints[18] = {};
    hints[0] = PMinSize | PMaxSize;
    hints[5] = hints[7] = width;
    hints[6] = hints[8] = height;
    xlib()->changeProperty(display, window, XA_WM_NORMAL_HINTS, XA_WM_SIZE_HINTS, 32,
                           PropModeReplace, reinterpret_cast<unsigned char*>(hints), 18);
}

// Sets the title twice: the old WM_NAME for simple window managers, and _NET_WM_NAME, which is
// declared as UTF-8 and keeps letters outside Latin-1. The text is copied because Xlib wants a
// writable pointer.
void nameWindow(Display* display, Window window, const std::string& title) {
    const editor::x11::XlibLibrary& x = *xlib();
    std::string name = title;
    x.storeName(display, window, name.data());
    x.changeProperty(display, window, x.internAtom(display, "_NET_WM_NAME", False),
                     x.internAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*>(name.data()),
                     static_cast<int>(name.size()));
    char resName[] = "larkvane";
    char resClass[] = "Larkvane";
    XClassHint hint{};
    hint.res_name = resName;
    hint.res_class = resClass;
    x.setClassHint(display, window, &hint);
}

} // namespace

LiveWindow::LiveWindow(Controls& controls) : controls_(controls), host_(controls) {}

std::unique_ptr<LiveWindow> LiveWindow::open(Controls& controls, const std::string& title,
                                             std::string& why) {
    if (xlib() == nullptr) {
        why = "libX11 cannot be loaded";
        return nullptr;
    }
    // The window is owned before create runs, so a failure at any step goes through the
    // destructor, which copes with a half-built one.
    std::unique_ptr<LiveWindow> window(new LiveWindow(controls));
    if (!window->create(title, why)) {
        return nullptr;
    }
    return window;
}

// Goes from the outside in: connection, shell, editor, then the strip, whose place depends on the
// size the editor really took. The shell is mapped only after its size and properties are set, so
// the window manager finds them when it first sees the window.
bool LiveWindow::create(const std::string& title, std::string& why) {
    const editor::x11::XlibLibrary& x = *xlib();
    display_ = x.openDisplay(nullptr);
    if (display_ == nullptr) {
        why = "no X display";
        return false;
    }
    // Must come before the first request that can fail, so that the error is counted for this
    // connection.
    editor::x11::watchErrors(display_);
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = palette::kBackground;
    // Needed for the DestroyNotify that closeRequested looks for.
    attributes.event_mask = StructureNotifyMask;
    shell_ =
        x.createWindow(display_, RootWindow(display_, screen), 0, 0, editor::Editor::kDefaultWidth,
                       editor::Editor::kDefaultHeight, 0, CopyFromParent, InputOutput,
                       CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // Xlib hands out a window id before the server has agreed to it. The sync waits until the
    // server has handled the request, so the count below is final; on refusal the id is cleared so
    // the destructor does not destroy a window that was never made.
    x.sync(display_, False);
    if (editor::x11::errorCount(display_) != 0) {
        shell_ = 0;
        why = "the X server refused the window";
        return false;
    }
    editor_ = editor::openEditorWindow(host_, &controls_.engine.meters(), shell_, 0.0);
    if (editor_ == nullptr) {
        why = "the editor cannot open on this display";
        return false;
    }
    const int width = editor_->width();
    // The strip grows with the editor: at one and a half times the default width it is 32 * 1.5 =
    // 48 pixels high.
    const int stripHeight = static_cast<int>(
        std::lround(kStripHeight * width / static_cast<double>(editor::Editor::kDefaultWidth)));
    const int height = editor_->height() + stripHeight;
    holder_ = x.createWindow(display_, shell_, 0, editor_->height(), static_cast<unsigned>(width),
                             static_cast<unsigned>(stripHeight), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel, &attributes);
    x.mapWindow(display_, holder_);
    // The strip's window is given only the holder's id, not this connection, so the server must
    // know the holder before open is called.
    x.sync(display_, False);
    strip_ = editor::x11::X11Window::open(holder_, width, stripHeight, why);
    if (strip_ == nullptr) {
        return false;
    }
    x.resizeWindow(display_, shell_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    holdSize(display_, shell_, width, height);
    nameWindow(display_, shell_, title);
    // Announces that the app handles closing itself. Without this a window manager would usually
    // cut the connection instead of sending the ClientMessage that closeRequested waits for.
    Atom protocols = x.internAtom(display_, "WM_DELETE_WINDOW", False);
    deleteAtom_ = protocols;
    x.changeProperty(display_, shell_, x.internAtom(display_, "WM_PROTOCOLS", False), XA_ATOM, 32,
                     PropModeReplace, reinterpret_cast<unsigned char*>(&protocols), 1);
    x.mapWindow(display_, shell_);
    x.flush(display_);
    font_ = std::make_unique<editor::Font>();
    pixels_.width = width;
    pixels_.height = stripHeight;
    pixels_.pixels.assign(static_cast<std::size_t>(width) * stripHeight, palette::kPanel);
    // Needs the strip, the font and the sized pixel buffer, so it comes last.
    drawStrip();
    return true;
}

// The strip and the editor sit inside the shell, so they go before it. Destroying the shell takes
// the holder with it. The last sync brings in late errors while the connection is still watched
// and drops events nobody will read.
LiveWindow::~LiveWindow() {
    strip_.reset();
    editor_.reset();
    if (display_ == nullptr) {
        return;
    }
    const editor::x11::XlibLibrary& x = *xlib();
    if (shell_ != 0) {
        x.destroyWindow(display_, shell_);
    }
    x.sync(display_, True);
    editor::x11::forgetErrors(display_);
    x.closeDisplay(display_);
}

// Empties the queue even after a close was found, so the answer is gathered over all pending
// events rather than taken from the last one.
bool LiveWindow::closeRequested() {
    const editor::x11::XlibLibrary& x = *xlib();
    bool close = false;
    while (x.pending(display_) > 0) {
        XEvent event{};
        x.nextEvent(display_, &event);
        const bool deleteAsked = event.type == ClientMessage &&
                                 static_cast<unsigned long>(event.xclient.data.l[0]) == deleteAtom_;
        const bool destroyed = event.type == DestroyNotify && event.xdestroywindow.window == shell_;
        close = close || deleteAsked || destroyed;
    }
    return close;
}

// A closed window returns at once, before the editor or the strip is touched.
bool LiveWindow::idle() {
    if (closeRequested()) {
        return false;
    }
    editor_->idle();
    bool redraw = ++ticks_ % kRefreshTicks == 0;
    strip_->drainEvents([&](const editor::x11::WindowEvent& event) {
        if (event.kind == editor::x11::WindowEvent::Kind::Press && event.button == 1) {
            // The click comes in the strip window's pixels and is scaled to the buffer's: with a
            // window 400 wide and a buffer of 800, x = 100 becomes 200. The max keeps a width of
            // zero from dividing.
            click(event.x * pixels_.width / std::max(strip_->width(), 1));
            redraw = true;
        } else if (event.kind == editor::x11::WindowEvent::Kind::Exposed) {
            redraw = true;
        }
    });
    if (redraw) {
        drawStrip();
    }
    return true;
}

// Only x counts, so the full height of the strip is live over a button. The right edge is
// exclusive, and a click in a gap changes nothing.
void LiveWindow::click(int x) {
    for (const Switch which : {Switch::bypass, Switch::mute}) {
        const int left = buttonLeft(pixels_.width, which);
        if (x >= left && x < left + kButtonWidth) {
            LiveEngine& engine = controls_.engine;
            if (which == Switch::bypass) {
                engine.setBypass(!engine.bypassed());
            } else {
                engine.setMute(!engine.muted());
            }
        }
    }
}

void LiveWindow::drawStrip() {
    const int w = pixels_.width;
    const int h = pixels_.height;
    editor::Canvas canvas(pixels_, {0, 0, w, h});
    canvas.fillRect(0, 0, w, h, palette::kPanel);
    canvas.fillRect(0, 0, w, 1, palette::kPanelEdge);
    const double text = h * 0.42;
    // Centres the capitals by height: y grows downwards, so for h = 32 and capitals 10 high the
    // baseline is (32 + 10) / 2 = 21.
    const double baseline = (h + font_->capHeight(text)) / 2.0;
    const ServerFigures f = controls_.session.figures();
    char figures[160];
    // A rate of zero stands for a lost server and would also divide by zero in the period's
    // length. For 256 frames at 48000 Hz that length is 1000 * 256 / 48000 = 5.33 ms.
    if (f.sampleRate > 0) {
        std::snprintf(figures, sizeof figures,
                      "%u Hz   %u frames (%.2f ms)   DSP %.1f %%   %llu xruns", f.sampleRate,
                      f.period, 1000.0 * f.period / f.sampleRate, static_cast<double>(f.dspLoad),
                      static_cast<unsigned long long>(f.xruns));
    } else {
        std::snprintf(figures, sizeof figures, "the JACK server went away");
    }
    font_->draw(canvas, h * 0.4, baseline, figures, text, palette::kText);
    const LiveEngine& engine = controls_.engine;
    for (const Switch which : {Switch::bypass, Switch::mute}) {
        const bool on = which == Switch::bypass ? engine.bypassed() : engine.muted();
        const char* label = which == Switch::bypass ? "Bypass" : "Mute";
        const int left = buttonLeft(w, which);
        canvas.fillRect(left, 4, kButtonWidth, h - 8, on ? palette::kAccent : palette::kKnob);
        const double labelWidth = font_->width(label, text);
        font_->draw(canvas, left + (kButtonWidth - labelWidth) / 2.0, baseline, label, text,
                    on ? palette::kField : palette::kText);
    }
    strip_->put(pixels_.pixels.data(), w, h, 0, 0, w, h);
}

} // namespace larkvane::live
