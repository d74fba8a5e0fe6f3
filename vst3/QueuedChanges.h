#pragma once

#include "Vst3Processor.h"
#include "core/PluginCore.h"

#include <cstdint>

namespace larkvane {

// The parameter changes a host brings with one block, handed out point by point in time order
// for the block splitter: one reading position per queue, so each point is read once. Queues of
// ids that are no parameter are skipped; a queue ends at the first point the host cannot give.
// Points are taken in the order a queue holds them: one that is earlier than the one before
// applies at once.
class QueuedChanges {
  public:
    // More queues than parameters come only from a broken host; past this many, a queue's
    // points all apply before the block.
    static constexpr int32_t kMaxQueues = 32;

    // Reads nothing yet but the first point of each queue. Null changes are none.
    QueuedChanges(vst3::IParameterChanges* changes, PluginCore& core) noexcept;

    // Offset of the next point not yet applied, or INT32_MAX.
    int32_t nextOffset() const;
    // Applies every pending point at offsets up to `offset`, queue by queue in their order.
    void applyAt(int32_t offset, PluginCore& core);

  private:
    struct Cursor {
        vst3::IParamValueQueue* queue;
        int32_t parameter;
        int32_t points;
        int32_t next; // index of the point below; next == points when the queue is used up
        int32_t offset;
        double value;
    };
    static void load(Cursor& cursor);

    Cursor cursors_[kMaxQueues];
    int32_t count_;
};

} // namespace larkvane
