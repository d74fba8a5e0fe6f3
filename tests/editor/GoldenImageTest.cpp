// The editor's image, bit for bit, against the PNGs in tests/editor/golden/. After a change
// that is meant to change the image, redraw them (and look at them before committing):
//   LARKVANE_UPDATE_GOLDENS=1 build/tests/editor/larkvane_editor_tests
//   --gtest_filter='*EditorGolden*'
#include "EditorImages.h"
#include "tools/png/PngFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace larkvane::editor::test {
namespace {

std::string goldenPath(const std::string& name) {
    return std::string(LARKVANE_GOLDEN_DIR) + "/" + name + ".png";
}

bool updating() {
    const char* update = std::getenv("LARKVANE_UPDATE_GOLDENS");
    return update != nullptr && std::string(update) == "1";
}

class EditorGolden : public ::testing::TestWithParam<ImageCase> {};

TEST_P(EditorGolden, ImageIsTheGoldenOne) {
    const ImageCase& c = GetParam();
    const PixelBuffer image = renderCase(c);
    if (updating()) {
        ASSERT_TRUE(png::writePng(goldenPath(c.name), image)) << goldenPath(c.name);
        return;
    }
    PixelBuffer golden;
    ASSERT_TRUE(png::readPng(goldenPath(c.name), golden)) << "no golden " << goldenPath(c.name);
    EXPECT_EQ(golden.width, image.width);
    EXPECT_EQ(golden.height, image.height);
    EXPECT_EQ(differingPixels(golden, image), 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorGolden, ::testing::ValuesIn(imageCases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 ch = ch == '-' ? '_' : ch;
                             }
                             return name;
                         });

// The comparison is bit for bit: a single pixel off by one in one channel fails it.
TEST(EditorGoldenComparison, OneChangedPixelFails) {
    const ImageCase& c = imageCases().front();
    PixelBuffer golden;
    ASSERT_TRUE(png::readPng(goldenPath(c.name), golden));
    PixelBuffer image = renderCase(c);
    ASSERT_EQ(differingPixels(golden, image), 0u);
    image.pixels[image.pixels.size() / 2 + 17] ^= 0x000001u;
    EXPECT_EQ(differingPixels(golden, image), 1u);
    // And what the writer wrote reads back the same, so a golden holds exactly what was drawn.
    const std::string written = std::string(LARKVANE_TEST_OUT) + "/changed.png";
    ASSERT_TRUE(png::writePng(written, image));
    PixelBuffer back;
    ASSERT_TRUE(png::readPng(written, back));
    EXPECT_EQ(differingPixels(back, image), 0u);
    EXPECT_EQ(differingPixels(back, golden), 1u);
}

} // namespace
} // namespace larkvane::editor::test
