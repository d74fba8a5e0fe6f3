#pragma once

#include "PluginCore.h"

#include <cstdint>
#include <limits>

namespace larkvane {

// A block whose parameter changes come with sample offsets, run as the parts between them, each
// part with the values in force at its start: the same as a VST 2.4 host calling setParameter
// between blocks of those lengths.
//
// Source: int32_t nextOffset() const  -> offset of the next pending change, or INT32_MAX
//         void applyAt(int32_t offset, PluginCore&) -> applies every pending change at offsets
//                                                      <= offset, in order
//
// Changes at offsets <= 0 apply before the first frame, those at frames or beyond after the
// last, so they hold for the next block; with no frames every change applies and nothing is
// processed. No part is empty. The buffers are the binding's to check: two non-null channel
// pointers each, frames long. No allocation, no lock.
template <typename Sample, typename Source>
void processWithChanges(PluginCore& core, const Sample* const* inputs, Sample* const* outputs,
                        int32_t frames, Source& changes) {
    constexpr int32_t kAfterEverything = std::numeric_limits<int32_t>::max();
    int32_t done = 0;
    changes.applyAt(0, core);
    while (done < frames) {
        const int32_t next = changes.nextOffset();
        // A source that still holds an offset it was asked to apply gets no part of its own:
        // the rest runs as one, so the block always ends.
        const int32_t end = next > done && next < frames ? next : frames;
        const Sample* partInputs[2] = {inputs[0] + done, inputs[1] + done};
        Sample* partOutputs[2] = {outputs[0] + done, outputs[1] + done};
        core.process(partInputs, partOutputs, end - done);
        done = end;
        if (done < frames) {
            changes.applyAt(done, core);
        }
    }
    changes.applyAt(kAfterEverything, core);
}

} // namespace larkvane
