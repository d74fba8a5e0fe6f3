/*
 * Compares a render with its reference and puts the result into one line of text. compareCase
 * checks both lengths, then picks the sample type from the case and lets compareSamples count the
 * differences, which describe prints. Equality is that of the bits: 0.0 and -0.0 differ, while two
 * NaNs with the same bits do not.
 */
#include "MatrixCompare.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace larkvane::crossmachine {

namespace {

// The bits as an unsigned number that grows with the value, so that two samples next to each
// other in the sample type are one apart.
template <typename Bits> Bits ordered(Bits bits) {
    // Negative values have all bits flipped and the others get the top bit set, so negatives sort
    // below. For float, 0.0 becomes 80000000 and -0.0 becomes 7fffffff in hex, so the two zeros
    // count as neighbours.
    const Bits sign = Bits(1) << (sizeof(Bits) * 8 - 1);
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

// Reads as many samples from other as reference holds, so the lengths must match beforehand. Bits
// must be an unsigned type of the same size as Sample.
template <typename Sample, typename Bits>
void compareSamples(const std::vector<uint8_t>& reference, const std::vector<uint8_t>& other,
                    CaseDifference& d) {
    d.samples = reference.size() / sizeof(Sample);
    for (size_t i = 0; i < d.samples; ++i) {
        Bits a;
        Bits b;
        std::memcpy(&a, &reference[i * sizeof(Sample)], sizeof(Sample));
        std::memcpy(&b, &other[i * sizeof(Sample)], sizeof(Sample));
        if (a == b) {
            continue;
        }
        ++d.differing;
        Sample x;
        Sample y;
        std::memcpy(&x, &a, sizeof(Sample));
        std::memcpy(&y, &b, sizeof(Sample));
        // A NaN gap would be lost, because fmax returns its other argument, so infinity stands for
        // it.
        const double gap = std::isfinite(x) && std::isfinite(y)
                               ? std::fabs(static_cast<double>(x) - static_cast<double>(y))
                               : std::numeric_limits<double>::infinity();
        d.maxAbsDifference = std::fmax(d.maxAbsDifference, gap);
        const Bits oa = ordered(a);
        const Bits ob = ordered(b);
        // The smaller is taken from the larger because the unsigned difference would otherwise
        // wrap round.
        d.oneUlpApart += (oa > ob ? oa - ob : ob - oa) == 1 ? 1 : 0;
    }
}

} // namespace

CaseDifference compareCase(const MatrixCase& c, const std::vector<uint8_t>& reference,
                           const std::vector<uint8_t>& other) {
    CaseDifference d;
    const size_t sampleSize = c.doublePath ? sizeof(double) : sizeof(float);
    // Two channels per frame: a float case at 44100 Hz has 22050 x 2 x 4 = 176400 bytes.
    const size_t expected = static_cast<size_t>(c.frames()) * 2 * sampleSize;
    if (reference.size() != expected) {
        d.problem = "reference has " + std::to_string(reference.size()) + " bytes, expected " +
                    std::to_string(expected);
    } else if (other.size() != expected) {
        d.problem = "render has " + std::to_string(other.size()) + " bytes, expected " +
                    std::to_string(expected);
    } else if (c.doublePath) {
        compareSamples<double, uint64_t>(reference, other, d);
    } else {
        compareSamples<float, uint32_t>(reference, other, d);
    }
    return d;
}

std::string describe(const std::string& label, const MatrixCase& c, const CaseDifference& d) {
    std::string line = (d.same() ? "ok: " : "FAIL: ") + label + ": " + c.name();
    // With a problem set, no sample was compared and the counts are still zero, so they are not
    // printed.
    if (!d.problem.empty()) {
        return line + ": " + d.problem;
    }
    char figures[160];
    if (d.differing == 0) {
        std::snprintf(figures, sizeof figures, ": %llu samples identical",
                      static_cast<unsigned long long>(d.samples));
    } else {
        std::snprintf(figures, sizeof figures,
                      ": %llu of %llu samples differ (%llu by 1 ulp), max |diff| %.3g",
                      static_cast<unsigned long long>(d.differing),
                      static_cast<unsigned long long>(d.samples),
                      static_cast<unsigned long long>(d.oneUlpApart), d.maxAbsDifference);
    }
    return line + figures;
}

} // namespace larkvane::crossmachine
