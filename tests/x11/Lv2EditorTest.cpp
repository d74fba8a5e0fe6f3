// The LV2 bundle's editor module in a host of the test's own: an X11 UI in the test's window on
// a private Xvfb, its size told through ui:resize, what the host reports shown, and no echo
// taken for a change.

#include "EditorDisplay.h"
#include "Lv2UiHost.h"
#include "ReferenceImage.h"

#include "core/FactoryPresets.h"
#include "core/ParameterTable.h"
#include "core/PortedPlugin.h"
#include "editor/Editor.h"
#include "editor/Layout.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using larkvane::test::Lv2UiHost;
using Kind = Lv2UiHost::Call::Kind;

// Ties one LV2 host to the X fixture. Standard error is captured from the end of SetUp until the
// UI has been closed, so an X error during opening, use or cleanup fails the test. A test that
// takes the captured text itself must start a new capture before it ends.
class Lv2EditorTest : public larkvane::test::EditorDisplayTest {
  protected:
    void SetUp() override {
        EditorDisplayTest::SetUp();
        ASSERT_TRUE(host.loaded());
        testing::internal::CaptureStderr();
    }
    void TearDown() override {
        // The UI goes first, while its parent window still exists and while the capture is still
        // running, so that errors from its cleanup are seen too.
        host.close();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors.find("X error"), std::string::npos) << errors;
        EditorDisplayTest::TearDown();
    }

    // One value per table row, in table order. The tests use the same index for the control port,
    // counted from kPortFirstControl.
    static std::vector<float> defaults() {
        std::vector<float> values;
        values.reserve(larkvane::kParameterCount);
        for (const auto& row : larkvane::kParameterTable) {
            values.push_back(row.defaultValue);
        }
        return values;
    }
    // The editor's own thread measures the curves, and idle shows them once they are in; the
    // deadline only guards against a hang.
    void expectShows(const std::vector<float>& values) {
        const larkvane::editor::PixelBuffer reference = larkvane::test::referenceImage(values);
        bool same = false;
        // With 5 ms of sleep in every failed round, 2000 rounds allow at least ten seconds. The
        // picture is compared before idling, so one that already matches needs no idle.
        for (int tries = 0; tries < 2000 && !same; ++tries) {
            same =
                windowPixels(host.widget(), reference.width, reference.height) == reference.pixels;
            if (!same) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                host.idle();
            }
        }
        EXPECT_TRUE(same) << "the UI does not show the editor's image at the host's values";
    }

    // Built with the fixture, so every test starts with freshly created descriptors and a plug-in
    // instance of its own.
    Lv2UiHost host{LARKVANE_LV2_MODULE, LARKVANE_LV2_UI_MODULE};
};

TEST_F(Lv2EditorTest, OpensInTheHostsWindowAndTellsItsSize) {
    ASSERT_TRUE(host.open(parentId()));
    const std::vector<Window> windows = children(parent);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], host.widget());
    EXPECT_EQ(windowName(windows[0]), "Larkvane");
    const std::vector<Lv2UiHost::Call> calls = host.takeCalls();
    // The size must have been told during open itself, since the host has not idled yet.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, Kind::Resize);
    EXPECT_EQ(calls[0].width, larkvane::editor::Editor::kDefaultWidth);
    EXPECT_EQ(calls[0].height, larkvane::editor::Editor::kDefaultHeight);
    // Zero means the UI is still running; the host returns 1 when none is open.
    EXPECT_EQ(host.idle(), 0);
    expectShows(defaults());
    // TearDown closes again, which does nothing once the handle is null.
    host.close();
    EXPECT_TRUE(children(parent).empty());
}

TEST_F(Lv2EditorTest, ReportedValuesShowAndAreNeverWrittenBack) {
    ASSERT_TRUE(host.open(parentId()));
    // Throws away the resize from opening, so the final check for an empty list covers just what
    // follows.
    host.takeCalls();
    std::vector<float> values = defaults();
    for (uint32_t i = 0; i < values.size(); ++i) {
        // Neighbouring parameters get different values, 0.0, 0.1, 0.2 and so on, so a value sent
        // to the wrong control would change the picture.
        values[i] = 0.1f * static_cast<float>(i);
        host.portEvent(larkvane::kPortFirstControl + i, sizeof(float), 0, &values[i]);
    }
    // What a host must not be able to break: reports of other ports, sizes and formats.
    const float stray = 0.77f;
    const double wide = 0.5;
    // The picture is later compared with the first control still at 0.0, so a stray 0.77 or 0.5
    // that got through would show.
    host.portEvent(larkvane::kPortInputLeft, sizeof(float), 0, &stray);
    host.portEvent(larkvane::kPortCount, sizeof(float), 0, &stray);
    host.portEvent(larkvane::kPortFirstControl, sizeof wide, 0, &wide);
    host.portEvent(larkvane::kPortFirstControl, sizeof(float), 1, &stray);
    // Port, size and format are all right here, which leaves the null buffer as the sole reason to
    // ignore the event.
    host.portEvent(larkvane::kPortFirstControl, sizeof(float), 0, nullptr);
    EXPECT_EQ(host.idle(), 0);
    EXPECT_EQ(host.idle(), 0);
    expectShows(values);
    EXPECT_TRUE(host.takeCalls().empty()) << "a reported value came back as a change";
}

TEST_F(Lv2EditorTest, RefusesWhatItCannotShow) {
    struct Case {
        const char* what;
        bool parent;
        uintptr_t unknownParent;
        const char* pluginUri;
    } const cases[] = {
        {"no parent window", false, 0, "urn:moorwright:larkvane"},
        {"a parent the server does not know", true, 0x3fffff0, "urn:moorwright:larkvane"},
        {"another plug-in", true, 0, "urn:other:plugin"},
    };
    for (const Case& c : cases) {
        Lv2UiHost::Offer offer;
        offer.parent = c.parent;
        // Ends the fixture's capture and drops its text, because a refused open may report an X
        // error that would otherwise fail TearDown. A new capture starts after the attempt, so
        // TearDown again has one to take.
        testing::internal::GetCapturedStderr();
        // An unknownParent of 0 stands for the real parent window. In the first case that id is
        // passed too, but the feature carrying it is not offered.
        EXPECT_FALSE(
            host.open(c.unknownParent != 0 ? c.unknownParent : parentId(), offer, c.pluginUri))
            << c.what;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(children(parent).empty()) << c.what;
    }
}

TEST_F(Lv2EditorTest, WithNoOptionalFeatureItStillShows) {
    Lv2UiHost::Offer bare;
    // The parent and idle features stay on offer. Without the resize feature the UI has no way to
    // tell its size, hence the empty call list below.
    bare.resize = bare.touch = bare.instance = false;
    ASSERT_TRUE(host.open(parentId(), bare));
    EXPECT_EQ(host.idle(), 0);
    EXPECT_TRUE(host.takeCalls().empty());
    expectShows(defaults());
}

// A drag: touch on, the values written to the port, touch off, in that order; the values echoed
// back as a host does change nothing more.
TEST_F(Lv2EditorTest, ADragIsTouchThenWritesThenRelease) {
    // The same index picks the port, the knob in the layout and the table row, so all three must
    // refer to one parameter.
    constexpr int kOutput = 9;
    constexpr uint32_t kPort = larkvane::kPortFirstControl + kOutput;
    ASSERT_TRUE(host.open(parentId()));
    host.idle();
    host.takeCalls();
    const larkvane::editor::Layout layout = larkvane::editor::makeLayout(
        larkvane::editor::Editor::kDefaultWidth, larkvane::editor::Editor::kDefaultHeight, 1.0,
        static_cast<int>(larkvane::kFactoryPresets.size()));
    const larkvane::editor::Point knob = layout.controls[kOutput].knobCentre;
    // Negative is upwards: eight moves of 5 pixels each.
    drag(host.widget(), static_cast<int>(knob.x), static_cast<int>(knob.y), -40);
    std::vector<Lv2UiHost::Call> calls;
    ASSERT_TRUE(idleUntil(
        [&] {
            // takeCalls empties the host's list, so each batch is appended here; otherwise a
            // gesture spread over several idles would lose its beginning.
            const auto more = host.takeCalls();
            calls.insert(calls.end(), more.begin(), more.end());
            return !calls.empty() && calls.back().kind == Kind::TouchOff;
        },
        [&] { host.idle(); }));
    // The shortest valid gesture is touch on, one write and touch off.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, Kind::TouchOn);
    EXPECT_EQ(calls.front().port, kPort);
    EXPECT_EQ(calls.back().port, kPort);
    float last = larkvane::kParameterTable[kOutput].defaultValue;
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].kind, Kind::Write);
        EXPECT_EQ(calls[i].port, kPort);
        // Strictly rising from the default: a repeated value fails, and so does a first write
        // equal to the default.
        EXPECT_GT(calls[i].value, last);
        last = calls[i].value;
    }
    // The host echoes the last value, as Ardour does: nothing is written again.
    host.portEvent(kPort, sizeof last, 0, &last);
    for (int i = 0; i < 5; ++i) {
        host.idle();
    }
    EXPECT_TRUE(host.takeCalls().empty());
}

TEST_F(Lv2EditorTest, ManyOpenAndCloseInMixedOrder) {
    std::vector<std::unique_ptr<Lv2UiHost>> hosts;
    hosts.reserve(3);
    for (int i = 0; i < 3; ++i) {
        hosts.push_back(std::make_unique<Lv2UiHost>(LARKVANE_LV2_MODULE, LARKVANE_LV2_UI_MODULE));
    }
    std::vector<bool> open(hosts.size(), false);
    unsigned step = 28;
    for (int i = 0; i < 300; ++i) {
        // A fixed seed gives the same order in every run, and unsigned overflow wraps by
        // definition. The upper bits are used because the low bits of such a generator repeat
        // after short cycles. The first round turns 28 into 833668133, which shifted by 16 is
        // 12720, and 12720 % 3 picks host 0.
        step = step * 1103515245u + 12345u;
        const std::size_t which = (step >> 16) % hosts.size();
        if (open[which]) {
            hosts[which]->idle();
            hosts[which]->close();
        } else {
            ASSERT_TRUE(hosts[which]->open(parentId()));
        }
        open[which] = !open[which];
    }
    // Some hosts may still be open after the last round; their destructors close them, and the
    // parent must end up without children.
    hosts.clear();
    EXPECT_TRUE(children(parent).empty());
}

} // namespace
