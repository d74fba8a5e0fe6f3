// Reads what --analyze wrote for a set of contrasting settings (the runs are ctest fixtures, see
// CMakeLists.txt) and checks what a user would see in the picture and the numbers.
#include "tools/analyze/DerivedFigures.h"
#include "tools/analyze/ResponsePlot.h"

#include "dsp/BlockCoefficients.h"
#include "dsp/Cabinet.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace larkvane::analyze {
namespace {

// The settings of the main run, in the order of its --compare options.
enum Setting { kDefault = 1, kHigh02, kHigh1, kLow0, kLow1, kSilent, kNoStages, kSettingCount };

using Row = std::vector<std::string>;

// Splits one line at the commas outside quotes. The list starts with one empty field and each such
// comma opens another, so a,"b,c", gives three fields: a, then b,c and an empty one. An empty line
// gives one empty field, not none. A quoted field cannot span lines, because readCsv hands over
// one line at a time.
std::vector<std::string> splitCsvLine(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A doubled quote inside a quoted field stands for one quote character. This has to be
        // tested before the lone quote below, which would otherwise end the field; the extra ++i
        // steps over the second quote of the pair.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Rows keyed by the header's column names.
std::vector<std::map<std::string, std::string>> readCsv(const std::string& path) {
    std::ifstream file(path);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    // With the file missing, the reads below fail at once and the caller gets an empty list.
    EXPECT_TRUE(file) << "missing " << path;
    std::string line;
    std::getline(file, line);
    const Row header = splitCsvLine(line);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(file, line)) {
        const Row fields = splitCsvLine(line);
        EXPECT_EQ(fields.size(), header.size()) << line;
        std::map<std::string, std::string> row;
        // Bounded by both lengths: a short row leaves its last columns out of the map, and a later
        // at() for one of them throws instead of reading past the end.
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) {
            row[header[i]] = fields[i];
        }
        rows.push_back(row);
    }
    return rows;
}

// Throws when the column is missing or its text does not begin with a number, which ends the
// calling test as failed rather than going on with a made-up value.
double number(const std::map<std::string, std::string>& row, const std::string& column) {
    return std::stod(row.at(column));
}

// One list per curve kind, keyed by the setting number in the file. Rows keep the order of the
// file, and the tests rely on that when they take front() and back() as the ends of the range.
struct Curves {
    std::map<int, std::vector<std::pair<double, double>>> response; // frequency, gain
    std::map<int, std::vector<std::map<std::string, std::string>>> transfer;
    std::map<int, std::vector<std::map<std::string, std::string>>> sweep;
};

// Sorts the rows of one CSV by their "curve" column. An unknown kind is reported as a failure but
// still lands in the sweep list, so reading goes on to the end.
Curves readCurves(const std::string& csv) {
    Curves c;
    for (const auto& row : readCsv(csv)) {
        const int setting = std::stoi(row.at("setting"));
        if (row.at("curve") == "response") {
            c.response[setting].push_back({number(row, "frequency_hz"), number(row, "gain_db")});
        } else if (row.at("curve") == "transfer") {
            c.transfer[setting].push_back(row);
        } else {
            EXPECT_EQ(row.at("curve"), "sweep");
            c.sweep[setting].push_back(row);
        }
    }
    return c;
}

std::string outputPath(const char* name) {
    return std::string(LARKVANE_ANALYZE_OUT) + "/" + name;
}

// The contrast run is read once for the whole suite and the tests only look at it, so they can run
// in any order. Tests on the other output files do not use this fixture and read their own file.
class AnalyzeOutput : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { curves_ = readCurves(outputPath("contrast.csv")); }
    static double highestGain(int setting, double from, double to) {
        // Starts below any real gain, so the first point in the band replaces it. If the band
        // holds no point, this start value itself is returned; lowestGain does the same with its
        // own.
        double highest = -1e300;
        for (const auto& [f, gain] : curves_.response.at(setting)) {
            if (f >= from && f <= to) {
                highest = std::max(highest, gain);
            }
        }
        return highest;
    }
    static double lowestGain(int setting, double from, double to) {
        double lowest = 1e300;
        for (const auto& [f, gain] : curves_.response.at(setting)) {
            if (f >= from && f <= to) {
                lowest = std::min(lowest, gain);
            }
        }
        return lowest;
    }
    static double outputAt(int setting, double inputDbfs) {
        for (const auto& row : curves_.transfer.at(setting)) {
            // Exact comparison works because the levels asked for are whole decibels, which a
            // double holds exactly, and the column is parsed back from its decimal text.
            if (number(row, "input_dbfs") == inputDbfs) {
                return number(row, "output_dbfs");
            }
        }
        ADD_FAILURE() << "no transfer point at " << inputDbfs << " dBFS";
        return 0.0;
    }
    static Curves curves_;
};
Curves AnalyzeOutput::curves_;

TEST_F(AnalyzeOutput, CoversTheAudioBandAndTheLevelRange) {
    // The enum starts at 1 like the setting numbers in the file, so kSettingCount is one past the
    // last and the loop visits settings 1 to 7.
    for (int s = kDefault; s < kSettingCount; ++s) {
        SCOPED_TRACE(s);
        const auto& response = curves_.response.at(s);
        // ASSERT, because front() and back() below must not be called on an empty list.
        ASSERT_GT(response.size(), 100u);
        EXPECT_NEAR(response.front().first, 20.0, 0.1);
        EXPECT_NEAR(response.back().first, 20000.0, 20.0);
        const auto& transfer = curves_.transfer.at(s);
        // One point per decibel from -60 to 12, both ends included: 12 + 60 + 1 = 73.
        ASSERT_EQ(transfer.size(), 73u);
        EXPECT_EQ(number(transfer.front(), "input_dbfs"), -60.0);
        EXPECT_EQ(number(transfer.back(), "input_dbfs"), 12.0);
    }
}

TEST_F(AnalyzeOutput, HighSpeakerAtTwoTenthsCutsTheTopFarBelowFullOpen) {
    // Every point above 5 kHz, not only the average.
    EXPECT_LT(highestGain(kHigh02, 5000.0, 20000.0), lowestGain(kHigh1, 5000.0, 20000.0) - 60.0);
    // Below the corner the two agree within a few dB: the cut is where the knob says.
    EXPECT_NEAR(highestGain(kHigh02, 100.0, 300.0), highestGain(kHigh1, 100.0, 300.0), 3.0);
}

TEST_F(AnalyzeOutput, LowSpeakerFullyUpCutsTheLowsFarMoreThanAtZero) {
    // The highest point of one curve is held against the lowest of the other, so the 60 dB gap
    // holds between any two points of the band, however uneven the curves are.
    EXPECT_LT(highestGain(kLow1, 20.0, 200.0), lowestGain(kLow0, 20.0, 200.0) - 60.0);
}

TEST_F(AnalyzeOutput, OutputZeroLeavesOnlyTheDitherFloor) {
    for (const auto& row : curves_.transfer.at(kSilent)) {
        SCOPED_TRACE(row.at("input_dbfs"));
        // No trace of the tone; what is left is the 32-bit path's dither, about -150 dB RMS.
        EXPECT_LT(number(row, "output_dbfs"), -150.0);
        EXPECT_NEAR(number(row, "residual_rms_dbfs"), -150.0, 3.0);
    }
    EXPECT_LT(highestGain(kSilent, 20.0, 20000.0), -120.0);
}

TEST_F(AnalyzeOutput, RisingToneAgreesWithSingleNotesWhileQuiet) {
    for (int s = kDefault; s < kSettingCount; ++s) {
        SCOPED_TRACE(s);
        const auto& notes = curves_.transfer.at(s);
        const auto& sweep = curves_.sweep.at(s);
        // The loop reads both lists with one index, so it must not start unless they have the same
        // length.
        ASSERT_EQ(sweep.size(), notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i) {
            // Compared as text: both curves have to print the same level in the same place, or the
            // outputs below would belong to different inputs.
            EXPECT_EQ(sweep[i].at("input_dbfs"), notes[i].at("input_dbfs"));
            // Far from the levels where the gain can rest in two places, history does not matter.
            if (number(notes[i], "input_dbfs") <= -20.0 &&
                number(notes[i], "output_dbfs") > -140.0) {
                EXPECT_NEAR(number(sweep[i], "output_dbfs"), number(notes[i], "output_dbfs"), 0.05)
                    << notes[i].at("input_dbfs");
            }
        }
    }
}

TEST(AnalyzeDoublePath, OutputZeroHasNoDither) {
    // The 64-bit path stores samples undithered: Output 0 leaves (next to) nothing.
    const Curves curves = readCurves(outputPath("double.csv"));
    // Setting 1 of this run's own file, held in the local curves and not in the fixture's.
    for (const auto& row : curves.transfer.at(1)) {
        EXPECT_LT(number(row, "residual_rms_dbfs"), -200.0) << row.at("input_dbfs");
    }
}

TEST_F(AnalyzeOutput, TransferRisesWithTheInputAndSaturatesPastFullScale) {
    // The default setting has four compressor stages and kNoStages has none, so these limits have
    // to hold with and without the compressor.
    for (int s : {kDefault, kNoStages}) {
        SCOPED_TRACE(s);
        // Quiet input passes in proportion...
        EXPECT_NEAR(outputAt(s, -40.0) - outputAt(s, -60.0), 20.0, 1.0);
        // ...and beyond 0 dBFS the output level hardly moves and never passes full scale much.
        EXPECT_LT(outputAt(s, 12.0) - outputAt(s, 6.0), 0.6);
        // Steps of 1.0 from -60 stay exact in a double, so each of the 73 levels meets the
        // equality test in outputAt.
        for (double in = -60.0; in <= 12.0; in += 1.0) {
            EXPECT_LT(outputAt(s, in), 3.0) << in;
        }
    }
    // With no compressor stage the saturator alone bends the curve gradually around 0 dBFS.
    EXPECT_NEAR(outputAt(kNoStages, -30.0) - outputAt(kNoStages, -40.0), 10.0, 0.1);
    // Raising the input by 6 dB from full scale must raise the output by less than 3 dB, a wider
    // allowance than the 0.6 dB between 6 and 12 dBFS, where the curve is flatter.
    EXPECT_LT(outputAt(kNoStages, 6.0) - outputAt(kNoStages, 0.0), 3.0);
}

// Caption figures against the engine's own set-up of the values the plug-in reported.
void expectCaptionMatchesEngine(const std::string& settingsCsv, float rate,
                                const std::map<int, std::vector<int>>& byHand) {
    // The settings file has one row per setting and name; here they are gathered so that
    // parameters and derived counts of a setting can be looked up by name.
    std::map<int, std::map<std::string, std::string>> byName;
    std::map<int, ParameterValues> values;
    for (const auto& row : readCsv(settingsCsv)) {
        const int s = std::stoi(row.at("setting"));
        byName[s][row.at("name")] = row.at("value");
    }
    // Equal sizes, together with the byHand.at(s) lookup that throws on an unknown number, mean
    // that no setting is left out on either side.
    ASSERT_EQ(byName.size(), byHand.size());
    // The order is the parameter index order, since v[i] is filled from names[i] and the engine
    // reads v by index. Two names swapped here would feed the engine the wrong values.
    const char* names[kParameterCount] = {"Compres", "Presnce", "High",    "Mid",   "Low",
                                          "Sub",     "HSpeakr", "LSpeakr", "Speed", "Output"};
    for (auto& [s, fields] : byName) {
        SCOPED_TRACE(s);
        ParameterValues v;
        for (int i = 0; i < kParameterCount; ++i) {
            v[i] = std::stof(fields.at(names[i]));
        }
        // The reported counts are checked twice: against the engine's set-up of the reported
        // values, then against the numbers worked by hand. The second check still catches a
        // formula that changed in the engine and the caption alike.
        const BlockCoefficients k = makeBlockCoefficients(v, rate);
        EXPECT_EQ(std::stoi(fields.at("stages")), k.stageCount);
        EXPECT_EQ(std::stoi(fields.at("low_cut_poles")), poleCount(k.lowPoles));
        EXPECT_EQ(std::stoi(fields.at("high_cut_poles")), poleCount(k.highPoles));
        EXPECT_EQ(std::stod(fields.at("sample_rate")), rate);
        // Holds the stages, the low cut poles and the high cut poles, in that order.
        const std::vector<int>& expected = byHand.at(s);
        EXPECT_EQ(std::stoi(fields.at("stages")), expected[0]);
        EXPECT_EQ(std::stoi(fields.at("low_cut_poles")), expected[1]);
        EXPECT_EQ(std::stoi(fields.at("high_cut_poles")), expected[2]);
    }
}

// The pole counts follow ceil(32 k + 3). At 44100 Hz the default HSpeakr of 0.8 gives 32 * 0.8 + 3
// = 28.6, so 29 poles, and 0.2 gives 9.4, so 10. LSpeakr goes in as its fourth power: 0.4 becomes
// 0.0256, which gives 3.82 and so 4 poles.
TEST(AnalyzeCaption, CountsEqualTheEngineForEverySetting) {
    expectCaptionMatchesEngine(outputPath("contrast.settings.csv"), 44100.0f,
                               {{kDefault, {4, 4, 29}},
                                {kHigh02, {4, 4, 10}},
                                {kHigh1, {4, 4, 35}},
                                {kLow0, {4, 3, 29}},
                                {kLow1, {4, 35, 29}},
                                {kSilent, {4, 4, 29}},
                                {kNoStages, {0, 4, 29}}});
}

// At twice the rate HSpeakr is squared: 0.8 becomes 0.64, and 32 * 0.64 + 3 = 23.48 rounds up to
// 24 poles instead of 29. The stage count does not depend on the rate.
TEST(AnalyzeCaption, CountsFollowTheRateAsked) {
    expectCaptionMatchesEngine(outputPath("rate.settings.csv"), 88200.0f,
                               {{1, {4, 4, 24}}, {2, {20, 4, 24}}});
}

TEST(AnalyzeCaption, ListsEveryParameterWithTheDisplayTextAndTheLabel) {
    const auto rows = readCsv(outputPath("contrast.settings.csv"));
    int parameters = 0;
    for (const auto& row : rows) {
        // Only parameters are expected to carry a display text. A derived figure such as "stages"
        // must leave it empty, or the count at the end comes out too high.
        if (row.at("setting") == "2" && !row.at("display").empty()) {
            ++parameters;
            EXPECT_EQ(row.at("label"), "hspeakr=0.2");
            if (row.at("name") == "HSpeakr") {
                EXPECT_EQ(row.at("display"), "0.200000");
            }
            if (row.at("name") == "High") {
                // The nearest float to 0.7 lies just below it, at 0.69999999, so this text shows
                // that the digits are cut off and not rounded. The 0.2 above cannot show that, as
                // its float lies just above.
                EXPECT_EQ(row.at("display"), "0.699999");
            }
        }
    }
    EXPECT_EQ(parameters, kParameterCount);
}

TEST(AnalyzeCaption, LabelsReadAsTheSettingEachCurveIs) {
    std::map<int, std::string> labels;
    for (const auto& row : readCsv(outputPath("labels.settings.csv"))) {
        // Each row of a setting carries the label, so the last one read stays in the map.
        labels[std::stoi(row.at("setting"))] = row.at("label");
    }
    // An empty label marks the default setting, and the name keeps the spelling it was typed with:
    // "Compres" in this run, "compres" in the contrast run below.
    EXPECT_EQ(labels, (std::map<int, std::string>{
                          {1, "Compres=0.9"}, {2, ""}, {3, "Compres=0.9,HSpeakr=0.3"}}));
    std::map<int, std::string> contrast;
    for (const auto& row : readCsv(outputPath("contrast.settings.csv"))) {
        contrast[std::stoi(row.at("setting"))] = row.at("label");
    }
    EXPECT_EQ(contrast.at(kDefault), "") << "drawn as \"default setting\"";
    EXPECT_EQ(contrast.at(kNoStages), "compres=0");
}

TEST(AnalyzeCaption, GivesTheThresholdLinearAndInDecibels) {
    std::map<int, std::map<std::string, double>> figures;
    for (const auto& row : readCsv(outputPath("labels.settings.csv"))) {
        // rfind with position 0 matches only at the start of the name, so this picks up both
        // "threshold" and "threshold_db".
        if (row.at("name").rfind("threshold", 0) == 0) {
            figures[std::stoi(row.at("setting"))][row.at("name")] = std::stod(row.at("value"));
        }
    }
    ASSERT_EQ(figures.size(), 3u);
    for (const auto& [setting, f] : figures) {
        EXPECT_NEAR(f.at("threshold_db"), 20.0 * std::log10(f.at("threshold")), 1e-8);
    }
    // 1 - (0.9 Compres)^2: -9.3 dB at 0.9 and -3.0 dB at the default, as the caption shows.
    EXPECT_NEAR(figures.at(1).at("threshold_db"), -9.3, 0.05);
    // Worked through for the default: 0.9 * 0.6 = 0.54, squared 0.2916, which leaves 0.7084, and
    // 20 log10 of that is -2.99 dB.
    EXPECT_NEAR(figures.at(2).at("threshold_db"), -3.0, 0.05);
}

// Pixels lie row by row with no padding, width * height of them. Each is one 32-bit number with
// red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// On failure cairo returns a surface in an error state and not null, so its status can be read and
// it can be destroyed in either case. The image then stays 0 by 0 with no pixels.
Image decodePng(const std::string& path) {
    Image image;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << path;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        image.width = cairo_image_surface_get_width(surface);
        image.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < image.height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            // The stride is counted in bytes and may be longer than the row, so only width pixels
            // are copied from each row start.
            image.pixels.insert(image.pixels.end(), row, row + image.width);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

// Pixels within a small distance of the colour: a curve, a swatch or a legend line in it.
std::size_t pixelsNear(const Image& image, double r, double g, double b) {
    std::size_t count = 0;
    for (uint32_t p : image.pixels) {
        const double pr = ((p >> 16) & 0xff) / 255.0;
        const double pg = ((p >> 8) & 0xff) / 255.0;
        const double pb = (p & 0xff) / 255.0;
        // Each channel may be off by 0.06, about 15 of 255 steps, so slightly blended edge pixels
        // count too, but not those mixed halfway into the background.
        if (std::fabs(pr - r) < 0.06 && std::fabs(pg - g) < 0.06 && std::fabs(pb - b) < 0.06) {
            ++count;
        }
    }
    return count;
}

TEST(AnalyzePicture, DecodesWithTheExpectedSizeAndShowsTheCurves) {
    const Image image = decodePng(outputPath("contrast.png"));
    // Seven settings without measurements: only the number of settings and of parameter names is
    // filled in, so the expected size has to follow from these alone.
    std::vector<MeasuredSetting> drawn(kSettingCount - 1);
    for (MeasuredSetting& s : drawn) {
        s.names.resize(kParameterCount);
    }
    const PictureSize expected = pictureSize(drawn);
    EXPECT_EQ(image.width, expected.width);
    EXPECT_EQ(image.height, expected.height);
    ASSERT_FALSE(image.pixels.empty());
    // Not blank: a fair share of the picture differs from its most common colour...
    std::map<uint32_t, std::size_t> histogram;
    for (uint32_t p : image.pixels) {
        // The top byte is masked off because it holds no colour; pixels that differ only there
        // count as the same.
        ++histogram[p & 0xffffff];
    }
    std::size_t commonest = 0;
    for (const auto& [colour, count] : histogram) {
        commonest = std::max(commonest, count);
    }
    EXPECT_LT(commonest, image.pixels.size() * 9 / 10);
    EXPECT_GT(histogram.size(), 100u);
    // ...and curves are drawn in their colours, more than their caption swatches. (A swatch and
    // a legend line are about 260 pixels.) The default's curve lies under the ones drawn after
    // it; the seventh, no compressor stage, has a colour of its own (pink), not the first's.
    EXPECT_GT(pixelsNear(image, 0.90, 0.45, 0.05), 1000u);
    EXPECT_GT(pixelsNear(image, 0.89, 0.47, 0.76), 1000u);
    EXPECT_LT(pixelsNear(image, 0.12, 0.40, 0.70), 1000u);
}

TEST(AnalyzePicture, PdfWhenTheNameSaysSo) {
    std::ifstream file(outputPath("double.pdf"), std::ios::binary);
    ASSERT_TRUE(file);
    // Filled with zero bytes first, so a file shorter than five characters cannot compare equal.
    std::string head(5, '\0');
    file.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
}

TEST(AnalyzePicture, SvgWhenTheNameSaysSo) {
    std::ifstream file(outputPath("rate.svg"));
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);
    // The closing quote is left out of the search text on purpose of matching: a unit after the
    // number, as in 1200pt, is accepted too.
    EXPECT_NE(text.str().find("width=\"1200"), std::string::npos);
}

} // namespace
} // namespace larkvane::analyze
