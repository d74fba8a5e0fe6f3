#pragma once

// The arguments in the saturator's range whose sine is hardest to round, closest first, with
// the distance of the sine from a midpoint between two doubles, in spacings of the doubles.
// Written by tests/math/FindHardSineArguments.cpp from MPFR; regenerate rather than edit.

namespace larkvane::math::test {

struct HardSineArgument {
    double x;
    double distance;
};

// clang-format off
// Floats from 2^-26 to pi/2, all of them searched.
constexpr HardSineArgument kHardSineFloats[] = {
    {0x1.5p-20, 1.209e-10},
    {0x1.bp-20, 4.248e-10},
    {0x1.a414fp-4, 1.941e-09},
    {0x1.f2a788p-4, 2.695e-09},
    {0x1.d56548p-12, 7.894e-09},
    {0x1.9c1d1cp-23, 8.033e-09},
    {0x1.5e309ap+0, 8.219e-09},
    {0x1.bf131ep-3, 8.829e-09},
    {0x1.3c9f42p-9, 9.037e-09},
    {0x1.1d4dfap-13, 1.627e-08},
    {0x1.5939c4p-1, 1.948e-08},
    {0x1.c1d522p-16, 2.490e-08},
    {0x1.cbd334p-18, 2.680e-08},
    {0x1.c7a058p-12, 2.754e-08},
    {0x1.72253ep-14, 2.757e-08},
    {0x1.3e48bep-23, 3.077e-08},
    {0x1.e7d5bcp-5, 3.112e-08},
    {0x1.fd8d98p-3, 3.494e-08},
    {0x1.713744p-26, 3.515e-08},
    {0x1.b87facp-17, 3.930e-08},
    {0x1.da326cp-6, 3.976e-08},
    {0x1.10b282p-5, 4.193e-08},
    {0x1.1e02dp-22, 4.234e-08},
    {0x1.19483p-7, 4.369e-08},
};

// Doubles from 2^-26 to 2^-21, next to where x - sin(x) crosses half an ulp.
constexpr HardSineArgument kHardSineSmallDoubles[] = {
    {0x1.7137449123ef6p-26, 9.532e-17},
    {0x1.8db9cb7511e9ep-25, 1.144e-16},
    {0x1.b3763ec73f6f6p-23, 1.839e-16},
    {0x1.3905b4a6d76dp-23, 2.633e-16},
    {0x1.4850bcdbf13a1p-23, 2.850e-16},
    {0x1.4f747439b348bp-25, 2.960e-16},
    {0x1.71b22e0deba0ap-22, 3.301e-16},
    {0x1.e3cf476542bd1p-25, 3.568e-16},
    {0x1.0de601024fb89p-23, 3.821e-16},
    {0x1.bcee70ebe7ecap-25, 4.127e-16},
    {0x1.30c7efbee12aep-24, 4.208e-16},
    {0x1.4c846eb3ea825p-22, 4.684e-16},
    {0x1.24481df74524bp-22, 5.228e-16},
    {0x1.45dd7c26e54bbp-24, 5.638e-16},
    {0x1.6756caf087addp-23, 6.011e-16},
    {0x1.a050ba4d79ae6p-22, 6.525e-16},
    {0x1.4edf1a75186dfp-22, 6.603e-16},
    {0x1.6b5ab538ee0f2p-23, 6.643e-16},
    {0x1.2a4b5897cd6fdp-22, 6.762e-16},
    {0x1.8d4f9fb6a4501p-22, 7.225e-16},
    {0x1.184a0aa58192p-24, 7.229e-16},
    {0x1.212e2ad4e6d02p-22, 8.043e-16},
    {0x1.86fbbc688f0e9p-24, 8.719e-16},
    {0x1.963e0a2d79e01p-22, 8.769e-16},
};

// clang-format on

} // namespace larkvane::math::test
