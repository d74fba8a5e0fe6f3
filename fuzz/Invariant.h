#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

// A broken invariant aborts, so libFuzzer keeps the input that broke it.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) {
        broken(what);
    }
}

} // namespace fuzzcheck
