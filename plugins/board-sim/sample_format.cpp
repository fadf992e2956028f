#include "plugins/board-sim/sample_format.h"

#include <algorithm>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace boardsim {

bool IsSampleFormat(int32_t format) {
    return format == 1 || format == 2 || format == 4 || format == 8;
}

int64_t SamplesPerWords(int32_t format, int64_t count) {
    return format == 8 ? 2 * count : count;
}

namespace {

#if defined(__SSE2__)
// Chunks of this many words and more are stored around the caches (8 MiB).
constexpr int32_t kStreamWords = int32_t{1} << 22;

// Formats 1, 2 and 4 eight words at a time (SSE2, every x86-64 processor has it):
// the same codes as the loops below. Returns the words done (a multiple of 8);
// with `copy` the words are stored there as they are read. `load` is the words of
// the whole load this run is part of (a half of it on one of two threads).
int32_t DecodeEights(int32_t format, const int16_t* words, int32_t count, int32_t bits,
                     int16_t* codes, int16_t* copy, int64_t& clipped, int32_t load) {
    if (format != 1 && format != 2 && format != 4)
        return 0;
    const __m128i shift = _mm_cvtsi32_si128(16 - bits);
    const __m128i top = _mm_set1_epi16(static_cast<int16_t>(-0x8000));
    const __m128i lowest = _mm_set1_epi16(static_cast<int16_t>(-(1 << (bits - 1))));
    const __m128i highest = _mm_set1_epi16(static_cast<int16_t>((1 << (bits - 1)) - 1));
    // Clipped words counted per lane (a lane's compare gives -1), added up before
    // a lane could overflow.
    __m128i beyondCount = _mm_setzero_si128();
    int32_t inCount = 0;
    const auto addUp = [&] {
        alignas(16) int16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), beyondCount);
        for (const int16_t lane : lanes)
            clipped += static_cast<uint16_t>(lane);
        beyondCount = _mm_setzero_si128();
        inCount = 0;
    };
    // A block of a board memory is written around the caches, as memcpy writes one:
    // no line of the destination is read first.
    const auto aligned = [](const int16_t* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; };
    const bool stream =
        load >= kStreamWords && aligned(codes) && (copy == nullptr || aligned(copy));
    const auto store = [stream](int16_t* to, __m128i value) {
        if (stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to), value);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), value);
    };
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i));
        if (copy != nullptr)
            store(copy + i, w);
        __m128i c;
        if (format == 2) {
            const __m128i beyond =
                _mm_or_si128(_mm_cmplt_epi16(w, lowest), _mm_cmpgt_epi16(w, highest));
            beyondCount = _mm_sub_epi16(beyondCount, beyond);
            if (++inCount == 32767)
                addUp();
            c = _mm_max_epi16(_mm_min_epi16(w, highest), lowest);
        } else {
            c = _mm_sra_epi16(format == 4 ? _mm_xor_si128(w, top) : w, shift);
        }
        store(codes + i, c);
    }
    if (stream)
        _mm_sfence(); // the streamed stores are seen before the words after them
    addUp();
    return i;
}
#endif

} // namespace

namespace {

void DecodeRun(int32_t format, const int16_t* words, int32_t count, int32_t bits, int16_t* codes,
               int64_t& clipped, int16_t* copy, [[maybe_unused]] int32_t load) {
    const int32_t lowest = -(1 << (bits - 1));
    const int32_t highest = (1 << (bits - 1)) - 1;
    const int32_t dropped = 16 - bits; // bits below the code in a left-justified word
    int32_t i = 0;
#if defined(__SSE2__)
    i = DecodeEights(format, words, count, bits, codes, copy, clipped, load);
#endif
    if (copy != nullptr)
        std::copy(words + i, words + count, copy + i);
    switch (format) {
    case 1:
        for (; i < count; ++i)
            codes[i] = static_cast<int16_t>(words[i] >> dropped);
        break;
    case 2:
        for (; i < count; ++i) {
            const int32_t word = words[i];
            clipped += word < lowest || word > highest ? 1 : 0;
            codes[i] = static_cast<int16_t>(std::clamp(word, lowest, highest));
        }
        break;
    case 4:
        for (; i < count; ++i)
            codes[i] = static_cast<int16_t>((words[i] ^ -0x8000) >> dropped);
        break;
    case 8: {
        const int32_t scale = 1 << (bits - 8);
        for (; i < count; ++i) {
            const auto bits16 = static_cast<uint16_t>(words[i]);
            codes[2 * i] = static_cast<int16_t>(((bits16 & 0xFF) - 128) * scale);
            codes[2 * i + 1] = static_cast<int16_t>(((bits16 >> 8) - 128) * scale);
        }
        break;
    }
    default:
        break;
    }
}

// From this many words (8 MiB) the second half is decoded on a thread of its own:
// a board memory decodes in about half the time, as a driver's transfer would take.
constexpr int32_t kTwoThreadsFrom = int32_t{1} << 22;

} // namespace

void DecodeSamplesInto(int32_t format, const int16_t* words, int32_t count, int32_t bits,
                       int16_t* codes, int64_t& clipped, int16_t* copy) {
    if (count >= kTwoThreadsFrom) {
        const int32_t half = count / 2 / 8 * 8; // whole groups of eight in the first half
        const int64_t codesBefore = SamplesPerWords(format, half);
        int64_t secondClipped = 0;
        try {
            std::thread second([&] {
                DecodeRun(format, words + half, count - half, bits, codes + codesBefore,
                          secondClipped, copy != nullptr ? copy + half : nullptr, count);
            });
            DecodeRun(format, words, half, bits, codes, clipped, copy, count);
            second.join();
            clipped += secondClipped;
            return;
        } catch (...) {
            // No thread: the whole run here, below.
        }
    }
    DecodeRun(format, words, count, bits, codes, clipped, copy, count);
}

void DecodeSamples(int32_t format, const int16_t* words, int32_t count, int32_t bits,
                   std::vector<int16_t>& codes, int64_t& clipped) {
    if (!IsSampleFormat(format) || count < 1)
        return;
    const size_t from = codes.size();
    codes.resize(from + static_cast<size_t>(SamplesPerWords(format, count)));
    DecodeSamplesInto(format, words, count, bits, codes.data() + from, clipped);
}

} // namespace boardsim
