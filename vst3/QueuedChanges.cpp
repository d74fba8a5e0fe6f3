/*
 * Merges the parameter queues of one block into a single sequence in time order. The constructor
 * places a cursor on each queue's first point, nextOffset finds the earliest offset waiting, and
 * applyAt passes everything up to an offset to the core. Queue pointers are held without a
 * reference, so the object must not outlive the changes it was built from.
 */
#include "QueuedChanges.h"

#include "core/HostDouble.h"
#include "core/ParameterTable.h"

#include <climits>

namespace larkvane {

QueuedChanges::QueuedChanges(vst3::IParameterChanges* changes, PluginCore& core) noexcept
    : cursors_(), count_(0) {
    const int32_t queues = changes != nullptr ? changes->getParameterCount() : 0;
    for (int32_t q = 0; q < queues; ++q) {
        vst3::IParamValueQueue* queue = changes->getParameterData(q);
        const ParameterInfo* named =
            queue != nullptr ? findParameterById(queue->getParameterId()) : nullptr;
        if (named == nullptr) {
            continue;
        }
        const int32_t parameter = named->index;
        // Index -1 stands before the first point, so the load that follows moves to point 0.
        Cursor cursor = {queue, parameter, queue->getPointCount(), -1, 0, 0.0};
        load(cursor);
        if (count_ < kMaxQueues) {
            cursors_[count_++] = cursor;
            continue;
        }
        for (; cursor.next < cursor.points; load(cursor)) {
            core.setParameter(cursor.parameter, floatFromHostDouble(cursor.value));
        }
    }
}

void QueuedChanges::load(Cursor& cursor) {
    ++cursor.next;
    if (cursor.next < cursor.points &&
        cursor.queue->getPoint(cursor.next, cursor.offset, cursor.value) == vst3::kResultOk) {
        return;
    }
    // Equal zeros mark the queue as used up, so every later loop passes over it.
    cursor.points = 0;
    cursor.next = 0;
}

int32_t QueuedChanges::nextOffset() const {
    int32_t earliest = INT32_MAX;
    for (int32_t i = 0; i < count_; ++i) {
        const Cursor& cursor = cursors_[i];
        if (cursor.next < cursor.points && cursor.offset < earliest) {
            earliest = cursor.offset;
        }
    }
    return earliest;
}

void QueuedChanges::applyAt(int32_t offset, PluginCore& core) {
    for (int32_t i = 0; i < count_; ++i) {
        Cursor& cursor = cursors_[i];
        // With points at 0, 64 and 32, applyAt(64) applies all three in that order, since 32 is
        // also within the limit.
        while (cursor.next < cursor.points && cursor.offset <= offset) {
            core.setParameter(cursor.parameter, floatFromHostDouble(cursor.value));
            load(cursor);
        }
    }
}

} // namespace larkvane
