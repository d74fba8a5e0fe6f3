#include "EditorDisplay.h"

#include <X11/Xutil.h>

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
    if (display != nullptr) {
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
        display = nullptr;
    }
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
    if (image == nullptr) {
        return pixels;
    }
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
        }
    }
    XDestroyImage(image);
    return pixels;
}

} // namespace larkvane::test
