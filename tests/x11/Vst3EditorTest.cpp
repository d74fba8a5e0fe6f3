// The VST3 module's editor view in a host of the test's own: a frame with a run loop as Ardour
// gives one, the view opened into the test's window on a private Xvfb, a drag with XTest, and
// what reached the component handler and the saved state.

#include "EditorDisplay.h"

#include "editor/Editor.h"
#include "tools/host/Vst3Host.h"
#include "vst3/Vst3View.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace vst3;
using larkvane::editor::Editor;
using larkvane::host::HostStream;
using larkvane::host::Vst3Instance;

// The same bytes seen as the char pointer queryInterface takes. Nothing is copied, so the result
// is good only as long as `id` is.
const char* iid(const Uid& id) {
    return reinterpret_cast<const char*>(id.data());
}

// The host's run loop: what is registered, and a turn that calls every timer and handler once.
class TestRunLoop final : public IRunLoop {
  public:
    // Offers nothing further. The pointer is nulled as the COM rules want on failure, so a caller
    // never sees a stale one.
    tresult VST3_API queryInterface(const TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    // The count starts at 0 and reaching 0 frees nothing, since the loop is a member of its frame.
    // It is there to be read: back at 0, the view has let go of each reference it took.
    uint32_t VST3_API addRef() override { return ++references; }
    uint32_t VST3_API release() override { return --references; }
    // Keeps the bare pointer with no addRef, and keeps duplicates: a handler registered twice has
    // two entries and is called twice a turn, which the size checks in the tests would show.
    tresult VST3_API registerEventHandler(IEventHandler* handler, int fd) override {
        handlers.push_back({handler, fd});
        return kResultOk;
    }
    tresult VST3_API unregisterEventHandler(IEventHandler* handler) override {
        return erase(handlers, handler);
    }
    tresult VST3_API registerTimer(ITimerHandler* handler, uint64_t milliseconds) override {
        timers.push_back({handler, milliseconds});
        return kResultOk;
    }
    tresult VST3_API unregisterTimer(ITimerHandler* handler) override {
        return erase(timers, handler);
    }

    // Does not wait or look at the intervals and descriptors: a timer fires though its time has
    // not come, and a handler is called though its descriptor may have nothing to read. The loops
    // walk the lists themselves, so no callback may register or unregister during a turn.
    void turn() const {
        for (const auto& timer : timers) {
            timer.first->onTimer();
        }
        for (const auto& handler : handlers) {
            handler.first->onFDIsSet(handler.second);
        }
    }

    // Takes out the first entry for the handler and no more, so two registrations need two calls.
    // A handler that is not in the list gets kInvalidArgument and the list stays as it was.
    template <typename Entry, typename Handler>
    static tresult erase(std::vector<Entry>& list, Handler* handler) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const Entry& e) { return e.first == handler; });
        if (found == list.end()) {
            return kInvalidArgument;
        }
        list.erase(found);
        return kResultOk;
    }

    std::vector<std::pair<IEventHandler*, int>> handlers;
    // The interval is kept for tests to check; turn() does not use it.
    std::vector<std::pair<ITimerHandler*, uint64_t>> timers;
    int references = 0;
};

// The window the view sits in: grants every size and calls onSize inside resizeView, as Ardour
// does; offers its run loop unless told not to.
class TestFrame final : public IPlugFrame {
  public:
    // The caller gets a reference of its own to the run loop, counted before the pointer is handed
    // out, and owes a release for it.
    tresult VST3_API queryInterface(const TUID id, void** object) override {
        if (withRunLoop && sameUid(id, kIRunLoopIid)) {
            runLoop.addRef();
            *object = &runLoop;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // The frame belongs to the test that declares it, so its count is a constant. Only the run
    // loop's references are checked.
    uint32_t VST3_API addRef() override { return 1; }
    uint32_t VST3_API release() override { return 1; }
    // The view gets onSize while still inside its own resizeView call, so it must stand being
    // entered again. The size is logged first, as it was asked for, before onSize is handed the
    // same pointer.
    tresult VST3_API resizeView(IPlugView* view, ViewRect* size) override {
        resizes.push_back(*size);
        return view->onSize(size);
    }

    // Looked at on each query, so a test must clear it before the view asks for the run loop.
    bool withRunLoop = true;
    TestRunLoop runLoop;
    std::vector<ViewRect> resizes;
};

// One call to the component handler. Begin and end carry no value and are stored with 0.0, so only
// 'p' entries may be compared by value.
struct Gesture {
    char kind; // 'b' begin, 'p' perform, 'e' end
    ParamID id;
    double value;
};

// Logs edits in the order they come, with no lock, so it fits only calls made on the test's own
// thread. Its count starts at 0 like the run loop's and shows whether the controller still holds
// it.
class RecordingHandler final : public IComponentHandler {
  public:
    tresult VST3_API queryInterface(const TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    uint32_t VST3_API addRef() override { return ++references; }
    uint32_t VST3_API release() override { return --references; }
    tresult VST3_API beginEdit(ParamID id) override { return add('b', id, 0.0); }
    tresult VST3_API performEdit(ParamID id, ParamValue value) override {
        return add('p', id, value);
    }
    tresult VST3_API endEdit(ParamID id) override { return add('e', id, 0.0); }
    tresult VST3_API restartComponent(int32_t) override { return kResultOk; }

    tresult add(char kind, ParamID id, double value) {
        gestures.push_back({kind, id, value});
        return kResultOk;
    }
    std::vector<Gesture> gestures;
    int references = 0;
};

// A view as a host holds one: released when it goes.
struct ViewRelease {
    // Release, not delete: the view was made in the module and ends itself when its count reaches
    // 0.
    void operator()(IPlugView* view) const { view->release(); }
};
using View = std::unique_ptr<IPlugView, ViewRelease>;

// Each test makes its own plug-in and frame, while the parent window comes from the base. A view
// has to go before its plug-in and its frame, so the tests either declare it last or reset it by
// hand.
class Vst3EditorTest : public larkvane::test::NoXErrorDisplayTest {
  protected:
    static std::unique_ptr<Vst3Instance> instance() {
        return std::make_unique<Vst3Instance>(LARKVANE_VST3_LIBRARY);
    }
    // createView hands over one reference, which the View takes without adding another. A null
    // result stays null and is not released.
    static View viewOf(const Vst3Instance& plugin) {
        return View(plugin.controller()->createView("editor"));
    }
    // The view as Ardour opens it: frame, scale 1, sizes, attached.
    void open(IPlugView& view, TestFrame& frame) const {
        // A failed ASSERT leaves only this function, not the test that called it, which is why the
        // callers count the editor windows afterwards.
        ASSERT_EQ(view.setFrame(&frame), kResultOk);
        void* scaling = nullptr;
        ASSERT_EQ(view.queryInterface(iid(kIPlugViewContentScaleSupportIid), &scaling), kResultOk);
        EXPECT_EQ(static_cast<IPlugViewContentScaleSupport*>(scaling)->setContentScaleFactor(1.0f),
                  kResultOk);
        // Pays back the reference queryInterface gave. One left over would keep the view alive
        // after the test's View lets go, and its window with it.
        static_cast<IPlugViewContentScaleSupport*>(scaling)->release();
        ASSERT_EQ(view.attached(parentPointer(), kPlatformTypeX11EmbedWindowID), kResultOk);
    }
    std::vector<Window> editorWindows() const { return children(parent); }
};

// TEST and not TEST_F: the view is never attached, so this runs without a display.
TEST(Vst3EditorViewTest, OnlyTheEditorViewIsMadeAndItKnowsOnlyItsPlatform) {
    const Vst3Instance plugin(LARKVANE_VST3_LIBRARY);
    for (const char* name : {"other", "", "Editor"}) {
        EXPECT_EQ(plugin.controller()->createView(name), nullptr) << name;
    }
    EXPECT_EQ(plugin.controller()->createView(nullptr), nullptr);
    // Held as a bare pointer so that the count can be followed down to the last release.
    IPlugView* view = plugin.controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    // The last name is the X11 type with one letter more, so a comparison of the beginning alone
    // would fail here.
    for (const char* type : {kPlatformTypeHWND, "NSView", "", "X11EmbedWindowIDx"}) {
        EXPECT_EQ(view->isPlatformTypeSupported(type), kResultFalse) << type;
    }
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    // One reference for the caller: one more and one less leave it alive, the last frees it.
    EXPECT_EQ(view->addRef(), 2u);
    EXPECT_EQ(view->release(), 1u);

    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, Editor::kDefaultWidth);
    EXPECT_EQ(size.bottom - size.top, Editor::kDefaultHeight);
    EXPECT_EQ(view->canResize(), kResultTrue);
    // The answer is true even for a size that is too small: the view corrects the rectangle in
    // place. As left and top are 0, right and bottom are the width and height.
    ViewRect tiny{0, 0, 10, 10};
    EXPECT_EQ(view->checkSizeConstraint(&tiny), kResultTrue);
    EXPECT_EQ(tiny.right, Editor::kMinimumWidth);
    EXPECT_EQ(tiny.bottom, Editor::kMinimumHeight);
    // Comes back unchanged at 1000 by 800, so no fixed ratio of the sides is forced on the host.
    ViewRect large{0, 0, 1000, 800};
    EXPECT_EQ(view->checkSizeConstraint(&large), kResultTrue);
    EXPECT_EQ(large.right, 1000);
    EXPECT_EQ(large.bottom, 800);
    // The editor does not use keys while closed; a host gets them back.
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyDown(0, 11, 0), kResultFalse);
    // The view is gone after this and must not be touched.
    EXPECT_EQ(view->release(), 0u);
}

TEST_F(Vst3EditorTest, OpensInAttachedDrivenByTheRunLoopAndLetsGoInRemoved) {
    auto plugin = instance();
    View view = viewOf(*plugin);
    TestFrame frame;
    // The scale interface is there even before a frame is set. Its reference is given back at
    // once.
    void* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(iid(kIPlugViewContentScaleSupportIid), &scaling), kResultOk);
    static_cast<IPlugViewContentScaleSupport*>(scaling)->release();
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    // Nothing is asked of the frame before attached.
    EXPECT_TRUE(frame.runLoop.timers.empty());
    open(*view, frame);

    const std::vector<Window> windows = editorWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windowName(windows[0]), "Larkvane");
    ASSERT_EQ(frame.runLoop.timers.size(), 1u);
    // 16 ms is about 60 calls a second.
    EXPECT_EQ(frame.runLoop.timers[0].second, 16u);
    ASSERT_EQ(frame.runLoop.handlers.size(), 1u);
    EXPECT_GE(frame.runLoop.handlers[0].second, 0);
    // One request in all: setting scale 1 before the window exists asks for nothing, and attached
    // asks once for the default size.
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].right, Editor::kDefaultWidth);
    EXPECT_EQ(frame.resizes[0].bottom, Editor::kDefaultHeight);

    // A host resize reaches the window; below the minimum it stops at the minimum.
    ViewRect wider{0, 0, 900, 500};
    // Comes straight from the host, not through resizeView, so it adds nothing to frame.resizes.
    // The turn lets the editor deal with it before the sizes are read.
    EXPECT_EQ(view->onSize(&wider), kResultOk);
    frame.runLoop.turn();
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 900);
    EXPECT_EQ(size.bottom, 500);
    XWindowAttributes attributes{};
    // The size is read from the X server as well, since a view that only remembered 900 by 500
    // would pass the getSize check above.
    XSync(display, False);
    ASSERT_NE(XGetWindowAttributes(display, windows[0], &attributes), 0);
    EXPECT_EQ(attributes.width, 900);
    EXPECT_EQ(attributes.height, 500);

    // The host's scale gives the default size at it, asked of the frame.
    void* scaling2 = nullptr;
    ASSERT_EQ(view->queryInterface(iid(kIPlugViewContentScaleSupportIid), &scaling2), kResultOk);
    auto* scale = static_cast<IPlugViewContentScaleSupport*>(scaling2);
    // The window is at 900 by 500 now, but the new scale starts from the default size and not from
    // that one: twice the default is expected, not 1800 by 1000.
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
    scale->release();
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 2 * Editor::kDefaultWidth);
    EXPECT_EQ(size.bottom, 2 * Editor::kDefaultHeight);
    EXPECT_EQ(frame.resizes.back().right, 2 * Editor::kDefaultWidth);

    // Everything has to be let go here, while the view itself lives on: timer, descriptor handler,
    // the run loop's reference and the window. The later release finds nothing left to undo.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(frame.runLoop.timers.empty());
    EXPECT_TRUE(frame.runLoop.handlers.empty());
    EXPECT_EQ(frame.runLoop.references, 0);
    EXPECT_TRUE(editorWindows().empty());
}

TEST_F(Vst3EditorTest, ADragReachesTheHostAsOneGestureAndLandsInTheSavedState) {
    auto plugin = instance();
    plugin->start(48000.0, kSample32);
    RecordingHandler handler;
    ASSERT_EQ(plugin->controller()->setComponentHandler(&handler), kResultOk);
    View view = viewOf(*plugin);
    TestFrame frame;
    open(*view, frame);
    ASSERT_EQ(editorWindows().size(), 1u);

    // Serves both as the parameter's id and as its place in the saved state.
    constexpr std::size_t kDragged = 3; // Mid
    const double before = plugin->controller()->getParamNormalized(static_cast<ParamID>(kDragged));
    dragKnobUp(static_cast<int>(kDragged), 4, 10);
    // The events are the run loop's to deliver; the count only guards against a hang.
    for (int tries = 0; tries < 2000; ++tries) {
        frame.runLoop.turn();
        if (!handler.gestures.empty() && handler.gestures.back().kind == 'e') {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    const std::vector<Gesture>& got = handler.gestures;
    // The least a drag can give: a begin, one value and an end.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front().kind, 'b');
    EXPECT_EQ(got.back().kind, 'e');
    // Looks at what lies between the first and the last entry. With 5 entries that is 1, 2 and 3;
    // entry 1 is not compared with the one before it, since that is the begin with its 0.0.
    for (std::size_t i = 1; i + 1 < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, 'p') << "gesture " << i;
        if (i > 1) {
            EXPECT_GT(got[i].value, got[i - 1].value) << "an upward drag only raises the value";
        }
    }
    for (const Gesture& g : got) {
        EXPECT_EQ(g.id, static_cast<ParamID>(kDragged));
    }
    // The last value is the entry before the end: with 5 entries, entry 3.
    const double last = got[got.size() - 2].value;
    EXPECT_GT(last, before);
    // The controller and the processor hold one value: the one the editor set.
    EXPECT_EQ(plugin->controller()->getParamNormalized(static_cast<ParamID>(kDragged)),
              static_cast<float>(last));
    HostStream saved;
    ASSERT_EQ(plugin->component()->getState(&saved), kResultOk);
    float stored = 0.0f;
    // The state starts with one 4-byte float for each parameter in order, so parameter 3 lies in
    // bytes 12 to 15 and at least 16 bytes are needed. The copy avoids reading a float through a
    // byte pointer.
    ASSERT_GE(saved.bytes().size(), 4u * (kDragged + 1));
    std::memcpy(&stored, saved.bytes().data() + 4 * kDragged, sizeof stored);
    EXPECT_EQ(stored, static_cast<float>(last));

    // The frame was declared after the view and would go first. Resetting the view here lets it
    // unregister while the frame's run loop is still there, and shows that release alone closes
    // the window.
    view.reset();
    EXPECT_TRUE(editorWindows().empty());
    // The handler goes out of scope before the plug-in does, so the controller must drop it now.
    EXPECT_EQ(plugin->controller()->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(handler.references, 0) << "the handler is held while set, and let go after";
}

// Each case runs with a fresh plug-in and ignores what the calls answer. What counts is the
// windows and registrations, once with the view still held and once after its release. `openAtEnd`
// says whether a window should be there at the first look.
TEST_F(Vst3EditorTest, HostsThatBreakTheOrderGetNoCrashAndNoXError) {
    struct Case {
        const char* what;
        void (*run)(IPlugView& view, TestFrame& frame, void* parent);
        bool openAtEnd;
    } const cases[] = {
        {"removed without attached", [](IPlugView& v, TestFrame&, void*) { v.removed(); }, false},
        {"attached twice",
         [](IPlugView& v, TestFrame& f, void* p) {
             v.setFrame(&f);
             v.attached(p, kPlatformTypeX11EmbedWindowID);
             // Must not make a second window or a second registration: the checks below allow one
             // of each.
             v.attached(p, kPlatformTypeX11EmbedWindowID);
             f.runLoop.turn();
         },
         true},
        {"released while attached",
         [](IPlugView& v, TestFrame& f, void* p) {
             v.setFrame(&f);
             // The release is not in this function: it comes when the loop below drops its View
             // without a call to removed.
             v.attached(p, kPlatformTypeX11EmbedWindowID);
         },
         true},
        {"no frame",
         [](IPlugView& v, TestFrame&, void* p) { v.attached(p, kPlatformTypeX11EmbedWindowID); },
         true},
        {"a frame without a run loop",
         [](IPlugView& v, TestFrame& f, void* p) {
             // Set before the view gets the frame. The window must still open, though nothing is
             // there to drive it.
             f.withRunLoop = false;
             v.setFrame(&f);
             v.attached(p, kPlatformTypeX11EmbedWindowID);
         },
         true},
        {"removed twice",
         [](IPlugView& v, TestFrame& f, void* p) {
             v.setFrame(&f);
             v.attached(p, kPlatformTypeX11EmbedWindowID);
             f.runLoop.turn();
             v.removed();
             v.removed();
         },
         false},
    };
    for (const Case& c : cases) {
        auto plugin = instance();
        // Declared outside the inner block so that it outlives the view and can be looked at after
        // the release.
        TestFrame frame;
        {
            View view = viewOf(*plugin);
            c.run(*view, frame, parentPointer());
            EXPECT_EQ(editorWindows().size(), c.openAtEnd ? 1u : 0u) << c.what;
            // At most one, not exactly one: the cases with no frame or no run loop register
            // nothing.
            EXPECT_LE(frame.runLoop.timers.size(), 1u) << c.what;
            EXPECT_LE(frame.runLoop.handlers.size(), 1u) << c.what;
        }
        EXPECT_TRUE(editorWindows().empty()) << c.what;
        EXPECT_TRUE(frame.runLoop.timers.empty()) << c.what;
        EXPECT_TRUE(frame.runLoop.handlers.empty()) << c.what;
        EXPECT_EQ(frame.runLoop.references, 0) << c.what;
    }
}

TEST_F(Vst3EditorTest, RefusesAParentItCannotUse) {
    auto plugin = instance();
    View view = viewOf(*plugin);
    TestFrame frame;
    view->setFrame(&frame);
    // Ends the running capture and drops its text, as a refused window may leave a message. gtest
    // runs one capture at a time, so a new one starts at the end. The checks between are EXPECTs,
    // for an ASSERT could return before that.
    testing::internal::GetCapturedStderr();
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a window id in a pointer, never followed
    void* unknown = reinterpret_cast<void*>(uintptr_t{0x3fffff0});
    EXPECT_EQ(view->attached(unknown, kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
    // The parent is a good one here, so only the platform type can be the reason to refuse.
    EXPECT_EQ(view->attached(parentPointer(), kPlatformTypeHWND), kResultFalse);
    EXPECT_TRUE(frame.runLoop.timers.empty());
    EXPECT_TRUE(editorWindows().empty());
    // removed after a refused attached still answers kResultOk.
    EXPECT_EQ(view->removed(), kResultOk);
    testing::internal::CaptureStderr();
}

TEST_F(Vst3EditorTest, ManyInstancesOpenAndCloseTheirViews300TimesInMixedOrder) {
    constexpr std::size_t kInstances = 4;
    std::vector<std::unique_ptr<Vst3Instance>> plugins;
    std::vector<View> views(kInstances);
    // Sized once and never grown, since the views keep pointers to these elements.
    std::vector<TestFrame> frames(kInstances);
    for (std::size_t i = 0; i < kInstances; ++i) {
        plugins.push_back(instance());
    }
    // The generator is used without a distribution, so the seed gives the same steps with any
    // standard library. Closing draws twice and opening once: one draw more or less changes all
    // the steps after it.
    std::mt19937 order(28);
    for (int step = 0; step < 300; ++step) {
        const std::size_t which = order() % kInstances;
        if (views[which] != nullptr) {
            frames[which].runLoop.turn();
            // Half the time removed first, as hosts should; else the view just released.
            if (order() % 2 == 0) {
                views[which]->removed();
            }
            // Without removed before it, this release has to close the window and unregister as
            // well.
            views[which].reset();
        } else {
            views[which] = viewOf(*plugins[which]);
            views[which]->setFrame(&frames[which]);
            ASSERT_EQ(views[which]->attached(parentPointer(), kPlatformTypeX11EmbedWindowID),
                      kResultOk);
        }
        // Checked at every step, so a close that leaves its window behind, or takes another
        // instance's, is caught where it happens.
        const auto open =
            std::count_if(views.begin(), views.end(), [](const View& v) { return v != nullptr; });
        ASSERT_EQ(editorWindows().size(), static_cast<std::size_t>(open));
    }
    // Views before plug-ins, and both before the frames, which would otherwise be destroyed first
    // while the views still point to them.
    views.clear();
    plugins.clear();
    EXPECT_TRUE(editorWindows().empty());
    for (const TestFrame& frame : frames) {
        EXPECT_TRUE(frame.runLoop.timers.empty());
        EXPECT_EQ(frame.runLoop.references, 0);
    }
}

} // namespace
