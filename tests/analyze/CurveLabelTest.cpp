// What tells the curves of the analysis picture apart: their labels, colours and dashes, and the
// heading that names what was measured.
#include "tests/support/CaseName.h"
#include "tests/support/DefaultSetting.h"
#include "tools/analyze/PlotCaption.h"
#include "tools/analyze/PlotPrimitives.h"
#include "tools/analyze/SettingLabel.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <tuple>

namespace larkvane::analyze {
namespace {

// A named constant because begin() and end() below must come from the same object. It has to stay
// above kDefaults, since the two are initialised in the order they are written.
const ParameterValues kDefaultSetting = test::defaultSetting();
const std::vector<float> kDefaults(kDefaultSetting.begin(), kDefaultSetting.end());

// An assignment holds the name as typed, the parameter index and the value. The case name becomes
// part of the test's name, so it must be unique and made of letters, digits and underscores.
struct LabelCase {
    const char* name;
    std::vector<text::Assignment> assignments;
    std::string label;
};

// The case's name in test listings rather than its bytes.
using larkvane::test::operator<<;

class SettingLabelReads : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SettingLabelReads, AsTheSettingTheCurveIs) {
    EXPECT_EQ(settingLabel(GetParam().assignments, kDefaults), GetParam().label);
}

// The index, not the spelling, decides which assignments belong together: "hspeakr" and "HSpeakr"
// both carry 6, so the later one wins with its own spelling. A value that ends at the default
// drops out, and the rest are listed by index, whatever order they were typed in.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingLabelReads,
    ::testing::Values(
        LabelCase{"Nothing", {}, ""}, LabelCase{"OneChange", {{"hspeakr", 6, 0.2f}}, "hspeakr=0.2"},
        LabelCase{
            "LaterReplacesEarlier", {{"hspeakr", 6, 0.0f}, {"HSpeakr", 6, 0.1f}}, "HSpeakr=0.1"},
        LabelCase{"BackToTheDefault", {{"compres", 0, 0.9f}, {"compres", 0, 0.6f}}, ""},
        LabelCase{"TheDefaultValueTyped", {{"output", 9, 0.8f}}, ""},
        LabelCase{"InParameterOrder",
                  {{"lspeakr", 7, 0.6f}, {"compres", 0, 0.9f}, {"speed", 8, 0.3f}},
                  "compres=0.9,lspeakr=0.6,speed=0.3"},
        LabelCase{"OnlyTheChangedOnes",
                  {{"compres", 0, 0.9f}, {"mid", 3, 0.5f}, {"hspeakr", 6, 1.0f}},
                  "compres=0.9,hspeakr=1"},
        LabelCase{
            "ZeroAndSmallValues", {{"sub", 5, 0.0f}, {"high", 2, 0.0005f}}, "high=0.0005,sub=0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurveStyle, TenDistinctColoursThenTheSameDashed) {
    std::set<std::tuple<double, double, double>> colours;
    for (std::size_t i = 0; i < plot::kCurveColours; ++i) {
        const plot::Colour c = plot::colourOf(i);
        colours.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(colours.size(), 10u);

    // Nothing is drawn; the tiny surface only provides a context that can hold a dash pattern.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    cairo_t* cr = cairo_create(surface);
    const auto dashOf = [cr](std::size_t index) {
        // The pattern is set on the context and read back from it. An empty list means a solid
        // line.
        plot::setCurveDash(cr, index);
        std::vector<double> dashes(static_cast<std::size_t>(cairo_get_dash_count(cr)));
        cairo_get_dash(cr, dashes.data(), nullptr);
        return dashes;
    };
    std::set<std::vector<double>> patterns;
    for (std::size_t i = 0; i < 40; ++i) {
        const plot::Colour c = plot::colourOf(i);
        const plot::Colour first = plot::colourOf(i % 10);
        EXPECT_EQ(std::tie(c.r, c.g, c.b), std::tie(first.r, first.g, first.b));
        EXPECT_EQ(dashOf(i).empty(), i < 10) << i;
        // Integer division finds the first curve of the same ten: 37 / 10 * 10 = 30.
        EXPECT_EQ(dashOf(i), dashOf(i / 10 * 10)) << "one pattern for each ten";
        patterns.insert(dashOf(i));
    }
    // Solid and three dash patterns, each with ten colours, make forty different looks.
    EXPECT_EQ(patterns.size(), 4u) << "no two curves of the first forty look alike";
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(PictureHeading, NamesThePluginItsVersionTheModuleAndTheTool) {
    // Only the plug-in's name, its version number and the module are passed in, so pictureHeading
    // has to add the tool's name and version itself.
    EXPECT_EQ(pictureHeading("Larkvane", 1000, "larkvane.so"),
              "Larkvane, vendor version 1000, module larkvane.so, measured by larkvane-render " +
                  std::string(LARKVANE_VERSION));
}

} // namespace
} // namespace larkvane::analyze
