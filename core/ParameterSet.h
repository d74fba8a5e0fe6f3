#pragma once

#include "ParameterTable.h"

#include <atomic>
#include <cstdint>

namespace larkvane {

// Ten values the host may write from any thread while audio runs: each is one 32-bit float,
// written and read whole, so a reader never sees a mixture. No lock.
class ParameterSet {
  public:
    ParameterSet() noexcept;

    // An index outside 0 to 9 reads as 0 and writes nothing.

    float get(int32_t index) const;
    void set(int32_t index, float value);
    ParameterValues snapshot() const;

  private:
    std::atomic<float> values_[kParameterCount];
};

} // namespace larkvane
