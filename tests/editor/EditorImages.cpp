/*
 * Builds the fixed list of editor scenes, renders a scene to a pixel buffer and counts the pixels
 * in which two buffers differ. Rendering gives every scene a new host, meters and editor, so
 * nothing carries over from one scene to the next. The order is fixed: host values, editor, peaks,
 * curves, idle, then the scene's own clicks or keys, and one draw.
 */
#include "EditorImages.h"

#include "core/FactoryPresets.h"
#include "core/PeakMeters.h"

#include <algorithm>
#include <vector>

namespace larkvane::editor::test {

namespace {
void heavy(FakeHost& host) {
    host.values = kFactoryPresets[2].values;
}

// Peaks that light the output's clip marks and leave the input well below.
void feedMeters(PeakMeters& meters) {
    // One array serves both channels, so left and right get equal peaks: 0.25 in and 1.2 out.
    const std::vector<float> in = {0.05f, -0.25f};
    const std::vector<float> out = {1.2f, -0.6f};
    meters.record(in.data(), in.data(), out.data(), out.data(), 2);
}
} // namespace

const std::vector<ImageCase>& imageCases() {
    static const std::vector<ImageCase> cases = {
        {"defaults", 1.0, [](FakeHost&) {}, [](Editor&) {}},
        {"heavy", 1.0, heavy, [](Editor&) {}},
        {"defaults-scale2", 2.0, [](FakeHost&) {}, [](Editor&) {}},
        {"preset-list", 1.0, [](FakeHost&) {},
         [](Editor& e) {
             e.pointerPress(600, 17, 1, 0, 1000); // the preset button
             e.pointerRelease(600, 17, 1, 0);
         }},
        {"typing", 1.0, heavy,
         [](Editor& e) {
             // Output's value, then "0.25" typed over it.
             e.pointerPress(683, 391, 1, 0, 1000);
             e.pointerRelease(683, 391, 1, 0);
             for (const char c : std::string("0.25")) {
                 e.key(EditorKey::Character, static_cast<char32_t>(c), 0);
             }
         }},
    };
    return cases;
}

PixelBuffer renderCase(const ImageCase& c) {
    FakeHost host;
    // Runs before the editor is constructed, so the editor starts from the scene's values.
    c.setting(host);
    PeakMeters meters;
    Editor editor(host, &meters, c.scale);
    feedMeters(meters);
    editor.computeCurvesNow();
    editor.idle(); // the meters
    c.action(editor);
    editor.draw();
    return editor.pixels();
}

std::size_t differingPixels(const PixelBuffer& a, const PixelBuffer& b) {
    // This return also keeps the loop below from indexing past the end of the smaller buffer.
    if (a.width != b.width || a.height != b.height) {
        return std::max(a.pixels.size(), b.pixels.size());
    }
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        // The mask drops the top byte: 0xff102030 and 0x00102030 count as equal.
        n += (a.pixels[i] & 0xffffffu) != (b.pixels[i] & 0xffffffu) ? 1 : 0;
    }
    return n;
}

} // namespace larkvane::editor::test
