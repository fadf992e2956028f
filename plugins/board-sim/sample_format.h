#pragma once
// How the simulated board reads the 16-bit words of LoadSamples in each data
// format, as converter codes (signed, -2^(bits-1) .. 2^(bits-1) - 1):
//
//   1  signed, left-justified: the upper `bits` bits of the word are the code; the
//      bits below (the two lowest on a 14-bit board) are synchronisation bits that
//      go to the sync output and not to the converter. A file block of 16-bit
//      signed samples is sent like this.
//   2  signed, right-justified: the word is the code itself. The signal library's
//      codes (-8192 .. 8191 on a 14-bit board) and file samples with the two
//      lowest bits dropped (divided by 4) are sent like this.
//   4  unsigned (offset binary), left-justified: as 1 after flipping the top bit.
//   8  8-bit unsigned (offset binary) samples, two in each word, the low byte
//      first (the order the bytes lie in memory): each word gives two codes, the
//      byte's value less 128 scaled to the converter's width.
//
// A code outside the converter's range (format 2 only can give one) is limited to
// the range and counted as clipped.

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace boardsim {

// An allocator whose vectors grow without writing the new elements: the decoder
// writes each code once, into memory the block already had when it was reused.
template <class T> struct UnwrittenAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UnwrittenAllocator<U>; };
    UnwrittenAllocator() = default;
    template <class U> explicit UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args> void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// Codes or words of a loaded block.
using SampleVector = std::vector<int16_t, UnwrittenAllocator<int16_t>>;

bool IsSampleFormat(int32_t format);

// Samples that `count` words of `format` make (2 x count for format 8).
int64_t SamplesPerWords(int32_t format, int64_t count);

// Writes the codes of `count` words to codes[0 .. SamplesPerWords(format, count));
// adds the clipped ones to `clipped`. `format` must be one of 1, 2, 4, 8 and bits
// 8..16. With `copy`, the words are also stored to copy[0 .. count) in the same
// pass (the board keeps them as received).
void DecodeSamplesInto(int32_t format, const int16_t* words, int32_t count, int32_t bits,
                       int16_t* codes, int64_t& clipped, int16_t* copy = nullptr);

// Appends the codes of `count` words to `codes`; adds the clipped ones to `clipped`.
// `format` must be one of 1, 2, 4, 8 and bits 8..16.
void DecodeSamples(int32_t format, const int16_t* words, int32_t count, int32_t bits,
                   std::vector<int16_t>& codes, int64_t& clipped);

// The codes of a flash image's samples: the flash takes the left-justified form
// (format 1), whose low bits are synchronisation bits.
inline void DecodeFlashSamples(const int16_t* words, int32_t count, int32_t bits,
                               std::vector<int16_t>& codes) {
    int64_t clipped = 0;
    DecodeSamples(1, words, count, bits, codes, clipped);
}

} // namespace boardsim
