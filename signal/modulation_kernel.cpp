#include "signal/modulation_kernel.h"

#include "signal/avx2_codes.h"
#include "signal/generation_options.h"

namespace modkernel {

void WriteCodesScalar(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn,
                      int64_t mn, int64_t period, int64_t count, int16_t* out,
                      codes::Extremes& extremes) {
    const int64_t l = law.length;
    for (int64_t n = 0; n < count; ++n) {
        const int32_t code = coder(law.LevelAt(kn, mn, period));
        out[n] = static_cast<int16_t>(code);
        extremes.Add(code);
        kn += law.carrierCycles;
        if (kn >= l)
            kn -= l;
        mn += law.modulatingCycles; // M < L: at most one new period a point
        if (mn >= l) {
            mn -= l;
            ++period;
        }
    }
}

#if defined(__x86_64__)
namespace {

// Each function below is the vector form of its namesake in modulation_law.h, the
// same operations in the same order lane by lane.

using V = __m256d;

[[gnu::target("avx2"), gnu::always_inline]] inline V Set(double x) {
    return _mm256_set1_pd(x);
}

// a < b ? yes : no, lane by lane.
[[gnu::target("avx2"), gnu::always_inline]] inline V IfBelow(V a, V b, V yes, V no) {
    return _mm256_blendv_pd(no, yes, _mm256_cmp_pd(a, b, _CMP_LT_OQ));
}

[[gnu::target("avx2"), gnu::always_inline]] inline V SinCycles(V x) {
    V r = _mm256_sub_pd(x, _mm256_round_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    // r > 1/4: 1/2 - r; r < -1/4: -1/2 - r.
    r = IfBelow(Set(0.25), r, _mm256_sub_pd(Set(0.5), r), r);
    r = IfBelow(r, Set(-0.25), _mm256_sub_pd(Set(-0.5), r), r);
    const V a = _mm256_mul_pd(Set(modlaw::TwoPi), r);
    const V a2 = _mm256_mul_pd(a, a);
    V sum = Set(-1.0 / 1307674368000.0);
    sum = _mm256_add_pd(_mm256_mul_pd(sum, a2), Set(1.0 / 6227020800.0));
    sum = _mm256_sub_pd(_mm256_mul_pd(sum, a2), Set(1.0 / 39916800.0));
    sum = _mm256_add_pd(_mm256_mul_pd(sum, a2), Set(1.0 / 362880.0));
    sum = _mm256_sub_pd(_mm256_mul_pd(sum, a2), Set(1.0 / 5040.0));
    sum = _mm256_add_pd(_mm256_mul_pd(sum, a2), Set(1.0 / 120.0));
    sum = _mm256_sub_pd(_mm256_mul_pd(sum, a2), Set(1.0 / 6.0));
    sum = _mm256_add_pd(_mm256_mul_pd(sum, a2), Set(1.0));
    return _mm256_mul_pd(sum, a);
}

[[gnu::target("avx2"), gnu::always_inline]] inline V Triangle(V u) {
    const V four = _mm256_mul_pd(Set(4), u);
    const V fall = _mm256_sub_pd(Set(2), four);
    const V rise = _mm256_sub_pd(four, Set(4));
    return IfBelow(u, Set(0.25), four, IfBelow(u, Set(0.75), fall, rise));
}

// +1 below `edge`, -1 from it on.
[[gnu::target("avx2"), gnu::always_inline]] inline V Step(V u, V edge) {
    return IfBelow(u, edge, Set(1), Set(-1));
}

[[gnu::target("avx2"), gnu::always_inline]] inline V Shape(int32_t shape, V u) {
    switch (shape) {
    case ShapeSquare:
        return Step(u, Set(0.5));
    case ShapeTriangle:
        return Triangle(u);
    case ShapeUpRamp:
        return _mm256_sub_pd(_mm256_mul_pd(Set(2), u), Set(1));
    case ShapeDownRamp:
        return _mm256_sub_pd(Set(1), _mm256_mul_pd(Set(2), u));
    default:
        return SinCycles(u);
    }
}

[[gnu::target("avx2"), gnu::always_inline]] inline V ShapeIntegral(int32_t shape, V u) {
    switch (shape) {
    case ShapeSquare:
        return IfBelow(u, Set(0.5), u, _mm256_sub_pd(Set(1), u));
    case ShapeTriangle: {
        const V twoU = _mm256_mul_pd(Set(2), u);
        const V twoUU = _mm256_mul_pd(twoU, u);
        const V rest = _mm256_sub_pd(Set(1), u);
        const V last = _mm256_mul_pd(_mm256_mul_pd(Set(2), rest), rest);
        const V middle = _mm256_sub_pd(_mm256_sub_pd(twoU, twoUU), Set(0.25));
        return IfBelow(u, Set(0.25), twoUU, IfBelow(u, Set(0.75), middle, last));
    }
    case ShapeUpRamp:
        return _mm256_sub_pd(_mm256_mul_pd(u, u), u);
    case ShapeDownRamp:
        return _mm256_sub_pd(u, _mm256_mul_pd(u, u));
    default:
        return _mm256_mul_pd(_mm256_sub_pd(Set(1), SinCycles(_mm256_add_pd(u, Set(0.25)))),
                             Set(modlaw::InverseTwoPi));
    }
}

[[gnu::target("avx2"), gnu::always_inline]] inline V CarrierLevel(modlaw::Carrier carrier, V p,
                                                                  V width) {
    switch (carrier) {
    case modlaw::Carrier::Triangle:
        return Triangle(p);
    case modlaw::Carrier::RisingSaw:
        return _mm256_sub_pd(_mm256_mul_pd(Set(2), p), Set(1));
    case modlaw::Carrier::FallingSaw:
        return _mm256_sub_pd(Set(1), _mm256_mul_pd(Set(2), p));
    case modlaw::Carrier::Meander:
        return Step(p, Set(0.5));
    case modlaw::Carrier::Pulse:
        return Step(p, width);
    default:
        return SinCycles(p);
    }
}

// The four lanes' phase counters (whole numbers held exactly in doubles), each
// stepped by four points at a time and kept in [0, L).
struct Counters {
    V k;
    V m;
};

template <int32_t Mode>
[[gnu::target("avx2"), gnu::always_inline]] inline V UnitLevels(const ModulationLaw& law,
                                                                const Counters& c) {
    const V reciprocal = Set(law.reciprocal);
    const V u = _mm256_mul_pd(c.m, reciprocal);
    V p = _mm256_add_pd(_mm256_mul_pd(c.k, reciprocal), Set(law.phase));
    V a = Set(1);
    V width = Set(law.width);
    if constexpr (Mode == ModulationAm)
        a = _mm256_add_pd(Set(law.envelopeBase),
                          _mm256_mul_pd(Set(law.envelopeSlope), Shape(law.shape, u)));
    if constexpr (Mode == ModulationFm || Mode == ModulationFsk)
        p = _mm256_add_pd(p, _mm256_mul_pd(Set(law.phaseDeviation), ShapeIntegral(law.shape, u)));
    if constexpr (Mode == ModulationPm)
        p = _mm256_add_pd(p, _mm256_mul_pd(Set(law.phaseDeviation), Shape(law.shape, u)));
    if constexpr (Mode == ModulationPwm)
        width = _mm256_add_pd(width, _mm256_mul_pd(Set(law.widthDeviation), Shape(law.shape, u)));
    const V fraction = _mm256_sub_pd(p, _mm256_floor_pd(p));
    return _mm256_mul_pd(a, CarrierLevel(law.carrier, fraction, width));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void Advance(V& counter, V step, V length) {
    counter = _mm256_add_pd(counter, step);
    counter = IfBelow(counter, length, counter, _mm256_sub_pd(counter, length));
}

// Eight points per group: lanes 0-3 in `first`, 4-7 in `second`. Returns the
// number of points written (a multiple of 8).
template <int32_t Mode>
[[gnu::target("avx2")]] int64_t
WriteGroups(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn, int64_t mn,
            int64_t count, int16_t* out, codes::Extremes& extremes) {
    const int64_t groups = count / 8;
    if (groups == 0)
        return 0;
    const int64_t l = law.length;
    alignas(32) double k8[8];
    alignas(32) double m8[8];
    for (int j = 0; j < 8; ++j) {
        k8[j] = static_cast<double>(kn);
        m8[j] = static_cast<double>(mn);
        kn = (kn + law.carrierCycles) % l;
        mn = (mn + law.modulatingCycles) % l;
    }
    Counters first{_mm256_load_pd(k8), _mm256_load_pd(m8)};
    Counters second{_mm256_load_pd(k8 + 4), _mm256_load_pd(m8 + 4)};
    // Every lane moves on by eight points a group.
    const V stepK = Set(static_cast<double>(8 * law.carrierCycles % l));
    const V stepM = Set(static_cast<double>(8 * law.modulatingCycles % l));
    const V length = Set(static_cast<double>(l));
    const codes::Avx2Coder k = codes::MakeAvx2Coder(law.scale, law.offset, coder);
    __m128i lowest = _mm_set1_epi16(static_cast<int16_t>(extremes.lowest));
    __m128i highest = _mm_set1_epi16(static_cast<int16_t>(extremes.highest));
    for (int64_t g = 0; g < groups; ++g) {
        const __m128i eight = _mm_packs_epi32(codes::Avx2Codes(k, UnitLevels<Mode>(law, first)),
                                              codes::Avx2Codes(k, UnitLevels<Mode>(law, second)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g * 8), eight);
        lowest = _mm_min_epi16(lowest, eight);
        highest = _mm_max_epi16(highest, eight);
        Advance(first.k, stepK, length);
        Advance(first.m, stepM, length);
        Advance(second.k, stepK, length);
        Advance(second.m, stepM, length);
    }
    // The scalar code that follows must not run with the upper halves of the vector
    // registers in use (each of its instructions would wait on them).
    _mm256_zeroupper();
    codes::AddExtremes(lowest, highest, extremes);
    return groups * 8;
}

int64_t WriteGroupsAvx2(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn,
                        int64_t mn, int64_t count, int16_t* out, codes::Extremes& extremes) {
    switch (law.mode) {
    case ModulationAm:
        return WriteGroups<ModulationAm>(law, coder, kn, mn, count, out, extremes);
    case ModulationFm:
        return WriteGroups<ModulationFm>(law, coder, kn, mn, count, out, extremes);
    case ModulationPm:
        return WriteGroups<ModulationPm>(law, coder, kn, mn, count, out, extremes);
    case ModulationFsk:
        return WriteGroups<ModulationFsk>(law, coder, kn, mn, count, out, extremes);
    case ModulationPwm:
        return WriteGroups<ModulationPwm>(law, coder, kn, mn, count, out, extremes);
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
        done = WriteGroupsAvx2(law, coder, kn, mn, count, out, extremes);
        kn = (kn + law.carrierCycles * (done % law.length)) % law.length;
        const int64_t moved = mn + law.modulatingCycles * (done % law.length);
        period += moved / law.length + law.modulatingCycles * (done / law.length);
        mn = moved % law.length;
    }
#endif
    WriteCodesScalar(law, coder, kn, mn, period, count - done, out + done, extremes);
}

} // namespace modkernel
