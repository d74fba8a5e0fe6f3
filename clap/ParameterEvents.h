#pragma once

#include "ClapAbi.h"
#include "core/PluginCore.h"

#include <cstdint>

namespace larkvane {

// The parameter value events of a host's list, as the changes a block is split at. Events of
// other kinds or spaces, for unknown parameters, or too short to hold a value are passed over.
// A host lists events in time order; one that comes out of order takes effect at the next split.
class ParameterEvents {
  public:
    explicit ParameterEvents(const clap::InputEvents* events) noexcept;

    int32_t nextOffset() const noexcept;
    void applyAt(int32_t offset, PluginCore& core) noexcept;

  private:
    void findNextChange() noexcept;

    const clap::InputEvents* events_;
    uint32_t count_;
    uint32_t next_;
    int32_t offset_;
    int32_t index_;
    float value_;
};

} // namespace larkvane
