// The Xlib backend against a private Xvfb: the window the host sees, what reaches the screen,
// the events read back, and that no X error escapes our own connection.

#include <gtest/gtest.h>

#include "editor/x11/DesktopScale.h"
#include "editor/x11/X11Window.h"
#include "tests/support/XvfbServer.h"

// After gtest: Xlib's macros (None, Bool) break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using larkvane::editor::x11::scaleFromResources;
using larkvane::editor::x11::WindowEvent;
using larkvane::editor::x11::X11Window;

// Set to zero in SetUp and checked in TearDown, so each test answers for its own errors.
int processWideErrors = 0;
// Xlib's default handler ends the process on an error. This one counts and returns, so the test
// goes on and TearDown reports the failure.
int countProcessWide(Display*, XErrorEvent*) {
    ++processWideErrors;
    return 0;
}

// Plays the host: the fixture's own connection owns the parent window and inspects the child from
// outside. The server is shared by the suite, while the connection and the parent are new for each
// test, so anything left on the root window would reach later tests.
class X11WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = new larkvane::test::XvfbServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->running()) << "Xvfb did not start";
        display = XOpenDisplay(server->display().c_str());
        ASSERT_NE(display, nullptr);
        XSetErrorHandler(countProcessWide);
        processWideErrors = 0;
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(display, parent);
        // Requests on two connections have no order between them. This round trip makes sure the
        // parent exists at the server before the backend asks for a child of it on another
        // connection.
        XSync(display, False);
    }
    void TearDown() override {
        // TearDown runs even after an ASSERT in SetUp failed, so the display may still be null.
        if (display != nullptr) {
            XDestroyWindow(display, parent);
            // Errors arrive asynchronously; the sync brings in those still on their way before the
            // count is checked.
            XSync(display, False);
            EXPECT_EQ(processWideErrors, 0) << "an X error reached the process-wide handler";
            XCloseDisplay(display);
        }
    }

    // ASSERT cannot be used in a function that returns a value, so a failure is only recorded here
    // and each caller checks for null before using the window.
    std::unique_ptr<X11Window> openChild(int width, int height) {
        std::string why;
        auto window = X11Window::open(parent, width, height, why);
        EXPECT_NE(window, nullptr) << why;
        return window;
    }

    std::string property(Window window, const char* name) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is given in 32-bit units, so 64 reads up to 256 bytes. Any property type is
        // accepted, because the two window names may be stored under different text types. For
        // 8-bit data `items` is the number of bytes.
        XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False,
                           AnyPropertyType, &type, &format, &items, &after, &data);
        std::string text = data != nullptr ? std::string(reinterpret_cast<char*>(data), items) : "";
        XFree(data);
        return text;
    }

    uint32_t pixelAt(Window window, int x, int y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        // The mask keeps the 24 colour bits, since the top byte of a 32-bit pixel may hold
        // anything.
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xffffff;
        XDestroyImage(image);
        return pixel;
    }

    // Reads events until `count` came (or a generous guard against a hang ran out).
    std::vector<WindowEvent> events(X11Window& window, std::size_t count) {
        std::vector<WindowEvent> seen;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A drain may find nothing yet, so it is repeated until enough has come. One drain can
        // also deliver more than is still wanted, so the result may be longer than `count`, and
        // shorter once the time has run out; callers check what they got.
        while (seen.size() < count && std::chrono::steady_clock::now() < giveUp) {
            window.drainEvents([&](const WindowEvent& event) {
                // Exposures depend on when the server maps and uncovers the window; counting them
                // would make the number and order of events vary.
                if (event.kind != WindowEvent::Kind::Exposed) {
                    seen.push_back(event);
                }
            });
        }
        return seen;
    }

    static larkvane::test::XvfbServer* server;
    Display* display = nullptr;
    Window parent = 0;
};

larkvane::test::XvfbServer* X11WindowTest::server = nullptr;

TEST_F(X11WindowTest, ChildOfTheHostsWindowNamedLarkvaneAtItsSize) {
    auto window = openChild(320, 200);
    ASSERT_NE(window, nullptr);
    Window root = 0, foundParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, window->id(), &root, &foundParent, &children, &count);
    // Xlib allocates the list of children and the caller frees it, even though only the parent is
    // of interest.
    XFree(children);
    EXPECT_EQ(foundParent, parent);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window->id(), &attributes);
    EXPECT_EQ(attributes.width, 320);
    EXPECT_EQ(attributes.height, 200);
    // A window is viewable only when all its ancestors are mapped too, which is why SetUp maps the
    // parent.
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(property(window->id(), "WM_NAME"), "Larkvane");
    EXPECT_EQ(property(window->id(), "_NET_WM_NAME"), "Larkvane");
    XClassHint hint;
    // On failure the hint's strings are not filled in, so the test must stop before reading them.
    // Both belong to the caller afterwards.
    ASSERT_NE(XGetClassHint(display, window->id(), &hint), 0);
    EXPECT_STREQ(hint.res_name, "larkvane");
    EXPECT_STREQ(hint.res_class, "larkvane");
    XFree(hint.res_name);
    XFree(hint.res_class);
}

TEST_F(X11WindowTest, PutCopiesOnlyTheRectangleAsked) {
    auto window = openChild(64, 48);
    ASSERT_NE(window, nullptr);
    std::vector<uint32_t> pixels(std::size_t{64} * 48, 0x123456);
    window->put(pixels.data(), 64, 48, 0, 0, 64, 48);
    std::fill(pixels.begin(), pixels.end(), 0xfe8001);
    // Covers columns 10 to 29 and rows 5 to 12. The checks take the first and last pixel inside,
    // (10,5) and (29,12), and neighbours just past the right, bottom and left edges, which must
    // keep the first colour.
    window->put(pixels.data(), 64, 48, 10, 5, 20, 8);
    EXPECT_EQ(pixelAt(window->id(), 10, 5), 0xfe8001u);
    EXPECT_EQ(pixelAt(window->id(), 29, 12), 0xfe8001u);
    EXPECT_EQ(pixelAt(window->id(), 30, 12), 0x123456u);
    EXPECT_EQ(pixelAt(window->id(), 10, 13), 0x123456u);
    EXPECT_EQ(pixelAt(window->id(), 9, 5), 0x123456u);
    // A rectangle past the image or the window is cut to both.
    window->put(pixels.data(), 64, 48, 60, 40, 100, 100);
    // From column 60 and row 40 only 4 by 8 of the 100 by 100 pixels fit, so (63,47) is the last
    // one drawn.
    EXPECT_EQ(pixelAt(window->id(), 63, 47), 0xfe8001u);
    EXPECT_EQ(window->errors(), 0);
}

TEST_F(X11WindowTest, RefusedWindowOpensNothingAndRaisesNoError) {
    struct Case {
        const char* what;
        unsigned long parent;
        int width, height;
    } const cases[] = {
        {"no parent", 0, 100, 100},
        {"a window that does not exist", 0x3fffff0, 100, 100},
        {"no width", 1, 0, 100},
        {"a negative height", 1, 100, -5},
        {"an absurd size", 1, 100000, 100},
    };
    // A parent of 1 in the table stands for the fixture's window, whose id is known only at run
    // time; other values are passed as they are. `why` is new in each round, so an earlier message
    // cannot satisfy the check. TearDown proves that no error got out.
    for (const Case& c : cases) {
        std::string why;
        const unsigned long target = c.parent == 1 ? parent : c.parent;
        EXPECT_EQ(X11Window::open(target, c.width, c.height, why), nullptr) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST_F(X11WindowTest, PointerAndKeysComeBackInWindowPixels) {
    auto window = openChild(200, 100);
    ASSERT_NE(window, nullptr);
    // XTest takes screen coordinates. With the parent in the screen's corner they equal the
    // window's, so 50,40 is expected back unchanged.
    XMoveWindow(display, parent, 0, 0);
    XSync(display, False);
    XTestFakeMotionEvent(display, 0, 50, 40, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeMotionEvent(display, 0, 60, 30, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XTestFakeButtonEvent(display, 5, True, 0);
    XTestFakeButtonEvent(display, 5, False, 0);
    XSync(display, False);
    // Faked keys go to the window that has the focus, so it must be taken before the first key is
    // sent.
    window->takeFocus(CurrentTime);
    // XTest presses keycodes, not symbols, so both keys are looked up in the server's current
    // keyboard map.
    const KeyCode a = XKeysymToKeycode(display, XK_a);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    XTestFakeKeyEvent(display, shift, True, 0);
    XTestFakeKeyEvent(display, a, True, 0);
    XTestFakeKeyEvent(display, a, False, 0);
    XTestFakeKeyEvent(display, shift, False, 0);
    XSync(display, False);

    // Ten inputs are faked but seven events expected: the release of wheel button 5 and the
    // releases of both keys are not reported.
    std::vector<WindowEvent> seen = events(*window, 7);
    // The move into the window, then the gesture; the shift key's own press is a key too.
    std::vector<WindowEvent::Kind> kinds;
    kinds.reserve(seen.size());
    for (const WindowEvent& e : seen) {
        kinds.push_back(e.kind);
    }
    using K = WindowEvent::Kind;
    // Comparing the whole list also fixes its length, so the indexing below stays in range.
    ASSERT_EQ(kinds,
              (std::vector<K>{K::Move, K::Press, K::Move, K::Release, K::Wheel, K::Key, K::Key}));
    EXPECT_EQ(seen[1].button, 1);
    EXPECT_EQ(seen[1].x, 50);
    EXPECT_EQ(seen[1].y, 40);
    EXPECT_EQ(seen[2].x, 60);
    EXPECT_EQ(seen[2].y, 30);
    // X reports the state as it was just before an event, so the button shows in the move that
    // follows the press.
    EXPECT_NE(seen[2].state & Button1Mask, 0u);
    // Button 5 is the wheel turned down, reported as one step of -1.
    EXPECT_EQ(seen[4].steps, -1.0f);
    EXPECT_EQ(seen[6].keysym, static_cast<KeySym>(XK_A));
    EXPECT_EQ(seen[6].character, U'A');
    EXPECT_NE(seen[6].state & ShiftMask, 0u);
    EXPECT_EQ(window->errors(), 0);
}

TEST_F(X11WindowTest, HostResizeIsReported) {
    auto window = openChild(200, 100);
    ASSERT_NE(window, nullptr);
    // Sent on the fixture's connection, so the backend learns of it only through the event it
    // reads.
    XResizeWindow(display, window->id(), 392, 120);
    XSync(display, False);
    std::vector<WindowEvent> seen = events(*window, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, WindowEvent::Kind::Resized);
    EXPECT_EQ(seen[0].width, 392);
    EXPECT_EQ(seen[0].height, 120);
    // The window's own size must have followed by the time the event has been drained.
    EXPECT_EQ(window->width(), 392);
}

TEST_F(X11WindowTest, DesktopScaleFromTheServersResources) {
    // 192 dpi against the usual 96 gives a scale of 2.
    const char resources[] = "Xft.antialias:\t1\nXft.dpi:\t192\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources),
                    static_cast<int>(std::strlen(resources)));
    XSync(display, False);
    auto scaled = openChild(100, 100);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->desktopScale(), 2.0);
    // Takes the resources away again, both for the second half of the test and for later tests on
    // the same server. The new window must then report 1.0, so a scale kept from the first window
    // would fail.
    XDeleteProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
    XSync(display, False);
    auto plain = openChild(100, 100);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->desktopScale(), 1.0);
}

TEST(DesktopScale, FromTheResourceText) {
    struct Case {
        const char* text;
        double scale;
    } const cases[] = {
        {nullptr, 1.0},
        {"", 1.0},
        {"Xft.dpi:\t96\n", 1.0},
        {"Xft.dpi:\t144", 1.5},
        {"Xcursor.size: 24\n  Xft.dpi :  192\nXft.hinting: 1\n", 2.0},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 2.0}, // the last one wins
        {"Xft.dpix:\t192\n", 1.0},              // another name
        {"Xft.dpi:\tlarge\n", 1.0},             // no number
        {"Xft.dpi:\t0\n", 1.0},                 // out of range
        {"Xft.dpi:\t100000\n", 1.0},            // out of range
        {"Xft.dpi:\tnan\n", 1.0},               // not a number
        {"Xft.dpi:\n192\n", 1.0},               // value on the next line
    };
    for (const Case& c : cases) {
        // The scale is dpi / 96: 144 gives 1.5 and 192 gives 2.0, both exact in binary, so plain
        // equality holds. Text without a usable dpi falls back to 1.0.
        EXPECT_EQ(scaleFromResources(c.text), c.scale) << (c.text != nullptr ? c.text : "null");
    }
}

TEST_F(X11WindowTest, ManyWindowsOpenedAndClosedInMixedOrder) {
    // The fixed seed repeats the same order on every run. The generator is used with a plain
    // remainder because the standard fixes its output, but not that of the library's
    // distributions.
    std::mt19937 order(28);
    std::vector<std::unique_ptr<X11Window>> windows(4);
    std::vector<uint32_t> pixels(std::size_t{120} * 80, 0x336699);
    long errors = 0;
    for (int cycle = 0; cycle < 300; ++cycle) {
        // Each round toggles one slot, closing the window there or opening one if it is empty, so
        // up to four are alive at once and they close in an order unrelated to their opening.
        auto& slot = windows[order() % windows.size()];
        if (slot != nullptr) {
            // The count goes with the window, so it is read before the reset; windows still open
            // after the last round are added below.
            errors += slot->errors();
            slot.reset();
        } else {
            slot = openChild(120, 80);
            ASSERT_NE(slot, nullptr);
            slot->put(pixels.data(), 120, 80, 0, 0, 120, 80);
        }
    }
    for (auto& window : windows) {
        if (window != nullptr) {
            errors += window->errors();
        }
    }
    EXPECT_EQ(errors, 0);
}

} // namespace
