#pragma once

#include "core/ZeroFilledInstance.h"
#include "vst/Larkvane.h"

#include <memory>

namespace larkvane::test {

// An instance as the module makes it: zero-filled storage, then construction.
struct InstanceDeleter {
    void operator()(Larkvane* p) const { deleteZeroFilledInstance(p); }
};
using InstancePtr = std::unique_ptr<Larkvane, InstanceDeleter>;

inline InstancePtr makeInstance() {
    return InstancePtr(newZeroFilledInstance<Larkvane>(nullptr));
}

} // namespace larkvane::test
