#pragma once
// Modulation: a second extension of IUndula reached through two more Query codes of
// the same object, beside the sweep and burst (iundula_ext.h). The slots, the
// request record, the sweep and burst records and every other Query code stay as
// they are, so a program that never sends these two codes sees the library it was
// built for.
//
// The board plays one buffer over and over, so a modulated signal is a buffer of L
// points at a clock c that holds K whole carrier cycles and M whole periods of the
// modulating shape: the realised carrier is K c / L and the modulating frequency
// M c / L. Every point is computed from integer phase counters (K n mod L, M n mod
// L), so the last point of the buffer runs on into the first with the same law:
// the phase is continuous across the repetition.
//
// Use (per signal object):
//   UndulaModulation mod{};
//   mod.size = sizeof mod;
//   mod.mode = ModulationAm; mod.shape = ShapeSine;
//   mod.frequency = 1000; mod.depth = 80;
//   signal->Query(QuerySetModulation, &mod);    // copied: the record may go away
//   signal->Query(QuerySetRequest, &request);   // the carrier: kind, frequency, ...
//   result = signal->Prepare(&request, ...);    // the same arguments as always
//   UndulaModulationResult realised{};
//   realised.size = sizeof realised;
//   signal->Query(QueryModulationResult, &realised);
//   signal->Start(...); signal->Query(QueryWait, nullptr);   // as for every kind
//
// While a modulation mode is set it takes the place of the sweep or burst the
// extension record names (the program keeps only one of them on).
//
// The carrier is the request: its kind (sine, triangle, saw, meander; the pulse
// for PWM), frequency, amplitude, polarity, saw direction, delay and, for PWM,
// the pulse duration (the centre width). Every carrier takes the sine's polarity
// scaling (polarity 0: levels 0..A, 1: -A..0, 2: -A..A, A the amplitude code):
// level = offset + scale x e x w(p), w the carrier's shape of its phase p in
// cycles (sine sin 2 pi p; triangle rising from 0 through 1 at p = 1/4 to -1 at
// 3/4; saw 2 frac(p) - 1, falling 1 - 2 frac(p); meander 1 in the first half of
// the cycle, -1 in the second; pulse 1 while frac(p) is below the width times the
// carrier frequency, else -1), e the envelope (1 but for AM). Codes are
// clamp(base + round(level)) as for every kind; Start's phase (radians) is added
// to the carrier's.
//
// The modulating shape s(u) of its phase u in cycles (u = M n / L mod 1): sine
// sin 2 pi u, square 1 then -1, triangle (as the carrier's), up ramp 2u - 1, down
// ramp 1 - 2u; g(u) its integral from 0 (g(1) = 0 for every shape).
//
// Noise (AM and FM only): the modulating frequency is the rate of new values, as
// the noise type's frequency is; s holds one value for each modulating period j,
// v(j mod N), and g runs on from one period to the next: G(j mod N) + v u, G the
// sum of the values before. The N values are drawn uniform and fixed (the same
// buffer at every Start), made zero-mean and scaled so that the largest is +-1:
// their sum is 0, so the FM's phase closes on whole carrier cycles after N values.
// N is as many values as one buffer at the slowest usable clock holds, at most
// NoiseValuesMax (the memory of the two tables, 16 MiB); the plan fits K carrier
// cycles and M / N blocks of N values (M whole modulating periods) as for the
// other shapes.
//
// Laws, with fc, fm the realised carrier and modulating frequencies:
// - AM: e = (1 + m s(u)) / max(2, 1 + m), m the depth / 100 (0..1.2): at 100 %
//   the envelope runs from 0 to the full swing, at 50 % from 0.25 to 0.75 of it,
//   above 100 % it is scaled to stay inside the swing. With carrierSuppressed
//   (DSSC): e = m s(u) / max(1, m).
// - FM: instantaneous frequency fc + D s(u), D the deviation (Hz, at most fc):
//   phase p = fc t + (D / fm) g(u).
// - PM: p = fc t + (deviation / 360) s(u), the deviation in degrees (0..360).
// - FSK: the carrier frequency in the first half of every period of the rate,
//   the hop frequency in the second half, continuous phase. Planned as FM with a
//   square whose centre is the mean of both, so the carrier and the hop move by
//   the same amount when the centre is rounded to whole cycles.
// - PWM: the pulse width w0 + Dw s(u), w0 the request's duration, Dw the width
//   deviation (s) or, when dutyDeviation is above 0, dutyDeviation % of the
//   carrier period; Dw is limited to min(w0, period - w0) so that the width stays
//   inside the period (the realised deviation says so).
//
// Planning (Prepare):
// - Candidate clocks as for the sweep (iundula_ext.h): the clock table, or in
//   generation mode 3 the synthesiser's clocks. A clock c is usable when
//   c / fmax >= Pmin (minPointsPerPeriod, 0 for 10), fmax the highest
//   instantaneous frequency: AM fc + fm, FM fc + D, PM fc + (deviation / 360) x
//   fm x the shape's largest slope (2 pi sine, 4 triangle, 2 ramps, 0 square),
//   FSK the higher of both, PWM fc.
// - Room as for the sweep (the memory; less three in single play; even outside
//   single play with the even flag).
// - At each usable clock (highest first) and M = 1, 2, ...: L = round(M c / fm)
//   (made even with the even flag outside single play), K = round(fc L / c). The
//   plan is the one with the smallest relative error max(|fm' - fm| / fm,
//   |fc' - fc| / fc); on a tie the higher clock, then the smaller M. The search
//   ends at the first exact fit and looks at a bounded number of candidates.
// - Single play: the delay's leading points, two lead points, the L points and a
//   pad point when the count is odd, as the sweep; leading, lead and pad points
//   take the first code of the modulated signal.
// - Results of Prepare (also in `result` of the result record): 1 planned; -1
//   invalid input (a frequency that is not positive and finite, a depth outside
//   0..120, an FM deviation that is negative or above the carrier, a PM deviation
//   outside 0..360, a hop frequency that is not positive, a PWM width not inside
//   the period or a negative deviation, a shape or mode outside the lists (the
//   noise for PM or PWM), a carrier kind the mode does not take, a
//   minPointsPerPeriod of 1 or below 0, a record whose size field is wrong, an
//   invalid clock table or memory); -2
//   nothing fits (no usable clock, or one modulating period longer than the room
//   at every usable clock): the point count is 0 and the limits say what would fit.
// - Limits (every Prepare that reached the clock choice): highestFrequency = the
//   fastest candidate clock / Pmin (the highest instantaneous frequency that keeps
//   enough points); lowestFrequency = the slowest usable clock / room (the lowest
//   modulating frequency or FSK rate whose period fits).
//
// Queries while a modulation mode is set: 5, 10, 20 to 24 and 30 answer for the
// modulated buffer (24: K, the carrier cycles; 30: L / K, so that clock / points
// per period is the realised carrier). Queries 100 and 102 still set the mode and
// pulse option of the request's kind, which the modulation plans with.

#include <cstddef>
#include <cstdint>

enum UndulaModulationQuery : int32_t {
    // data: the address of an UndulaModulation, copied into the object. A null
    // address turns modulation off. Returns 1, or -1 for a wrong size field or an
    // unknown mode.
    QuerySetModulation = 210,
    // data: UndulaModulationResult* whose size field is sizeof(UndulaModulationResult);
    // filled with what the last Prepare of this object planned for the modulation.
    // Returns 1, or -1 for a null address or a wrong size.
    QueryModulationResult = 211,
};

enum UndulaModulationMode : int32_t {
    ModulationOff = 0,
    ModulationAm = 1,
    ModulationFm = 2,
    ModulationPm = 3,
    ModulationFsk = 4,
    ModulationPwm = 5,
};

enum ModulatingShape : int32_t {
    ShapeSine = 0,
    ShapeSquare = 1,
    ShapeTriangle = 2,
    ShapeUpRamp = 3,
    ShapeDownRamp = 4,
    ShapeNoise = 5, // AM and FM only
};
// The periodic shapes 0..4, which every mode takes; the noise follows them.
inline constexpr int32_t ModulatingShapeCount = 5;
// The most noise values N of one buffer.
inline constexpr int64_t NoiseValuesMax = int64_t{1} << 20;

struct UndulaModulation {
    int32_t size;               // sizeof(UndulaModulation)
    int32_t mode;               // UndulaModulationMode
    int32_t shape;              // ModulatingShape (FSK: not read, always the square)
    int32_t carrierSuppressed;  // AM: non-zero for DSSC
    double frequency;           // Hz: the modulating frequency; FSK: the rate
    double depth;               // %, AM: 0..120
    double deviation;           // FM: Hz; PM: degrees; PWM: width deviation, s
    double hopFrequency;        // Hz, FSK
    double dutyDeviation;       // %, PWM: used in place of deviation when above 0
    int32_t minPointsPerPeriod; // 0: 10; else at least 2
    int32_t reserved;           // not read
};

static_assert(offsetof(UndulaModulation, size) == 0);
static_assert(offsetof(UndulaModulation, mode) == 4);
static_assert(offsetof(UndulaModulation, shape) == 8);
static_assert(offsetof(UndulaModulation, carrierSuppressed) == 12);
static_assert(offsetof(UndulaModulation, frequency) == 16);
static_assert(offsetof(UndulaModulation, depth) == 24);
static_assert(offsetof(UndulaModulation, deviation) == 32);
static_assert(offsetof(UndulaModulation, hopFrequency) == 40);
static_assert(offsetof(UndulaModulation, dutyDeviation) == 48);
static_assert(offsetof(UndulaModulation, minPointsPerPeriod) == 56);
static_assert(sizeof(UndulaModulation) == 64);

// What the last Prepare planned; all 0 before the first Prepare with a modulation
// mode. After a failed Prepare the plan fields are 0 and the limits are set.
struct UndulaModulationResult {
    int32_t size;                // in: sizeof(UndulaModulationResult)
    int32_t mode;                // the modulation mode of the last Prepare (0: none)
    int32_t result;              // that Prepare's result
    int32_t points;              // codes in the buffer (Prepare's point count)
    double clock;                // Hz, realised sample clock
    double carrierFrequency;     // Hz, realised: K clock / L
    double modulatingFrequency;  // Hz, realised: M clock / L (FSK: the rate)
    double depth;                // %, AM
    double deviation;            // FM Hz, PM degrees, FSK (hop - carrier) / 2, PWM s
    double hopFrequency;         // Hz, FSK, realised
    double dutyDeviation;        // %, PWM: the width deviation / the carrier period
    double width;                // s, PWM: the centre width
    double highestInstantaneous; // Hz, fmax of the plan
    int32_t bodyPoints;          // L
    int32_t carrierCycles;       // K
    int32_t modulatingCycles;    // M
    int32_t leadingPoints;       // points before the body (single play)
    // Limits, set by every Prepare that reached the clock choice (0 where none):
    double highestFrequency; // Hz: the highest instantaneous frequency that fits
    double lowestFrequency;  // Hz: the lowest modulating frequency that fits
};

static_assert(offsetof(UndulaModulationResult, size) == 0);
static_assert(offsetof(UndulaModulationResult, clock) == 16);
static_assert(offsetof(UndulaModulationResult, highestInstantaneous) == 80);
static_assert(offsetof(UndulaModulationResult, bodyPoints) == 88);
static_assert(offsetof(UndulaModulationResult, leadingPoints) == 100);
static_assert(offsetof(UndulaModulationResult, highestFrequency) == 104);
static_assert(offsetof(UndulaModulationResult, lowestFrequency) == 112);
static_assert(sizeof(UndulaModulationResult) == 120);
