#pragma once

#include <cstdint>

namespace larkvane::render {

// Where rendered audio goes: interleaved L, R frames, in order.
class StereoSink {
  public:
    virtual ~StereoSink() = default;
    virtual void writeStereo(const float* interleaved, int64_t frames) = 0;
    virtual void writeStereo(const double* interleaved, int64_t frames) = 0;
};

} // namespace larkvane::render
