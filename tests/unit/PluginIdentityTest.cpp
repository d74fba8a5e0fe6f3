// The one version and what each format derives from it; the IDs saved work is found by.

#include "core/PluginIdentity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using larkvane::ProductVersion;

TEST(PluginIdentity, TheVersionIsTheBuildsVersion) {
    EXPECT_EQ(std::string(larkvane::kVersionText), LARKVANE_PROJECT_VERSION);
}

TEST(PluginIdentity, VersionTextsReadAsThreeNumbersOrNotAtAll) {
    struct Case {
        const char* text;
        ProductVersion version;
    };
    const Case cases[] = {
        {"1.0.0", {1, 0, 0}},      {"2.10.31", {2, 10, 31}},    {"1.0", {-1, -1, -1}},
        {"1.0.0.0", {-1, -1, -1}}, {"1..0", {-1, -1, -1}},      {".1.0", {-1, -1, -1}},
        {"1.0.", {-1, -1, -1}},    {"1.0.0-rc1", {-1, -1, -1}}, {"", {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        const ProductVersion v = larkvane::parseVersionText(c.text);
        EXPECT_EQ(v.major, c.version.major) << c.text;
        EXPECT_EQ(v.minor, c.version.minor) << c.text;
        EXPECT_EQ(v.patch, c.version.patch) << c.text;
    }
}

// Each format's number grows with the product's, and an LV2 release is never taken for a
// development build (minor 0 or odd).
TEST(PluginIdentity, FormatVersionsFollowTheProductVersion) {
    struct Case {
        ProductVersion version;
        int32_t vendorVersion;
        int lv2Minor;
    };
    const Case cases[] = {{{1, 0, 0}, 1000, 2}, {{1, 0, 7}, 1007, 2},   {{1, 1, 0}, 1100, 4},
                          {{1, 2, 3}, 1203, 6}, {{1, 9, 99}, 1999, 20}, {{2, 0, 0}, 2000, 22},
                          {{3, 4, 0}, 3400, 50}};
    for (const Case& c : cases) {
        EXPECT_EQ(larkvane::vendorVersionOf(c.version), c.vendorVersion) << c.vendorVersion;
        EXPECT_EQ(larkvane::lv2MinorVersionOf(c.version), c.lv2Minor) << c.vendorVersion;
    }
    EXPECT_EQ(larkvane::kVendorVersion, 1000);
    EXPECT_EQ(larkvane::kLv2MinorVersion, 2);
    EXPECT_EQ(larkvane::kLv2MicroVersion, 0);
}

// The versions page's table of releases reads as each format derives its number from them.
TEST(PluginIdentity, TheVersionsPageShowsWhatEachFormatDerives) {
    std::ifstream page(LARKVANE_SOURCE_DIR "/docs/versions.md");
    int rows = 0;
    for (std::string line; std::getline(page, line);) {
        char release[32] = {};
        int vendorVersion = 0, lv2Minor = 0, lv2Micro = 0;
        if (std::sscanf(line.c_str(), "| %31[0-9.] | %d | %d.%d |", release, &vendorVersion,
                        &lv2Minor, &lv2Micro) != 4) {
            continue;
        }
        const ProductVersion v = larkvane::parseVersionText(release);
        EXPECT_EQ(larkvane::vendorVersionOf(v), vendorVersion) << line;
        EXPECT_EQ(larkvane::lv2MinorVersionOf(v), lv2Minor) << line;
        EXPECT_EQ(v.patch, lv2Micro) << line;
        ++rows;
    }
    EXPECT_GE(rows, 5) << "no table of releases in docs/versions.md";
}

// Hosts find saved sessions by these; the VST 2.4, LV2 and LADSPA ones are pinned by the module
// answers test.
TEST(PluginIdentity, TheNewFormatsIdsNeverChange) {
    const std::array<uint32_t, 4> classId = {0x0547CD82, 0xD84AE970, 0x24CE75E8, 0xF8E7CC79};
    EXPECT_EQ(larkvane::kVst3ClassId, classId);
    EXPECT_EQ(std::string(larkvane::kClapId), "moorwright.larkvane");
}

} // namespace
