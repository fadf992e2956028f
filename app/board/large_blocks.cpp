#include "app/board/large_blocks.h"

#include <malloc.h>

namespace board {

bool KeepLargeBlocksForReuse() {
    if constexpr (kSanitizedAllocator) {
        // The C library's policy would not apply, and one sanitizer takes it
        // without saying so.
        return false;
    }
    // The threshold first: setting the trim threshold alone would also switch off
    // the library's own rising threshold and map every block of 128 KiB or more.
    if (::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) != 1) {
        return false;
    }
    return ::mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory) == 1;
}

} // namespace board
