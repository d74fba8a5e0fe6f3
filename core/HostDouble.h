#pragma once

namespace larkvane {

// A double from a host (a rate, a parameter value, an event's value) as the float a VST 2.4 host
// would hand over, since the same float gives the same bits in every format: the nearest one,
// rounded in the standard floating-point mode whatever mode the calling thread is in, and that
// thread gets its own mode back. Beyond the float range it becomes an infinity; NaN stays NaN.
float floatFromHostDouble(double value) noexcept;

// The reverse, for a value handed back as a double: the float exactly, a subnormal one too, where
// a thread that takes subnormals for zero would widen it to zero.
double hostDoubleFromFloat(float value) noexcept;

} // namespace larkvane
