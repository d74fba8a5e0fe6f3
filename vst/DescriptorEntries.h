#pragma once

#include "AEffect.h"

namespace vst {

// Points the descriptor's function slots at the entries that turn a host call into a call of the
// instance behind the descriptor.
void installDescriptorEntries(AEffect& effect) noexcept;

} // namespace vst
