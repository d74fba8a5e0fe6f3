#pragma once

#include <cstdint>

namespace larkvane::render {

// The bits of a libsndfile integer encoding (8, 16, 24, 32); 0 for float, double and Vorbis.
int integerBits(int encoding);

// A sample (full scale 1) as an integer of `bits`, left-justified in 32 bits as libsndfile's
// int interface takes it for every container alike: scaled by 2^(bits-1), `dither` steps
// added, rounded to nearest with ties to even, clipped to the format's range. Our own
// conversion, so that WAV, AIFF and FLAC of one render hold the same samples.
int32_t toInteger(double sample, int bits, double dither = 0.0);

// Triangular (TPDF) dither of one step: the difference of two uniform values, so in (-1, 1),
// from a generator of our own with a fixed seed, so that a dithered render repeats.
class TpdfDither {
  public:
    explicit TpdfDither(uint64_t seed = 0x4C61726B76616E65ull) : state_(seed) {}
    double next();

  private:
    double uniform();
    uint64_t state_;
};

} // namespace larkvane::render
