// The CLAP module's editor in a host of the test's own: timers and descriptors as a host offers
// them, the editor opened into the test's window on a private Xvfb, a drag with XTest, and the
// gesture and value events the host then receives.

#include "EditorDisplay.h"
#include "ReferenceImage.h"

#include "editor/Editor.h"
#include "tools/host/ClapHost.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using larkvane::editor::Editor;
using larkvane::host::ClapEventList;
using larkvane::host::ClapInstance;
using larkvane::host::ClapModule;
using larkvane::host::FailurePolicy;

// What a host offers the editor, and what the editor asked of it.
class TestHost {
  public:
    // Passing false makes a host that denies the timer extension but still offers the others.
    explicit TestHost(bool withTimers = true) : withTimers_(withTimers) {
        host_.version = clap::kVersion;
        // The callbacks are static functions that find their way back through this pointer. A
        // copied or moved TestHost would still point at the old object, so hosts must stay where
        // they were constructed.
        host_.hostData = this;
        host_.name = "larkvane-test";
        host_.vendor = host_.url = host_.hostVersion = "";
        host_.getExtension = extension;
        // Requests for a restart, a process call or a callback are accepted and ignored. The tests
        // drive the plug-in themselves.
        host_.requestRestart = host_.requestProcess =
            host_.requestCallback = [](const clap::Host*) {};
    }
    const clap::Host* host() const { return &host_; }

    // One turn of the host's loop: every timer and every descriptor, whether or not it is ready.
    void turn(const clap::Plugin* plugin) const {
        // The loops walk the live lists, so a callback must not register or remove a timer or
        // descriptor during a turn. Descriptors are reported readable even when nothing waits, so
        // the editor has to cope with an empty read.
        const auto* timer = static_cast<const clap::PluginTimerSupport*>(
            plugin->getExtension(plugin, clap::kExtTimerSupport));
        const auto* fds = static_cast<const clap::PluginPosixFdSupport*>(
            plugin->getExtension(plugin, clap::kExtPosixFdSupport));
        for (const auto& t : timers) {
            timer->onTimer(plugin, t.first);
        }
        for (const int fd : fds_) {
            fds->onFd(plugin, fd, clap::kPosixFdRead);
        }
    }

    // Holds what is registered at the moment: unregistering erases the entry, so an empty list
    // after a close shows that the editor cleaned up.
    std::vector<std::pair<clap::Id, uint32_t>> timers; // id, period
    std::vector<int> fds_;
    // Counts how often the plug-in asked for a flush. The host doesn't act on it; the test decides
    // when to flush.
    int flushRequests = 0;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;

  private:
    static TestHost& of(const clap::Host* host) { return *static_cast<TestHost*>(host->hostData); }

    // The tables are static and shared by all hosts, and their lambdas capture nothing so that
    // they convert to plain function pointers. Each finds its own host through the argument it is
    // given.
    static const void* extension(const clap::Host* host, const char* id) {
        static const clap::HostTimerSupport timers = {
            [](const clap::Host* h, uint32_t period, clap::Id* out) {
                TestHost& self = of(h);
                *out = self.nextTimer_++;
                // Ids count up from 7 and are never reused within a host, so a stale id can't
                // match a later timer.
                self.timers.emplace_back(*out, period);
                return true;
            },
            [](const clap::Host* h, clap::Id id) {
                auto& list = of(h).timers;
                const auto found = std::find_if(list.begin(), list.end(),
                                                [&](const auto& t) { return t.first == id; });
                // An unknown id, or one already removed, is answered with false and changes
                // nothing.
                if (found == list.end()) {
                    return false;
                }
                list.erase(found);
                return true;
            }};
        static const clap::HostPosixFdSupport fds = {
            [](const clap::Host* h, int fd, uint32_t) {
                // The flags are ignored: turn() reports reading for each descriptor, and a later
                // change of flags is accepted without effect.
                of(h).fds_.push_back(fd);
                return true;
            },
            [](const clap::Host*, int, uint32_t) { return true; },
            [](const clap::Host* h, int fd) {
                auto& list = of(h).fds_;
                const auto found = std::find(list.begin(), list.end(), fd);
                // Removes one entry for each call, so a descriptor registered twice must be
                // unregistered twice before the list is empty.
                if (found == list.end()) {
                    return false;
                }
                list.erase(found);
                return true;
            }};
        // Only flush requests are recorded. Rescan and clear calls do nothing.
        static const clap::HostParams params = {[](const clap::Host*, uint32_t) {},
                                                [](const clap::Host*, clap::Id, uint32_t) {},
                                                [](const clap::Host* h) { ++of(h).flushRequests; }};
        // A resize request is noted and granted, but the host's window keeps its size.
        static const clap::HostGui gui = {[](const clap::Host*) {},
                                          [](const clap::Host* h, uint32_t w, uint32_t hh) {
                                              of(h).resizeRequests.emplace_back(w, hh);
                                              return true;
                                          },
                                          [](const clap::Host*) { return true; },
                                          [](const clap::Host*) { return true; },
                                          [](const clap::Host*, bool) {}};
        // A string makes the comparisons go by content rather than by address, and a null id needs
        // no case of its own further down.
        const std::string name = id != nullptr ? id : "";
        if (name == clap::kExtTimerSupport) {
            // Null here is how a host says that it has no timers.
            return of(host).withTimers_ ? &timers : nullptr;
        }
        if (name == clap::kExtPosixFdSupport) {
            return &fds;
        }
        if (name == clap::kExtParams) {
            return &params;
        }
        if (name == clap::kExtGui) {
            return &gui;
        }
        return nullptr;
    }

    clap::Host host_{};
    bool withTimers_;
    clap::Id nextTimer_ = 7;
};

// The events the plug-in sends the host, in order.
struct SentEvent {
    // For a gesture's begin or end only the type and id carry meaning, and value stays 0.
    uint16_t type;
    clap::Id id;
    double value;
};

class SentEvents {
  public:
    // The list points back at this object so that push can find it. The object must therefore not
    // be copied or moved while the plug-in holds the list.
    SentEvents() : list_{this, push} {}
    const clap::OutputEvents* list() const { return &list_; }
    std::vector<SentEvent> events;

  private:
    // Anything that isn't a value event is read as a gesture, so another kind of event would need
    // its own branch before the cast. The header lies at the start of each event, which is what
    // makes the casts work.
    static bool push(const clap::OutputEvents* list, const clap::EventHeader* header) {
        auto& self = *static_cast<SentEvents*>(list->ctx);
        SentEvent sent{header->type, clap::kInvalidId, 0.0};
        if (header->type == clap::kEventParamValue) {
            const auto* value = reinterpret_cast<const clap::EventParamValue*>(header);
            sent.id = value->paramId;
            sent.value = value->value;
        } else {
            sent.id = reinterpret_cast<const clap::EventParamGesture*>(header)->paramId;
        }
        self.events.push_back(sent);
        // True tells the plug-in that the event was taken. This list never reports itself full.
        return true;
    }
    clap::OutputEvents list_;
};

// Uses EXPECT because a fatal ASSERT needs a function that returns void.
const clap::PluginGui& guiOf(const ClapInstance& plugin) {
    const auto* gui = static_cast<const clap::PluginGui*>(
        plugin.plugin()->getExtension(plugin.plugin(), clap::kExtGui));
    EXPECT_NE(gui, nullptr);
    return *gui;
}

// Each test declares its host before its instance. Locals are destroyed in reverse order, so the
// instance can still unregister its timers and descriptors with a live host, and the module, a
// member of the fixture, outlives both.
class ClapEditorTest : public larkvane::test::NoXErrorDisplayTest {
  protected:
    std::unique_ptr<ClapInstance> instance(const TestHost& host) const {
        return std::make_unique<ClapInstance>(module, 48000.0, FailurePolicy::raise, 4096,
                                              host.host());
    }
    // The order the interface's header gives a host.
    void open(const ClapInstance& plugin) const {
        // A failed ASSERT leaves only this helper, not the test that called it. Callers that need
        // the editor therefore check the number of windows afterwards.
        const clap::PluginGui& gui = guiOf(plugin);
        const clap::Plugin* p = plugin.plugin();
        ASSERT_TRUE(gui.isApiSupported(p, clap::kWindowApiX11, false));
        ASSERT_TRUE(gui.create(p, clap::kWindowApiX11, false));
        EXPECT_TRUE(gui.setScale(p, 1.0));
        EXPECT_TRUE(gui.canResize(p));
        uint32_t width = 0, height = 0;
        EXPECT_TRUE(gui.getSize(p, &width, &height));
        clap::Window window{clap::kWindowApiX11, {}};
        window.x11 = parentId();
        ASSERT_TRUE(gui.setParent(p, &window));
        EXPECT_TRUE(gui.show(p));
    }
    // Counts on the test's parent window holding nothing but editors, so its children are the open
    // editors.
    std::vector<Window> editorWindows() const { return children(parent); }

    ClapModule module{LARKVANE_CLAP_MODULE, FailurePolicy::raise};
};

TEST_F(ClapEditorTest, AnswersTheGuiCallsForItsOwnApiOnly) {
    TestHost host;
    auto plugin = instance(host);
    const clap::PluginGui& gui = guiOf(*plugin);
    const clap::Plugin* p = plugin->plugin();
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui.getPreferredApi(p, &api, &floating));
    EXPECT_STREQ(api, clap::kWindowApiX11);
    EXPECT_FALSE(floating);
    // The first pair has the right window system but asks for a floating window; the others name
    // another system or none. Both the question and the attempt to create must be refused.
    for (const auto& [which, isFloating] : {std::pair<const char*, bool>{"x11", true},
                                            {"win32", false},
                                            {"cocoa", false},
                                            {"wayland", false},
                                            {"", false},
                                            {nullptr, false}}) {
        EXPECT_FALSE(gui.isApiSupported(p, which, isFloating)) << (which ? which : "null");
        EXPECT_FALSE(gui.create(p, which, isFloating)) << (which ? which : "null");
    }
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(gui.getSize(p, &width, &height)) << "no size before create";
    ASSERT_TRUE(gui.create(p, clap::kWindowApiX11, false));
    // The refused second create must leave the first editor usable, which the size query after it
    // shows.
    EXPECT_FALSE(gui.create(p, clap::kWindowApiX11, false)) << "one editor per instance";
    ASSERT_TRUE(gui.getSize(p, &width, &height));
    EXPECT_EQ(width, static_cast<uint32_t>(Editor::kDefaultWidth));
    EXPECT_EQ(height, static_cast<uint32_t>(Editor::kDefaultHeight));
    // The scale applies to the size reported before any window exists: at 2.0 the default width
    // doubles.
    EXPECT_TRUE(gui.setScale(p, 2.0));
    ASSERT_TRUE(gui.getSize(p, &width, &height));
    EXPECT_EQ(width, 2u * Editor::kDefaultWidth);
    clap::GuiResizeHints hints{};
    ASSERT_TRUE(gui.getResizeHints(p, &hints));
    EXPECT_TRUE(hints.canResizeHorizontally && hints.canResizeVertically);
    EXPECT_FALSE(hints.preserveAspectRatio);
    // One value far too small and one as large as 32 bits allow. As a signed number 0xFFFFFFFF is
    // -1, so a careless conversion would drop the height below the minimum.
    uint32_t w = 10, h = 0xFFFFFFFFu;
    ASSERT_TRUE(gui.adjustSize(p, &w, &h));
    EXPECT_EQ(w, 2u * Editor::kMinimumWidth) << "the minimum at the host's scale";
    EXPECT_GE(h, 2u * Editor::kMinimumHeight);
    EXPECT_FALSE(gui.setTransient(p, nullptr));
    gui.suggestTitle(p, "ignored");
    // Holds a usable X11 window id under the Win32 name, so the refusal must come from the api
    // field and not from a bad id.
    clap::Window other{clap::kWindowApiWin32, {}};
    other.x11 = parentId();
    EXPECT_FALSE(gui.setParent(p, &other));
    EXPECT_FALSE(gui.setParent(p, nullptr));
    // The editor exists but has no parent yet, so it must not have asked the host for timers.
    EXPECT_TRUE(host.timers.empty()) << "nothing registered before a parent";
    gui.destroy(p);
    EXPECT_TRUE(editorWindows().empty());
}

TEST_F(ClapEditorTest, AHostWithoutTimersGetsNoEditor) {
    TestHost host(false);
    auto plugin = instance(host);
    EXPECT_FALSE(guiOf(*plugin).create(plugin->plugin(), clap::kWindowApiX11, false));
    // destroy() after a refused create() has nothing to take down and must be harmless.
    guiOf(*plugin).destroy(plugin->plugin());
    EXPECT_TRUE(editorWindows().empty());
}

TEST_F(ClapEditorTest, ADragReachesTheHostAsGestureEventsInOrderAndLandsInTheSavedState) {
    TestHost host;
    auto plugin = instance(host);
    open(*plugin);
    ASSERT_EQ(editorWindows().size(), 1u);
    // One timer with a period of 16 milliseconds and one descriptor are all the editor asks of the
    // host.
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.timers[0].second, 16u);
    ASSERT_EQ(host.fds_.size(), 1u);

    constexpr std::size_t kDragged = 6; // HSpeakr
    // Read before the drag, so the final value can be shown to have risen from it.
    const double before = plugin->parameter(kDragged);
    dragKnobUp(static_cast<int>(kDragged), 4, 8);

    // The gestures go out where the host lets them: some in a block, the rest in a flush.
    SentEvents sent;
    // Silent stereo input of 64 frames. The audio doesn't matter here; the block only gives the
    // plug-in an occasion to send events.
    std::vector<float> left(64, 0.0f), right(64, 0.0f), outLeft(64), outRight(64);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    clap::AudioBuffer in{inputs, nullptr, 2, 0, 0};
    clap::AudioBuffer out{outputs, nullptr, 2, 0, 0};
    // No events go in, so a parameter change can come only from the editor.
    const ClapEventList none;
    clap::Process block{};
    block.framesCount = 64;
    block.audioInputs = &in;
    block.audioOutputs = &out;
    block.audioInputsCount = block.audioOutputsCount = 1;
    block.inEvents = none.list();
    block.outEvents = sent.list();
    // The events are the host's loop's to deliver; the count only guards against a hang.
    for (int tries = 0; tries < 2000; ++tries) {
        // The turn lets the editor read the drag from X before the plug-in is asked for events.
        // Even tries then use process and odd ones flush, and both append to the same list, so the
        // order across the two paths is checked too.
        host.turn(plugin->plugin());
        if (tries % 2 == 0) {
            plugin->process(block);
        } else {
            plugin->params().flush(plugin->plugin(), none.list(), sent.list());
        }
        // The end of the gesture is the last event expected, so the loop stops there. Without it,
        // 2000 tries of at least 2 ms give up after four seconds or more.
        if (!sent.events.empty() && sent.events.back().type == clap::kEventParamGestureEnd) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(host.flushRequests, 0);
    const std::vector<SentEvent>& got = sent.events;
    // The least a drag can give is a begin, one value and an end. The indexing below relies on
    // this.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front().type, clap::kEventParamGestureBegin);
    EXPECT_EQ(got.back().type, clap::kEventParamGestureEnd);
    // Skips the first and last events. With five events, 1, 2 and 3 must be values, and 2 and 3
    // must each exceed the one before, so a repeated value fails as well.
    for (std::size_t i = 1; i + 1 < got.size(); ++i) {
        EXPECT_EQ(got[i].type, clap::kEventParamValue) << "event " << i;
        if (i > 1) {
            EXPECT_GT(got[i].value, got[i - 1].value) << "an upward drag only raises the value";
        }
    }
    for (const SentEvent& e : got) {
        EXPECT_EQ(e.id, static_cast<clap::Id>(kDragged));
    }
    // The event just before the gesture's end is the last value sent. The plug-in's own parameter
    // must equal it exactly, or host and plug-in would disagree after the drag.
    const double last = got[got.size() - 2].value;
    EXPECT_GT(last, before);
    EXPECT_EQ(plugin->parameter(kDragged), last);

    std::vector<uint8_t> saved;
    const clap::OutputStream stream{
        &saved, [](const clap::OutputStream* s, const void* bytes, uint64_t size) -> int64_t {
            // Appends whatever arrives and reports it all as written, so the state may come in one
            // piece or in several.
            auto& into = *static_cast<std::vector<uint8_t>*>(s->ctx);
            const auto* b = static_cast<const uint8_t*>(bytes);
            into.insert(into.end(), b, b + size);
            return static_cast<int64_t>(size);
        }};
    ASSERT_TRUE(plugin->state().save(plugin->plugin(), &stream));
    // The state starts with one four-byte float per parameter, in index order. Parameter 6 lies in
    // bytes 24 to 27, so at least 28 bytes are needed.
    ASSERT_GE(saved.size(), 4 * (kDragged + 1));
    float stored = 0.0f;
    std::memcpy(&stored, saved.data() + 4 * kDragged, sizeof stored);
    // The event carries a double and the state a float, so the value is narrowed before the exact
    // comparison.
    EXPECT_EQ(stored, static_cast<float>(last));

    // Closing the editor must give back the timer and the descriptor as well as the window.
    guiOf(*plugin).destroy(plugin->plugin());
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.fds_.empty());
    EXPECT_TRUE(editorWindows().empty());
}

TEST_F(ClapEditorTest, AValueTheHostSetsShowsInTheEditor) {
    TestHost host;
    auto plugin = instance(host);
    open(*plugin);
    const std::vector<Window> windows = editorWindows();
    ASSERT_EQ(windows.size(), 1u);
    // Set after the editor is open, so the change has to reach a window already on screen.
    plugin->setParameter(1, 0.25);
    // All the values are read back from the plug-in, because the reference image shows the whole
    // editor and not just the changed knob.
    std::vector<float> values;
    for (clap::Id id = 0; id < plugin->params().count(plugin->plugin()); ++id) {
        values.push_back(static_cast<float>(plugin->parameter(id)));
    }
    const larkvane::editor::PixelBuffer reference = larkvane::test::referenceImage(values);
    // The editor's own thread measures the curves; a turn shows them once they are in. The count
    // only guards against a hang.
    bool same = false;
    for (int tries = 0; tries < 2000 && !same; ++tries) {
        host.turn(plugin->plugin());
        // The match is exact, pixel for pixel. Early turns may show an unfinished picture, so a
        // difference only leads to another try, for at least ten seconds in all.
        same = windowPixels(windows[0], reference.width, reference.height) == reference.pixels;
        if (!same) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_TRUE(same) << "the window does not show the host's value";
    guiOf(*plugin).destroy(plugin->plugin());
}

TEST_F(ClapEditorTest, HostsThatBreakTheOrderGetNoCrashAndNoXError) {
    struct Case {
        // Names the case in a failure message, since one loop runs them all.
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture and get all they
        // need as arguments.
        void (*run)(const clap::PluginGui& gui, const clap::Plugin* p, const clap::Window& w,
                    const TestHost& host);
        // Whether the editor's window should still exist when run returns, with the instance
        // alive.
        bool openAtEnd;
    } const cases[] = {
        {"destroy without create",
         [](const clap::PluginGui& g, const clap::Plugin* p, const clap::Window&, const TestHost&) {
             g.destroy(p);
         },
         false},
        {"set_parent without create",
         [](const clap::PluginGui& g, const clap::Plugin* p, const clap::Window& w,
            const TestHost&) { EXPECT_FALSE(g.setParent(p, &w)); },
         false},
        {"destroy before hide",
         [](const clap::PluginGui& g, const clap::Plugin* p, const clap::Window& w,
            const TestHost& h) {
             // The results are ignored in these sequences. What counts is the number of windows,
             // timers and descriptors left afterwards.
             g.create(p, clap::kWindowApiX11, false);
             g.setParent(p, &w);
             g.show(p);
             h.turn(p);
             g.destroy(p);
         },
         false},
        {"set_parent twice",
         [](const clap::PluginGui& g, const clap::Plugin* p, const clap::Window& w,
            const TestHost& h) {
             g.create(p, clap::kWindowApiX11, false);
             g.setParent(p, &w);
             // The second call names the same parent. It must not leave a second window, timer or
             // descriptor behind.
             g.setParent(p, &w);
             h.turn(p);
         },
         true},
        {"the instance destroyed with its editor open",
         [](const clap::PluginGui& g, const clap::Plugin* p, const clap::Window& w,
            const TestHost&) {
             // Nothing closes the editor here, so the instance's destructor at the end of the
             // inner scope has to.
             g.create(p, clap::kWindowApiX11, false);
             g.setParent(p, &w);
         },
         true},
        {"hidden, shown, sized, never driven",
         [](const clap::PluginGui& g, const clap::Plugin* p, const clap::Window& w,
            const TestHost&) {
             g.create(p, clap::kWindowApiX11, false);
             // A size of 1 by 1 is asked for before there is a parent, and no turn follows, so the
             // calls must hold up without the host's loop running.
             g.setSize(p, 1, 1);
             g.setParent(p, &w);
             g.hide(p);
             g.show(p);
         },
         true},
    };
    clap::Window window{clap::kWindowApiX11, {}};
    window.x11 = parentId();
    for (const Case& c : cases) {
        // The host lives outside the inner scope: the instance is destroyed first and can still
        // unregister with it, and the lists are examined after that.
        TestHost host;
        {
            auto plugin = instance(host);
            c.run(guiOf(*plugin), plugin->plugin(), window, host);
            EXPECT_EQ(editorWindows().size(), c.openAtEnd ? 1u : 0u) << c.what;
            // At most one, because some cases never get as far as a parent and so register
            // nothing.
            EXPECT_LE(host.timers.size(), 1u) << c.what;
            EXPECT_LE(host.fds_.size(), 1u) << c.what;
        }
        EXPECT_TRUE(editorWindows().empty()) << c.what;
        EXPECT_TRUE(host.timers.empty()) << c.what;
        EXPECT_TRUE(host.fds_.empty()) << c.what;
    }
}

TEST_F(ClapEditorTest, ManyInstancesOpenAndCloseTheirEditors300TimesInMixedOrder) {
    constexpr std::size_t kInstances = 4;
    // Built at full size and never grown. Each host stores its own address, and the instances hold
    // pointers into these elements, so a reallocation would break both.
    std::vector<TestHost> hosts(kInstances);
    std::vector<std::unique_ptr<ClapInstance>> plugins;
    plugins.reserve(kInstances);
    for (const TestHost& host : hosts) {
        plugins.push_back(instance(host));
    }
    std::vector<bool> open(kInstances, false);
    clap::Window window{clap::kWindowApiX11, {}};
    window.x11 = parentId();
    // The standard fixes this generator's output for a given seed, so the order is the same on
    // every run and a failure can be repeated.
    std::mt19937 order(28);
    for (int step = 0; step < 300; ++step) {
        const std::size_t which = order() % kInstances;
        const clap::PluginGui& gui = guiOf(*plugins[which]);
        const clap::Plugin* p = plugins[which]->plugin();
        if (open[which]) {
            // Only an instance about to be closed gets a turn, so editors are torn down after they
            // have run at least once while others stay open beside them.
            hosts[which].turn(p);
            // Closes with and without a hide are mixed, since hosts may do either. This draw is
            // taken only when closing, so the sequence also depends on the open flags.
            if (order() % 2 == 0) {
                gui.hide(p);
            }
            gui.destroy(p);
        } else {
            // A shorter opening than the helper's, without scale, size or show. The ASSERT ends
            // the test at once, so open[] never disagrees with a refused open.
            ASSERT_TRUE(gui.create(p, clap::kWindowApiX11, false));
            ASSERT_TRUE(gui.setParent(p, &window));
        }
        open[which] = !open[which];
        // Counted after every step across all instances, so closing one editor must not take away
        // another's window.
        ASSERT_EQ(editorWindows().size(),
                  static_cast<std::size_t>(std::count(open.begin(), open.end(), true)));
    }
    // Editors still open are closed by destroying their instances, while the hosts are alive to
    // take back the timers and descriptors.
    plugins.clear();
    EXPECT_TRUE(editorWindows().empty());
    // Each host is checked by itself, so a timer or descriptor returned to the wrong host would be
    // noticed.
    for (const TestHost& host : hosts) {
        EXPECT_TRUE(host.timers.empty());
        EXPECT_TRUE(host.fds_.empty());
    }
}

} // namespace
