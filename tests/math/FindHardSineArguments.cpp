// Finds the arguments in the saturator's range whose sine lies nearest a midpoint between two
// doubles, with MPFR, and writes them as tests/math/HardSineArguments.h:
//   - every float from 2^-26 (below it sin(x) rounds to x) to pi/2: what the 32-bit path's
//     saturator sees at Compres 0. The fast phase's own rounding test picks out the few thousand
//     it cannot decide; MPFR measures those.
//   - doubles below 2^-21, where x - sin(x) is a small part of an ulp of x that drifts slowly
//     from one double to the next: near each place where it crosses half an ulp, found by
//     Newton's method in MPFR, the neighbouring doubles lie closest of all.
// Usage: larkvane_find_hard_sine_arguments OUTFILE [THREADS]   (about a minute on 4 threads)
#include "dsp/math/Sine.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using larkvane::math::bitsOf;
using larkvane::math::doubleOf;

constexpr double kHalfPi = 1.5707963267948966;
constexpr mpfr_prec_t kPrecision = 300;
constexpr size_t kKeep = 24;

struct Hard {
    double x;
    double distance; // of sin(x) from the nearest midpoint, in spacings of the doubles there
};

// The distance of sin(x) from the midpoint nearest it, in units of the spacing there.
double midpointDistance(double x) {
    mpfr_t s, m;
    mpfr_inits2(kPrecision, s, m, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(s, x, MPFR_RNDN);
    mpfr_sin(s, s, MPFR_RNDN);
    const double below = mpfr_get_d(s, MPFR_RNDD);
    const double gap = doubleOf(bitsOf(below) + 1) - below;
    mpfr_sub_d(m, s, below, MPFR_RNDN);
    mpfr_div_d(m, m, gap, MPFR_RNDN);
    mpfr_sub_d(m, m, 0.5, MPFR_RNDN);
    const double d = std::fabs(mpfr_get_d(m, MPFR_RNDN));
    mpfr_clears(s, m, static_cast<mpfr_ptr>(nullptr));
    return d;
}

float floatFromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

uint32_t floatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

void keepClosest(std::vector<Hard>& list) {
    std::sort(list.begin(), list.end(),
              [](const Hard& a, const Hard& b) { return a.distance < b.distance; });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Hard& a, const Hard& b) { return a.x == b.x; }),
               list.end());
    if (list.size() > kKeep) {
        list.resize(kKeep);
    }
}

std::vector<Hard> hardFloats(unsigned threads) {
    const uint32_t first = floatBits(static_cast<float>(larkvane::math::kSineTiny));
    const uint32_t end = floatBits(static_cast<float>(kHalfPi)); // that float lies above pi/2
    std::vector<Hard> found;
    std::mutex lock;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            std::vector<Hard> mine;
            for (uint32_t b = first + t; b < end; b += threads) {
                const double x = floatFromBits(b);
                if (!larkvane::math::sineFastPhaseRounds(larkvane::math::sineFastPhase(x))) {
                    mine.push_back({x, midpointDistance(x)});
                }
            }
            keepClosest(mine);
            const std::lock_guard<std::mutex> g(lock);
            found.insert(found.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    keepClosest(found);
    return found;
}

// The x in the binade [2^e, 2^(e+1)) with x - sin(x) = (j + 1/2) 2^(e-52), by Newton's method.
double crossing(int e, long j) {
    mpfr_t x, f, d, target;
    mpfr_inits2(kPrecision, x, f, d, target, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_si(target, 2 * j + 1, MPFR_RNDN);
    mpfr_mul_2si(target, target, e - 53, MPFR_RNDN);
    // x^3 / 6 ~ target to start.
    mpfr_mul_ui(x, target, 6, MPFR_RNDN);
    mpfr_cbrt(x, x, MPFR_RNDN);
    for (int i = 0; i < 8; ++i) {
        mpfr_sin(f, x, MPFR_RNDN);
        mpfr_sub(f, x, f, MPFR_RNDN);
        mpfr_sub(f, f, target, MPFR_RNDN);
        mpfr_cos(d, x, MPFR_RNDN);
        mpfr_ui_sub(d, 1, d, MPFR_RNDN);
        mpfr_div(f, f, d, MPFR_RNDN);
        mpfr_sub(x, x, f, MPFR_RNDN);
    }
    const double r = mpfr_get_d(x, MPFR_RNDN);
    mpfr_clears(x, f, d, target, static_cast<mpfr_ptr>(nullptr));
    return r;
}

std::vector<Hard> hardSmallDoubles() {
    std::vector<Hard> found;
    for (int e = -26; e <= -22; ++e) {
        const double low = std::ldexp(1.0, e);
        const double high = std::ldexp(1.0, e + 1);
        // x^3 / 6 in ulps of x runs from 2^(2e + 52) / 6 to 8 times that over the binade.
        const double from = std::ldexp(1.0, 2 * e + 52) / 6.0;
        for (long j = static_cast<long>(from); j < static_cast<long>(8.0 * from) + 1; ++j) {
            // The closest of the doubles around it, one per crossing.
            const double c = crossing(e, j);
            Hard best = {c, 1.0};
            for (int step = -4; step <= 4; ++step) {
                const double x = doubleOf(bitsOf(c) + static_cast<uint64_t>(int64_t{step}));
                const double d = midpointDistance(x);
                if (x >= low && x < high && d < best.distance) {
                    best = {x, d};
                }
            }
            found.push_back(best);
        }
    }
    keepClosest(found);
    return found;
}

void writeList(FILE* f, const char* name, const char* what, const std::vector<Hard>& list) {
    std::fprintf(f, "// %s\nconstexpr HardSineArgument %s[] = {\n", what, name);
    for (const Hard& h : list) {
        std::fprintf(f, "    {%a, %.3e},\n", h.x, h.distance);
    }
    std::fprintf(f, "};\n\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTFILE [THREADS]\n", argv[0]);
        return 2;
    }
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 4;
    const std::vector<Hard> floats = hardFloats(threads == 0 ? 1 : threads);
    const std::vector<Hard> small = hardSmallDoubles();
    FILE* f = std::fopen(argv[1], "w");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "#pragma once\n\n"
                    "// The arguments in the saturator's range whose sine is hardest to round, "
                    "closest first, with\n"
                    "// the distance of the sine from a midpoint between two doubles, in spacings "
                    "of the doubles.\n"
                    "// Written by tests/math/FindHardSineArguments.cpp from MPFR; regenerate "
                    "rather than edit.\n\n"
                    "namespace larkvane::math::test {\n\n"
                    "struct HardSineArgument {\n    double x;\n    double distance;\n};\n\n"
                    "// clang-format off\n");
    writeList(f, "kHardSineFloats", "Floats from 2^-26 to pi/2, all of them searched.", floats);
    writeList(f, "kHardSineSmallDoubles",
              "Doubles from 2^-26 to 2^-21, next to where x - sin(x) crosses half an ulp.", small);
    std::fprintf(f, "// clang-format on\n\n} // namespace larkvane::math::test\n");
    return std::fclose(f) == 0 ? 0 : 1;
}
