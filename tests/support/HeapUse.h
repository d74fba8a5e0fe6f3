#pragma once

#include <cstddef>

namespace larkvane::test {

// Heap bytes in use as glibc sees them; sanitizer builds keep their own heap and show no change.
std::size_t heapInUse();

} // namespace larkvane::test
