#pragma once
// Large blocks kept for reuse. An upload of a board memory (32 MiB for 16M
// samples) passes through blocks of its size on the main thread: the received
// message, its codes, the data the panel keeps. By default the C library maps
// every block of 32 MiB or more from the system and unmaps it when freed, so that
// each upload faults in and clears fresh memory again, which took two thirds of
// the program's time for such an upload. Taken from the heap, a freed block is
// handed out again as it is.
//
// The price is memory. Freed memory at the heap's end stays with the program
// until it reaches kKeptFreeMemory, and is then given back all at once; freed
// memory inside the heap stays until the blocks around it are freed. Threads
// other than the main one keep their own heaps of up to 64 MiB each, and their
// blocks beyond that are still mapped and unmapped each time. Blocks that must
// read as zeros without being written (the board's sample buffer) are mapped on
// their own and not affected.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GENERATOR_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GENERATOR_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace board {

// True in a sanitizer's build: its allocator serves malloc and keeps its own
// policy for large blocks (each mapped fresh, and checked at its bounds).
#ifdef GENERATOR_SANITIZED_ALLOCATOR
inline constexpr bool kSanitizedAllocator = true;
#undef GENERATOR_SANITIZED_ALLOCATOR
#else
inline constexpr bool kSanitizedAllocator = false;
#endif

// The largest block taken from the heap rather than mapped on its own, in bytes:
// more than the largest block of one remote message (64 MiB) with its text.
inline constexpr int kLargestHeapBlock = 128 << 20;
// Freed memory at the heap's end kept for reuse, in bytes: more than one upload of
// the largest blocks frees at once (message, codes and data: three of 64 MiB).
inline constexpr int kKeptFreeMemory = 256 << 20;

// Makes blocks up to kLargestHeapBlock come from the heap and keeps freed memory
// as said above. Call in main before any thread starts and before the first large
// block. False where the allocator is a sanitizer's (nothing is set) or the C
// library refuses a setting (nothing is set when it refuses the threshold).
bool KeepLargeBlocksForReuse();

} // namespace board
