#pragma once

#include "vst/AEffect.h"

#include <string>

namespace larkvane::host {

// Counts beyond these are lies: a host that believed them would loop for ever or allocate
// without end. Real plug-ins stay far below.
constexpr int32_t kMostParameters = 65536;
constexpr int32_t kMostPrograms = 65536;
constexpr int32_t kMostChannels = 1024;

// Why a host cannot trust this descriptor, or "" when it can: the magic, the four functions
// every host calls, and counts from zero to the limits above.
std::string descriptorProblem(const vst::AEffect& effect);

} // namespace larkvane::host
