// The progress line's times: what has gone, and what is left at the rate so far.
#include "tools/render/Progress.h"

#include <gtest/gtest.h>

namespace larkvane::render {
namespace {

TEST(Progress, ShowsTheTimeTakenAndAnEstimateOfWhatIsLeft) {
    struct Case {
        double elapsed;
        int64_t done;
        int64_t total;
        const char* shown;
    };
    const Case cases[] = {
        {0.4, 0, 1000, "0:00 elapsed, --:-- left"}, // nothing to estimate from yet
        {10.0, 250, 1000, "0:10 elapsed, 0:30 left"},
        {10.0, 300, 1000, "0:10 elapsed, 0:24 left"}, // 23.3 s rounds up
        {59.9, 1000, 1000, "0:59 elapsed, 0:00 left"},
        {3725.0, 500, 1000, "1:02:05 elapsed, 1:02:05 left"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeText(c.elapsed, c.done, c.total), c.shown) << c.elapsed << " " << c.done;
    }
}

} // namespace
} // namespace larkvane::render
