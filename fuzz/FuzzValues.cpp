/*
 * Draws values from the fuzz data: floats and doubles, parameter indexes and a floating-point
 * control word. Chosen bit patterns are copied into a float or double with memcpy, so no numeric
 * conversion alters them on the way. Once the data runs out, FuzzedDataProvider gives the lowest
 * value of a range, so each draw still has a defined result.
 */
#include "FuzzValues.h"

#include <limits>

namespace fuzzhost {

namespace {

// Bit patterns hosts and broken upstream plug-ins do produce.
constexpr uint32_t kFloatPatterns[] = {
    0x00000000,
    0x80000000,
    0x7F800000,
    0xFF800000,
    0x7FC00000,
    0xFFC00000,
    0x7F800001,
    0x7FBFFFFF,
    0xFFFFFFFF,
    0x00000001,
    0x80000001,
    0x007FFFFF,
    0x00800000,
    0x7F7FFFFF,
    0xFF7FFFFF,
    0x3F800000,
    0xBF800000,
    0x3F800001,
    0x3F7FFFFF,
    0x417D9A8E /* +24 dBFS */,
    0x1A6A0C6F /* 1.18e-23 */,
    0x1A6A0C6E,
    0x1A6A0C70,
    0x3F000000,
    0x4B800000,
    0x7E967699,
};

} // namespace

float interestingFloat(FuzzedDataProvider& data) {
    const uint32_t bits = data.PickValueInArray(kFloatPatterns);
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

double interestingDouble(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return std::numeric_limits<double>::denorm_min();
    case 1:
        return -1e-310;
    case 2:
        return 1e300;
    case 3:
        return -std::numeric_limits<double>::max();
    case 4:
        return 1.18e-23; // exactly the near-silence bound
    case 5: {
        // The exponent bits are all ones and the lowest bit is forced on, so the result is a NaN
        // and never an infinity: a draw of 0 gives 0x7FF0000000000001.
        const uint64_t nanBits = 0x7FF0000000000000ull | (data.ConsumeIntegral<uint64_t>() | 1u);
        double x;
        std::memcpy(&x, &nanBits, sizeof x);
        return x;
    }
    default:
        return static_cast<double>(interestingFloat(data));
    }
}

float anyFloat(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return interestingFloat(data);
    case 1:
        return data.ConsumeFloatingPointInRange(0.0f, 1.0f);
    default: {
        const uint32_t bits = data.ConsumeIntegral<uint32_t>();
        float x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    }
}

int32_t anyIndex(FuzzedDataProvider& data) {
    if (data.ConsumeBool()) {
        return data.ConsumeIntegralInRange(-2, 12);
    }
    return data.ConsumeIntegral<int32_t>();
}

uint32_t hostMode(FuzzedDataProvider& data) {
    // Only the low ten bits count, which leaves MXCSR's reserved upper bits zero; loading a value
    // with those set would fault. For b = 0x1D rounding is 0x2000, FTZ and DAZ are on and flags is
    // 1, which gives 0xBFC1.
    const uint32_t b = data.ConsumeIntegral<uint32_t>();
    // Exceptions stay masked, as every host runs; rounding, FTZ, DAZ and sticky flags are free.
    const uint32_t rounding = (b & 3u) << 13;
    const uint32_t ftz = (b & 4u) != 0 ? 0x8000u : 0u;
    const uint32_t daz = (b & 8u) != 0 ? 0x0040u : 0u;
    const uint32_t flags = (b >> 4) & 0x3Fu;
    return 0x1F80u | rounding | ftz | daz | flags;
}

} // namespace fuzzhost
