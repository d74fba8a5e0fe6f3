/*
 * Scales floating-point samples to integers of a chosen depth, left-justified in 32 bits, with a
 * repeatable dither source whose values are counted in steps of that depth.
 */
#include "SampleConversion.h"

#include <cmath>
#include <sndfile.h>

namespace larkvane::render {

int integerBits(int encoding) {
    switch (encoding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
        return 32;
    default:
        return 0;
    }
}

int32_t toInteger(double sample, int bits, double dither) {
    const auto steps = static_cast<double>(int64_t{1} << (bits - 1));
    // nearbyint in the default rounding mode is IEEE round-to-nearest-even.
    const double rounded = std::nearbyint(sample * steps + dither);
    // Positive full scale has no code of its own: at 16 bits 1.0 scales to 32768 and becomes
    // 32767, while -1.0 stays at -32768.
    const double clipped = rounded >= steps ? steps - 1.0 : (rounded < -steps ? -steps : rounded);
    return static_cast<int32_t>(static_cast<int64_t>(clipped) * (int64_t{1} << (32 - bits)));
}

// splitmix64: small, fast, and the same on every machine.
double TpdfDither::uniform() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

double TpdfDither::next() {
    // The first draw is stored because C++ leaves the order of two calls in one expression open,
    // and swapping them would flip the sign.
    const double a = uniform();
    return a - uniform();
}

} // namespace larkvane::render
