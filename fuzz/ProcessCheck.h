#pragma once

// Processing calls with every invariant checked.

#include "FuzzHost.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace fuzzhost {

// A processing call with the host's floating-point mode, buffers laid out as the input says and
// every invariant of the call checked: finite outputs, nothing written outside the frames, the
// inputs left alone when they are not also outputs, the mode handed back unchanged.
void processChecked(const Instance& instance, FuzzedDataProvider& data, int32_t maxFrames);

// The same call on two instances, which must write the same bits.
void processBothChecked(const Instance& a, const Instance& b, FuzzedDataProvider& data,
                        int32_t maxFrames);

} // namespace fuzzhost
