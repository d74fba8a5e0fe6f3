/*
 * Walks a host's event list one usable change ahead. The constructor loads the first, nextOffset
 * reports its time so that a block can be split there, and applyAt writes it to the core and loads
 * the one after. Reaching count_ marks the end.
 */
#include "ParameterEvents.h"

#include "core/HostDouble.h"
#include "core/ParameterTable.h"

#include <cstdint>

namespace larkvane {

ParameterEvents::ParameterEvents(const clap::InputEvents* events) noexcept
    : events_(events), count_(0), next_(0), offset_(INT32_MAX), index_(0), value_(0.0f) {
    if (events_ != nullptr && events_->size != nullptr && events_->get != nullptr) {
        count_ = events_->size(events_);
    }
    findNextChange();
}

int32_t ParameterEvents::nextOffset() const noexcept {
    return next_ < count_ ? offset_ : INT32_MAX;
}

void ParameterEvents::applyAt(int32_t offset, PluginCore& core) noexcept {
    // With changes at 0, 64 and 64, applyAt(64) applies all still pending in list order, so the
    // last one wins.
    while (next_ < count_ && offset_ <= offset) {
        core.setParameter(index_, value_);
        ++next_;
        findNextChange();
    }
}

void ParameterEvents::findNextChange() noexcept {
    for (; next_ < count_; ++next_) {
        const clap::EventHeader* header = events_->get(events_, next_);
        if (header == nullptr || header->spaceId != clap::kCoreEventSpace ||
            header->type != clap::kEventParamValue ||
            header->size < sizeof(clap::EventParamValue)) {
            continue;
        }
        const auto* event = reinterpret_cast<const clap::EventParamValue*>(header);
        if (findParameterById(event->paramId) == nullptr) {
            continue;
        }
        index_ = static_cast<int32_t>(event->paramId);
        value_ = floatFromHostDouble(event->value);
        // Clamped before the cast: an unsigned time of 3000000000 would otherwise turn negative
        // and apply at the block's start.
        offset_ = header->time < INT32_MAX ? static_cast<int32_t>(header->time) : INT32_MAX;
        return;
    }
}

} // namespace larkvane
