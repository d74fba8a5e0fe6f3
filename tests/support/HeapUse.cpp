/*
 * Reads the in-use byte total from glibc's own allocator statistics.
 */
#include "HeapUse.h"

#include <malloc.h>

namespace larkvane::test {

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

} // namespace larkvane::test
