// The editor's own input: random pointer, wheel and key events, sizes, scales and typed text,
// with idle and draw among them. Invariants: gestures come whole and never nest, every value
// sent lies in 0..1, the image is always width x height and what a draw reports changed lies
// inside it.
#include "Invariant.h"
#include "core/FactoryPresets.h"
#include "core/PeakMeters.h"
#include "editor/Editor.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace larkvane;
using namespace larkvane::editor;

// A host that holds the parameter values and checks the order of the editor's calls. "open" is the
// index of the parameter whose gesture is running, or -1 when there is none.
class CheckingHost : public EditorHost {
  public:
    std::array<float, kParameterCount> values = tableDefaults();
    int open = -1;

    float parameterValue(int index) const override {
        fuzzcheck::require(index >= 0 && index < kParameterCount, "value asked of no parameter");
        return values[static_cast<std::size_t>(index)];
    }
    void beginEdit(int index) override {
        fuzzcheck::require(open == -1, "a gesture begun inside another");
        fuzzcheck::require(index >= 0 && index < kParameterCount, "a gesture on no parameter");
        open = index;
    }
    void performEdit(int index, float value) override {
        fuzzcheck::require(open == index, "a value outside its gesture");
        // NaN fails both comparisons, so it is refused as well. That matters because the host's
        // own value may be NaN, and the editor must not send it back.
        fuzzcheck::require(value >= 0.0f && value <= 1.0f, "a value outside 0..1");
        values[static_cast<std::size_t>(index)] = value;
    }
    void endEdit(int index) override {
        fuzzcheck::require(open == index, "an end without its begin");
        open = -1;
    }
};

// Keys are drawn as an index into this table, so the editor gets only real enumerators.
constexpr EditorKey kKeys[] = {EditorKey::Other,    EditorKey::Left,   EditorKey::Right,
                               EditorKey::Up,       EditorKey::Down,   EditorKey::PageUp,
                               EditorKey::PageDown, EditorKey::Home,   EditorKey::End,
                               EditorKey::Enter,    EditorKey::Escape, EditorKey::Backspace,
                               EditorKey::Delete,   EditorKey::Tab,    EditorKey::Character};

// Meant for the moment after a draw, when the image must match the editor's current size.
void checkImage(const Editor& editor) {
    const PixelBuffer& image = editor.pixels();
    fuzzcheck::require(image.width == editor.width() && image.height == editor.height(),
                       "the image is not the editor's size");
    // The width is widened before the multiplication, so the product is not formed in int.
    fuzzcheck::require(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height,
                       "the image holds the wrong number of pixels");
    const PixelRect c = editor.changedRect();
    // An empty rectangle passes wherever it lies. Otherwise the right and bottom edges may touch
    // the border: in an image 800 wide, x 700 with width 100 is allowed and width 101 is not.
    fuzzcheck::require(c.empty() || (c.x >= 0 && c.y >= 0 && c.x + c.width <= image.width &&
                                     c.y + c.height <= image.height),
                       "the changed rectangle leaves the image");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    CheckingHost host;
    PeakMeters meters;
    // The fourth scale may be any finite double, zero and negative ones included. It is drawn
    // once, so the constructor and later setScale calls share it.
    const double scales[] = {1.0, 1.5, 2.0, data.ConsumeFloatingPoint<double>()};
    {
        // The inner block destroys the editor while the host and the meters still exist, and
        // before the last check looks for an open gesture.
        Editor editor(host, data.ConsumeBool() ? &meters : nullptr,
                      scales[data.ConsumeIntegralInRange<int>(0, 3)]);
        // Only moves forward, and only on a press. A step of 0 is possible, so two presses can
        // carry the same time; 200 events add at most 200000, far from wrapping.
        uint32_t clock = 0;
        for (int event = 0; event < 200 && data.remaining_bytes() > 0; ++event) {
            // Positions go below 0 and may fall outside the image, as when the pointer is dragged
            // out of the window.
            const int x = data.ConsumeIntegralInRange<int>(-50, 1600);
            const int y = data.ConsumeIntegralInRange<int>(-50, 1000);
            const unsigned mods = data.ConsumeIntegralInRange<unsigned>(0, 7);
            switch (data.ConsumeIntegralInRange<int>(0, 12)) {
            case 0:
                clock += data.ConsumeIntegralInRange<uint32_t>(0, 1000);
                editor.pointerPress(x, y, data.ConsumeIntegralInRange<int>(0, 5), mods, clock);
                break;
            case 1:
                editor.pointerMove(x, y, mods);
                break;
            case 2:
                editor.pointerRelease(x, y, data.ConsumeIntegralInRange<int>(0, 5), mods);
                break;
            case 3:
                editor.wheel(x, y, data.ConsumeFloatingPoint<float>(), mods);
                break;
            case 4: {
                const EditorKey key = kKeys[data.ConsumeIntegralInRange<std::size_t>(
                    0, sizeof kKeys / sizeof kKeys[0] - 1)];
                // The character is drawn for any key, so keys other than Character arrive with one
                // too, and it need not be a valid code point.
                editor.key(key, data.ConsumeIntegral<char32_t>(), mods);
                break;
            }
            case 5:
                // Typed text, a character at a time, as a window system delivers it.
                for (const char c : data.ConsumeRandomLengthString(32)) {
                    // char may be signed: without the cast the byte 0xE9 could turn into a huge
                    // char32_t instead of 233.
                    editor.key(EditorKey::Character, static_cast<unsigned char>(c), 0);
                }
                break;
            case 6:
                // Zero and negative sizes are included; the checks after the next draw must hold
                // for whatever size the editor then reports.
                editor.resize(data.ConsumeIntegralInRange<int>(-10, 2000),
                              data.ConsumeIntegralInRange<int>(-10, 1200));
                break;
            case 7:
                editor.setScale(scales[data.ConsumeIntegralInRange<int>(0, 3)]);
                break;
            case 8: {
                // The host's own changes, automation among them, values no host should send too.
                const int index = data.ConsumeIntegralInRange<int>(0, kParameterCount - 1);
                // Written straight into the host, outside any gesture and without a call to the
                // editor, which finds the new value only when it next asks for it.
                host.values[static_cast<std::size_t>(index)] =
                    data.ConsumeBool() ? std::numeric_limits<float>::quiet_NaN()
                                       : data.ConsumeFloatingPoint<float>();
                break;
            }
            case 9: {
                const float block[2] = {data.ConsumeFloatingPoint<float>(),
                                        data.ConsumeFloatingPoint<float>()};
                meters.record(block, block + 1, block, block + 1, 1);
                break;
            }
            case 10:
                editor.focusLost();
                break;
            case 11:
                editor.idle();
                break;
            default:
                editor.draw();
                // Only draws are followed by this check, so the other events need not bring the
                // image up to date themselves.
                checkImage(editor);
                break;
            }
        }
        // Covers the events since the last draw, for instance a resize that came at the very end.
        editor.draw();
        checkImage(editor);
    }
    // A press may come without its release, so the editor has to end a running gesture by the time
    // it is destroyed.
    fuzzcheck::require(host.open == -1, "a gesture left open when the editor closed");
    return 0;
}
