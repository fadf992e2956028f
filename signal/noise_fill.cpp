/*
 * Fills a stretch of a 16-bit code buffer with one of three noises: a two-level shift-register
 * sequence, uniform codes, or Gaussian codes built from two uniform draws. Each routine takes its
 * generator state (the register, the NoiseRandom, the Gaussian selector) by reference and leaves
 * it where the next stretch must resume. Each routine also widens the caller's running lowest and
 * highest code. Uniform and Gaussian can take tables (UniformCodes, SharedGaussianTables) that
 * hold the very values the per-point arithmetic gives, so the codes written do not depend on which
 * path ran.
 */
#include "signal/noise_fill.h"

#include "signal/waveform_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace noisefill {
namespace {

// Register steps taken at once: the bits 24 steps bring in depend only on bits
// already in the register (bit 27 is the newest one read).
constexpr int Batch = 24;

// Example: 0x40000000 (only bit 30 set) becomes 0x80000001, because bit 30 xor bit 27 is 1; its
// set top bit then makes the point `below`.
uint32_t Step(uint32_t reg) {
    return (reg << 1) | (((reg >> 30) ^ (reg >> 27)) & 1u);
}

// Clamps in 64 bits before narrowing, so a sum beyond the int32 range lands on the nearest bound
// instead of wrapping.
int32_t ClampCode(int64_t code, int32_t lowest, int32_t highest) {
    return static_cast<int32_t>(std::clamp<int64_t>(code, lowest, highest));
}

// r mod d for 32-bit r and d >= 1 by multiplication (Lemire's remainder): exact
// for every such r and d.
class Remainder {
public:
    // inverse_ is ceil(2^64 / divisor), computed as floor((2^64 - 1) / divisor) + 1; for divisor 1
    // it wraps to 0, and Of then returns 0, which is every value mod 1.
    explicit Remainder(uint32_t divisor)
        : divisor_(divisor), inverse_(UINT64_C(0xFFFFFFFFFFFFFFFF) / divisor + 1) {}
    uint32_t Of(uint32_t value) const {
        __extension__ using Wide = unsigned __int128;
        // inverse_ x value modulo 2^64 is the fraction of value / divisor scaled by 2^64; times
        // divisor, the top 64 bits of the 128-bit product are the remainder. Example: divisor 6
        // and value 10 leave a fraction of about 4/6, and times 6 that gives 4.
        const uint64_t fraction = inverse_ * value;
        return static_cast<uint32_t>((static_cast<Wide>(fraction) * divisor_) >> 64);
    }

private:
    uint64_t divisor_;
    uint64_t inverse_;
};

} // namespace

void Sequence(uint32_t& reg, int16_t* out, int64_t count, int32_t below, int32_t above,
              codes::Extremes& extremes) {
    // Eight points per byte of register bits, the first point in the top bit.
    int16_t table[256][8];
    // Row b holds the eight codes of byte b with its top bit first, so a batch of 24 points is
    // three row copies instead of 24 bit tests.
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit)
            table[byte][bit] = static_cast<int16_t>((byte >> (7 - bit)) & 1 ? below : above);
    }
    // Records whether any batch bit was set or clear, so the extremes take at most two Add calls
    // after the loop instead of one per point.
    uint32_t seenSet = 0;
    uint32_t seenClear = 0;
    int64_t i = 0;
    for (; i + Batch <= count; i += Batch) {
        // The next 24 points are the register's bits 30 down to 7 (the top bit after
        // each of the 24 shifts); the 24 new bits are bit 30 xor bit 27 of the
        // register as it stood 24 steps back.
        const uint32_t bits = (reg >> 7) & 0xFFFFFFu;
        std::memcpy(out + i, table[(bits >> 16) & 0xFF], sizeof table[0]);
        std::memcpy(out + i + 8, table[(bits >> 8) & 0xFF], sizeof table[0]);
        std::memcpy(out + i + 16, table[bits & 0xFF], sizeof table[0]);
        seenSet |= bits;
        seenClear |= ~bits & 0xFFFFFFu;
        reg = (reg << Batch) | (((reg >> 7) ^ (reg >> 4)) & 0xFFFFFFu);
    }
    if (seenSet != 0)
        extremes.Add(below);
    if (seenClear != 0)
        extremes.Add(above);
    // Fewer than 24 points remain; single steps leave the register exactly where the batched form
    // would have.
    for (; i < count; ++i) {
        reg = Step(reg);
        const int32_t code = (reg & 0x80000000u) != 0 ? below : above;
        out[i] = static_cast<int16_t>(code);
        extremes.Add(code);
    }
}

void Uniform(NoiseRandom& random, int16_t* out, int64_t count, int32_t base, int64_t a, bool wide,
             int32_t lowest, int32_t highest, codes::Extremes& extremes, const int16_t* codes) {
    int32_t least = extremes.lowest;
    int32_t most = extremes.highest;
    // Widens local copies of the caller's extremes, which are written back once at the end.
    const auto note = [&](int32_t code) {
        least = std::min(least, code);
        most = std::max(most, code);
    };
    int64_t i = 0;
    // Draws are taken in pairs through NextTwo, which yields what two Next calls would, and an odd
    // last point takes one Next. The table path therefore consumes the generator exactly as the
    // computed path does.
    if (codes != nullptr && !wide) {
        for (; i + 2 <= count; i += 2) {
            int32_t r0 = 0;
            int32_t r1 = 0;
            random.NextTwo(r0, r1);
            const int32_t c0 = codes[r0];
            const int32_t c1 = codes[r1];
            out[i] = static_cast<int16_t>(c0);
            out[i + 1] = static_cast<int16_t>(c1);
            note(c0);
            note(c1);
        }
        if (i < count) {
            const int32_t code = codes[random.Next()];
            out[i] = static_cast<int16_t>(code);
            note(code);
        }
        extremes = {least, most};
        return;
    }
    // Example: base 100 and a 3 give divisor 6 and shifted 97; draw 10 gives 10 mod 6 = 4, so code
    // 101. Codes span 97 .. 102 before clamping.
    const Remainder remainder(static_cast<uint32_t>(2 * a));
    const int64_t shifted = int64_t{base} - a;
    for (; i < count; ++i) {
        uint32_t r = 0;
        if (wide) {
            int32_t high = 0;
            int32_t low = 0;
            random.NextTwo(high, low);
            // The first draw supplies the upper 15 bits: high 1 and low 5 give 32773.
            r = static_cast<uint32_t>(high) * (NoiseRandom::Max + 1) + static_cast<uint32_t>(low);
        } else {
            r = static_cast<uint32_t>(random.Next());
        }
        const int32_t code = ClampCode(shifted + remainder.Of(r), lowest, highest);
        out[i] = static_cast<int16_t>(code);
        note(code);
    }
    extremes = {least, most};
}

// Index r holds the code that Uniform's narrow path computes for draw r, so a lookup and a
// computation give the same code.
std::vector<int16_t> UniformCodes(int32_t base, int64_t a, int32_t lowest, int32_t highest) {
    const Remainder remainder(static_cast<uint32_t>(2 * a));
    const int64_t shifted = int64_t{base} - a;
    std::vector<int16_t> codes(NoiseRandom::Max + 1);
    for (uint32_t r = 0; r <= NoiseRandom::Max; ++r)
        codes[r] = static_cast<int16_t>(ClampCode(shifted + remainder.Of(r), lowest, highest));
    return codes;
}

namespace {

// The factors of one draw, as the computation per point makes them.
double Radius(int32_t r1) {
    // r1 = Max gives u1 = 1 and radius 0; r1 = 1 gives the largest radius, about 4.56. r1 = 0
    // would take log(0), so callers draw again.
    const double u1 = r1 / static_cast<double>(NoiseRandom::Max);
    return std::sqrt(-2 * std::log(u1));
}

double Turn(int32_t r2, bool sine) {
    const double u2 = r2 / static_cast<double>(NoiseRandom::Max);
    const double turn = wavemath::TwoPi * u2;
    return sine ? std::sin(turn) : std::cos(turn);
}

} // namespace

const GaussianTables& SharedGaussianTables() {
    // A function-local static is built once, even under concurrent first calls. cos and sin of one
    // draw sit side by side, so index 2r + selector picks the factor.
    static const GaussianTables tables = [] {
        GaussianTables made;
        made.radius.resize(NoiseRandom::Max + 1);
        made.turn.resize(2 * (NoiseRandom::Max + 1));
        made.radius[0] = 0; // never drawn
        for (int32_t r = 1; r <= NoiseRandom::Max; ++r)
            made.radius[static_cast<size_t>(r)] = Radius(r);
        for (int32_t r = 0; r <= NoiseRandom::Max; ++r) {
            made.turn[2 * static_cast<size_t>(r)] = Turn(r, false);
            made.turn[2 * static_cast<size_t>(r) + 1] = Turn(r, true);
        }
        return made;
    }();
    return tables;
}

void Gaussian(NoiseRandom& random, uint8_t& selector, int16_t* out, int64_t count, int32_t base,
              double amplitude, int32_t lowest, int32_t highest, codes::Extremes& extremes,
              const GaussianTables* tables) {
    int32_t least = extremes.lowest;
    int32_t most = extremes.highest;
    const auto put = [&](int64_t i, double g) {
        // |amplitude x g| stays far below 2^62: u1 is at least 1 / 32767.
        const auto level = static_cast<int64_t>(amplitude * g);
        const int32_t code = ClampCode(base + level, lowest, highest);
        out[i] = static_cast<int16_t>(code);
        least = std::min(least, code);
        most = std::max(most, code);
    };
    if (tables != nullptr) {
        const double* radius = tables->radius.data();
        const double* turn = tables->turn.data();
        for (int64_t i = 0; i < count; ++i) {
            int32_t r1 = 0;
            int32_t r2 = 0;
            random.NextTwo(r1, r2);
            if (r1 == 0) {
                // Drawn again: the second draw is the new first one.
                r1 = r2;
                // Matches the computed path, which draws r1 until it is nonzero and then one r2,
                // so both paths consume the same draws in the same order.
                while (r1 == 0)
                    r1 = random.Next();
                r2 = random.Next();
            }
            // The selector flips after every point and is carried out by reference, so the next
            // stretch continues the cos/sin alternation.
            put(i, radius[r1] * turn[2 * r2 + (selector != 0 ? 1 : 0)]);
            selector ^= 1u;
        }
    } else {
        for (int64_t i = 0; i < count; ++i) {
            int32_t r1 = random.Next();
            while (r1 == 0)
                r1 = random.Next();
            const int32_t r2 = random.Next();
            put(i, Radius(r1) * Turn(r2, selector != 0));
            selector ^= 1u;
        }
    }
    extremes = {least, most};
}

} // namespace noisefill
