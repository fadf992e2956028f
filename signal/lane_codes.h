#pragma once
// Codes of four levels at once with AVX2, or eight with AVX-512, exactly as
// codes::LevelCoder writes them one by one: level = scale x s + offset, rounded half
// away from zero (0.5 with the level's sign added), clamped into the allowed range,
// truncated, the base added. The functions carry their target, so they may only run
// where the processor has it (generation::UseAvx2(), UseAvx512()).

#include "signal/code_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace codes {

struct Avx2Coder {
    __m256d scale;
    __m256d offset;
    __m256d half;
    __m256d sign;
    __m256d low;
    __m256d high;
    __m128i base;
};

[[gnu::target("avx2"), gnu::always_inline]] inline Avx2Coder
MakeAvx2Coder(double scale, double offset, const LevelCoder& coder) {
    return {_mm256_set1_pd(scale),
            _mm256_set1_pd(offset),
            _mm256_set1_pd(0.5),
            _mm256_set1_pd(-0.0),
            _mm256_set1_pd(coder.LowRel()),
            _mm256_set1_pd(coder.HighRel()),
            _mm_set1_epi32(coder.Base())};
}

// The four codes of scale x s + offset, as 32-bit integers.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i Avx2Codes(const Avx2Coder& k,
                                                                     __m256d s) {
    const __m256d level = _mm256_add_pd(_mm256_mul_pd(k.scale, s), k.offset);
    const __m256d y = _mm256_add_pd(level, _mm256_or_pd(k.half, _mm256_and_pd(level, k.sign)));
    return _mm_add_epi32(_mm256_cvttpd_epi32(_mm256_max_pd(_mm256_min_pd(y, k.high), k.low)),
                         k.base);
}

// GCC 12 takes the undefined placeholder inside _mm512_min_pd, _mm512_max_pd and
// _mm512_cvttpd_epi32 for an uninitialised value; nothing here reads one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

struct Avx512Coder {
    __m512d scale;
    __m512d offset;
    __m512i half;
    __m512i sign;
    __m512d low;
    __m512d high;
    __m256i base;
};

[[gnu::target("avx512f,avx2"), gnu::always_inline]] inline Avx512Coder
MakeAvx512Coder(double scale, double offset, const LevelCoder& coder) {
    return {_mm512_set1_pd(scale),
            _mm512_set1_pd(offset),
            _mm512_castpd_si512(_mm512_set1_pd(0.5)),
            _mm512_castpd_si512(_mm512_set1_pd(-0.0)),
            _mm512_set1_pd(coder.LowRel()),
            _mm512_set1_pd(coder.HighRel()),
            _mm256_set1_epi32(coder.Base())};
}

// The eight codes of scale x s + offset, packed to 16 bits.
[[gnu::target("avx512f,avx2"), gnu::always_inline]] inline __m128i Avx512Codes(const Avx512Coder& k,
                                                                               __m512d s) {
    const __m512d level = _mm512_add_pd(_mm512_mul_pd(k.scale, s), k.offset);
    const __m512d away = _mm512_castsi512_pd(
        _mm512_or_si512(k.half, _mm512_and_si512(_mm512_castpd_si512(level), k.sign)));
    const __m512d y = _mm512_max_pd(_mm512_min_pd(_mm512_add_pd(level, away), k.high), k.low);
    const __m256i codes = _mm256_add_epi32(_mm512_cvttpd_epi32(y), k.base);
    return _mm_packs_epi32(_mm256_castsi256_si128(codes), _mm256_extracti128_si256(codes, 1));
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Adds the eight 16-bit lanes of two running minimum and maximum registers.
inline void AddExtremes(__m128i lowest, __m128i highest, Extremes& extremes) {
    alignas(16) int16_t low8[8];
    alignas(16) int16_t high8[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(low8), lowest);
    _mm_store_si128(reinterpret_cast<__m128i*>(high8), highest);
    for (int j = 0; j < 8; ++j) {
        extremes.Add(low8[j]);
        extremes.Add(high8[j]);
    }
}

} // namespace codes

#endif
