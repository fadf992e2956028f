#include "app/board/large_blocks.h"

#include <malloc.h>

namespace board {

bool KeepLargeBlocksForReuse() {
    const bool mapped = ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock)) == 1;
    const bool trimmed = ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kLargestHeapBlock)) == 1;
    return mapped && trimmed;
}

} // namespace board
