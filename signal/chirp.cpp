#include "signal/chirp.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace chirp {
namespace {

// Stretches at least this long are written on two threads.
constexpr int64_t TwoThreadsFrom = int64_t{1} << 20;
// Stop checks of the direct evaluation, in samples.
constexpr int64_t DirectChunk = 4096;
// Bases this far from zero keep the sums of the vector paths inside 32 bits.
constexpr int64_t VectorBaseLimit = int64_t{1} << 30;

// expm1(x) / x, 1 at x = 0.
long double Relative(long double x) {
    return x == 0 ? 1.0L : std::expm1(x) / x;
}

// e^(2 pi i x) for x in cycles.
void Cis(long double cycles, double& re, double& im) {
    const long double fraction = cycles - std::round(cycles);
    const double angle = 2 * std::numbers::pi * static_cast<double>(fraction);
    re = std::cos(angle);
    im = std::sin(angle);
}

// The eight lanes of a block: z, w, v, u of each (see chirp.h).
struct LaneState {
    alignas(32) double zr[Lanes];
    alignas(32) double zi[Lanes];
    alignas(32) double wr[Lanes];
    alignas(32) double wi[Lanes];
    alignas(32) double vr[Lanes];
    alignas(32) double vi[Lanes];
    alignas(32) double ur[Lanes];
    alignas(32) double ui[Lanes];
};

void StartLanes(const PhaseLaw& law, int64_t b, LaneState& lanes) {
    for (int j = 0; j < Lanes; ++j) {
        long double d1 = 0;
        long double d2 = 0;
        long double d3 = 0;
        law.Differences(b + j, Lanes, d1, d2, d3);
        Cis(law.Cycles(b + j), lanes.zr[j], lanes.zi[j]);
        Cis(d1, lanes.wr[j], lanes.wi[j]);
        Cis(d2, lanes.vr[j], lanes.vi[j]);
        Cis(d3, lanes.ur[j], lanes.ui[j]);
    }
}

// `groups` x Lanes samples from out[0]; lane j writes out[Lanes g + j].
template <bool Cubic>
void StepsPlain(LaneState& l, int64_t groups, const Coding& c, int16_t* out,
                codes::Extremes& extremes) {
    for (int64_t g = 0; g < groups; ++g) {
        for (int j = 0; j < Lanes; ++j) {
            const int32_t code = c.coder(c.scale * l.zi[j] + c.offset);
            out[g * Lanes + j] = static_cast<int16_t>(code);
            extremes.Add(code);
        }
        for (int j = 0; j < Lanes; ++j) {
            const double zr = l.zr[j] * l.wr[j] - l.zi[j] * l.wi[j];
            const double zi = l.zr[j] * l.wi[j] + l.zi[j] * l.wr[j];
            const double wr = l.wr[j] * l.vr[j] - l.wi[j] * l.vi[j];
            const double wi = l.wr[j] * l.vi[j] + l.wi[j] * l.vr[j];
            l.zr[j] = zr;
            l.zi[j] = zi;
            l.wr[j] = wr;
            l.wi[j] = wi;
            if constexpr (Cubic) {
                const double vr = l.vr[j] * l.ur[j] - l.vi[j] * l.ui[j];
                const double vi = l.vr[j] * l.ui[j] + l.vi[j] * l.ur[j];
                l.vr[j] = vr;
                l.vi[j] = vi;
            }
        }
    }
}

#if defined(__SSE2__)

void AddExtremes(__m128i lowest, __m128i highest, codes::Extremes& extremes) {
    alignas(16) int16_t low8[8];
    alignas(16) int16_t high8[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(low8), lowest);
    _mm_store_si128(reinterpret_cast<__m128i*>(high8), highest);
    for (int j = 0; j < 8; ++j) {
        extremes.Add(low8[j]);
        extremes.Add(high8[j]);
    }
}

// Two lanes per register, four registers per quantity.
struct Sse2Coder {
    __m128d scale, offset, half, sign, low, high;
    __m128i base;

    explicit Sse2Coder(const Coding& c)
        : scale(_mm_set1_pd(c.scale)), offset(_mm_set1_pd(c.offset)), half(_mm_set1_pd(0.5)),
          sign(_mm_set1_pd(-0.0)), low(_mm_set1_pd(c.coder.LowRel())),
          high(_mm_set1_pd(c.coder.HighRel())), base(_mm_set1_epi32(c.coder.Base())) {}

    // Codes of two levels in the low half: rounded half away from zero, clamped,
    // truncated, the base added.
    __m128i Codes(__m128d s) const {
        const __m128d level = _mm_add_pd(_mm_mul_pd(scale, s), offset);
        const __m128d y = _mm_add_pd(level, _mm_or_pd(half, _mm_and_pd(level, sign)));
        return _mm_add_epi32(_mm_cvttpd_epi32(_mm_max_pd(_mm_min_pd(y, high), low)), base);
    }
};

inline void Rotate(__m128d& ar, __m128d& ai, __m128d br, __m128d bi) {
    const __m128d r = _mm_sub_pd(_mm_mul_pd(ar, br), _mm_mul_pd(ai, bi));
    const __m128d i = _mm_add_pd(_mm_mul_pd(ar, bi), _mm_mul_pd(ai, br));
    ar = r;
    ai = i;
}

template <bool Cubic>
void StepsSse2(LaneState& l, int64_t groups, const Coding& c, int16_t* out,
               codes::Extremes& extremes) {
    const Sse2Coder coder(c);
    __m128d zr[4], zi[4], wr[4], wi[4], vr[4], vi[4], ur[4], ui[4];
    for (int h = 0; h < 4; ++h) {
        zr[h] = _mm_load_pd(l.zr + 2 * h);
        zi[h] = _mm_load_pd(l.zi + 2 * h);
        wr[h] = _mm_load_pd(l.wr + 2 * h);
        wi[h] = _mm_load_pd(l.wi + 2 * h);
        vr[h] = _mm_load_pd(l.vr + 2 * h);
        vi[h] = _mm_load_pd(l.vi + 2 * h);
        ur[h] = _mm_load_pd(l.ur + 2 * h);
        ui[h] = _mm_load_pd(l.ui + 2 * h);
    }
    __m128i lowest = _mm_set1_epi16(static_cast<int16_t>(extremes.lowest));
    __m128i highest = _mm_set1_epi16(static_cast<int16_t>(extremes.highest));
    for (int64_t g = 0; g < groups; ++g) {
        const __m128i c01 = _mm_unpacklo_epi64(coder.Codes(zi[0]), coder.Codes(zi[1]));
        const __m128i c23 = _mm_unpacklo_epi64(coder.Codes(zi[2]), coder.Codes(zi[3]));
        const __m128i eight = _mm_packs_epi32(c01, c23);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g * Lanes), eight);
        lowest = _mm_min_epi16(lowest, eight);
        highest = _mm_max_epi16(highest, eight);
        for (int h = 0; h < 4; ++h) {
            Rotate(zr[h], zi[h], wr[h], wi[h]);
            Rotate(wr[h], wi[h], vr[h], vi[h]);
            if constexpr (Cubic)
                Rotate(vr[h], vi[h], ur[h], ui[h]);
        }
    }
    AddExtremes(lowest, highest, extremes);
}

// Four lanes per register, two registers per quantity. Without fused multiply-add,
// so every product and sum rounds as in the other paths.
struct Avx2Coder {
    __m256d scale, offset, half, sign, low, high;
    __m128i base;
};

[[gnu::target("avx2"), gnu::always_inline]] inline Avx2Coder MakeAvx2Coder(const Coding& c) {
    return {_mm256_set1_pd(c.scale),
            _mm256_set1_pd(c.offset),
            _mm256_set1_pd(0.5),
            _mm256_set1_pd(-0.0),
            _mm256_set1_pd(c.coder.LowRel()),
            _mm256_set1_pd(c.coder.HighRel()),
            _mm_set1_epi32(c.coder.Base())};
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m128i Avx2Codes(const Avx2Coder& k,
                                                                     __m256d s) {
    const __m256d level = _mm256_add_pd(_mm256_mul_pd(k.scale, s), k.offset);
    const __m256d y = _mm256_add_pd(level, _mm256_or_pd(k.half, _mm256_and_pd(level, k.sign)));
    return _mm_add_epi32(_mm256_cvttpd_epi32(_mm256_max_pd(_mm256_min_pd(y, k.high), k.low)),
                         k.base);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void Rotate(__m256d& ar, __m256d& ai, __m256d br,
                                                               __m256d bi) {
    const __m256d r = _mm256_sub_pd(_mm256_mul_pd(ar, br), _mm256_mul_pd(ai, bi));
    const __m256d i = _mm256_add_pd(_mm256_mul_pd(ar, bi), _mm256_mul_pd(ai, br));
    ar = r;
    ai = i;
}

template <bool Cubic>
[[gnu::target("avx2")]] void StepsAvx2(LaneState& l, int64_t groups, const Coding& c, int16_t* out,
                                       codes::Extremes& extremes) {
    const Avx2Coder coder = MakeAvx2Coder(c);
    __m256d zr[2], zi[2], wr[2], wi[2], vr[2], vi[2], ur[2], ui[2];
    for (int h = 0; h < 2; ++h) {
        zr[h] = _mm256_load_pd(l.zr + 4 * h);
        zi[h] = _mm256_load_pd(l.zi + 4 * h);
        wr[h] = _mm256_load_pd(l.wr + 4 * h);
        wi[h] = _mm256_load_pd(l.wi + 4 * h);
        vr[h] = _mm256_load_pd(l.vr + 4 * h);
        vi[h] = _mm256_load_pd(l.vi + 4 * h);
        ur[h] = _mm256_load_pd(l.ur + 4 * h);
        ui[h] = _mm256_load_pd(l.ui + 4 * h);
    }
    __m128i lowest = _mm_set1_epi16(static_cast<int16_t>(extremes.lowest));
    __m128i highest = _mm_set1_epi16(static_cast<int16_t>(extremes.highest));
    for (int64_t g = 0; g < groups; ++g) {
        const __m128i eight = _mm_packs_epi32(Avx2Codes(coder, zi[0]), Avx2Codes(coder, zi[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g * Lanes), eight);
        lowest = _mm_min_epi16(lowest, eight);
        highest = _mm_max_epi16(highest, eight);
        for (int h = 0; h < 2; ++h) {
            Rotate(zr[h], zi[h], wr[h], wi[h]);
            Rotate(wr[h], wi[h], vr[h], vi[h]);
            if constexpr (Cubic)
                Rotate(vr[h], vi[h], ur[h], ui[h]);
        }
    }
    AddExtremes(lowest, highest, extremes);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

#endif

Path Resolve(Path path, const Coding& coding) {
    // The vector paths add the base in 32 bits.
    if (std::abs(int64_t{coding.coder.Base()}) > VectorBaseLimit || !PathAvailable(path))
        return Path::Plain;
    if (path != Path::Best)
        return path;
#if defined(__SSE2__)
    return HasAvx2() ? Path::Avx2 : Path::Sse2;
#else
    return Path::Plain;
#endif
}

void Steps(Path path, bool cubic, LaneState& lanes, int64_t groups, const Coding& c, int16_t* out,
           codes::Extremes& extremes) {
#if defined(__SSE2__)
    if (path == Path::Avx2) {
        cubic ? StepsAvx2<true>(lanes, groups, c, out, extremes)
              : StepsAvx2<false>(lanes, groups, c, out, extremes);
        return;
    }
    if (path == Path::Sse2) {
        cubic ? StepsSse2<true>(lanes, groups, c, out, extremes)
              : StepsSse2<false>(lanes, groups, c, out, extremes);
        return;
    }
#endif
    cubic ? StepsPlain<true>(lanes, groups, c, out, extremes)
          : StepsPlain<false>(lanes, groups, c, out, extremes);
}

} // namespace

PhaseLaw::PhaseLaw(bool logarithmic, double start, double stop, int64_t length, double phase)
    : logarithmic_(logarithmic), start_(start), curvature_(0), rate_(0), phase_(phase) {
    const auto points = static_cast<long double>(std::max<int64_t>(length, 1));
    if (!logarithmic_) {
        curvature_ = (static_cast<long double>(stop) - start_) / (2 * points);
        return;
    }
    rate_ = std::log(static_cast<long double>(stop) / start_) / points;
    // The neglected fourth difference moves the phase by about
    // f x rate^3 x block^4 / 24 cycles (f the highest frequency in cycles per
    // sample) by the end of a block.
    const double highest = std::max(std::fabs(start), std::fabs(stop));
    const auto rate = static_cast<double>(std::fabs(rate_));
    while (block_ >= ShortestBlock) {
        const auto m = static_cast<double>(block_);
        if (highest * rate * rate * rate * m * m * m * m / 24 <= PhaseTolerance)
            break;
        block_ /= 2;
    }
    if (block_ < ShortestBlock)
        block_ = 0;
}

long double PhaseLaw::Cycles(int64_t n) const {
    const auto x = static_cast<long double>(n);
    if (!logarithmic_)
        return phase_ + x * (start_ + curvature_ * x);
    return phase_ + start_ * x * Relative(rate_ * x);
}

void PhaseLaw::Differences(int64_t n, int64_t stride, long double& d1, long double& d2,
                           long double& d3) const {
    const auto x = static_cast<long double>(n);
    const auto s = static_cast<long double>(stride);
    if (!logarithmic_) {
        d1 = start_ * s + curvature_ * (2 * x * s + s * s);
        d2 = 2 * curvature_ * s * s;
        d3 = 0;
        return;
    }
    const long double step = std::expm1(rate_ * s);
    d1 = start_ * std::exp(rate_ * x) * s * Relative(rate_ * s);
    d2 = d1 * step;
    d3 = d2 * step;
}

int32_t CodeAt(const PhaseLaw& law, const Coding& coding, int64_t n) {
    double re = 0;
    double im = 0;
    Cis(law.Cycles(n), re, im);
    return coding.coder(coding.scale * im + coding.offset);
}

bool PathAvailable(Path path) {
#if defined(__SSE2__)
    if (path == Path::Avx2)
        return HasAvx2();
    return true;
#else
    return path == Path::Best || path == Path::Plain;
#endif
}

bool Write(const PhaseLaw& law, const Coding& coding, int64_t from, int64_t to, int16_t* out,
           codes::Extremes& extremes, const Stopped& stopped, Path path) {
    const int64_t block = law.Block();
    if (block == 0) {
        for (int64_t n = from; n < to;) {
            const int64_t end = std::min(to, n + DirectChunk);
            for (; n < end; ++n) {
                const int32_t code = CodeAt(law, coding, n);
                out[n - from] = static_cast<int16_t>(code);
                extremes.Add(code);
            }
            if (stopped && stopped())
                return false;
        }
        return true;
    }
    const Path chosen = Resolve(path, coding);
    for (int64_t b = from; b < to;) {
        const int64_t end = std::min(to, (b / block + 1) * block);
        const int64_t groups = (end - b) / Lanes;
        if (groups > 0) {
            LaneState lanes;
            StartLanes(law, b, lanes);
            Steps(chosen, law.Cubic(), lanes, groups, coding, out + (b - from), extremes);
        }
        for (int64_t n = b + groups * Lanes; n < end; ++n) {
            const int32_t code = CodeAt(law, coding, n);
            out[n - from] = static_cast<int16_t>(code);
            extremes.Add(code);
        }
        b = end;
        if (stopped && stopped())
            return false;
    }
    return true;
}

bool WriteParallel(const PhaseLaw& law, const Coding& coding, int64_t from, int64_t to,
                   int16_t* out, codes::Extremes& extremes, const Stopped& stopped) {
    if (to - from < TwoThreadsFrom)
        return Write(law, coding, from, to, out, extremes, stopped);
    // Split at a block boundary, so that both halves run the blocks one thread would.
    const int64_t unit = law.Block() > 0 ? law.Block() : DirectChunk;
    const int64_t middle = std::clamp((from + (to - from) / 2) / unit * unit, from, to);
    codes::Extremes second = extremes;
    bool secondDone = false;
    std::optional<std::thread> helper;
    try {
        helper.emplace([&] {
            secondDone = Write(law, coding, middle, to, out + (middle - from), second, stopped);
        });
    } catch (const std::system_error&) {
        helper.reset();
    }
    const bool firstDone = Write(law, coding, from, middle, out, extremes, stopped);
    if (helper)
        helper->join();
    else
        secondDone =
            firstDone && Write(law, coding, middle, to, out + (middle - from), second, stopped);
    extremes.Add(second.lowest);
    extremes.Add(second.highest);
    return firstDone && secondDone;
}

} // namespace chirp
