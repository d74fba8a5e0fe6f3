#pragma once

#include "ParameterTable.h"

namespace larkvane {

// What a user typed for a parameter, as the value to set: read as parseParameterValue reads it,
// in the standard floating-point mode whatever the calling thread's (which gets its mode back),
// then clamped into the parameter's range, so a number beyond it, infinities included, means its
// end. False, with *value untouched, for a text that is no number and for a NaN: a host sends the
// value back as an event, and none may be a NaN.
bool typedValue(const ParameterInfo& parameter, const char* text, float* value) noexcept;

} // namespace larkvane
