/*
 * Turns a ModulationLaw into the 16-bit codes of a run of points, either point by point or in
 * groups of eight points on AVX-512 or AVX2 lanes followed by a scalar tail. WriteCodes takes the
 * vector path only when AVX2 is present and the shape is not noise. It switches on the law's mode
 * to a per-mode template, then moves kn, mn and the period past the points the groups wrote and
 * hands the rest to WriteCodesScalar. The lanes keep the counters as doubles, step them by 8K mod
 * L and 8M mod L each group, and fold their running lowest and highest codes into `extremes` once
 * at the end.
 */
#include "signal/modulation_kernel.h"

#include "signal/generation_options.h"
#include "signal/lane_codes.h"

namespace modkernel {

// Each point is coded from LevelAt and added to `extremes`. The counters are then stepped by K and
// M rather than recomputed as K n mod L. Because kn and mn stay in [0, L), this needs only
// additions and one subtraction each.
void WriteCodesScalar(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn,
                      int64_t mn, int64_t period, int64_t count, int16_t* out,
                      codes::Extremes& extremes) {
    const int64_t l = law.length;
    for (int64_t n = 0; n < count; ++n) {
        const int32_t code = coder(law.LevelAt(kn, mn, period));
        out[n] = static_cast<int16_t>(code);
        extremes.Add(code);
        // kn < L and K < L (FindFit keeps K below L), so kn + K < 2L and one subtraction wraps it.
        // Example: L = 10, K = 3, kn = 8 gives 11, then 1.
        kn += law.carrierCycles;
        if (kn >= l)
            kn -= l;
        mn += law.modulatingCycles; // M < L: at most one new period a point
        // A wrap of mn starts the next modulating period, which only the noise reads.
        if (mn >= l) {
            mn -= l;
            ++period;
        }
    }
}

#if defined(__x86_64__)
namespace {

// The counters K n mod L and M n mod L of the eight points of the first group, the
// first point's being `kn` and `mn`, and the step of every lane (eight points).
struct LaneStarts {
    // Lane j gets the counters of point j by stepping K and M j times modulo L, and every lane
    // then advances by 8K mod L and 8M mod L per group. Example: L = 10, K = 3, kn = 0 gives k =
    // 0, 3, 6, 9, 2, 5, 8, 1 and stepK = 24 mod 10 = 4.
    LaneStarts(const ModulationLaw& law, int64_t kn, int64_t mn)
        : stepK(static_cast<double>(8 * law.carrierCycles % law.length)),
          stepM(static_cast<double>(8 * law.modulatingCycles % law.length)) {
        for (int j = 0; j < 8; ++j) {
            k[j] = static_cast<double>(kn);
            m[j] = static_cast<double>(mn);
            kn = (kn + law.carrierCycles) % law.length;
            mn = (mn + law.modulatingCycles) % law.length;
        }
    }
    // The 64-byte alignment serves the aligned loads of both widths: _mm512_load_pd needs 64
    // bytes, _mm256_load_pd 32.
    alignas(64) double k[8];
    alignas(64) double m[8];
    double stepK;
    double stepM;
};

// Four lanes a register, two registers a group of eight points.
namespace avx2lanes {

using V = __m256d;
// The operations are forced inline and compiled for AVX2, so the shared lane body included below
// is built at this width without the rest of the file needing AVX2.
#define LANES [[gnu::target("avx2"), gnu::always_inline]] inline

LANES V Set(double x) {
    return _mm256_set1_pd(x);
}
LANES V Add(V a, V b) {
    return _mm256_add_pd(a, b);
}
LANES V Sub(V a, V b) {
    return _mm256_sub_pd(a, b);
}
LANES V Mul(V a, V b) {
    return _mm256_mul_pd(a, b);
}
// The comparison is ordered, so a NaN in either operand selects `no`.
LANES V Below(V a, V b, V yes, V no) {
    return _mm256_blendv_pd(no, yes, _mm256_cmp_pd(a, b, _CMP_LT_OQ));
}
// Rounds to nearest with ties to even and raises no exceptions.
LANES V Nearest(V x) {
    return _mm256_round_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
LANES V Floor(V x) {
    return _mm256_floor_pd(x);
}

#include "signal/modulation_lanes.inc"
#undef LANES

// Eight points per group: lanes 0-3 in `first`, 4-7 in `second`. Returns the
// number of points written (a multiple of 8).
template <int32_t Mode>
[[gnu::target("avx2")]] int64_t
WriteGroups(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn, int64_t mn,
            int64_t count, int16_t* out, codes::Extremes& extremes) {
    // Only whole groups are written here; the fewer than eight points left over go to the scalar
    // pass in WriteCodes.
    const int64_t groups = count / 8;
    if (groups == 0)
        return 0;
    const LaneStarts starts(law, kn, mn);
    Counters first{_mm256_load_pd(starts.k), _mm256_load_pd(starts.m)};
    Counters second{_mm256_load_pd(starts.k + 4), _mm256_load_pd(starts.m + 4)};
    const V stepK = Set(starts.stepK);
    const V stepM = Set(starts.stepM);
    const V length = Set(static_cast<double>(law.length));
    // The coder receives the law's scale and offset, so UnitLevels supplies only the level before
    // the polarity scaling.
    const codes::Avx2Coder k = codes::MakeAvx2Coder(law.scale, law.offset, coder);
    // The lane extremes start from the values already gathered, so merging them at the end loses
    // no earlier point.
    __m128i lowest = _mm_set1_epi16(static_cast<int16_t>(extremes.lowest));
    __m128i highest = _mm_set1_epi16(static_cast<int16_t>(extremes.highest));
    for (int64_t g = 0; g < groups; ++g) {
        // The pack puts lanes 0-3 before 4-7, which is point order, and saturates to signed 16
        // bits.
        const __m128i eight = _mm_packs_epi32(codes::Avx2Codes(k, UnitLevels<Mode>(law, first)),
                                              codes::Avx2Codes(k, UnitLevels<Mode>(law, second)));
        // An unaligned store is used because `out` has no alignment promise.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g * 8), eight);
        lowest = _mm_min_epi16(lowest, eight);
        highest = _mm_max_epi16(highest, eight);
        // Every lane moves eight points ahead, wrapping at L.
        Advance(first.k, stepK, length);
        Advance(first.m, stepM, length);
        Advance(second.k, stepK, length);
        Advance(second.m, stepM, length);
    }
    // The scalar code that follows must not run with the upper halves of the vector
    // registers in use (each of its instructions would wait on them).
    _mm256_zeroupper();
    // Reduces the eight lanes to one lowest and one highest code and merges them into `extremes`.
    codes::AddExtremes(lowest, highest, extremes);
    return groups * 8;
}

} // namespace avx2lanes

// Eight lanes in one register, a group of eight points. GCC 12 takes the
// undefined first operand inside several AVX-512 intrinsics for an uninitialised
// variable; nothing here reads one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace avx512lanes {

using V = __m512d;
#define LANES [[gnu::target("avx512f,avx2"), gnu::always_inline]] inline

LANES V Set(double x) {
    return _mm512_set1_pd(x);
}
LANES V Add(V a, V b) {
    return _mm512_add_pd(a, b);
}
LANES V Sub(V a, V b) {
    return _mm512_sub_pd(a, b);
}
LANES V Mul(V a, V b) {
    return _mm512_mul_pd(a, b);
}
LANES V Below(V a, V b, V yes, V no) {
    return _mm512_mask_blend_pd(_mm512_cmp_pd_mask(a, b, _CMP_LT_OQ), no, yes);
}
LANES V Nearest(V x) {
    return _mm512_roundscale_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
LANES V Floor(V x) {
    return _mm512_roundscale_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

#include "signal/modulation_lanes.inc"

#undef LANES

// Works as the AVX2 groups do, but with all eight lanes in one register; the whole-register load
// relies on LaneStarts' 64-byte alignment.
template <int32_t Mode>
[[gnu::target("avx512f,avx2")]] int64_t
WriteGroups(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn, int64_t mn,
            int64_t count, int16_t* out, codes::Extremes& extremes) {
    const int64_t groups = count / 8;
    if (groups == 0)
        return 0;
    const LaneStarts starts(law, kn, mn);
    Counters lanes{_mm512_load_pd(starts.k), _mm512_load_pd(starts.m)};
    const V stepK = Set(starts.stepK);
    const V stepM = Set(starts.stepM);
    const V length = Set(static_cast<double>(law.length));
    const codes::Avx512Coder k = codes::MakeAvx512Coder(law.scale, law.offset, coder);
    __m128i lowest = _mm_set1_epi16(static_cast<int16_t>(extremes.lowest));
    __m128i highest = _mm_set1_epi16(static_cast<int16_t>(extremes.highest));
    for (int64_t g = 0; g < groups; ++g) {
        const __m128i eight = codes::Avx512Codes(k, UnitLevels<Mode>(law, lanes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g * 8), eight);
        lowest = _mm_min_epi16(lowest, eight);
        highest = _mm_max_epi16(highest, eight);
        Advance(lanes.k, stepK, length);
        Advance(lanes.m, stepM, length);
    }
    _mm256_zeroupper(); // as in the AVX2 groups
    codes::AddExtremes(lowest, highest, extremes);
    return groups * 8;
}

} // namespace avx512lanes
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The groups of the law's mode at the widest lanes allowed.
template <int32_t Mode>
int64_t WriteGroupsOf(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn,
                      int64_t mn, int64_t count, int16_t* out, codes::Extremes& extremes) {
    // AVX-512 is preferred when generation::UseAvx512() allows it, otherwise AVX2.
    if (generation::UseAvx512())
        return avx512lanes::WriteGroups<Mode>(law, coder, kn, mn, count, out, extremes);
    return avx2lanes::WriteGroups<Mode>(law, coder, kn, mn, count, out, extremes);
}

// The switch turns the runtime mode into a template argument, so each mode's lane body is compiled
// on its own. An unknown mode writes nothing and leaves every point to the scalar pass.
int64_t WriteGroups(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn,
                    int64_t mn, int64_t count, int16_t* out, codes::Extremes& extremes) {
    switch (law.mode) {
    case ModulationAm:
        return WriteGroupsOf<ModulationAm>(law, coder, kn, mn, count, out, extremes);
    case ModulationFm:
        return WriteGroupsOf<ModulationFm>(law, coder, kn, mn, count, out, extremes);
    case ModulationPm:
        return WriteGroupsOf<ModulationPm>(law, coder, kn, mn, count, out, extremes);
    case ModulationFsk:
        return WriteGroupsOf<ModulationFsk>(law, coder, kn, mn, count, out, extremes);
    case ModulationPwm:
        return WriteGroupsOf<ModulationPwm>(law, coder, kn, mn, count, out, extremes);
    default:
        return 0;
    }
}

} // namespace
#endif

void WriteCodes(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn, int64_t mn,
                int64_t period, int64_t count, int16_t* out, codes::Extremes& extremes) {
    int64_t done = 0;
#if defined(__x86_64__)
    if (generation::UseAvx2() && law.shape != ShapeNoise) {
        done = WriteGroups(law, coder, kn, mn, count, out, extremes);
        // Write done = qL + r. The counters move by done·K and done·M, reduced with r first. mn +
        // M·done over L gives floor((mn + M r) / L) + M q new periods. Example: L = 10, M = 3, mn
        // = 7, done = 16: moved = 25, period += 2 + 3, mn = 5.
        kn = (kn + law.carrierCycles * (done % law.length)) % law.length;
        const int64_t moved = mn + law.modulatingCycles * (done % law.length);
        period += moved / law.length + law.modulatingCycles * (done / law.length);
        mn = moved % law.length;
    }
#endif
    // Writes the remainder from out + done: all points on the scalar path, or fewer than eight
    // after the groups.
    WriteCodesScalar(law, coder, kn, mn, period, count - done, out + done, extremes);
}

} // namespace modkernel
