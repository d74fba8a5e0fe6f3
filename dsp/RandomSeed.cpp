/*
 * Turns draws from a per-thread linear congruential generator into non-zero seeds, so each seed
 * depends on the thread's earlier draws.
 */
#include "RandomSeed.h"

namespace larkvane {

namespace {
constexpr uint32_t kFirstState = 1;
thread_local uint32_t randState = kFirstState;
} // namespace

int classicRand() {
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7FFFu);
}

void restartThreadGenerator() {
    randState = kFirstState;
}

uint32_t seedRandomState() {
    uint32_t seed = 1;
    while (seed < 16386u) {
        // Multiplying by 2^32 - 1 negates modulo 2^32: a draw of 41 gives 4294967255, while 0
        // stays 0 and draws again.
        seed = static_cast<uint32_t>(classicRand()) * 4294967295u;
    }
    return seed;
}

} // namespace larkvane
