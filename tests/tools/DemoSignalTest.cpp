// The built-in demo's input, made in code.

#include "tools/render/DemoSignal.h"
#include "tests/support/BitView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tooltest {
namespace {

// FNV-1a, 64 bits, over each sample's bits.
uint64_t hashOfBits(const std::vector<double>& samples) {
    uint64_t hash = 14695981039346656037ull;
    for (double s : samples) {
        const uint64_t bits = larkvane::test::bitsOf(s);
        for (int byte = 0; byte < 8; ++byte) {
            hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 1099511628211ull;
        }
    }
    return hash;
}

// A golden hash means something only because the demo is defined to the last bit: plain IEEE
// double operations and our own correctly rounded sin and pow, no C library maths. So it must
// hold on every machine and compiler; a mismatch on one of them is a step that is not defined
// (a C library call, a contraction into fused multiply-add). Change it only with the riff itself.
TEST(DemoSignal, IsTheSameBitsOnEveryMachine) {
    const std::vector<double> riff = larkvane::render::demoRiff();
    // Eight seconds, and the last strum's top string 12 ms late.
    ASSERT_EQ(riff.size(), 2u * 384576u);
    EXPECT_EQ(hashOfBits(riff), 0xbbe0b1ead4960237ull);
}

TEST(DemoSignal, PeaksAtAQuarterOfFullScale) {
    double peak = 0.0;
    for (double s : larkvane::render::demoRiff()) {
        peak = std::fmax(peak, std::fabs(s));
    }
    EXPECT_EQ(peak, 0.25);
}

} // namespace
} // namespace tooltest
