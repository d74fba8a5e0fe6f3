// The VST 2.4 module's editor in a host of the test's own: opened into the test's window on a
// private Xvfb, driven as Ardour and MusE drive it, and what reached the screen and the host.

#include "EditorDisplay.h"
#include "ReferenceImage.h"

#include "core/FactoryPresets.h"
#include "editor/Editor.h"
#include "editor/Layout.h"
#include "tools/host/Module.h"
#include "tools/host/PluginInstance.h"
#include "vst/AEffect.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <X11/keysym.h>

namespace {

using larkvane::host::FailurePolicy;
using larkvane::host::Module;
using larkvane::host::PluginInstance;

// The callback's arguments without the effect and the pointer, so the calls of several instances
// cannot be told apart in the log.
struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

// The callback is a plain function with no context of the test's own, so its log has to be global.
// The mutex is there because some tests drive the plug-in from another thread.
std::mutex callsMutex;
std::vector<HostCall> calls;

intptr_t VST_CALLBACK recordingHost(vst::AEffect*, int32_t opcode, int32_t index, intptr_t value,
                                    void*, float opt) {
    // Answered ahead of the log, so that a version query does not upset tests that count the calls
    // or want a gesture and nothing else.
    if (opcode == vst::audioMasterVersion) {
        return vst::kVstVersion;
    }
    const std::lock_guard<std::mutex> lock(callsMutex);
    calls.push_back({opcode, index, value, opt});
    // 1 tells the plug-in that its size request was granted, though no window is resized here. All
    // other calls get 0.
    return opcode == vst::audioMasterSizeWindow ? 1 : 0;
}

// Hands over the log and leaves it empty, so each call is seen once. A test that waits over
// several idles has to gather the pieces itself.
std::vector<HostCall> takeCalls() {
    const std::lock_guard<std::mutex> lock(callsMutex);
    return std::exchange(calls, {});
}

class VstEditorTest : public larkvane::test::EditorDisplayTest {
  protected:
    // The log outlives a test, so leftovers of the one before are dropped. The capture starts last
    // and holds only what is printed from here on.
    void SetUp() override {
        EditorDisplayTest::SetUp();
        takeCalls();
        testing::internal::CaptureStderr();
    }
    // Runs even when an ASSERT ended the test early, so each capture is closed. The text is read
    // before the base takes its own things down.
    void TearDown() override {
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors.find("X error"), std::string::npos) << errors;
        EditorDisplayTest::TearDown();
    }

    std::unique_ptr<PluginInstance> instance() {
        return std::make_unique<PluginInstance>(module.entry(), recordingHost, FailurePolicy::raise,
                                                module.path());
    }
    // The plug-in answers with a pointer to a rectangle of its own. The copy keeps an earlier
    // answer as it was when the editor is resized later; a null pointer gives an empty rectangle.
    static vst::ERect rectOf(const PluginInstance& plugin) {
        vst::ERect* rect = nullptr;
        EXPECT_EQ(plugin.dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
        return rect != nullptr ? *rect : vst::ERect{};
    }
    std::vector<Window> editorWindows() const { return children(parent); }

    // Loaded anew for each test. Being a member, it outlives the instances, which are locals of
    // the test body and run code from it.
    Module module{LARKVANE_MODULE_PATH, FailurePolicy::raise};
};

TEST_F(VstEditorTest, OpensIntoTheHostsWindowShowingTheEditorsImage) {
    auto plugin = instance();
    EXPECT_NE(plugin->effect()->flags & vst::effFlagsHasEditor, 0);
    for (int i = 0; i < plugin->parameterCount(); ++i) {
        EXPECT_EQ(plugin->dispatch(vst::effCanBeAutomated, i), 1) << "parameter " << i;
    }
    // Asked before the editor is open: a host needs the size to make its window.
    const vst::ERect before = rectOf(*plugin);
    EXPECT_EQ(before.right - before.left, larkvane::editor::Editor::kDefaultWidth);
    EXPECT_EQ(before.bottom - before.top, larkvane::editor::Editor::kDefaultHeight);

    // Set before the open, so the first image must already take up a value the host gave earlier.
    plugin->setParameter(3, 0.8f);
    ASSERT_EQ(plugin->dispatch(vst::effEditOpen, 0, 0, parentPointer()), 1);
    const vst::ERect rect = rectOf(*plugin);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Opening makes one call and no more: a size request with the width in `index` and the height
    // in `value`, which must agree with the rectangle.
    const std::vector<HostCall> asked = takeCalls();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].opcode, vst::audioMasterSizeWindow);
    EXPECT_EQ(asked[0].index, width);
    EXPECT_EQ(asked[0].value, height);

    const std::vector<Window> windows = editorWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windowName(windows[0]), "Larkvane");
    // Drawn once from the plug-in's current values, which do not change during the wait.
    const larkvane::editor::PixelBuffer reference =
        larkvane::test::referenceImage(plugin->parameters());
    // The editor's own thread measures the curves; idle shows them once they are in. The
    // deadline only guards against a hang.
    bool same = false;
    // Stops at the first exact match of all pixels. 2000 tries with 5 ms between them give up
    // after 10 s or a little more.
    for (int tries = 0; tries < 2000 && !same; ++tries) {
        plugin->dispatch(vst::effEditIdle);
        ASSERT_EQ(reference.width, width);
        ASSERT_EQ(reference.height, height);
        same = windowPixels(windows[0], width, height) == reference.pixels;
        if (!same) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_TRUE(same) << "the window does not show the editor's image";

    EXPECT_EQ(plugin->dispatch(vst::effEditClose), 1);
    EXPECT_TRUE(editorWindows().empty());
}

// Where parameter `index`'s knob is in an editor of the default size at scale 1.
larkvane::editor::Point knobOf(int index) {
    // Computed by makeLayout and not written down as numbers, so the tests follow when a knob
    // moves. The preset count is one of its inputs. `index` is not checked.
    const larkvane::editor::Layout layout = larkvane::editor::makeLayout(
        larkvane::editor::Editor::kDefaultWidth, larkvane::editor::Editor::kDefaultHeight, 1.0,
        static_cast<int>(larkvane::kFactoryPresets.size()));
    return layout.controls[index].knobCentre;
}

// The host's calls as begin, the values, end for one parameter; empty when they are not that.
std::vector<float> gestureValues(const std::vector<HostCall>& calls, int index) {
    // Begin, 0.2, 0.3, end gives {0.2, 0.3}. One call of another kind or for another parameter in
    // between gives an empty list, and so does a begin followed at once by its end. The size is
    // tested first because front and back need an element.
    std::vector<float> values;
    if (calls.size() < 2 || calls.front().opcode != vst::audioMasterBeginEdit ||
        calls.back().opcode != vst::audioMasterEndEdit || calls.front().index != index ||
        calls.back().index != index) {
        return {};
    }
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
        if (calls[i].opcode != vst::audioMasterAutomate || calls[i].index != index) {
            return {};
        }
        values.push_back(calls[i].opt);
    }
    return values;
}

TEST_F(VstEditorTest, ADragReachesTheHostAsAGestureAndLandsInTheSavedState) {
    constexpr int kOutput = 9;
    auto plugin = instance();
    ASSERT_EQ(plugin->dispatch(vst::effEditOpen, 0, 0, parentPointer()), 1);
    const Window window = editorWindows().at(0);
    plugin->dispatch(vst::effEditIdle);
    // Drops the size request made on opening, which gestureValues would take for a broken gesture.
    takeCalls();
    const float before = plugin->getParameter(kOutput);
    const larkvane::editor::Point knob = knobOf(kOutput);
    // Negative is upward, since y grows downward in X.
    drag(window, static_cast<int>(knob.x), static_cast<int>(knob.y), -40);
    // Gathers what several idles bring. takeCalls empties the log each time, so the pieces have to
    // be joined before the gesture can be judged as a whole.
    std::vector<HostCall> calls;
    ASSERT_TRUE(idleUntil(
        [&] {
            const std::vector<HostCall> more = takeCalls();
            calls.insert(calls.end(), more.begin(), more.end());
            return !calls.empty() && calls.back().opcode == vst::audioMasterEndEdit;
        },
        [&] { plugin->dispatch(vst::effEditIdle); }))
        << "no gesture ended";
    const std::vector<float> values = gestureValues(calls, kOutput);
    ASSERT_FALSE(values.empty()) << "not begin, values, end on Output";
    // Equal neighbours pass as sorted, so the next check is the one that proves a rise.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "an upward drag raises it";
    EXPECT_GT(values.back(), before);
    EXPECT_EQ(plugin->getParameter(kOutput), values.back());
    // The saved state holds it: a fresh instance restored from it shows the same value.
    auto restored = instance();
    // Goes through the chunk alone: the second instance was made after the drag and shares nothing
    // else with the first in this test.
    restored->setChunk(plugin->chunk());
    EXPECT_EQ(restored->getParameter(kOutput), values.back());
    plugin->dispatch(vst::effEditClose);
}

TEST_F(VstEditorTest, AnArrowKeyOnTheClickedControlIsAGestureToo) {
    constexpr int kCompres = 0;
    auto plugin = instance();
    ASSERT_EQ(plugin->dispatch(vst::effEditOpen, 0, 0, parentPointer()), 1);
    const Window window = editorWindows().at(0);
    plugin->dispatch(vst::effEditIdle);
    // Read before the click, which must leave the value alone: the wait after the key ends at the
    // first difference from it.
    const float before = plugin->getParameter(kCompres);
    const larkvane::editor::Point knob = knobOf(kCompres);
    click(window, static_cast<int>(knob.x), static_cast<int>(knob.y));
    // The click focuses the control once the editor has seen it: its gesture has ended.
    ASSERT_TRUE(idleUntil(
        [&] {
            // What the click brought is thrown away here, so that only the key's calls are in the
            // log afterwards.
            const std::vector<HostCall> calls = takeCalls();
            return !calls.empty() && calls.back().opcode == vst::audioMasterEndEdit;
        },
        [&] { plugin->dispatch(vst::effEditIdle); }));
    key(XK_Up);
    ASSERT_TRUE(idleUntil([&] { return plugin->getParameter(kCompres) != before; },
                          [&] { plugin->dispatch(vst::effEditIdle); }))
        << "the key changed nothing";
    // Taken once with no further idle, so begin, value and end must all be in by the time the
    // parameter has changed.
    const std::vector<HostCall> calls = takeCalls();
    const std::vector<float> values = gestureValues(calls, kCompres);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_GT(values[0], before);
    EXPECT_EQ(plugin->getParameter(kCompres), values[0]);
    plugin->dispatch(vst::effEditClose);
}

TEST_F(VstEditorTest, KeysTheEditorDoesNotUseGoBackToTheHost) {
    auto plugin = instance();
    // The character goes in `index` and the virtual key in `value`. An answer of 0 leaves the key
    // to the host.
    struct Case {
        const char* what;
        int32_t character;
        intptr_t virtualKey;
    } const cases[] = {{"no character", 0, 11},
                       {"a control character", 9, 0},
                       {"beyond ASCII", 0x20ac, 0},
                       {"a letter with no control focused", 'a', 0}};
    // The same instance closed first, then open. Nothing is clicked after opening, so no control
    // has the focus and even a plain letter is not used.
    for (const bool open : {false, true}) {
        if (open) {
            ASSERT_EQ(plugin->dispatch(vst::effEditOpen, 0, 0, parentPointer()), 1);
        }
        for (const Case& c : cases) {
            EXPECT_EQ(plugin->dispatch(vst::effEditKeyDown, c.character, c.virtualKey), 0)
                << c.what << (open ? ", editor open" : ", editor closed");
            EXPECT_EQ(plugin->dispatch(vst::effEditKeyUp, c.character, c.virtualKey), 0) << c.what;
        }
    }
}

// The cases ignore the answers, and pass when no window is left and TearDown finds no X error in
// the output.
TEST_F(VstEditorTest, HostsThatBreakTheOrderGetNoCrashAndNoXError) {
    struct Case {
        const char* what;
        void (*run)(PluginInstance& plugin, void* parent);
    } const cases[] = {
        {"never idled",
         [](PluginInstance& plugin, void* parent) {
             plugin.dispatch(vst::effEditOpen, 0, 0, parent);
             plugin.dispatch(vst::effEditClose);
         }},
        {"opened, idled and closed on a thread of the host's own",
         [](PluginInstance& plugin, void* parent) {
             // Joined at once in both cases with a thread, so the calls change threads but never
             // overlap, and what the lambda refers to is still there.
             std::thread([&] {
                 plugin.dispatch(vst::effEditOpen, 0, 0, parent);
                 plugin.dispatch(vst::effEditIdle);
                 plugin.dispatch(vst::effEditClose);
             }).join();
         }},
        {"closed on another thread than it was opened on",
         [](PluginInstance& plugin, void* parent) {
             std::thread([&] {
                 plugin.dispatch(vst::effEditOpen, 0, 0, parent);
                 plugin.dispatch(vst::effEditIdle);
             }).join();
             plugin.dispatch(vst::effEditClose);
         }},
        {"opened twice, closed twice",
         [](PluginInstance& plugin, void* parent) {
             plugin.dispatch(vst::effEditOpen, 0, 0, parent);
             plugin.dispatch(vst::effEditOpen, 0, 0, parent);
             plugin.dispatch(vst::effEditIdle);
             plugin.dispatch(vst::effEditClose);
             plugin.dispatch(vst::effEditClose);
         }},
        {"idled and closed with no editor open",
         [](PluginInstance& plugin, void*) {
             plugin.dispatch(vst::effEditIdle);
             plugin.dispatch(vst::effEditClose);
         }},
        {"the instance closed with its editor open",
         [](PluginInstance& plugin, void* parent) {
             plugin.dispatch(vst::effEditOpen, 0, 0, parent);
             plugin.dispatch(vst::effEditIdle);
         }},
    };
    for (const Case& c : cases) {
        auto plugin = instance();
        c.run(*plugin, parentPointer());
        // Destroyed before the look at the windows: in the last case only this closes the editor.
        plugin.reset();
        EXPECT_TRUE(editorWindows().empty()) << c.what;
    }
}

TEST_F(VstEditorTest, AnUnknownParentOpensNothing) {
    auto plugin = instance();
    // Ends SetUp's capture and drops its text, since an X error may be printed for the bad parent
    // and TearDown would fail on it. The new capture at the end is the one TearDown reads. EXPECTs
    // in between make sure it is reached.
    testing::internal::GetCapturedStderr();
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a window id in a pointer, never followed
    void* unknown = reinterpret_cast<void*>(uintptr_t{0x3fffff0});
    EXPECT_EQ(plugin->dispatch(vst::effEditOpen, 0, 0, unknown), 0);
    EXPECT_EQ(plugin->dispatch(vst::effEditOpen, 0, 0, nullptr), 0);
    // Idle and close must bear a failed open, and close answers 1 although no editor is open.
    plugin->dispatch(vst::effEditIdle);
    EXPECT_EQ(plugin->dispatch(vst::effEditClose), 1);
    testing::internal::CaptureStderr();
}

TEST_F(VstEditorTest, ManyInstancesOpenAndCloseTheirEditors300TimesInMixedOrder) {
    std::vector<std::unique_ptr<PluginInstance>> plugins;
    plugins.reserve(4);
    for (int i = 0; i < 4; ++i) {
        plugins.push_back(instance());
    }
    // The test's own record of which editors should be open, compared with the real windows after
    // every step.
    std::vector<bool> open(plugins.size(), false);
    // A fixed seed with one draw a step, so a failing step comes again at the same place.
    std::mt19937 order(28);
    for (int step = 0; step < 300; ++step) {
        const std::size_t which = order() % plugins.size();
        if (open[which]) {
            plugins[which]->dispatch(vst::effEditIdle);
            plugins[which]->dispatch(vst::effEditClose);
        } else {
            ASSERT_EQ(plugins[which]->dispatch(vst::effEditOpen, 0, 0, parentPointer()), 1);
        }
        open[which] = !open[which];
        ASSERT_EQ(editorWindows().size(),
                  static_cast<std::size_t>(std::count(open.begin(), open.end(), true)));
    }
    // Editors still open at this point are not closed by hand: destroying the instances has to
    // take their windows along.
    plugins.clear();
    EXPECT_TRUE(editorWindows().empty());
}

} // namespace
