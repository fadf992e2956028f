/*
 * Plain one-point-at-a-time references for each waveform kind, plus two faster anchors: an
 * eight-lane AVX2 sine recurrence and a Gaussian loop over precomputed tables. Every function
 * writes plan.points codes into out, each offset by plan.base and clamped into [LowestCode,
 * HighestCode]. The sine references advance a sine and cosine pair by a fixed angle rather than
 * calling sin for each point. The noise references draw from a NoiseRandom seeded by the caller,
 * so the same seed gives the same codes. The table loop draws in the same order and evaluates the
 * same expressions as ReferenceGaussianNoise, so the two match code for code.
 */
#include "bench/synthesis_reference.h"

#include "signal/noise_random.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace bench {
namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

// std::lround rounds halves away from zero; for example, base 0 and level -2.5 give code -3.
int16_t ToCode(int32_t base, double level) {
    const long code = base + std::lround(level);
    return static_cast<int16_t>(std::clamp<long>(code, LowestCode, HighestCode));
}

// No rounding is done here; callers truncate before passing the code.
int16_t ClampCode(int64_t code) {
    return static_cast<int16_t>(std::clamp<int64_t>(code, LowestCode, HighestCode));
}

} // namespace

void ReferenceSine(const ReferencePlan& plan, std::span<int16_t> out) {
    const double scale = plan.amplitude;
    // The angle advanced per point; for example, 16 periods over 65536 points give 2π/4096.
    const double step =
        static_cast<double>(plan.periods) * TwoPi / static_cast<double>(plan.points);
    const double cs = std::cos(step);
    const double ss = std::sin(step);
    double s = 0;
    double k = 1;
    for (int64_t i = 0; i < plan.points; ++i) {
        out[static_cast<size_t>(i)] = ToCode(plan.base, scale * s);
        // s and k hold the sine and cosine of i*step and are rotated by step using the
        // angle-addition formulas. nextS is kept apart because k's update needs the old s. The
        // chain is never restarted, so rounding error builds up over the run.
        const double nextS = s * cs + k * ss;
        k = k * cs - s * ss;
        s = nextS;
    }
}

void ReferenceSaw(const ReferencePlan& plan, std::span<int16_t> out) {
    const double bottom = -plan.amplitude;
    const double height = 2.0 * plan.amplitude;
    // The height is split into points-1 steps so that the last point lands on the opposite end.
    // With amplitude 8191 and 3 points this gives -8191, 0, 8191.
    const double step = height / static_cast<double>(plan.points - 1);
    double v = plan.falling ? height : 0;
    for (int64_t i = 0; i < plan.points; ++i) {
        out[static_cast<size_t>(i)] = ToCode(plan.base, bottom + v);
        v += plan.falling ? -step : step;
    }
}

void ReferenceTriangle(const ReferencePlan& plan, std::span<int16_t> out) {
    // One period of an even number of points: 0, s, ..., H (at the middle), ..., s.
    const double bottom = -plan.amplitude;
    const double height = 2.0 * plan.amplitude;
    const int64_t half = plan.points / 2;
    // Trace with 4 points and amplitude 8191: half is 2 and s is 8191. The codes come out as
    // -8191, 0 and 8191. At i == half, v goes up to 24573 and is pulled back to 8191 while s flips
    // sign, so the last code is 0.
    double s = height / static_cast<double>(half);
    double v = 0;
    for (int64_t i = 0; i < plan.points; ++i) {
        out[static_cast<size_t>(i)] = ToCode(plan.base, bottom + v);
        v += s;
        if (i == half) {
            v -= 2 * s;
            s = -s;
        }
    }
}

void ReferenceTwoLevel(const ReferencePlan& plan, std::span<int16_t> out) {
    const int16_t low = ClampCode(int64_t{plan.base} - plan.amplitude);
    const int16_t high = ClampCode(int64_t{plan.base} + plan.amplitude);
    // The first highPoints points are high and the rest are low.
    for (int64_t i = 0; i < plan.points; ++i)
        out[static_cast<size_t>(i)] = i < plan.highPoints ? high : low;
}

void ReferenceConstant(const ReferencePlan& plan, std::span<int16_t> out) {
    const int16_t level = ClampCode(int64_t{plan.base} + plan.amplitude);
    for (int64_t i = 0; i < plan.points; ++i)
        out[static_cast<size_t>(i)] = level;
}

void ReferenceSequenceNoise(const ReferencePlan& plan, std::span<int16_t> out) {
    const int16_t below = ClampCode(int64_t{plan.base} - plan.amplitude);
    const int16_t above = ClampCode(int64_t{plan.base} + plan.amplitude);
    uint32_t reg = 0x1FE05827u;
    for (int64_t i = 0; i < plan.points; ++i) {
        // A shift register that shifts left and feeds the XOR of bits 30 and 27 into bit 0. Its
        // fixed start makes every run identical, and the top bit picks the level.
        reg = (reg << 1) | (((reg >> 30) ^ (reg >> 27)) & 1u);
        out[static_cast<size_t>(i)] = (reg & 0x80000000u) != 0 ? below : above;
    }
}

void ReferenceUniformNoise(const ReferencePlan& plan, uint32_t seed, std::span<int16_t> out) {
    NoiseRandom random;
    random.Seed(seed);
    const int64_t a = plan.amplitude;
    for (int64_t i = 0; i < plan.points; ++i)
        out[static_cast<size_t>(i)] = ClampCode(plan.base + random.Next() % (2 * a) - a);
}

void ReferenceGaussianNoise(const ReferencePlan& plan, uint32_t seed, std::span<int16_t> out) {
    NoiseRandom random;
    random.Seed(seed);
    // The factor alternates between sine and cosine on each point, starting with sine for an odd
    // seed.
    bool sine = (seed & 1u) != 0;
    const double a = plan.amplitude;
    for (int64_t i = 0; i < plan.points; ++i) {
        int32_t r1 = random.Next();
        // A zero draw is redrawn because log(0) has no finite value.
        while (r1 == 0)
            r1 = random.Next();
        const double u1 = r1 / 32767.0;
        const double u2 = random.Next() / 32767.0;
        const double g =
            std::sqrt(-2 * std::log(u1)) * (sine ? std::sin(TwoPi * u2) : std::cos(TwoPi * u2));
        sine = !sine;
        // The cast truncates toward zero, unlike the rounding in ToCode.
        out[static_cast<size_t>(i)] = ClampCode(plan.base + static_cast<int64_t>(a * g));
    }
}

void ReferenceSampleBlock(const ReferencePlan& plan, std::span<const int16_t> data,
                          std::span<int16_t> out) {
    for (int64_t i = 0; i < plan.points; ++i)
        out[static_cast<size_t>(i)] = ClampCode(int64_t{plan.base} + data[static_cast<size_t>(i)]);
}

// Lane j of chain r starts at angle (4r+j)*step, and each pass advances every lane by 8*step. The
// two chains therefore cover points i through i+7 on each pass.
__attribute__((target("avx2"))) static void SineLanes(const ReferencePlan& plan, int16_t* out) {
    const double step =
        static_cast<double>(plan.periods) * TwoPi / static_cast<double>(plan.points);
    const __m256d cs = _mm256_set1_pd(std::cos(8 * step));
    const __m256d ss = _mm256_set1_pd(std::sin(8 * step));
    const __m256d scale = _mm256_set1_pd(plan.amplitude);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d low = _mm256_set1_pd(LowestCode - plan.base);
    const __m256d high = _mm256_set1_pd(HighestCode - plan.base);
    const __m128i base = _mm_set1_epi32(plan.base);
    __m256d s[2];
    __m256d k[2];
    for (int r = 0; r < 2; ++r) {
        alignas(32) double sv[4];
        alignas(32) double kv[4];
        for (int j = 0; j < 4; ++j) {
            sv[j] = std::sin((4 * r + j) * step);
            kv[j] = std::cos((4 * r + j) * step);
        }
        s[r] = _mm256_load_pd(sv);
        k[r] = _mm256_load_pd(kv);
    }
    int64_t i = 0;
    for (; i + 8 <= plan.points; i += 8) {
        __m128i four[2];
        for (int r = 0; r < 2; ++r) {
            const __m256d level = _mm256_mul_pd(scale, s[r]);
            // Adds 0.5 carrying the level's sign, taken from the sign bit via -0.0, so the
            // truncating conversion rounds halves away from zero like lround. The clamp to
            // [LowestCode-base, HighestCode-base] comes first, so adding base stays in range.
            const __m256d y = _mm256_add_pd(level, _mm256_or_pd(half, _mm256_and_pd(level, sign)));
            four[r] = _mm_add_epi32(_mm256_cvttpd_epi32(_mm256_max_pd(_mm256_min_pd(y, high), low)),
                                    base);
            const __m256d nextS = _mm256_add_pd(_mm256_mul_pd(s[r], cs), _mm256_mul_pd(k[r], ss));
            k[r] = _mm256_sub_pd(_mm256_mul_pd(k[r], cs), _mm256_mul_pd(s[r], ss));
            s[r] = nextS;
        }
        // The pack saturates to int16 and places chain 0's four points before chain 1's four.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(four[0], four[1]));
    }
    // The remaining fewer-than-eight points are computed with a direct sin.
    for (; i < plan.points; ++i)
        out[i] = ToCode(plan.base, plan.amplitude * std::sin(static_cast<double>(i) * step));
}

bool ReferenceSineLanesAvx2(const ReferencePlan& plan, std::span<int16_t> out) {
    // Fills in the processor feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2"))
        return false;
    SineLanes(plan, out.data());
    return true;
}

void ReferenceGaussianTables(const ReferencePlan& plan, uint32_t seed, std::span<int16_t> out) {
    struct Tables {
        std::vector<double> radius = std::vector<double>(32768);
        std::vector<double> sine = std::vector<double>(32768);
        std::vector<double> cosine = std::vector<double>(32768);
    };
    // The tables are built once, on the first call, and indexed directly by the draws. radius[0]
    // stays zero and is never read, because a zero r1 is redrawn.
    static const Tables tables = [] {
        Tables made;
        for (int r = 1; r < 32768; ++r)
            made.radius[static_cast<size_t>(r)] = std::sqrt(-2 * std::log(r / 32767.0));
        for (int r = 0; r < 32768; ++r) {
            made.sine[static_cast<size_t>(r)] = std::sin(TwoPi * (r / 32767.0));
            made.cosine[static_cast<size_t>(r)] = std::cos(TwoPi * (r / 32767.0));
        }
        return made;
    }();
    NoiseRandom random;
    random.Seed(seed);
    bool sine = (seed & 1u) != 0;
    const double a = plan.amplitude;
    for (int64_t i = 0; i < plan.points; ++i) {
        int32_t r1 = random.Next();
        while (r1 == 0)
            r1 = random.Next();
        const auto r2 = static_cast<size_t>(random.Next());
        const double g =
            tables.radius[static_cast<size_t>(r1)] * (sine ? tables.sine[r2] : tables.cosine[r2]);
        sine = !sine;
        out[static_cast<size_t>(i)] = ClampCode(plan.base + static_cast<int64_t>(a * g));
    }
}

} // namespace bench
