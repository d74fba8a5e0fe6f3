// The editor's answers to pointer and keys, through a fake host that writes down every call.
#include "FakeHost.h"
#include "core/FactoryPresets.h"
#include "editor/Editor.h"
#include "editor/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace larkvane::editor {
namespace {

using test::FakeHost;
using Call = FakeHost::Call;

// Call's equality compares the value too, so begin and end carry the same 0 that FakeHost records
// for them.
Call begin(int i) {
    return {'b', i, 0.0f};
}
Call value(int i, float v) {
    return {'v', i, v};
}
Call end(int i) {
    return {'e', i, 0.0f};
}

std::string describe(const std::vector<Call>& calls) {
    std::string s;
    for (const Call& c : calls) {
        s += c.kind;
        s += std::to_string(c.index);
        if (c.kind == 'v') {
            s += "=" + std::to_string(c.value);
        }
        s += ' ';
    }
    return s;
}

// An editor at the default size on a fake host, with the layout to aim at.
class EditorInput : public ::testing::Test {
  protected:
    FakeHost host;
    Editor editor{host, nullptr};
    // Uses the editor's default size at scale 1, so a point taken from here lands on the same
    // control in the editor.
    Layout layout = makeLayout(Editor::kDefaultWidth, Editor::kDefaultHeight, 1.0, 3);
    // Milliseconds; each press moves it on, so a later press never has an earlier time.
    uint32_t clock = 10000;

    Point knob(int index) const { return layout.controls[index].knobCentre; }
    Point valueText(int index) const {
        const Box& b = layout.controls[index].value;
        return {b.centreX(), b.y + 10};
    }
    // The default gap of 1000 ms keeps two presses from pairing as a double click; a test that
    // wants a pair passes a shorter one.
    void press(Point p, uint32_t later = 1000) {
        clock += later;
        editor.pointerPress(static_cast<int>(p.x), static_cast<int>(p.y), 1, 0, clock);
    }
    // Leaves the clock alone, so the gap between two clicks is counted from press to press.
    void release(Point p) {
        editor.pointerRelease(static_cast<int>(p.x), static_cast<int>(p.y), 1, 0);
    }
    void click(Point p, uint32_t later = 1000) {
        press(p, later);
        release(p);
    }
    // Works only while the editor takes characters, as with an open value field; one it hands back
    // fails the test.
    void type(const std::string& text) {
        for (const char c : text) {
            EXPECT_TRUE(editor.key(EditorKey::Character, static_cast<char32_t>(c), 0));
        }
    }
    // Gestures come whole: begin, values of that parameter only, end; never nested.
    void expectWellFormed() const {
        // Index of the gesture under way, or -1 between gestures. For b3 v3 e3 it goes -1, 3, 3,
        // -1; in b3 b4 the second begin finds 3 and fails.
        int open = -1;
        for (const Call& c : host.calls) {
            if (c.kind == 'b') {
                EXPECT_EQ(open, -1) << describe(host.calls);
                open = c.index;
            } else if (c.kind == 'v') {
                EXPECT_EQ(open, c.index) << describe(host.calls);
                // NaN fails both comparisons, so it is rejected along with values out of range.
                EXPECT_TRUE(c.value >= 0.0f && c.value <= 1.0f) << c.value;
            } else {
                EXPECT_EQ(open, c.index) << describe(host.calls);
                open = -1;
            }
        }
        EXPECT_EQ(open, -1) << "a gesture left open: " << describe(host.calls);
    }
    // Runs after each test on the calls left since the last clear, so a test may clear the list
    // between gestures but not inside one.
    void TearDown() override { expectWellFormed(); }
};

TEST_F(EditorInput, DragUpRaisesTheValueInOneGestureAndShiftMakesItFine) {
    const Point k = knob(kOutput);
    press(k);
    for (int dy = 10; dy <= 40; dy += 10) {
        editor.pointerMove(static_cast<int>(k.x), static_cast<int>(k.y) - dy, 0);
    }
    release(k);
    ASSERT_GE(host.calls.size(), 3u);
    EXPECT_EQ(host.calls.front(), begin(kOutput));
    EXPECT_EQ(host.calls.back(), end(kOutput));
    // A begin, one value for each of the four moves, and an end.
    EXPECT_EQ(host.calls.size(), 6u) << describe(host.calls);
    // 40 pixels of the 200 that span the range: +0.2, clamped at 1.
    EXPECT_EQ(host.values[kOutput], 1.0f);

    host.calls.clear();
    host.values[kOutput] = 0.5f;
    // The value was written straight into the host, and idle is where the editor picks up such a
    // change.
    editor.idle();
    press(k);
    // Each move counts from the one before it, not from the press, so letting go of Shift in
    // mid-drag makes no jump. The 20 fine pixels take 0.5 to 0.49, and the next 20 at full speed
    // take it to 0.39; counted from the press, the second move would give 0.3.
    editor.pointerMove(static_cast<int>(k.x), static_cast<int>(k.y) + 20, kModShift);
    editor.pointerMove(static_cast<int>(k.x), static_cast<int>(k.y) + 40, 0);
    release(k);
    ASSERT_EQ(host.calls.size(), 4u) << describe(host.calls);
    EXPECT_NEAR(host.calls[1].value, 0.5 - 20.0 / 2000.0, 1e-6); // fine: ten times slower
    EXPECT_NEAR(host.calls[2].value, 0.5 - 20.0 / 2000.0 - 20.0 / 200.0, 1e-6);
}

TEST_F(EditorInput, DragAtTheEndOfTheRangeSendsTheEndOnceAndNothingBeyond) {
    const Point k = knob(kCompres);
    press(k);
    // The pointer goes 500 pixels down, two and a half times the 200 that span the range, so the
    // later moves all lie past the end.
    for (int dy = 50; dy <= 500; dy += 50) {
        editor.pointerMove(static_cast<int>(k.x), static_cast<int>(k.y) + dy, 0);
    }
    release(k);
    EXPECT_EQ(host.values[kCompres], 0.0f);
    // Begin and end also carry 0 but differ in kind, so only value calls are counted.
    const std::size_t zeros = static_cast<std::size_t>(
        std::count(host.calls.begin(), host.calls.end(), value(kCompres, 0)));
    EXPECT_EQ(zeros, 1u) << describe(host.calls);
}

TEST_F(EditorInput, DoubleClickSetsTheDefaultOnlyWhenQuickAndOnTheSameControl) {
    struct Case {
        const char* what;
        uint32_t gapMs;
        int secondControl;
        bool setsDefault;
    };
    for (const Case c : {Case{"quick", 250, kCompres, true}, Case{"slow", 600, kCompres, false},
                         Case{"on another control", 250, kSpeed, false}}) {
        host.values[kCompres] = 0.95f;
        host.values[kSpeed] = 0.1f;
        editor.idle();
        host.calls.clear();
        // Comes the default 1000 ms after the last click of the previous case, so the two cannot
        // pair up.
        click(knob(kCompres));
        click(knob(c.secondControl), c.gapMs);
        // Looks for the default of the control clicked second. In the last case that is kSpeed,
        // which shows that a quick click elsewhere does not reset the control it lands on.
        const bool set =
            std::find(host.calls.begin(), host.calls.end(),
                      value(c.secondControl, kParameterTable[c.secondControl].defaultValue)) !=
            host.calls.end();
        EXPECT_EQ(set, c.setsDefault) << c.what << ": " << describe(host.calls);
        expectWellFormed();
    }
}

TEST_F(EditorInput, WheelStepsTheValueUnderThePointer) {
    struct Case {
        float steps;
        unsigned mods;
        double change;
    };
    // A step is 0.02, and a tenth of that with Shift: 3 steps give 0.006. The huge count has to
    // stop at 1.0, since 0.5 + 1.0 is clamped.
    for (const Case c : {Case{1.0f, 0, 0.02}, Case{-2.0f, 0, -0.04}, Case{3.0f, kModShift, 0.006},
                         Case{1e9f, 0, 1.0}}) {
        host.values[kMid] = 0.5f;
        editor.idle();
        host.calls.clear();
        const Point k = knob(kMid);
        editor.wheel(static_cast<int>(k.x), static_cast<int>(k.y), c.steps, c.mods);
        // Each wheel event is a whole gesture of its own: begin, one value, end.
        ASSERT_EQ(host.calls.size(), 3u) << describe(host.calls);
        EXPECT_NEAR(host.values[kMid], std::clamp(0.5 + c.change, 0.0, 1.0), 1e-6) << c.steps;
    }
    host.calls.clear();
    editor.wheel(5, 200, 1.0f, 0); // over no control
    // A NaN step count is dropped before a gesture begins, so not even an empty begin and end
    // reach the host.
    editor.wheel(static_cast<int>(knob(kMid).x), static_cast<int>(knob(kMid).y), NAN, 0);
    EXPECT_TRUE(host.calls.empty()) << describe(host.calls);
}

// Clicking the value opens a field; Enter gives the text to the core's parser.
TEST_F(EditorInput, TypedValuesGoThroughTheCoresParser) {
    struct Case {
        const char* typed;
        bool taken;
        float value;
    };
    // Numbers outside the range are taken and clamped: "2" and "inf" give 1, "-1" gives 0. Text
    // that is not wholly a number is refused, as are a decimal comma, an empty field and "nan".
    const Case cases[] = {
        {"0.25", true, 0.25f}, {" .5 ", true, 0.5f}, {"5e-1", true, 0.5f}, {"2", true, 1.0f},
        {"-1", true, 0.0f},    {"inf", true, 1.0f},  {"0,5", false, 0.0f}, {"0.5x", false, 0.0f},
        {"", false, 0.0f},     {"nan", false, 0.0f}, {"abc", false, 0.0f},
    };
    for (const Case& c : cases) {
        // No typed text in the table yields 0.7, so an untouched value cannot be mistaken for an
        // accepted one.
        host.values[kLow] = 0.7f;
        editor.idle();
        host.calls.clear();
        click(valueText(kLow));
        EXPECT_TRUE(host.calls.empty()) << "opening the field is no edit";
        // One Backspace removes the whole selection, which is how the "" case comes to enter an
        // empty field.
        EXPECT_TRUE(editor.key(EditorKey::Backspace, 0, 0)); // the shown text is selected
        type(c.typed);
        EXPECT_TRUE(editor.key(EditorKey::Enter, 0, 0));
        if (c.taken) {
            EXPECT_EQ(host.calls, (std::vector<Call>{begin(kLow), value(kLow, c.value), end(kLow)}))
                << '"' << c.typed << "\": " << describe(host.calls);
        } else {
            EXPECT_TRUE(host.calls.empty()) << '"' << c.typed << '"';
            EXPECT_EQ(host.values[kLow], 0.7f);
            // The field stays open for a correction; Escape leaves it, changing nothing.
            EXPECT_TRUE(editor.key(EditorKey::Escape, 0, 0));
            EXPECT_TRUE(host.calls.empty());
        }
        // The field is closed: the keys go back to the control's own use.
        EXPECT_FALSE(editor.key(EditorKey::Character, U'x', 0));
    }
}

TEST_F(EditorInput, TheFirstKeyTypedReplacesTheShownValue) {
    click(valueText(kSub));
    // No Backspace comes first here: the "0" itself has to replace the selected text, or the field
    // would hold the old value with "0.3" added.
    type("0.3");
    editor.key(EditorKey::Enter, 0, 0);
    EXPECT_EQ(host.values[kSub], 0.3f);
    // Typing a digit on a focused control opens the field with it.
    host.calls.clear();
    // Enter closed the field but left the focus on kSub, so the digit needs no new click.
    EXPECT_TRUE(editor.key(EditorKey::Character, U'1', 0));
    EXPECT_TRUE(editor.key(EditorKey::Enter, 0, 0));
    EXPECT_EQ(host.calls, (std::vector<Call>{begin(kSub), value(kSub, 1.0f), end(kSub)}));
}

TEST_F(EditorInput, ArrowKeysStepTheFocusedControlEachAsAGesture) {
    click(knob(kHigh)); // focus, with an empty gesture
    struct Case {
        EditorKey key;
        unsigned mods;
        float from;
        double to;
    };
    // An arrow steps by 0.01, a tenth of that with Shift, and a page key by 0.1. Page Down from
    // 0.05 stops at 0 instead of going to -0.05.
    const Case cases[] = {
        {EditorKey::Right, 0, 0.5f, 0.51}, {EditorKey::Up, 0, 0.5f, 0.51},
        {EditorKey::Left, 0, 0.5f, 0.49},  {EditorKey::Down, kModShift, 0.5f, 0.499},
        {EditorKey::PageUp, 0, 0.5f, 0.6}, {EditorKey::PageDown, 0, 0.05f, 0.0},
        {EditorKey::Home, 0, 0.5f, 0.0},   {EditorKey::End, 0, 0.5f, 1.0},
        {EditorKey::Right, 0, 1.0f, 1.0},
    };
    for (const Case& c : cases) {
        host.values[kHigh] = c.from;
        editor.idle();
        host.calls.clear();
        EXPECT_TRUE(editor.key(c.key, 0, c.mods));
        // Holds for the last case too: Right at 1.0 still sends a full gesture with the value 1.0,
        // whereas a drag held at the end of the range sends nothing more.
        ASSERT_EQ(host.calls.size(), 3u) << describe(host.calls);
        EXPECT_EQ(host.calls[0], begin(kHigh));
        EXPECT_NEAR(host.calls[1].value, c.to, 1e-6);
        EXPECT_EQ(host.calls[2], end(kHigh));
    }
}

// A host may hold a value no host should send; what the editor sends from it is still a value.
TEST_F(EditorInput, EditsFromAValueOutsideTheRangeSendValuesWithinIt) {
    for (const float held : {NAN, INFINITY, -3.0f, 7.0f}) {
        host.values[kSpeed] = held;
        editor.idle();
        host.calls.clear();
        // Gives kSpeed the focus, which the arrow key below needs.
        click(knob(kSpeed));
        editor.key(EditorKey::Right, 0, 0);
        const Point k = knob(kSpeed);
        press(k);
        editor.pointerMove(static_cast<int>(k.x), static_cast<int>(k.y) - 10, 0);
        release(k);
        editor.wheel(static_cast<int>(k.x), static_cast<int>(k.y), 1.0f, 0);
        int values = 0;
        for (const Call& c : host.calls) {
            values += c.kind == 'v' ? 1 : 0;
        }
        // A lower bound, not an exact count: the number of values depends on where the held value
        // lands, as a drag already at the end has nothing new to send.
        EXPECT_GE(values, 2) << held << ": " << describe(host.calls);
        expectWellFormed(); // every value within 0..1
    }
}

TEST_F(EditorInput, KeysTheEditorDoesNotUseGoBackToTheHost) {
    // Nothing focused: no key is ours but Tab, which moves the focus in.
    EXPECT_FALSE(editor.key(EditorKey::Left, 0, 0));
    EXPECT_FALSE(editor.key(EditorKey::Character, U' ', 0));
    EXPECT_FALSE(editor.key(EditorKey::Other, 0, 0));
    EXPECT_TRUE(editor.key(EditorKey::Tab, 0, 0));
    // Focused: letters and the host's shortcuts still go back.
    EXPECT_FALSE(editor.key(EditorKey::Character, U'z', 0));
    // Left alone would step the focused control; with Control held it belongs to the host.
    EXPECT_FALSE(editor.key(EditorKey::Left, 0, kModControl));
    EXPECT_FALSE(editor.key(EditorKey::Other, 0, 0));
    EXPECT_TRUE(editor.key(EditorKey::Escape, 0, 0)); // leaves the control
    // Escape took the focus away, so an arrow key is refused again as at the start.
    EXPECT_FALSE(editor.key(EditorKey::Right, 0, 0));
    // Moving the focus in by Tab and out by Escape is no edit, unlike a click on a knob, which
    // leaves an empty gesture.
    EXPECT_TRUE(host.calls.empty()) << describe(host.calls);
}

TEST_F(EditorInput, TabGoesThroughTheControlsInTheOrderTheyStand) {
    // Nothing has the focus at first, so the first Tab must reach the first entry of
    // kControlOrder.
    for (const int expected : kControlOrder) {
        ASSERT_TRUE(editor.key(EditorKey::Tab, 0, 0));
        host.calls.clear();
        // The focus itself is not visible to the host. End makes the focused control send a
        // gesture, and the index in it tells which control that is.
        editor.key(EditorKey::End, 0, 0);
        ASSERT_EQ(host.calls.size(), 3u);
        EXPECT_EQ(host.calls[0].index, expected);
    }
}

TEST_F(EditorInput, ChoosingAPresetSetsEveryParameterEachAsAGesture) {
    const Box& button = layout.presetButton;
    click({button.centreX(), button.y + 5});
    EXPECT_TRUE(host.calls.empty());
    const Box& menu = layout.presetMenu;
    // Rows start 4 pixels below the menu's top, and 2.5 row heights further on is the middle of
    // the row with index 2.
    click({menu.centreX(), menu.y + 4 + layout.presetRowHeight * 2.5}); // the third row
    std::vector<Call> expected;
    // The gestures must come in index order and one after another, not as one gesture around them
    // all.
    for (int i = 0; i < kParameterCount; ++i) {
        expected.insert(expected.end(), {begin(i), value(i, kFactoryPresets[2].values[i]), end(i)});
    }
    EXPECT_EQ(host.calls, expected) << describe(host.calls);
    EXPECT_EQ(host.values, kFactoryPresets[2].values);

    // By keys: open, down to the second, Enter.
    host.calls.clear();
    click({button.centreX(), button.y + 5});
    // A single Down in a newly opened list reaches index 1 although preset 2 was chosen just
    // before, so the list does not start from the current preset.
    EXPECT_TRUE(editor.key(EditorKey::Down, 0, 0));
    EXPECT_TRUE(editor.key(EditorKey::Enter, 0, 0));
    EXPECT_EQ(host.values, kFactoryPresets[1].values);
    // Every parameter is sent, even one whose value is the same in both presets.
    EXPECT_EQ(host.calls.size(), 3u * kParameterCount);
    // A click beside the open list closes it and chooses nothing.
    host.calls.clear();
    click({button.centreX(), button.y + 5});
    click({10, 200});
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(EditorInput, GesturesAreClosedWhateverTheOrderOfEvents) {
    const Point a = knob(kLow);
    const Point b = knob(kSub);
    press(a);
    // The second press has to close the first gesture before it opens its own: begin kLow, end
    // kLow, begin kSub.
    press(b); // no release in between
    editor.pointerMove(static_cast<int>(b.x), static_cast<int>(b.y) - 30, 0);
    // Ends the gesture at once. The move and the release that follow must add nothing; a second
    // end would fail the check in TearDown.
    editor.focusLost(); // mid-drag
    editor.pointerMove(static_cast<int>(b.x), static_cast<int>(b.y) - 60, 0);
    release(b);
    EXPECT_EQ(host.calls.front(), begin(kLow));
    EXPECT_EQ(host.calls[1], end(kLow));
    EXPECT_EQ(host.calls.back(), end(kSub));
    {
        FakeHost other;
        {
            // The inner scope destroys the editor with the button still down, and its destructor
            // must send the missing end. The host is declared outside because that last call still
            // needs it.
            Editor closing(other, nullptr);
            closing.pointerPress(static_cast<int>(a.x), static_cast<int>(a.y), 1, 0, 5);
        }
        EXPECT_EQ(other.calls, (std::vector<Call>{begin(kLow), end(kLow)}));
    }
}

TEST_F(EditorInput, HostSideChangesShowAtTheNextIdle) {
    editor.idle();
    editor.draw();
    editor.idle();
    // Shows that nothing is pending, so the repaint below can only come from the changed host
    // value.
    EXPECT_FALSE(editor.draw());
    host.values[kOutput] = 0.3f; // automation
    editor.idle();
    ASSERT_TRUE(editor.draw());
    const PixelRect changed = editor.changedRect();
    const PixelRect cell = layout.controls[kOutput].cell.pixels(0);
    EXPECT_FALSE(intersect(changed, cell).empty());
    // Only what changed was repainted: the output's control and the preset's name.
    EXPECT_LT(static_cast<long>(changed.width) * changed.height, 720L * 420 / 2);
    // A new editor draws its whole image from the same values. The partly repainted image must
    // equal it in every pixel, so a region that was changed but not marked shows up here.
    FakeHost fresh;
    fresh.values = host.values;
    Editor reference(fresh, nullptr);
    reference.draw();
    EXPECT_EQ(editor.pixels().pixels, reference.pixels().pixels);
}

} // namespace
} // namespace larkvane::editor
