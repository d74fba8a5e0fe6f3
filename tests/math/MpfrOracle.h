#pragma once

// The correctly rounded values, from MPFR, and the thread pool the long sweeps share.

#include "tests/support/BitView.h"

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace larkvane::math::test {

// MPFR with the exponent range of binary64, so that subnormalize rounds as IEEE does.
class Mpfr {
  public:
    explicit Mpfr(mpfr_prec_t precision = 53) {
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_inits2(precision, a_, b_, static_cast<mpfr_ptr>(nullptr));
    }
    ~Mpfr() {
        mpfr_clears(a_, b_, static_cast<mpfr_ptr>(nullptr));
        mpfr_free_cache(); // the constants MPFR keeps per thread
    }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;

    double sin(double x) {
        mpfr_set_d(a_, x, MPFR_RNDN);
        const int t = mpfr_sin(a_, a_, MPFR_RNDN);
        return result(t);
    }
    double pow(double x, double y) {
        mpfr_set_d(a_, x, MPFR_RNDN);
        mpfr_set_d(b_, y, MPFR_RNDN);
        const int t = mpfr_pow(a_, a_, b_, MPFR_RNDN);
        return result(t);
    }

  private:
    double result(int ternary) {
        mpfr_subnormalize(a_, ternary, MPFR_RNDN);
        return mpfr_get_d(a_, MPFR_RNDN);
    }
    mpfr_t a_;
    mpfr_t b_;
};

// Doubles by their bits; float results widen exactly first.
inline bool sameBits(double a, double b) {
    return larkvane::test::sameBytes(a, b);
}
using larkvane::test::floatFromBits;

// Sanitizer builds run a twentieth of each sweep: what they look for (reads outside the tables,
// undefined behaviour) shows on few arguments, and the plain build runs them all.
#if defined(LARKVANE_MATH_SANITIZED)
constexpr uint64_t kSweepDivisor = 20;
#else
constexpr uint64_t kSweepDivisor = 1;
#endif

// How many cases a sweep runs: its CI default, or LARKVANE_MATH_SCALE times that
// (LARKVANE_MATH_SCALE=0 is taken as 1).
inline uint64_t scaled(uint64_t ciDefault) {
    const char* s = std::getenv("LARKVANE_MATH_SCALE");
    const uint64_t f = s != nullptr ? std::strtoull(s, nullptr, 10) : 1;
    return ciDefault / kSweepDivisor * (f == 0 ? 1 : f);
}

inline bool exhaustive() {
    const char* s = std::getenv("LARKVANE_MATH_EXHAUSTIVE");
    return s != nullptr && std::string(s) == "1";
}

// Runs check(first, end, mpfr) on slices of [0, count) in parallel; returns the sum of what the
// calls return (the number of failures).
inline uint64_t sweep(uint64_t count,
                      const std::function<uint64_t(uint64_t, uint64_t, Mpfr&)>& check) {
    const unsigned threads = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
    std::atomic<uint64_t> failures{0};
    std::atomic<uint64_t> next{0};
    constexpr uint64_t kSlice = 1 << 16;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            Mpfr mpfr;
            for (;;) {
                const uint64_t first = next.fetch_add(kSlice);
                if (first >= count) {
                    return;
                }
                failures += check(first, std::min(count, first + kSlice), mpfr);
            }
        });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    return failures;
}

} // namespace larkvane::math::test
