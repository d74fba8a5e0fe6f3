#pragma once

#include "JackSession.h"
#include "LiveEngine.h"

#include <string>

namespace larkvane::live {

// "larkvane: 48000 Hz, 64 frames a period (1.33 ms), DSP load 2.1 %, 0 xruns since start,
// 1440000 frames processed from frame 2048": the state the window shows, as one line.
std::string stateLine(const ServerFigures& server, const LiveEngine& engine);

// One whole line on a stream, never mixed with another thread's.
void sayLine(std::FILE* stream, const std::string& line);

} // namespace larkvane::live
