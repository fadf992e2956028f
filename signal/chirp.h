#pragma once
// Codes of a sine whose phase follows a sweep law: the sweep's generation and the
// sine periods of a burst.
//
// Evaluating the sine at every sample would cost far more than the sine kind's
// rotation recurrence, so the samples are computed in blocks of recurrences. At
// the start of a block every lane j of eight (lane j takes samples b + j, b + j + 8,
// ...) is set from the law in closed form: z = e^(2 pi i g), w = e^(2 pi i d1),
// v = e^(2 pi i d2), u = e^(2 pi i d3), where g is the phase in cycles and d1, d2,
// d3 its forward differences with a step of eight samples. Each step writes the
// code of z and advances z by w and w by v (Recurrence):
// - Quadratic (linear law): the phase is a polynomial of degree two, d2 is
//   constant and d3 is 0: exact.
// - Cubic (logarithmic law that bends slowly): v advances by the constant u as
//   well. The phase is that of the law to within CubicTolerance at the end of a
//   block (the neglected fourth difference).
// - Geometric (logarithmic law that bends faster): every difference of the law is
//   the one below it times e^(8 rate) - 1, so d3 grows by the factor e^(8 rate)
//   per step; v advances by u = e^(i x), x = 2 pi d3 (small enough for an exact
//   series, LargestStepAngle), and x grows by that factor. Exact.
// - Direct: a logarithmic law so fast that x exceeds LargestStepAngle (a wide
//   sweep over some ten thousand samples or fewer) is evaluated at every sample.
// Rounding in the recurrences wanders by less than 1e-6 of a code over a block, so
// a code differs from the code of the exact phase only where the level lies within
// about 0.01 of a code of a rounding boundary.

#include "signal/code_kernels.h"

#include <cstdint>
#include <functional>

namespace chirp {

// Samples per block: the exact quadratic recurrence's rounding drifts as the
// square of the steps, the logarithmic ones' as the cube.
inline constexpr int64_t QuadraticBlock = 65536;
inline constexpr int64_t Block = 16384;
inline constexpr int Lanes = 8;
// The most the cubic recurrence may move the phase from the law, in cycles.
inline constexpr double CubicTolerance = 1e-7;
// The largest angle x (radians) at which the series cos x = 1 - x^2/2 + x^4/24,
// sin x = x - x^3/6 is exact in double precision (the next terms stay below a
// hundredth of the last bit).
inline constexpr double LargestStepAngle = 1e-4;

enum class Recurrence { Quadratic, Cubic, Geometric, Direct };

class PhaseLaw {
public:
    // `start` and `stop`: the frequency in cycles per sample at n = 0 and at n =
    // `length`; linear in n, or (logarithmic, both positive) geometric in n.
    // `phase` (cycles) is added to every sample's phase.
    PhaseLaw(bool logarithmic, double start, double stop, int64_t length, double phase);

    // Phase at sample n, in cycles.
    long double Cycles(int64_t n) const;
    // Forward differences of g(m) = Cycles(n + stride x m) at m = 0.
    void Differences(int64_t n, int64_t stride, long double& d1, long double& d2,
                     long double& d3) const;
    // Phase and differences (step Lanes) of samples b .. b + Lanes - 1 at once.
    void LaneStarts(int64_t b, long double* cycles, long double* d1, long double* d2,
                    long double* d3) const;
    // The factor by which the differences of a logarithmic law grow per Lanes.
    double Growth() const { return growth_; }
    Recurrence Kind() const { return kind_; }
    // Samples per block of the recurrence.
    int64_t BlockLength() const { return kind_ == Recurrence::Quadratic ? QuadraticBlock : Block; }

private:
    bool logarithmic_;
    long double start_;     // cycles per sample at n = 0
    long double curvature_; // linear: (stop - start) / (2 length)
    long double rate_;      // logarithmic: ln(stop / start) / length
    long double phase_;
    Recurrence kind_ = Recurrence::Quadratic;
    double growth_ = 1;
    // Logarithmic lane starts: expm1(rate j), and d1 = start e^(rate n) x lanePeriod.
    long double laneRise_[Lanes] = {};
    long double lanePeriod_ = 0; // Lanes x expm1(rate Lanes) / (rate Lanes)
    long double laneStep_ = 0;   // expm1(rate Lanes)
};

// Levels scale x sin + offset (the sine's polarity scaling) and their codes.
struct Coding {
    double scale;
    double offset;
    codes::LevelCoder coder;
};

// The code of sample n, from the phase in closed form.
int32_t CodeAt(const PhaseLaw& law, const Coding& coding, int64_t n);

// Which instructions write the blocks. Every path writes the same codes (the same
// operations in the same order, without fused multiply-add); Best takes the widest
// the processor has.
enum class Path { Best, Plain, Sse2, Avx2, Avx512 };
bool PathAvailable(Path path);

using Stopped = std::function<bool()>;

// Codes of samples [from, to) into out[0 .. to - from); each code is added to
// `extremes` (whose two codes must lie in the 16-bit range). Checks `stopped`
// after every block and returns false when it said so.
bool Write(const PhaseLaw& law, const Coding& coding, int64_t from, int64_t to, int16_t* out,
           codes::Extremes& extremes, const Stopped& stopped, Path path = Path::Best);

// Write on two threads for long stretches (the second half on a thread of its
// own when one can be had).
bool WriteParallel(const PhaseLaw& law, const Coding& coding, int64_t from, int64_t to,
                   int16_t* out, codes::Extremes& extremes, const Stopped& stopped);

} // namespace chirp
