#pragma once

// Stand-in until the core branch brings the real splitter.

#include "PluginCore.h"

#include <climits>
#include <cstdint>

namespace larkvane {

template <typename Sample, typename Source>
void processWithChanges(PluginCore& core, const Sample* const* inputs, Sample* const* outputs,
                        int32_t frames, Source& changes) {
    int32_t done = 0;
    changes.applyAt(0, core);
    while (done < frames) {
        const int32_t next = changes.nextOffset();
        const int32_t end = next < frames ? next : frames;
        if (end > done) {
            const Sample* in[2] = {inputs[0] + done, inputs[1] + done};
            Sample* out[2] = {outputs[0] + done, outputs[1] + done};
            core.process(in, out, end - done);
            done = end;
        }
        if (done < frames) {
            changes.applyAt(done, core);
        }
    }
    changes.applyAt(INT32_MAX, core);
}

} // namespace larkvane
