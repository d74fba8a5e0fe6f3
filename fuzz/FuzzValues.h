#pragma once

// Values hosts really send, most of which no test would think of.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

namespace fuzzhost {

float interestingFloat(FuzzedDataProvider& data);
double interestingDouble(FuzzedDataProvider& data);
float anyFloat(FuzzedDataProvider& data);
int32_t anyIndex(FuzzedDataProvider& data);

// A sample's bits, and a guard value no plug-in writes by chance.
template <typename Sample> struct Bits;
template <> struct Bits<float> {
    using Type = uint32_t;
    static constexpr Type kGuard = 0x7FA5A5A5u; // a signalling NaN no plug-in writes by chance
};
template <> struct Bits<double> {
    using Type = uint64_t;
    static constexpr Type kGuard = 0x7FF4A5A5A5A5A5A5ull;
};

template <typename Sample> typename Bits<Sample>::Type bitsOf(Sample x) {
    typename Bits<Sample>::Type b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// A sample of one family: 0 any bits, 1 an interesting value, 2 zero, 3 music-like at unity,
// 4 and above music-like at +24 dBFS.
template <typename Sample> Sample anySample(FuzzedDataProvider& data, int family) {
    switch (family) {
    case 0: {
        const auto b = data.ConsumeIntegral<typename Bits<Sample>::Type>();
        Sample x;
        std::memcpy(&x, &b, sizeof x);
        return x;
    }
    case 1:
        if constexpr (sizeof(Sample) == sizeof(double)) {
            return interestingDouble(data);
        } else {
            return interestingFloat(data);
        }
    case 2:
        return static_cast<Sample>(0.0);
    default:
        // Music-like: a 16-bit sample at unity or at +24 dBFS.
        return static_cast<Sample>(data.ConsumeIntegral<int16_t>() / 32768.0 *
                                   (family == 3 ? 1.0 : 15.848931924611133));
    }
}

// A host's floating-point mode (MXCSR): exceptions masked, everything else free.
uint32_t hostMode(FuzzedDataProvider& data);

} // namespace fuzzhost
