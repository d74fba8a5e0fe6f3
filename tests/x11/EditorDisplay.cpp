/*
 * Drives an editor through a real X server and reads back what it drew. One server is shared by
 * the suite, while every test gets its own connection and parent window. Input goes in through
 * XTest at root-window coordinates, and results come out through window queries and XGetImage.
 * Nothing here handles the editor's own events, so a test has to pass an idle callback to the
 * waiting helpers, which call it between checks.
 */
#include "EditorDisplay.h"

#include "core/FactoryPresets.h"
#include "editor/Editor.h"
#include "editor/Layout.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace larkvane::test {

XvfbServer* EditorDisplayTest::server = nullptr;

void EditorDisplayTest::SetUpTestSuite() {
    server = new XvfbServer();
}

void EditorDisplayTest::TearDownTestSuite() {
    delete server;
    server = nullptr;
}

void EditorDisplayTest::SetUp() {
    ASSERT_TRUE(server->running()) << "Xvfb did not start";
    display = XOpenDisplay(server->display().c_str());
    ASSERT_NE(display, nullptr);
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1200, 700, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
}

void EditorDisplayTest::TearDown() {
    // GoogleTest runs TearDown even after a fatal assertion in SetUp, so the connection may still
    // be null here.
    if (display != nullptr) {
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
        display = nullptr;
    }
}

void NoXErrorDisplayTest::SetUp() {
    EditorDisplayTest::SetUp();
    // Capture begins after the base set-up and is taken back before the base tear-down, so it
    // covers the test body.
    testing::internal::CaptureStderr();
}

void NoXErrorDisplayTest::TearDown() {
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("X error"), std::string::npos) << errors;
    EditorDisplayTest::TearDown();
}

std::vector<Window> EditorDisplayTest::children(Window window) const {
    XSync(display, False);
    Window root = 0, up = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, window, &root, &up, &list, &count) != 0) {
        found.assign(list, list + count);
        XFree(list);
    }
    return found;
}

std::string EditorDisplayTest::windowName(Window window) const {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        text = name;
        XFree(name);
    }
    return text;
}

std::vector<uint32_t> EditorDisplayTest::windowPixels(Window window, int width, int height) const {
    XSync(display, False);
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // A failed fetch gives an empty vector. That differs from any non-empty expected image, so
    // showsEventually keeps polling.
    if (image == nullptr) {
        return pixels;
    }
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The mask drops whatever the server puts above the 24 colour bits: 0xff102030 becomes
            // 0x00102030, and the comparison with a reference stays exact.
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
        }
    }
    XDestroyImage(image);
    return pixels;
}

namespace {

// Where a window's (x, y) is on the screen.
void screenPoint(Display* display, Window window, int x, int y, int& sx, int& sy) {
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &sx, &sy, &child);
}

} // namespace

bool EditorDisplayTest::idleUntil(const std::function<bool()>& done,
                                  const std::function<void()>& idle) {
    // The steady clock keeps a change of the system time from shortening or stretching the wait.
    // The condition is tested before the first idle, so one that already holds returns at once.
    // The deadline is checked between rounds and does not interrupt a callback that blocks.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool EditorDisplayTest::showsEventually(Window window, const editor::PixelBuffer& image,
                                        const std::function<void()>& idle) const {
    return idleUntil(
        [&] { return windowPixels(window, image.width, image.height) == image.pixels; }, idle);
}

void EditorDisplayTest::drag(Window window, int x, int y, int dy) const {
    int sx = 0, sy = 0;
    screenPoint(display, window, x, y, sx, sy);
    XTestFakeMotionEvent(display, 0, sx, sy, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        // Multiplying before dividing keeps small drags moving and makes the last step land
        // exactly on dy. With dy = -40 the offsets are -5, -10 and so on to -40; with dy = 3 the
        // last is still 3, where dividing first would give 0 throughout.
        XTestFakeMotionEvent(display, 0, sx, sy + dy * step / kSteps, CurrentTime);
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // Sends the buffered requests and waits until the server has processed them. The editor still
    // has to be idled before it reacts.
    XSync(display, False);
}

void EditorDisplayTest::click(Window window, int x, int y) const {
    int sx = 0, sy = 0;
    screenPoint(display, window, x, y, sx, sy);
    XTestFakeMotionEvent(display, 0, sx, sy, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void EditorDisplayTest::key(unsigned long keysym) const {
    // Just the key itself is pressed, without modifiers, so a keysym that needs Shift arrives as
    // the key's unshifted one.
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void EditorDisplayTest::dragKnobUp(int index, int steps, int pixels) const {
    const editor::Layout layout =
        editor::makeLayout(editor::Editor::kDefaultWidth, editor::Editor::kDefaultHeight, 1.0,
                           static_cast<int>(kFactoryPresets.size()));
    // The index is not checked, so it must be that of an existing control.
    const editor::Point knob = layout.controls[static_cast<std::size_t>(index)].knobCentre;
    const int x = static_cast<int>(knob.x), y = static_cast<int>(knob.y);
    // The knob's layout position serves directly as a screen position, because SetUp puts the
    // parent at (0, 0) with no border. An editor elsewhere in the parent would be missed.
    XTestFakeMotionEvent(display, 0, x, y, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    for (int step = 1; step <= steps; ++step) {
        // Moves add up from the pressed point: 4 steps of 10 pixels end 40 pixels above it.
        XTestFakeMotionEvent(display, 0, x, y - pixels * step, 0);
    }
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
}

} // namespace larkvane::test
