// The hiss table of docs/sound.md: what ten seconds of digital silence come out as, Compres by
// Compres (the near-silence noise that the compressor stages raise into hiss). The page's demo
// figures are GuideFiguresTest's.

#include "GuidePages.h"
#include "ToolHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <vector>

namespace tooltest {
namespace {

struct HissCase {
    const char* name;
    float compres;
    int sampleRate;
    double peakDb; // of the float samples, both channels
    double rmsDb;
};

const HissCase kHissCases[] = {HissCase{"Compres0", 0.0f, 44100, -150.1, -162.9},
                               HissCase{"Compres03", 0.3f, 44100, -150.1, -162.9},
                               HissCase{"Compres04", 0.4f, 44100, -148.0, -160.6},
                               HissCase{"Compres05", 0.5f, 44100, -144.3, -156.7},
                               HissCase{"Default", 0.6f, 44100, -134.1, -146.2},
                               HissCase{"Compres07", 0.7f, 44100, -117.3, -129.2},
                               HissCase{"Compres08", 0.8f, 44100, -73.0, -86.4},
                               HissCase{"Compres09", 0.9f, 44100, -5.7, -20.2},
                               HissCase{"Compres095", 0.95f, 44100, 1.9, -6.8},
                               HissCase{"Compres1", 1.0f, 44100, 1.9, -6.4},
                               HissCase{"Compres09At48k", 0.9f, 48000, -7.3, -20.9},
                               HissCase{"Compres1At48k", 1.0f, 48000, 2.0, -6.9}};

class SilenceHiss : public ::testing::TestWithParam<HissCase> {};

TEST_P(SilenceHiss, IsTheGuidesFigureOnBothPaths) {
    const HissCase& c = GetParam();
    Audio silence;
    silence.sampleRate = c.sampleRate;
    silence.channels = 2;
    silence.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    silence.samples.assign(std::size_t{2} * 10 * static_cast<std::size_t>(c.sampleRate), 0.0);
    for (const bool doublePath : {false, true}) {
        SCOPED_TRACE(doublePath ? "64-bit path" : "32-bit path");
        Reference how;
        how.doublePath = doublePath;
        how.configure = [&c](larkvane::host::PluginHost& plugin) {
            plugin.setParameter(plugin.findParameter("Compres"), c.compres);
        };
        const std::vector<double> out = renderThroughModule(silence, how);
        double peak = 0.0, energy = 0.0;
        for (const double v : out) {
            peak = std::max(peak, std::fabs(v));
            energy += v * v;
        }
        const double rms = std::sqrt(energy / static_cast<double>(out.size()));
        EXPECT_NEAR(20.0 * std::log10(peak), c.peakDb, 0.05);
        EXPECT_NEAR(20.0 * std::log10(rms), c.rmsDb, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Guide, SilenceHiss, ::testing::ValuesIn(kHissCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The column of `value` in a header row: a cell that is the value, begins with it ("0.6
// (default)") or ends a range with it ("0 to 0.3").
std::size_t columnOf(const std::vector<std::string>& header, const std::string& value) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string& cell = header[i];
        const std::string tail = " " + value;
        if (cell == value || cell.rfind(value + " ", 0) == 0 ||
            (cell.size() > tail.size() &&
             cell.compare(cell.size() - tail.size(), tail.size(), tail) == 0)) {
            return i;
        }
    }
    return std::string::npos;
}

std::string shortest(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The figures measured above are the ones the sound page's hiss table shows, so the page cannot
// keep a figure the plug-in no longer gives.
TEST(SoundPage, ShowsTheFiguresMeasuredHere) {
    const std::string page = pageText("docs/sound.md");
    // The parameter table has a Compres row too; the hiss table is the one after its heading.
    const std::size_t hissSection = page.find("The hiss at high Compres");
    ASSERT_NE(hissSection, std::string::npos) << "docs/sound.md has no section on the hiss";
    const std::string hiss = page.substr(hissSection);
    const std::vector<std::string> compres = tableRow(hiss, "Compres");
    const std::vector<std::string> peak = tableRow(hiss, "peak (dBFS)");
    const std::vector<std::string> rms = tableRow(hiss, "RMS (dBFS)");
    ASSERT_FALSE(compres.empty()) << "no Compres row in docs/sound.md";
    for (const HissCase& c : kHissCases) {
        SCOPED_TRACE(c.name);
        if (c.sampleRate != 44100) {
            EXPECT_NE(hiss.find(asPrinted(c.rmsDb, 1)), std::string::npos);
            continue;
        }
        const std::size_t column = columnOf(compres, shortest(c.compres));
        ASSERT_LT(column, peak.size());
        ASSERT_LT(column, rms.size());
        EXPECT_EQ(peak[column], asPrinted(c.peakDb, 1));
        EXPECT_EQ(rms[column], asPrinted(c.rmsDb, 1));
    }
}

} // namespace
} // namespace tooltest
