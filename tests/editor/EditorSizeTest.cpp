/*
 * Checks how the editor sizes its image and what it reports as repainted. Construction and resize
 * decide the size, draw tells whether anything was painted, and changedRect gives the area of that
 * paint. A resize ties them together: it drops the pending area and makes the next draw cover the
 * whole image.
 */
#include "FakeHost.h"
#include "editor/Editor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace larkvane::editor {
namespace {

TEST(EditorSize, OpensAtTheDefaultSizeOfItsScaleAndKeepsTheMinimum) {
    test::FakeHost host;
    struct Case {
        double scale;
        int width, height;
    };
    // The size is 720 by 420 times the scale, so 1.5 gives 1080 by 630. The scales 0, -3 and 100
    // fall back to 1 and are not clamped to the nearest usable one.
    for (const Case c : {Case{1.0, 720, 420}, Case{1.5, 1080, 630}, Case{2.0, 1440, 840},
                         Case{0.0, 720, 420}, Case{-3.0, 720, 420}, Case{100.0, 720, 420}}) {
        Editor editor(host, nullptr, c.scale);
        EXPECT_EQ(editor.width(), c.width) << c.scale;
        EXPECT_EQ(editor.height(), c.height) << c.scale;
        EXPECT_EQ(editor.pixels().pixels.size(), static_cast<std::size_t>(c.width) * c.height);
    }
    Editor editor(host, nullptr, 2.0);
    // Sizes are in image pixels, so the minimum doubles at scale 2.
    editor.resize(10, -4);
    EXPECT_EQ(editor.width(), Editor::kMinimumWidth * 2);
    EXPECT_EQ(editor.height(), Editor::kMinimumHeight * 2);
    // Width is capped at 8192 while the height of 2000 passes through, as each side is limited by
    // itself.
    editor.resize(1 << 30, 2000);
    EXPECT_EQ(editor.width(), 8192);
    EXPECT_EQ(editor.height(), 2000);
    EXPECT_TRUE(editor.draw());
    EXPECT_EQ(editor.pixels().pixels.size(), static_cast<std::size_t>(8192) * 2000);
}

TEST(EditorSize, DrawsOnlyWhenSomethingChanged) {
    test::FakeHost host;
    Editor editor(host, nullptr);
    editor.idle();
    ASSERT_TRUE(editor.draw());
    const PixelRect all = editor.changedRect();
    EXPECT_EQ(all.width, 720);
    EXPECT_EQ(all.height, 420);
    // Text and shapes: far more than one colour.
    const auto& px = editor.pixels().pixels;
    // The first pixel stands for the background.
    EXPECT_GT(std::count_if(px.begin(), px.end(), [&](uint32_t p) { return p != px[0]; }), 500);
    editor.idle();
    EXPECT_FALSE(editor.draw());
    EXPECT_TRUE(editor.changedRect().empty());
}

// What was marked on the old size must not be reported on the new, smaller one.
TEST(EditorSize, AfterAResizeTheChangedRectangleLiesInTheNewImage) {
    test::FakeHost host;
    Editor editor(host, nullptr, 2.0);
    editor.draw();
    // With x at 1300, this mark lies beyond the new width of 1200.
    editor.wheel(1300, 700, 1.0f, 0); // a control near the far corner
    editor.resize(1200, 720);
    EXPECT_TRUE(editor.changedRect().empty());
    ASSERT_TRUE(editor.draw());
    const PixelRect c = editor.changedRect();
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.width, editor.width());
    EXPECT_EQ(c.height, editor.height());
}

} // namespace
} // namespace larkvane::editor
