#pragma once
// Codes of a sine whose phase follows a sweep law: the sweep's generation and the
// sine periods of a burst.
//
// The phase g(n) (in cycles, at sample n) is a polynomial of degree two for a
// linear sweep and close to one of degree three over a short stretch for a
// logarithmic one. Evaluating the sine at every sample would cost far more than
// the sine kind's rotation recurrence, so the samples are computed in blocks: at
// the start of a block every lane j of eight (lane j takes samples b + j, b + j + 8,
// ...) is set from the law in closed form, and then advances by complex
// multiplications: z = e^(2 pi i g) by w = e^(2 pi i dg), w by v = e^(2 pi i d2g),
// v by u = e^(2 pi i d3g) (forward differences with a step of eight samples). For
// the linear law this is exact (the third difference is 0); for the logarithmic
// law the block is kept short enough that the neglected fourth difference moves
// the phase by less than PhaseTolerance. Rounding in the recurrences wanders by
// less than 1e-9 of a cycle over a block. A code therefore differs from the code of
// the exact phase only where the level lies within about 1e-4 of a code of a
// rounding boundary.

#include "signal/code_kernels.h"

#include <cstdint>
#include <functional>

namespace chirp {

// The most the block recurrence may move the phase from the law, in cycles.
inline constexpr double PhaseTolerance = 1e-8;
// Samples per block of the linear law (and the most for the logarithmic one).
inline constexpr int64_t LongestBlock = 16384;
// Shorter blocks cost more to start than to evaluate every sample directly.
inline constexpr int64_t ShortestBlock = 32;
inline constexpr int Lanes = 8;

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
    // Samples per block, a multiple of Lanes; 0 when every sample is evaluated
    // directly (a logarithmic law that bends too fast for a block of
    // ShortestBlock).
    int64_t Block() const { return block_; }
    bool Cubic() const { return logarithmic_; }

private:
    bool logarithmic_;
    long double start_;     // cycles per sample at n = 0
    long double curvature_; // linear: (stop - start) / (2 length)
    long double rate_;      // logarithmic: ln(stop / start) / length
    long double phase_;
    int64_t block_ = LongestBlock;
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
// operations in the same order); Best takes the widest the processor has.
enum class Path { Best, Plain, Sse2, Avx2 };
bool PathAvailable(Path path);

using Stopped = std::function<bool()>;

// Codes of samples [from, to) into out[0 .. to - from); each code is added to
// `extremes` (which must start from codes of the bit range). Checks `stopped`
// after every block and returns false when it said so.
bool Write(const PhaseLaw& law, const Coding& coding, int64_t from, int64_t to, int16_t* out,
           codes::Extremes& extremes, const Stopped& stopped, Path path = Path::Best);

// Write on two threads for long stretches (the second half on a thread of its
// own when one can be had).
bool WriteParallel(const PhaseLaw& law, const Coding& coding, int64_t from, int64_t to,
                   int16_t* out, codes::Extremes& extremes, const Stopped& stopped);

} // namespace chirp
