#pragma once
// Copies of samples that nothing reads while they are still in the caches: a board
// memory of samples (32 MiB on a board of 16M samples) copied into the client's
// buffer or into the completion's copy. A plain copy reads every line of the
// destination into the caches before it writes it; these copies store around the
// caches, so each byte crosses the memory bus once. Shorter copies, whose
// destination stays in the caches for the next step, are better plain.

#include "signal/two_threads.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace samplecopy {

// From this many samples (4 MiB, beyond the second-level caches) a copy of a whole
// buffer is stored around the caches.
constexpr std::size_t kAroundCachesFrom = std::size_t{1} << 21;

// From this many samples (16 MiB) a copy is split between two threads: one core
// alone does not fill the memory bus with streaming stores.
constexpr std::size_t kTwoThreadsFrom = std::size_t{1} << 23;

// Copies from[0 .. count) to to[0 .. count) storing around the caches, on one
// thread (the ranges must not overlap). The stores are complete, as plain stores
// are, when it returns.
inline void CopyAroundCachesHere(int16_t* to, const int16_t* from, std::size_t count) {
#if defined(__SSE2__)
    std::size_t i = 0;
    // Whole 16-byte lines of the destination only.
    while (i < count && reinterpret_cast<std::uintptr_t>(to + i) % 16 != 0) {
        to[i] = from[i];
        ++i;
    }
    for (; i + 8 <= count; i += 8) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), words);
    }
    _mm_sfence(); // ordered before the stores of whoever reads the copy next
    std::copy(from + i, from + count, to + i);
#else
    std::copy(from, from + count, to);
#endif
}

// CopyAroundCachesHere, the second half on a thread of its own from kTwoThreadsFrom
// samples (joined before it returns; on one thread when none can be started).
inline void CopyAroundCaches(int16_t* to, const int16_t* from, std::size_t count) {
    if (count >= kTwoThreadsFrom) {
        const std::size_t half = count / 2;
        generation::OnTwoThreads(
            [=] { CopyAroundCachesHere(to, from, half); },
            [=] { CopyAroundCachesHere(to + half, from + half, count - half); });
        return;
    }
    CopyAroundCachesHere(to, from, count);
}

} // namespace samplecopy
