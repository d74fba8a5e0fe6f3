/*
 * Turns pointer, wheel and key input into parameter edits for the host and repaints the parts that
 * changed. Edits and the values polled at idle both pass through State::setValues, which compares
 * them with the old ones and marks the affected cells; draw then paints the marked rectangles and
 * keeps their union for changedRect. Keys go to an open text field first, then to an open menu,
 * then to the focused control. An edit reaches the host between a begin and an end, and a drag
 * holds that pair open from press to release.
 */
#include "Editor.h"

#include "EditorState.h"
#include "core/FactoryPresets.h"
#include "core/ParameterTable.h"
#include "core/ParameterText.h"
#include "core/PeakMeters.h"
#include "dsp/math/Rounding.h"

#include <algorithm>
#include <cmath>

namespace larkvane::editor {

namespace {
constexpr int kLargestSide = 8192;
constexpr uint32_t kDoubleClickMs = 400;
constexpr double kDragPixelsPerRange = 200.0; // at scale 1; Shift makes it ten times finer
constexpr double kFineFactor = 10.0;
constexpr double kWheelStep = 0.02;
constexpr double kKeyStep = 0.01;
constexpr double kPageStep = 0.1;
constexpr std::size_t kLongestTypedText = 24;
// The meters fall by this factor at each idle call (about 20 dB a second at 30 calls a
// second): counted in calls, not time, so what they show depends on nothing but the calls.
constexpr float kMeterFall = 0.85f;

// NaN fails both comparisons and so also falls back to 1.
double usableScale(double scale) {
    return scale >= 1.0 && scale <= 4.0 ? scale : 1.0;
}

// Compared as bits, a NaN equals itself, so a host that keeps sending one does not cause a repaint
// at each idle call.
bool sameBits(float a, float b) {
    return math::bitsOf(a) == math::bitsOf(b);
}

int presetCount() {
    return static_cast<int>(kFactoryPresets.size());
}
} // namespace

Editor::State::State(EditorHost& h, PeakMeters* m, double s)
    : host(h), meters(m), scale(usableScale(s)) {}

void Editor::State::setSize(int width, int height) {
    const auto minW = static_cast<int>(std::lround(Editor::kMinimumWidth * scale));
    const auto minH = static_cast<int>(std::lround(Editor::kMinimumHeight * scale));
    buffer.width = std::clamp(width, minW, kLargestSide);
    buffer.height = std::clamp(height, minH, kLargestSide);
    buffer.pixels.assign(static_cast<std::size_t>(buffer.width) * buffer.height, 0);
    layout = makeLayout(buffer.width, buffer.height, scale, presetCount());
    // The bar lengths are taken again for the new size, so that takeMeters compares like with
    // like.
    for (int c = 0; c < 4; ++c) {
        meterPixels[c] = meterBarPixels(c);
    }
    // What was marked or drawn on the old size lies partly outside the new one.
    dirty.clear();
    changed = {};
    invalidateAll();
}

void Editor::State::invalidate(const PixelRect& rect) {
    const PixelRect r = intersect(rect, {0, 0, buffer.width, buffer.height});
    if (r.empty()) {
        return;
    }
    // Apart, far-off changes (a knob and the preset's name) cost only their own pixels; past a
    // few, one rectangle round them all.
    for (PixelRect& d : dirty) {
        // The grown rectangle may now overlap others in the list; they stay separate, and the
        // shared pixels are painted more than once.
        if (!intersect(d, r).empty()) {
            d = unite(d, r);
            return;
        }
    }
    constexpr std::size_t kMostApart = 8;
    if (dirty.size() < kMostApart) {
        dirty.push_back(r);
        return;
    }
    // Eight rectangles are kept apart; a ninth that touches none of them folds all nine into one.
    PixelRect all = r;
    for (const PixelRect& d : dirty) {
        all = unite(all, d);
    }
    dirty = {all};
}

void Editor::State::invalidate(const Box& box) {
    invalidate(box.pixels(2));
}

void Editor::State::invalidateAll() {
    invalidate(PixelRect{0, 0, buffer.width, buffer.height});
}

void Editor::State::invalidateControl(int index) {
    invalidate(layout.controls[index].cell);
}

// The one way in for new values: it keeps the figures, the marked cells and the preset's name in
// step with them. Writing to values directly would leave the old picture standing.
void Editor::State::setValues(const ParameterValues& next) {
    const ParameterValues old = values;
    values = next;
    figures = settingFigures(values, editorTonePlan().sampleRate);
    bool any = false;
    for (int i = 0; i < kParameterCount; ++i) {
        if (!sameBits(old[i], values[i])) {
            invalidateControl(i);
            any = true;
        }
    }
    // The name is compared as well, since many changes of value leave it as it was and the button
    // then needs no repaint.
    if (any && presetLabel() != shownPreset) {
        shownPreset = presetLabel();
        invalidate(layout.presetButton);
    }
}

// ---- the editor's interface ----

Editor::Editor(EditorHost& host, PeakMeters* meters, double scale)
    : state_(std::make_unique<State>(host, meters, scale)) {
    // The layout has to exist before setValues, which marks cells from it.
    setScale(state_->scale);
    ParameterValues v{};
    for (int i = 0; i < kParameterCount; ++i) {
        v[i] = host.parameterValue(i);
    }
    state_->setValues(v);
    state_->figures = settingFigures(v, editorTonePlan().sampleRate);
    // setValues updates the name when some value differs from the initial ones, which need not
    // happen here, so it is set outright.
    state_->shownPreset = state_->presetLabel();
}

Editor::~Editor() {
    // A gesture left open would leave the host recording.
    if (state_->drag.active) {
        state_->host.endEdit(state_->drag.index);
    }
}

// This also returns the editor to its default size at the new scale, dropping any size set by
// resize.
void Editor::setScale(double scale) {
    state_->scale = usableScale(scale);
    state_->setSize(static_cast<int>(std::lround(kDefaultWidth * state_->scale)),
                    static_cast<int>(std::lround(kDefaultHeight * state_->scale)));
}

double Editor::scale() const {
    return state_->scale;
}

void Editor::resize(int width, int height) {
    State& st = *state_;
    const int minW = static_cast<int>(std::lround(kMinimumWidth * st.scale));
    const int minH = static_cast<int>(std::lround(kMinimumHeight * st.scale));
    // The sizes are compared after clamping, so repeated requests below the minimum do not rebuild
    // the buffer and repaint everything.
    if (std::clamp(width, minW, kLargestSide) != st.buffer.width ||
        std::clamp(height, minH, kLargestSide) != st.buffer.height) {
        st.setSize(width, height);
    }
}

int Editor::width() const {
    return state_->buffer.width;
}
int Editor::height() const {
    return state_->buffer.height;
}

namespace {

// Returns -1 between the controls, which setFocus takes as no focus.
int controlAt(const Layout& l, int x, int y) {
    for (int i = 0; i < kParameterCount; ++i) {
        if (l.controls[i].cell.contains(x, y)) {
            return i;
        }
    }
    return -1;
}

// A value the host may send as the editor's starting point (NaN reads as 0, as the engine
// reads it), or one worked out from it, within 0 to 1.
double withinRange(double value) {
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

// One whole gesture: begin, the value, end.
void sendGesture(Editor::State& st, int index, double value) {
    const auto v = static_cast<float>(withinRange(value));
    st.host.beginEdit(index);
    st.host.performEdit(index, v);
    st.host.endEdit(index);
    // The editor's own copy is updated at once, so the change shows without waiting for the next
    // idle call to read it back from the host.
    ParameterValues next = st.values;
    next[index] = v;
    st.setValues(next);
}

void endDrag(Editor::State& st) {
    // Calling this with no drag open does nothing, so press, release and loss of focus can all
    // call it. The flag is cleared before the host is told, so a call back into the editor from
    // there cannot end the gesture twice.
    if (st.drag.active) {
        st.drag.active = false;
        st.host.endEdit(st.drag.index);
    }
}

void setFocus(Editor::State& st, int index) {
    if (st.focus != index) {
        // Both the cell losing the focus and the one gaining it need a repaint.
        if (st.focus >= 0) {
            st.invalidateControl(st.focus);
        }
        st.focus = index;
        if (index >= 0) {
            st.invalidateControl(index);
        }
    }
}

void openMenu(Editor::State& st, bool open) {
    if (st.menuOpen != open) {
        st.menuOpen = open;
        st.invalidate(st.layout.presetMenu);
        st.invalidate(st.layout.presetButton);
    }
}

void choosePreset(Editor::State& st, int row) {
    // A click on the menu's padding gives a row of -1 or one past the end; neither may index the
    // table.
    if (row < 0 || row >= presetCount()) {
        return;
    }
    const FactoryPreset& p = kFactoryPresets[static_cast<std::size_t>(row)];
    // The host gets one complete gesture per parameter, while the editor's copy changes in a
    // single step afterwards.
    for (int i = 0; i < kParameterCount; ++i) {
        st.host.beginEdit(i);
        st.host.performEdit(i, p.values[i]);
        st.host.endEdit(i);
    }
    st.setValues(p.values);
    openMenu(st, false);
}

// A fresh field shows text that the first typed character replaces; otherwise typing adds to the
// text given.
void openField(Editor::State& st, int index, const std::string& start, bool fresh) {
    st.field.open = true;
    st.field.index = index;
    st.field.fresh = fresh;
    st.field.error = false;
    st.field.text = start;
    setFocus(st, index);
    // setFocus marks nothing when the control already has the focus, so the cell is marked here as
    // well.
    st.invalidateControl(index);
}

void closeField(Editor::State& st) {
    if (st.field.open) {
        st.field.open = false;
        st.invalidateControl(st.field.index);
    }
}

// The typed text through the core's parser: a value outside 0 to 1 is taken to the nearest
// end; anything the parser refuses, or NaN, leaves the field open and marked.
bool commitField(Editor::State& st) {
    float value = 0.0f;
    if (!parseParameterValue(st.field.text.c_str(), &value) || std::isnan(value)) {
        st.field.error = true;
        st.field.fresh = false;
        st.invalidateControl(st.field.index);
        return false;
    }
    const int index = st.field.index;
    closeField(st);
    sendGesture(st, index, value);
    return true;
}

std::string displayText(float value) {
    // The extra character is for the terminating zero.
    char text[kDisplayTextChars + 1] = {};
    formatParameterValue(value, text, kDisplayTextChars + 1);
    return text;
}

void takeMeters(Editor::State& st) {
    const PeakMeters::Peaks p = st.meters->take();
    const float peaks[4] = {p.in[0], p.in[1], p.out[0], p.out[1]};
    for (int c = 0; c < 4; ++c) {
        // A higher peak shows at once and a lower one lets the bar sink: from 0.5 with silence
        // after it, the level goes to 0.425, then 0.361. The floor below ends the decay at exactly
        // zero.
        const float fallen = st.meterLevel[c] * kMeterFall;
        st.meterLevel[c] = std::max(std::isnan(peaks[c]) ? 0.0f : peaks[c], fallen);
        if (st.meterLevel[c] < 1e-6f) {
            st.meterLevel[c] = 0.0f;
        }
        // The clip mark stays until the meters are clicked. A NaN peak fails the comparison and
        // does not set it.
        if (peaks[c] >= 1.0f && !st.clipped[c]) {
            st.clipped[c] = true;
            st.invalidate(st.layout.meters);
        }
        // Levels are compared as bar lengths in pixels, so a change too small to see costs no
        // repaint.
        const int pixels = st.meterBarPixels(c);
        if (pixels != st.meterPixels[c]) {
            st.meterPixels[c] = pixels;
            st.invalidate(st.layout.meters);
        }
    }
}

void showCurves(Editor::State& st, Curves&& curves) {
    st.curves = std::move(curves);
    st.curvesShown = true;
    st.invalidate(st.layout.response);
    st.invalidate(st.layout.transfer);
}

} // namespace

void Editor::pointerPress(int x, int y, int button, unsigned mods, uint32_t timeMs) {
    State& st = *state_;
    (void)mods;
    endDrag(st); // a press without the release of the last one
    // Other buttons do no more than end a drag.
    if (button != 1) {
        return;
    }
    const Layout& l = st.layout;
    if (st.field.open) {
        if (l.controls[st.field.index].value.contains(x, y)) {
            return;
        }
        // Text the parser refuses is dropped here, and the click still goes on to act on what lies
        // under it.
        if (!commitField(st)) {
            closeField(st);
        }
    }
    if (st.menuOpen) {
        const Box& m = l.presetMenu;
        if (m.contains(x, y)) {
            // The rows start 4 units below the menu's top. At scale 1, with the top at 40 and rows
            // of 20, y = 70 gives 26 / 20, row 1. A y of 42 gives -0.1, which floor makes -1;
            // plain truncation would pick row 0.
            const int row =
                static_cast<int>(std::floor((y - m.y - 4 * l.scale) / l.presetRowHeight));
            choosePreset(st, row);
        }
        // With the menu open, any left click closes it and goes no further, even one on a control.
        openMenu(st, false);
        return;
    }
    if (l.presetButton.contains(x, y)) {
        openMenu(st, true);
        return;
    }
    if (l.meters.contains(x, y)) {
        st.clipped = {};
        st.invalidate(l.meters);
        return;
    }
    const int index = controlAt(l, x, y);
    setFocus(st, index);
    if (index < 0) {
        st.lastClick.valid = false;
        return;
    }
    if (l.controls[index].value.contains(x, y)) {
        openField(st, index, displayText(st.values[index]), true);
        st.lastClick.valid = false;
        return;
    }
    const State::Click& last = st.lastClick;
    const int near = static_cast<int>(std::lround(4 * l.scale));
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
    // 0x10 is 32 ms.
    if (last.valid && last.index == index && timeMs - last.timeMs <= kDoubleClickMs &&
        std::abs(x - last.x) <= near && std::abs(y - last.y) <= near) {
        // Forgetting the click makes a quick third press start a drag instead of a second reset.
        st.lastClick.valid = false;
        sendGesture(st, index, kParameterTable[index].defaultValue);
        return;
    }
    st.lastClick = {true, index, x, y, timeMs};
    // The gesture opened here is closed by endDrag, so the drag must be marked active before
    // anything can end it.
    st.drag = {true, index, y, withinRange(st.values[index])};
    st.host.beginEdit(index);
}

void Editor::pointerMove(int x, int y, unsigned mods) {
    State& st = *state_;
    if (st.menuOpen) {
        const Box& m = st.layout.presetMenu;
        if (m.contains(x, y)) {
            const int row = static_cast<int>(
                std::floor((y - m.y - 4 * st.layout.scale) / st.layout.presetRowHeight));
            // Leaving the menu keeps the last row marked, and the arrow keys go on from there.
            if (row >= 0 && row < presetCount() && row != st.menuRow) {
                st.menuRow = row;
                st.invalidate(m);
            }
        }
        return;
    }
    if (!st.drag.active) {
        return;
    }
    // At scale 2 with Shift, the full range takes 200 * 2 * 10 = 4000 pixels.
    const double pixels = kDragPixelsPerRange * st.scale * ((mods & kModShift) ? kFineFactor : 1.0);
    // Movement is taken from the last position, not from the press, so pressing Shift midway
    // changes the speed without a jump. Moving up lowers y, hence the minus below: 40 pixels up at
    // scale 1 adds 0.2.
    const int dy = y - st.drag.lastY;
    st.drag.lastY = y;
    const double next = std::clamp(st.drag.value - dy / pixels, 0.0, 1.0);
    const int index = st.drag.index;
    // The drag keeps its own value in double, so fine steps add up without float rounding. Being
    // clamped, it answers at once when the pointer turns back after passing an end.
    st.drag.value = next;
    const auto v = static_cast<float>(next);
    if (!sameBits(v, st.values[index])) {
        st.host.performEdit(index, v);
        ParameterValues values = st.values;
        values[index] = v;
        st.setValues(values);
    }
}

void Editor::pointerRelease(int, int, int button, unsigned) {
    if (button == 1) {
        endDrag(*state_);
    }
}

void Editor::wheel(int x, int y, float steps, unsigned mods) {
    State& st = *state_;
    // A wheel turn sends a whole gesture, which must not fall inside the one a drag holds open.
    if (!std::isfinite(steps) || steps == 0.0f || st.drag.active || st.menuOpen) {
        return;
    }
    const int index = controlAt(st.layout, x, y);
    if (index < 0 || (st.field.open && st.field.index == index)) {
        return;
    }
    // Three steps move the value by 0.06, or by 0.006 with Shift.
    const double step = kWheelStep / ((mods & kModShift) ? kFineFactor : 1.0);
    const double clampedSteps = std::clamp(static_cast<double>(steps), -100.0, 100.0);
    sendGesture(st, index, st.values[index] + clampedSteps * step);
}

namespace {
bool fieldKey(Editor::State& st, EditorKey key, char32_t character) {
    Editor::State::Field& f = st.field;
    switch (key) {
    case EditorKey::Enter:
        commitField(st);
        return true;
    case EditorKey::Escape:
        closeField(st);
        return true;
    case EditorKey::Backspace:
        // Fresh text counts as selected, so one Backspace clears it all.
        if (f.fresh) {
            f.text.clear();
        } else if (!f.text.empty()) {
            f.text.pop_back();
        }
        break;
    case EditorKey::Delete:
        f.text.clear();
        break;
    case EditorKey::Character:
        // The parser reads plain ASCII; anything else cannot be part of a value.
        if (character < 0x20 || character > 0x7e) {
            return true;
        }
        if (f.fresh) {
            f.text.clear();
        }
        if (f.text.size() < kLongestTypedText) {
            f.text.push_back(static_cast<char>(character));
        }
        break;
    default:
        return true; // the field keeps the keys while it is open
    }
    // Any edit takes away the error mark and makes the text the user's own, to be added to from
    // now on.
    f.fresh = false;
    f.error = false;
    st.invalidateControl(f.index);
    return true;
}

bool menuKey(Editor::State& st, EditorKey key) {
    switch (key) {
    case EditorKey::Up:
        // Adding the count less one steps back without going negative: with 5 presets, row 0 goes
        // to (0 + 4) % 5 = 4.
        st.menuRow = (st.menuRow + presetCount() - 1) % presetCount();
        break;
    case EditorKey::Down:
        st.menuRow = (st.menuRow + 1) % presetCount();
        break;
    case EditorKey::Enter:
        choosePreset(st, st.menuRow);
        return true;
    case EditorKey::Escape:
        openMenu(st, false);
        return true;
    default:
        // Unused keys are reported as not taken, and the menu stays open.
        return false;
    }
    st.invalidate(st.layout.presetMenu);
    return true;
}

bool controlKey(Editor::State& st, EditorKey key, char32_t character, unsigned mods) {
    // The caller has checked that a control has the focus; -1 would index outside the values.
    const int i = st.focus;
    const double fine = (mods & kModShift) ? kFineFactor : 1.0;
    const double v = st.values[i];
    switch (key) {
    case EditorKey::Left:
    case EditorKey::Down:
        // Steps past either end are sent as the end itself, since sendGesture clamps.
        sendGesture(st, i, v - kKeyStep / fine);
        return true;
    case EditorKey::Right:
    case EditorKey::Up:
        sendGesture(st, i, v + kKeyStep / fine);
        return true;
    case EditorKey::PageDown:
        sendGesture(st, i, v - kPageStep);
        return true;
    case EditorKey::PageUp:
        sendGesture(st, i, v + kPageStep);
        return true;
    case EditorKey::Home:
        sendGesture(st, i, 0.0);
        return true;
    case EditorKey::End:
        sendGesture(st, i, 1.0);
        return true;
    case EditorKey::Enter:
        openField(st, i, displayText(st.values[i]), true);
        return true;
    case EditorKey::Escape:
        setFocus(st, -1);
        return true;
    case EditorKey::Character:
        // Typing a number on a focused control starts the field with it.
        if ((character >= '0' && character <= '9') || character == '.' || character == '-') {
            openField(st, i, std::string(1, static_cast<char>(character)), false);
            return true;
        }
        return false;
    default:
        return false;
    }
}
} // namespace

bool Editor::key(EditorKey key, char32_t character, unsigned mods) {
    State& st = *state_;
    if (st.field.open) {
        return fieldKey(st, key, character);
    }
    if (st.menuOpen) {
        return menuKey(st, key);
    }
    if ((mods & (kModControl | kModAlt)) != 0) {
        return false; // the host's shortcuts
    }
    if (key == EditorKey::Tab) {
        // Through the controls in the order they stand.
        const auto* at = std::find(kControlOrder.begin(), kControlOrder.end(), st.focus);
        // With no focus the position is -1, so Tab goes to the first control and Shift+Tab to the
        // last.
        int pos = at == kControlOrder.end() ? -1 : static_cast<int>(at - kControlOrder.begin());
        pos = (mods & kModShift) ? (pos <= 0 ? kParameterCount - 1 : pos - 1)
                                 : (pos + 1) % kParameterCount;
        setFocus(st, kControlOrder[static_cast<std::size_t>(pos)]);
        return true;
    }
    if (st.focus < 0) {
        return false;
    }
    return controlKey(st, key, character, mods);
}

void Editor::focusLost() {
    State& st = *state_;
    endDrag(st);
    // Half-typed text is dropped, not sent to the host.
    closeField(st);
    openMenu(st, false);
}

void Editor::idle() {
    State& st = *state_;
    ParameterValues v{};
    for (int i = 0; i < kParameterCount; ++i) {
        v[i] = st.host.parameterValue(i);
    }
    // The host's values win: automation or a loaded project shows up here.
    st.setValues(v);
    if (st.meters != nullptr) {
        takeMeters(st);
    }
    if (st.worker) {
        Curves measured;
        // Curves for a setting that has since changed are taken out and dropped.
        if (st.worker->take(measured) && measured.values == st.values) {
            showCurves(st, std::move(measured));
        }
    }
    if (!st.curvesShown || st.curves.values != st.values) {
        if (!st.worker) {
            st.worker = std::make_unique<CurveWorker>();
        }
        // While the wanted curves are being measured, idle must not ask again: each request
        // cancels the run under way, and none would ever finish.
        if (!st.worker->requested(st.values)) {
            st.worker->request(st.values);
        }
    }
}

bool Editor::draw() {
    State& st = *state_;
    // Cleared even when nothing is drawn, so changedRect speaks for the latest call alone.
    st.changed = {};
    if (st.dirty.empty()) {
        return false;
    }
    Canvas canvas(st.buffer, st.dirty.front());
    for (const PixelRect& r : st.dirty) {
        canvas.setClip(r);
        // The whole editor is painted once per rectangle, with the clip holding back the pixels
        // outside it.
        st.paint(canvas);
        // Rectangles lying apart give a union that also covers pixels which were not repainted.
        st.changed = unite(st.changed, r);
    }
    st.dirty.clear();
    return true;
}

PixelRect Editor::changedRect() const {
    return state_->changed;
}
const PixelBuffer& Editor::pixels() const {
    return state_->buffer;
}

void Editor::computeCurvesNow() {
    // Runs without the worker or a cancel flag, so the caller waits until both curves are done.
    showCurves(*state_, measureCurves(state_->values));
}

} // namespace larkvane::editor
