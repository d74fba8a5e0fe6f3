/*
 * Checks the figures derived from a parameter setting against values worked out by hand, then the
 * caption text built from such figures. Each count case starts from the default setting and
 * changes one parameter or the rate, so a mismatch points at a single input. The caption test
 * passes a deriveFigures result on to captionLines inside a MeasuredSetting. It then alters that
 * same object step by step, so the order of its checks matters.
 */
#include "tools/analyze/DerivedFigures.h"
#include "tools/analyze/ResponsePlot.h"

#include "tests/support/DefaultSetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace larkvane::analyze {
namespace {

using test::defaultSetting;

// Counts worked out by hand from the set-up formulas: stages = floor(20 compres^3), poles =
// ceil(32 k + 3) with k = hSpeakr^(rate/44100) and lSpeakr^(rate/44100 + 3).
TEST(DerivedFigures, MatchHandWorkedCounts) {
    // usedRate is the rate the figures must report back. It differs from rate only in the case
    // with an unusable one, where 44100 is expected instead.
    struct Case {
        const char* what;
        int index;
        float value;
        float rate;
        int stages, lowPoles, highPoles;
        double usedRate;
    };
    // The stage count rounds down: compres 0.36 gives 20 * 0.0467 = 0.93 and so no stage, while
    // 0.37 gives 1.01 and so one. Pole counts round up: lSpeakr 0.6 gives 32 * 0.1296 + 3 = 7.15
    // and so 8.
    const Case cases[] = {
        {"defaults", kCompres, 0.6f, 44100.0f, 4, 4, 29, 44100.0},
        {"defaults at 88.2 kHz", kCompres, 0.6f, 88200.0f, 4, 4, 24, 88200.0},
        {"all stages", kCompres, 1.0f, 44100.0f, 20, 4, 29, 44100.0},
        {"19 stages", kCompres, 0.99f, 44100.0f, 19, 4, 29, 44100.0},
        {"no stage", kCompres, 0.36f, 44100.0f, 0, 4, 29, 44100.0},
        {"hSpeakr 0.2", kHSpeakr, 0.2f, 44100.0f, 4, 4, 10, 44100.0},
        {"hSpeakr 1", kHSpeakr, 1.0f, 44100.0f, 4, 4, 35, 44100.0},
        {"hSpeakr 0", kHSpeakr, 0.0f, 44100.0f, 4, 4, 3, 44100.0},
        {"lSpeakr 1", kLSpeakr, 1.0f, 44100.0f, 4, 35, 29, 44100.0},
        {"lSpeakr 0", kLSpeakr, 0.0f, 44100.0f, 4, 3, 29, 44100.0},
        // The parameter table of docs/sound.md.
        {"one stage from 0.37", kCompres, 0.37f, 44100.0f, 1, 4, 29, 44100.0},
        {"compres 0.8", kCompres, 0.8f, 44100.0f, 10, 4, 29, 44100.0},
        {"compres 0.9", kCompres, 0.9f, 44100.0f, 14, 4, 29, 44100.0},
        {"hSpeakr 0.4", kHSpeakr, 0.4f, 44100.0f, 4, 4, 16, 44100.0},
        {"lSpeakr 0.6", kLSpeakr, 0.6f, 44100.0f, 4, 8, 29, 44100.0},
        {"lSpeakr 0.8", kLSpeakr, 0.8f, 44100.0f, 4, 17, 29, 44100.0},
        {"lSpeakr 0.9", kLSpeakr, 0.9f, 44100.0f, 4, 24, 29, 44100.0},
        // Stored as a host sent it, processed as limited to 0..1.
        {"compres above range", kCompres, 1.5f, 44100.0f, 20, 4, 29, 44100.0},
        {"lSpeakr above range", kLSpeakr, 7.0f, 44100.0f, 4, 35, 29, 44100.0},
        {"compres NaN", kCompres, std::nanf(""), 44100.0f, 0, 4, 29, 44100.0},
        {"unusable rate", kCompres, 0.6f, -1.0f, 4, 4, 29, 44100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterValues v = defaultSetting();
        v[c.index] = c.value;
        const DerivedFigures f = deriveFigures(v, c.rate);
        EXPECT_EQ(f.stages, c.stages);
        EXPECT_EQ(f.lowCutPoles, c.lowPoles);
        EXPECT_EQ(f.highCutPoles, c.highPoles);
        EXPECT_EQ(f.sampleRate, c.usedRate);
    }
    // Compared exactly, so this also pins the rounding of the arithmetic: a formula that is equal
    // on paper but computed in another order can fail here.
    EXPECT_EQ(deriveFigures(defaultSetting(), 44100.0f).threshold, 0.7083999768257137);
    // The thresholds in dB that docs/sound.md and the caption give, to their one decimal.
    const std::pair<float, double> thresholds[] = {{0.6f, -3.0}, {0.9f, -9.3}, {1.0f, -14.4}};
    for (const auto& [compres, decibels] : thresholds) {
        ParameterValues v = defaultSetting();
        v[kCompres] = compres;
        const double threshold = deriveFigures(v, 44100.0f).threshold;
        // Multiplying by 200 and dividing by 10 after rounding gives decibels to one decimal. For
        // compres 1 the threshold is 1 - 0.81 = 0.19, so -144.2 rounds to -144 and becomes -14.4.
        EXPECT_EQ(std::round(200.0 * std::log10(threshold)) / 10.0, decibels) << compres;
    }
}

TEST(CaptionLines, NameEveryParameterAndTheDerivedCounts) {
    MeasuredSetting s;
    s.label = "hspeakr=0.2";
    ParameterValues values = defaultSetting();
    values[kHSpeakr] = 0.2f;
    s.values.assign(values.begin(), values.end());
    for (int i = 0; i < kParameterCount; ++i) {
        s.names.push_back(kParameterTable[i].name);
        s.displays.push_back(i == kHSpeakr ? "0.200000" : "x");
    }
    s.figures = deriveFigures(values, 44100.0f);
    const std::vector<std::string> lines = captionLines(s, 44100.0);
    // One heading line, then the ten parameters five to a line, which is why the last line starts
    // with the sixth, Sub.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "hspeakr=0.2:  4 compressor stages, threshold -3.0 dB;  low cut 4 poles, "
                        "high cut 10 poles;  at 44100 Hz");
    EXPECT_EQ(lines[2], "Sub x     HSpeakr 0.200000     LSpeakr x     Speed x     Output x");
    s.label.clear();
    EXPECT_EQ(captionLines(s, 44100.0)[0].rfind("default setting:", 0), 0u);
    // A foreign module's setting: no Larkvane figures, every parameter.
    s.figures.reset();
    // Resizing keeps the ten names and appends two more. Twelve parameters fill lines of five,
    // five and two, so with the heading there are four.
    s.names.resize(12, "Extra");
    s.displays.resize(12, "y");
    const std::vector<std::string> foreign = captionLines(s, 48000.0);
    ASSERT_EQ(foreign.size(), 4u);
    // Without figures the heading keeps only the label and the rate, which comes from the second
    // argument.
    EXPECT_EQ(foreign[0], "default setting:  at 48000 Hz");
    EXPECT_EQ(foreign[3], "Extra y     Extra y");
}

} // namespace
} // namespace larkvane::analyze
