#include "signal/chirp.h"

#include "signal/generation_options.h"
#include "signal/lane_codes.h"
#include "signal/two_threads.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace chirp {
namespace {

// Stretches at least this long are written on two threads. A shorter one takes
// about a millisecond on one, less than a second thread can cost to start and, on
// a busy machine, to be scheduled.
constexpr int64_t TwoThreadsFrom = int64_t{1} << 21;
// Stop checks of the direct evaluation, in samples.
constexpr int64_t DirectChunk = 4096;
// Bases this far from zero keep the sums of the vector paths inside 32 bits.
constexpr int64_t VectorBaseLimit = int64_t{1} << 30;

// expm1(x) / x, 1 at x = 0.
long double Relative(long double x) {
    return x == 0 ? 1.0L : std::expm1(x) / x;
}

// The series of cos x and sin x for |x| <= LargestStepAngle: 1 - x^2 (1/2 - x^2 /
// 24) and x (1 - x^2 / 6). The recurrences leave out the x^4 term (below 1/20 of
// the last bit there) and compute 1 - x^2 / 2 and x (1 - x^2 / 6) in this order of
// operations in every path.
constexpr double Sixth = 1.0 / 6;
constexpr double TwentyFourth = 1.0 / 24;

// e^(2 pi i x) for x in cycles.
void Cis(long double cycles, double& re, double& im) {
    // The fraction of a cycle, by truncation where the cycles fit 64 bits.
    long double fraction = 0;
    if (std::fabs(cycles) < 0x1p62L)
        fraction = cycles - static_cast<long double>(static_cast<int64_t>(cycles));
    else
        fraction = std::fmod(cycles, 1.0L);
    const double angle = 2 * std::numbers::pi * static_cast<double>(fraction);
    if (std::fabs(angle) <= LargestStepAngle) {
        const double x2 = angle * angle;
        re = 1 - x2 * (0.5 - x2 * TwentyFourth);
        im = angle * (1 - x2 * Sixth);
        return;
    }
    re = std::cos(angle);
    im = std::sin(angle);
}

// The eight lanes of a block (see chirp.h).
struct LaneState {
    alignas(64) double zr[Lanes];
    alignas(64) double zi[Lanes];
    alignas(64) double wr[Lanes];
    alignas(64) double wi[Lanes];
    alignas(64) double vr[Lanes];
    alignas(64) double vi[Lanes];
    alignas(64) double ur[Lanes]; // cubic
    alignas(64) double ui[Lanes];
    alignas(64) double x[Lanes]; // geometric: angle of u, radians
    double growth = 1;           // geometric: growth of x per step
};

void StartLanes(const PhaseLaw& law, int64_t b, LaneState& lanes) {
    long double cycles[Lanes];
    long double d1[Lanes];
    long double d2[Lanes];
    long double d3[Lanes];
    law.LaneStarts(b, cycles, d1, d2, d3);
    for (int j = 0; j < Lanes; ++j) {
        Cis(cycles[j], lanes.zr[j], lanes.zi[j]);
        Cis(d1[j], lanes.wr[j], lanes.wi[j]);
        Cis(d2[j], lanes.vr[j], lanes.vi[j]);
        Cis(d3[j], lanes.ur[j], lanes.ui[j]);
        lanes.x[j] = static_cast<double>(2 * std::numbers::pi_v<long double> * d3[j]);
    }
    lanes.growth = law.Growth();
}

// `groups` x Lanes samples from out[0]; lane j writes out[Lanes g + j].
template <Recurrence R>
void StepsPlain(LaneState& l, int64_t groups, const Coding& c, int16_t* out,
                codes::Extremes& extremes) {
    const auto rotate = [](double& ar, double& ai, double br, double bi) {
        const double r = ar * br - ai * bi;
        const double i = ar * bi + ai * br;
        ar = r;
        ai = i;
    };
    for (int64_t g = 0; g < groups; ++g) {
        for (int j = 0; j < Lanes; ++j) {
            const int32_t code = c.coder(c.scale * l.zi[j] + c.offset);
            out[g * Lanes + j] = static_cast<int16_t>(code);
            extremes.Add(code);
        }
        for (int j = 0; j < Lanes; ++j) {
            rotate(l.zr[j], l.zi[j], l.wr[j], l.wi[j]);
            rotate(l.wr[j], l.wi[j], l.vr[j], l.vi[j]);
            if constexpr (R == Recurrence::Cubic)
                rotate(l.vr[j], l.vi[j], l.ur[j], l.ui[j]);
            if constexpr (R == Recurrence::Geometric) {
                const double x2 = l.x[j] * l.x[j];
                const double ur = 1 - x2 * 0.5;
                const double ui = l.x[j] * (1 - x2 * Sixth);
                rotate(l.vr[j], l.vi[j], ur, ui);
                l.x[j] = l.x[j] * l.growth;
            }
        }
    }
}

#if defined(__SSE2__)

// ---- SSE2: two lanes per register, four registers per quantity.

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

// u = e^(i x) from the series, then v times u and x times the growth.
inline void TurnBySeries(__m128d& vr, __m128d& vi, __m128d& x, __m128d growth) {
    const __m128d one = _mm_set1_pd(1);
    const __m128d x2 = _mm_mul_pd(x, x);
    const __m128d ur = _mm_sub_pd(one, _mm_mul_pd(x2, _mm_set1_pd(0.5)));
    const __m128d ui = _mm_mul_pd(x, _mm_sub_pd(one, _mm_mul_pd(x2, _mm_set1_pd(Sixth))));
    Rotate(vr, vi, ur, ui);
    x = _mm_mul_pd(x, growth);
}

// Each register a variable of its own, so that the recurrences stay in registers.
struct Sse2Lanes {
    __m128d r0, r1, r2, r3, i0, i1, i2, i3;

    void Load(const double* re, const double* im) {
        r0 = _mm_load_pd(re);
        r1 = _mm_load_pd(re + 2);
        r2 = _mm_load_pd(re + 4);
        r3 = _mm_load_pd(re + 6);
        i0 = _mm_load_pd(im);
        i1 = _mm_load_pd(im + 2);
        i2 = _mm_load_pd(im + 4);
        i3 = _mm_load_pd(im + 6);
    }
    // Multiplies every lane by the same lane of `b`.
    void RotateBy(const Sse2Lanes& b) {
        Rotate(r0, i0, b.r0, b.i0);
        Rotate(r1, i1, b.r1, b.i1);
        Rotate(r2, i2, b.r2, b.i2);
        Rotate(r3, i3, b.r3, b.i3);
    }
};

template <Recurrence R>
void StepsSse2(LaneState& l, int64_t groups, const Coding& c, int16_t* out, bool stream,
               codes::Extremes& extremes) {
    const Sse2Coder coder(c);
    Sse2Lanes z, w, v, u;
    z.Load(l.zr, l.zi);
    w.Load(l.wr, l.wi);
    v.Load(l.vr, l.vi);
    u.Load(l.ur, l.ui);
    __m128d x0 = _mm_load_pd(l.x), x1 = _mm_load_pd(l.x + 2);
    __m128d x2 = _mm_load_pd(l.x + 4), x3 = _mm_load_pd(l.x + 6);
    const __m128d growth = _mm_set1_pd(l.growth);
    __m128i lowest = _mm_set1_epi16(static_cast<int16_t>(extremes.lowest));
    __m128i highest = _mm_set1_epi16(static_cast<int16_t>(extremes.highest));
    for (int64_t g = 0; g < groups; ++g) {
        const __m128i c01 = _mm_unpacklo_epi64(coder.Codes(z.i0), coder.Codes(z.i1));
        const __m128i c23 = _mm_unpacklo_epi64(coder.Codes(z.i2), coder.Codes(z.i3));
        const __m128i eight = _mm_packs_epi32(c01, c23);
        if (stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + g * Lanes), eight);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g * Lanes), eight);
        lowest = _mm_min_epi16(lowest, eight);
        highest = _mm_max_epi16(highest, eight);
        z.RotateBy(w);
        w.RotateBy(v);
        if constexpr (R == Recurrence::Cubic)
            v.RotateBy(u);
        if constexpr (R == Recurrence::Geometric) {
            TurnBySeries(v.r0, v.i0, x0, growth);
            TurnBySeries(v.r1, v.i1, x1, growth);
            TurnBySeries(v.r2, v.i2, x2, growth);
            TurnBySeries(v.r3, v.i3, x3, growth);
        }
    }
    codes::AddExtremes(lowest, highest, extremes);
}

// ---- AVX2: four lanes per register, two registers per quantity.

[[gnu::target("avx2"), gnu::always_inline]] inline codes::Avx2Coder MakeAvx2Coder(const Coding& c) {
    return codes::MakeAvx2Coder(c.scale, c.offset, c.coder);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void Rotate(__m256d& ar, __m256d& ai, __m256d br,
                                                               __m256d bi) {
    const __m256d r = _mm256_sub_pd(_mm256_mul_pd(ar, br), _mm256_mul_pd(ai, bi));
    const __m256d i = _mm256_add_pd(_mm256_mul_pd(ar, bi), _mm256_mul_pd(ai, br));
    ar = r;
    ai = i;
}

[[gnu::target("avx2"), gnu::always_inline]] inline void TurnBySeries(__m256d& vr, __m256d& vi,
                                                                     __m256d& x, __m256d growth) {
    const __m256d one = _mm256_set1_pd(1);
    const __m256d x2 = _mm256_mul_pd(x, x);
    const __m256d ur = _mm256_sub_pd(one, _mm256_mul_pd(x2, _mm256_set1_pd(0.5)));
    const __m256d ui =
        _mm256_mul_pd(x, _mm256_sub_pd(one, _mm256_mul_pd(x2, _mm256_set1_pd(Sixth))));
    Rotate(vr, vi, ur, ui);
    x = _mm256_mul_pd(x, growth);
}

template <Recurrence R>
[[gnu::target("avx2")]] void StepsAvx2(LaneState& l, int64_t groups, const Coding& c, int16_t* out,
                                       bool stream, codes::Extremes& extremes) {
    const codes::Avx2Coder coder = MakeAvx2Coder(c);
    // Lanes 0-3 and 4-7, each register a variable of its own so that the
    // recurrences stay in registers.
    __m256d zr0 = _mm256_load_pd(l.zr), zr1 = _mm256_load_pd(l.zr + 4);
    __m256d zi0 = _mm256_load_pd(l.zi), zi1 = _mm256_load_pd(l.zi + 4);
    __m256d wr0 = _mm256_load_pd(l.wr), wr1 = _mm256_load_pd(l.wr + 4);
    __m256d wi0 = _mm256_load_pd(l.wi), wi1 = _mm256_load_pd(l.wi + 4);
    __m256d vr0 = _mm256_load_pd(l.vr), vr1 = _mm256_load_pd(l.vr + 4);
    __m256d vi0 = _mm256_load_pd(l.vi), vi1 = _mm256_load_pd(l.vi + 4);
    const __m256d ur0 = _mm256_load_pd(l.ur), ur1 = _mm256_load_pd(l.ur + 4);
    const __m256d ui0 = _mm256_load_pd(l.ui), ui1 = _mm256_load_pd(l.ui + 4);
    __m256d x0 = _mm256_load_pd(l.x), x1 = _mm256_load_pd(l.x + 4);
    const __m256d growth = _mm256_set1_pd(l.growth);
    __m128i lowest = _mm_set1_epi16(static_cast<int16_t>(extremes.lowest));
    __m128i highest = _mm_set1_epi16(static_cast<int16_t>(extremes.highest));
    for (int64_t g = 0; g < groups; ++g) {
        const __m128i eight =
            _mm_packs_epi32(codes::Avx2Codes(coder, zi0), codes::Avx2Codes(coder, zi1));
        if (stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + g * Lanes), eight);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g * Lanes), eight);
        lowest = _mm_min_epi16(lowest, eight);
        highest = _mm_max_epi16(highest, eight);
        Rotate(zr0, zi0, wr0, wi0);
        Rotate(zr1, zi1, wr1, wi1);
        Rotate(wr0, wi0, vr0, vi0);
        Rotate(wr1, wi1, vr1, vi1);
        if constexpr (R == Recurrence::Cubic) {
            Rotate(vr0, vi0, ur0, ui0);
            Rotate(vr1, vi1, ur1, ui1);
        }
        if constexpr (R == Recurrence::Geometric) {
            TurnBySeries(vr0, vi0, x0, growth);
            TurnBySeries(vr1, vi1, x1, growth);
        }
    }
    // The scalar code that follows must not run with the upper halves of the vector
    // registers in use (each of its instructions would wait on them).
    _mm256_zeroupper();
    codes::AddExtremes(lowest, highest, extremes);
}

// ---- AVX-512: the eight lanes in one register per quantity.

[[gnu::target("avx512f"), gnu::always_inline]] inline void Rotate(__m512d& ar, __m512d& ai,
                                                                  __m512d br, __m512d bi) {
    const __m512d r = _mm512_sub_pd(_mm512_mul_pd(ar, br), _mm512_mul_pd(ai, bi));
    const __m512d i = _mm512_add_pd(_mm512_mul_pd(ar, bi), _mm512_mul_pd(ai, br));
    ar = r;
    ai = i;
}

template <Recurrence R>
[[gnu::target("avx512f,avx2")]] void StepsAvx512(LaneState& l, int64_t groups, const Coding& c,
                                                 int16_t* out, bool stream,
                                                 codes::Extremes& extremes) {
    const codes::Avx512Coder k = codes::MakeAvx512Coder(c.scale, c.offset, c.coder);
    __m512d zr = _mm512_load_pd(l.zr), zi = _mm512_load_pd(l.zi);
    __m512d wr = _mm512_load_pd(l.wr), wi = _mm512_load_pd(l.wi);
    __m512d vr = _mm512_load_pd(l.vr), vi = _mm512_load_pd(l.vi);
    const __m512d ur = _mm512_load_pd(l.ur), ui = _mm512_load_pd(l.ui);
    __m512d x = _mm512_load_pd(l.x);
    __m128i lowest = _mm_set1_epi16(static_cast<int16_t>(extremes.lowest));
    __m128i highest = _mm_set1_epi16(static_cast<int16_t>(extremes.highest));
    for (int64_t g = 0; g < groups; ++g) {
        const __m128i eight = codes::Avx512Codes(k, zi);
        if (stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + g * Lanes), eight);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g * Lanes), eight);
        lowest = _mm_min_epi16(lowest, eight);
        highest = _mm_max_epi16(highest, eight);
        Rotate(zr, zi, wr, wi);
        Rotate(wr, wi, vr, vi);
        if constexpr (R == Recurrence::Cubic)
            Rotate(vr, vi, ur, ui);
        if constexpr (R == Recurrence::Geometric) {
            const __m512d one = _mm512_set1_pd(1);
            const __m512d x2 = _mm512_mul_pd(x, x);
            const __m512d sr = _mm512_sub_pd(one, _mm512_mul_pd(x2, _mm512_set1_pd(0.5)));
            const __m512d si =
                _mm512_mul_pd(x, _mm512_sub_pd(one, _mm512_mul_pd(x2, _mm512_set1_pd(Sixth))));
            Rotate(vr, vi, sr, si);
            x = _mm512_mul_pd(x, _mm512_set1_pd(l.growth));
        }
    }
    _mm256_zeroupper(); // as in StepsAvx2
    codes::AddExtremes(lowest, highest, extremes);
}

#endif

Path Resolve(Path path, const Coding& coding) {
    // The vector paths add the base in 32 bits.
    if (std::abs(int64_t{coding.coder.Base()}) > VectorBaseLimit || !PathAvailable(path))
        return Path::Plain;
    if (path != Path::Best)
        return path;
#if defined(__SSE2__)
    if (generation::ProcessorHasAvx512())
        return Path::Avx512;
    return generation::ProcessorHasAvx2() ? Path::Avx2 : Path::Sse2;
#else
    return Path::Plain;
#endif
}

// With `stream` the codes go around the caches (out must be 16-byte aligned); the
// stores are fenced before Steps returns.
template <Recurrence R>
void Steps(Path path, LaneState& lanes, int64_t groups, const Coding& c, int16_t* out, bool stream,
           codes::Extremes& extremes) {
#if defined(__SSE2__)
    switch (path) {
    case Path::Avx512:
        StepsAvx512<R>(lanes, groups, c, out, stream, extremes);
        break;
    case Path::Avx2:
        StepsAvx2<R>(lanes, groups, c, out, stream, extremes);
        break;
    case Path::Sse2:
        StepsSse2<R>(lanes, groups, c, out, stream, extremes);
        break;
    default:
        StepsPlain<R>(lanes, groups, c, out, extremes);
        return;
    }
    if (stream)
        _mm_sfence();
#else
    (void)stream;
    StepsPlain<R>(lanes, groups, c, out, extremes);
#endif
}

void Steps(Recurrence kind, Path path, LaneState& lanes, int64_t groups, const Coding& c,
           int16_t* out, bool stream, codes::Extremes& extremes) {
    switch (kind) {
    case Recurrence::Cubic:
        Steps<Recurrence::Cubic>(path, lanes, groups, c, out, stream, extremes);
        return;
    case Recurrence::Geometric:
        Steps<Recurrence::Geometric>(path, lanes, groups, c, out, stream, extremes);
        return;
    default:
        Steps<Recurrence::Quadratic>(path, lanes, groups, c, out, stream, extremes);
        return;
    }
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
    for (int j = 0; j < Lanes; ++j)
        laneRise_[j] = std::expm1(rate_ * j);
    laneStep_ = std::expm1(rate_ * Lanes);
    lanePeriod_ = Lanes * Relative(rate_ * Lanes);
    growth_ = static_cast<double>(std::exp(rate_ * Lanes));

    // The cubic recurrence neglects the fourth difference, about
    // f x rate^3 x Block^4 / 24 cycles by the end of a block (f the highest
    // frequency in cycles per sample); the geometric one needs a small step angle
    // x = 2 pi d3, largest at the highest frequency.
    const double highest = std::max(std::fabs(start), std::fabs(stop));
    const auto rate = static_cast<double>(std::fabs(rate_));
    const auto block = static_cast<double>(Block);
    long double d1 = 0;
    long double d2 = 0;
    long double first = 0;
    long double last = 0;
    Differences(0, Lanes, d1, d2, first);
    Differences(length, Lanes, d1, d2, last);
    const long double angle =
        2 * std::numbers::pi_v<long double> * std::max(std::fabs(first), std::fabs(last));
    if (highest * rate * rate * rate * block * block * block * block / 24 <= CubicTolerance)
        kind_ = Recurrence::Cubic;
    else if (angle <= LargestStepAngle)
        kind_ = Recurrence::Geometric;
    else
        kind_ = Recurrence::Direct;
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

void PhaseLaw::LaneStarts(int64_t b, long double* cycles, long double* d1, long double* d2,
                          long double* d3) const {
    if (!logarithmic_ || rate_ == 0) {
        for (int j = 0; j < Lanes; ++j) {
            cycles[j] = Cycles(b + j);
            Differences(b + j, Lanes, d1[j], d2[j], d3[j]);
        }
        return;
    }
    // expm1(rate (b + j)) = expm1(rate b) (1 + expm1(rate j)) + expm1(rate j): one
    // transcendental for all lanes, and no cancellation while rate n is small.
    const long double rise = std::expm1(rate_ * static_cast<long double>(b));
    for (int j = 0; j < Lanes; ++j) {
        const long double lane = rise * (1 + laneRise_[j]) + laneRise_[j];
        cycles[j] = phase_ + start_ * lane / rate_; // start x expm1(rate n) / rate
        d1[j] = start_ * (1 + lane) * lanePeriod_;
        d2[j] = d1[j] * laneStep_;
        d3[j] = d2[j] * laneStep_;
    }
}

int32_t CodeAt(const PhaseLaw& law, const Coding& coding, int64_t n) {
    double re = 0;
    double im = 0;
    Cis(law.Cycles(n), re, im);
    return coding.coder(coding.scale * im + coding.offset);
}

bool PathAvailable(Path path) {
#if defined(__SSE2__)
    if (path == Path::Avx512)
        return generation::ProcessorHasAvx512();
    if (path == Path::Avx2)
        return generation::ProcessorHasAvx2();
    return true;
#else
    return path == Path::Best || path == Path::Plain;
#endif
}

bool Write(const PhaseLaw& law, const Coding& coding, int64_t from, int64_t to, int16_t* out,
           codes::Extremes& extremes, const Stopped& stopped, Path path) {
    if (law.Kind() == Recurrence::Direct) {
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
    const int64_t block = law.BlockLength();
    // Codes far beyond the caches are written around them (as long fills are).
    const bool long_ = to - from >= codes::StreamFill;
    for (int64_t b = from; b < to;) {
        const int64_t end = std::min(to, (b / block + 1) * block);
        const int64_t groups = (end - b) / Lanes;
        if (groups > 0) {
            LaneState lanes;
            StartLanes(law, b, lanes);
            int16_t* const at = out + (b - from);
            const bool stream = long_ && reinterpret_cast<uintptr_t>(at) % 16 == 0;
            Steps(law.Kind(), chosen, lanes, groups, coding, at, stream, extremes);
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
    const int64_t unit = law.Kind() == Recurrence::Direct ? DirectChunk : law.BlockLength();
    const int64_t middle = std::clamp((from + (to - from) / 2) / unit * unit, from, to);
    codes::Extremes second = extremes;
    bool firstDone = false;
    bool secondDone = false;
    generation::OnTwoThreads(
        [&] { firstDone = Write(law, coding, from, middle, out, extremes, stopped); },
        [&] {
            secondDone = Write(law, coding, middle, to, out + (middle - from), second, stopped);
        });
    extremes.Add(second.lowest);
    extremes.Add(second.highest);
    return firstDone && secondDone;
}

} // namespace chirp
