#pragma once

#include "MatrixCases.h"

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::crossmachine {

// How one case's render differs from the reference, sample by sample and bit for bit.
struct CaseDifference {
    std::string problem; // set when the two cannot be compared (missing file, other length)
    uint64_t samples = 0;
    uint64_t differing = 0;
    uint64_t oneUlpApart = 0;      // of those, next to each other in the sample type
    double maxAbsDifference = 0.0; // infinite when a NaN or an infinity differs

    bool same() const { return problem.empty() && differing == 0; }
};

CaseDifference compareCase(const MatrixCase& c, const std::vector<uint8_t>& reference,
                           const std::vector<uint8_t>& other);

// "ok: LABEL: CASE" or "FAIL: LABEL: CASE: what differs".
std::string describe(const std::string& label, const MatrixCase& c, const CaseDifference& d);

} // namespace larkvane::crossmachine
