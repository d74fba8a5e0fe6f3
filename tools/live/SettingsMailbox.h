#pragma once

#include "dsp/ParameterIndex.h"

#include <atomic>
#include <cstdint>

namespace larkvane::live {

// Hands a whole setting from a control thread to the audio callback without a lock: the writer
// brackets its stores with an odd and an even sequence number, and the reader takes the values
// only when the number was even and the same before and after, else it tries again next cycle.
// The callback never waits, and never applies half of a change. One writer at a time.
class SettingsMailbox {
  public:
    // Writer side: the next change, numbered; returns its number.
    uint32_t post(const ParameterValues& values);

    // Reader side: true with the values and their number when a change newer than `seen` is
    // complete; false leaves `values` as they were.
    bool take(uint32_t seen, ParameterValues& values, uint32_t& number) const;

  private:
    std::atomic<uint32_t> sequence_{0};
    std::atomic<float> values_[kParameterCount] = {};
};

} // namespace larkvane::live
