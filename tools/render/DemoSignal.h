#pragma once

#include <vector>

namespace larkvane::render {

constexpr int kDemoSampleRate = 48000;

// A few seconds of a plucked-string power-chord riff (Karplus-Strong strings), stereo,
// interleaved L, R, peaking at a quarter of full scale (-12 dBFS). Made in code from plain double
// operations and our own sin and pow, none of the C library's: the same bits on every machine.
std::vector<double> demoRiff(int sampleRate = kDemoSampleRate);

} // namespace larkvane::render
