#pragma once

// The host's byte stream that a state is written to and read from.

#include "Vst3Base.h"

namespace vst3 {

class IBStream : public FUnknown {
  public:
    virtual tresult VST3_API read(void* buffer, int32_t bytes, int32_t* bytesRead) = 0;
    virtual tresult VST3_API write(void* buffer, int32_t bytes, int32_t* bytesWritten) = 0;
    virtual tresult VST3_API seek(int64_t position, int32_t mode, int64_t* result) = 0;
    virtual tresult VST3_API tell(int64_t* position) = 0;

  protected:
    ~IBStream() = default;
};

constexpr Uid kIBStreamIid = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

} // namespace vst3
