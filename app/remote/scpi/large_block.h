#pragma once
// Blocks of many megabytes (a DATA:DAC upload of a board memory: 32 MiB for 16M
// samples) are written once into memory just allocated, which is fresh from the
// system at least the first time (the program keeps freed large blocks for reuse
// after that). Faulting fresh memory in page by page costs more than receiving
// the data; asked for huge pages, the system maps it in 2 MiB pieces. A hint only: where it is
// refused nothing changes.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace scpi {

// Asks for huge pages over the whole 2 MiB pieces of [data, data + bytes) when the
// block is large. Call before the block is written.
inline void AdviseLargeBlock(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (data == nullptr || bytes < 4 * kHugePage) {
        return;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

} // namespace scpi
