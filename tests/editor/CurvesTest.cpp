// The editor's curves: a pure function of the setting, what --analyze measures, and its worker
// hands over the newest setting asked for.
#include "editor/Curves.h"
#include "core/FactoryPresets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace larkvane::editor {
namespace {

bool sameBits(const Curves& a, const Curves& b) {
    if (a.response.size() != b.response.size() || a.transfer.size() != b.transfer.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.response.size(); ++i) {
        if (std::memcmp(&a.response[i], &b.response[i], sizeof a.response[i]) != 0) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a.transfer.size(); ++i) {
        if (std::memcmp(&a.transfer[i], &b.transfer[i], sizeof a.transfer[i]) != 0) {
            return false;
        }
    }
    return true;
}

TEST(EditorCurves, SameSettingSameBitsAndASettingChangesThem) {
    const ParameterValues defaults = tableDefaults();
    const Curves a = measureCurves(defaults);
    const Curves b = measureCurves(defaults);
    EXPECT_TRUE(a.complete);
    EXPECT_TRUE(sameBits(a, b));
    EXPECT_EQ(a.response.size(), 31u); // 20 Hz to 20 kHz in thirds of an octave
    EXPECT_EQ(a.transfer.size(), 25u); // -60 to +12 dBFS in 3 dB steps
    EXPECT_FALSE(sameBits(a, measureCurves(kFactoryPresets[1].values)));
}

// The response --analyze wrote for the default setting (docs/images/default.csv, checked there
// against a fresh analysis): the editor's shorter plan lands on the same curve.
TEST(EditorCurves, ResponseIsWhatAnalyzeMeasures) {
    std::ifstream csv(std::string(LARKVANE_SOURCE_DIR) + "/docs/images/default.csv");
    ASSERT_TRUE(csv) << "docs/images/default.csv";
    std::map<double, double> analyzed; // frequency -> gain
    std::string line;
    while (std::getline(csv, line)) {
        std::stringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; std::getline(fields, field, ',');) {
            f.push_back(field);
        }
        if (f.size() > 5 && f[1] == "response") {
            analyzed[std::stod(f[2])] = std::stod(f[5]);
        }
    }
    ASSERT_GT(analyzed.size(), 100u);
    const Curves curves = measureCurves(tableDefaults());
    int compared = 0;
    for (const ResponsePoint& p : curves.response) {
        // Whole cycles in a shorter span move a tone by a little: the nearest one within 1 %.
        const auto found = analyzed.lower_bound(p.frequency * 0.99);
        if (found != analyzed.end() && found->first <= p.frequency * 1.01) {
            EXPECT_NEAR(p.gainDb, found->second, 0.5) << p.frequency << " Hz";
            ++compared;
        }
    }
    EXPECT_GE(compared, 25);
}

Curves waitForCurves(CurveWorker& worker) {
    Curves c;
    for (int tries = 0; tries < 6000; ++tries) { // a guard against a hang, not a timing
        if (worker.take(c)) {
            return c;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the worker never finished";
    return c;
}

TEST(EditorCurves, TheWorkerHandsOverTheNewestSettingAskedFor) {
    CurveWorker worker;
    ParameterValues first = tableDefaults();
    ParameterValues second = kFactoryPresets[1].values;
    worker.request(first);
    worker.request(second);
    EXPECT_TRUE(worker.requested(second));
    EXPECT_FALSE(worker.requested(first));
    const Curves c = waitForCurves(worker);
    EXPECT_EQ(c.values, second);
    EXPECT_TRUE(sameBits(c, measureCurves(second)));
    Curves none;
    EXPECT_FALSE(worker.take(none));
}

TEST(EditorCurves, AWorkerStoppedMidMeasurementJoinsAtOnce) {
    auto worker = std::make_unique<CurveWorker>();
    worker->request(kFactoryPresets[2].values);
    worker.reset(); // joins; the measurement under way stops at its next tone
    SUCCEED();
}

} // namespace
} // namespace larkvane::editor
