#pragma once

#include "AlwaysInline.h"
#include "SmoothingSection.h"

namespace larkvane {

// A compressor stage's split of its input into ten bands, weighted and summed highest band first,
// one section at a time, so that a caller may put other work between the sections. Lane is double
// on the plain path and both channels at once on the two-lane path.
template <typename Lane> class BandSplit {
  public:
    explicit BandSplit(Lane x) : u_(x), acc_() {}

    // The next section, with coefficient c, rest = 1 - c, and the weight of the band it splits off.
    LARKVANE_ALWAYS_INLINE void section(Lane c, Lane rest, Lane weight, Lane& aEntry,
                                        Lane& bEntry) {
        const Lane y = smoothingSection(u_, c, rest, aEntry, bEntry);
        acc_ = (u_ - y) * weight + acc_;
        u_ = y;
    }

    // After the last section: band 9, what the sections leave, is added last.
    LARKVANE_ALWAYS_INLINE Lane total(Lane lowestWeight) const { return lowestWeight * u_ + acc_; }

  private:
    Lane u_;
    Lane acc_;
};

} // namespace larkvane
