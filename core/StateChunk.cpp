#include "StateChunk.h"

#include "dsp/FloatingPointMode.h"

#include <cmath>
#include <cstring>

namespace larkvane {

namespace {
float restoredValue(float x) {
    if (std::isnan(x) || x < 0.0f) {
        return 0.0f;
    }
    if (1.0f < x) {
        return 1.0f;
    }
    return x;
}
} // namespace

void encodeChunk(const ParameterValues& values, uint8_t (&chunk)[kChunkSize]) {
    for (int i = 0; i < kParameterCount; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int byte = 0; byte < 4; ++byte) {
            chunk[4 * i + byte] = static_cast<uint8_t>(bits >> (8 * byte));
        }
    }
}

ParameterValues decodeChunk(const uint8_t* chunk) {
    // The host may restore on a thread that treats subnormals as zero; the clamp must still see
    // a negative subnormal as below zero.
    const StandardFloatingPointMode mode;
    ParameterValues values;
    for (int i = 0; i < kParameterCount; ++i) {
        uint32_t bits = 0;
        for (int byte = 0; byte < 4; ++byte) {
            bits |= static_cast<uint32_t>(chunk[4 * i + byte]) << (8 * byte);
        }
        float x;
        std::memcpy(&x, &bits, sizeof x);
        values[i] = restoredValue(x);
    }
    return values;
}

} // namespace larkvane
