#pragma once
// Large blocks kept for reuse. An upload of a board memory (32 MiB for 16M
// samples) passes through blocks of its size: the received message, its codes,
// the data the panel keeps. By default the C library maps every block of 32 MiB or
// more from the system and unmaps it when freed, so that each upload faults in and
// clears fresh memory again, which costs more than receiving the data (on a
// virtual machine, many times more while the memory is new to it). Kept in the
// heap, a freed block is handed out again as it is.
//
// The price is memory: blocks freed after an upload stay with the program, up to
// what it has used at once. Blocks that must read as zeros without being written
// (the board's sample buffer) are mapped on their own and not affected.

namespace board {

// The largest block taken from the heap rather than mapped on its own, in bytes:
// more than the largest block of one remote message (64 MiB) with its text.
inline constexpr long kLargestHeapBlock = 128L << 20;

// Makes blocks up to kLargestHeapBlock come from the heap and keeps up to as much
// freed memory at the heap's end. Call first in main, before any thread starts;
// false where the C library refuses (a sanitizer's allocator), which changes
// nothing else.
bool KeepLargeBlocksForReuse();

} // namespace board
