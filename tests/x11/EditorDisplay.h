#pragma once

#include <gtest/gtest.h>

#include "tests/support/XvfbServer.h"

// After gtest: Xlib's macros (None, Bool) break its headers.
#include <X11/Xlib.h>

#include "editor/PixelBuffer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace larkvane::test {

// A private Xvfb for the suite, and for each test a connection of the test's own with a mapped
// top-level window standing in for the host's: the parent an editor opens into.
class EditorDisplayTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    uintptr_t parentId() const { return static_cast<uintptr_t>(parent); }
    // The parent as VST 2.4's effEditOpen carries it.
    void* parentPointer() const {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): a window id in a pointer, never followed
        return reinterpret_cast<void*>(parentId());
    }
    // The parent's children, in stacking order.
    std::vector<Window> children(Window window) const;
    std::string windowName(Window window) const;
    // The window's pixels as 0x00RRGGBB, row-major.
    std::vector<uint32_t> windowPixels(Window window, int width, int height) const;

    // Idles the editor until `window` shows `image` or a generous guard against a hang runs
    // out (the editor's curves come from a worker of its own): true when it did.
    bool showsEventually(Window window, const editor::PixelBuffer& image,
                         const std::function<void()>& idle) const;
    // Idles until `done` holds, with the same guard.
    static bool idleUntil(const std::function<bool()>& done, const std::function<void()>& idle);
    // A left-button drag from (x, y) of `window` by dy pixels, in steps, as a user makes one.
    void drag(Window window, int x, int y, int dy) const;
    // A click at (x, y) of `window`.
    void click(Window window, int x, int y) const;
    // `keysym` pressed and released.
    void key(unsigned long keysym) const;

    // With XTest: a press on parameter `index`'s knob of an editor at its default size and
    // scale 1 in the parent's top left corner, `steps` moves of `pixels` up, and the release.
    void dragKnobUp(int index, int steps, int pixels) const;

    static XvfbServer* server;
    Display* display = nullptr;
    Window parent = 0;
};

// The same, and the test fails when anything on standard error reports an X error.
class NoXErrorDisplayTest : public EditorDisplayTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace larkvane::test
