/*
 * Wraps the C library's maths functions and gathers them in the table that the tone measurements
 * take as an argument.
 */
#include "ToneAnalysis.h"

#include <cmath>

namespace larkvane::analyze {

namespace {
double librarySin(double x) {
    return std::sin(x);
}
double libraryCos(double x) {
    return std::cos(x);
}
double libraryPow(double x, double y) {
    return std::pow(x, y);
}
double libraryLog2(double x) {
    return std::log2(x);
}
double libraryDecibels(double x) {
    return 20.0 * std::log10(x);
}
} // namespace

// Filled by position: most entries share a signature, so a swapped pair would still compile.
const ToneMaths kLibraryMaths = {librarySin, libraryCos, libraryPow, libraryLog2, libraryDecibels};

} // namespace larkvane::analyze
