#pragma once
// Sweeps and bursts: an extension of IUndula reached through two more Query codes
// of the same object. The slots, the request record, the results and every other
// Query code stay as they are, so a program that never sends these two codes sees
// the library it was built for.
//
//   Sweep: a sine whose frequency runs from a start to a stop frequency over the
//     sweep time, linearly or logarithmically, with a continuous phase; the buffer
//     holds one sweep (repeated by the board, or played once in single play).
//   Burst: N periods of a waveform followed by a rest at the base level (the code
//     of the base alone); the buffer holds one burst period.
//
// Use (per signal object; a second object keeps its own extension):
//   UndulaExtension ext{};
//   ext.size = sizeof ext;
//   ext.mode = ExtensionSweep;  // or ExtensionBurst, or ExtensionOff
//   ext.startFrequency = 1000; ext.stopFrequency = 10000; ext.sweepTime = 1;
//   ext.spacing = SpacingLogarithmic;
//   signal->Query(QuerySetExtension, &ext);     // copied: the record may go away
//   signal->Query(QuerySetRequest, &request);   // amplitude, polarity, ... as usual
//   signal->Query(QuerySetMode, &mode);         // the mode of the request's kind
//   result = signal->Prepare(&request, ...);    // the same arguments as always
//   UndulaExtensionResult realised{};
//   realised.size = sizeof realised;
//   signal->Query(QueryExtensionResult, &realised);
//   signal->Start(...); signal->Query(QueryWait, nullptr);   // as for every kind
//
// The request record:
// - Sweep: its kind must be KindSine; amplitude, polarity and delay are used as
//   for the sine; its frequency field is not read. Prepare writes clock / sweep
//   points (sweeps per second) into its realised-frequency field.
// - Burst: its kind is the waveform of the periods: sine, triangle, saw, meander or
//   pulse (a constant level, noise and a sample block have no periods: -1). Its
//   frequency is the frequency of those periods; amplitude, polarity, saw
//   direction and, for the pulse, the duration are used as that kind uses them.
//   Prepare writes the realised frequency of the periods into the realised-
//   frequency field and, for the pulse, the realised pulse duration (pulse points
//   / clock) into the duration field. The frequency field is never overwritten.
// - Start takes the base code, bit count and phase as for every kind: codes are
//   clamp(base + round(level)) in the bit count's range (rounded half away from
//   zero). A sweep and a sine burst scale as the sine does (polarity 0: levels
//   0..A, 1: -A..0, 2: -A..A, A the amplitude code) and add the phase (radians) to
//   their own; the periods of the other kinds take that kind's levels.
//
// Planning (Prepare):
// - Candidate clocks: the clock table; in generation mode 3 (QuerySetMode for the
//   request's kind) the synthesiser's clocks s / 2^k (s = 50..100 MHz in 250 kHz
//   steps, k = 0..14). A clock c is usable when it keeps at least Pmin =
//   minPointsPerPeriod points per period at the highest frequency (sweep:
//   c / max(start, stop) >= Pmin; burst: P = round(c / frequency) >= Pmin, P the
//   points of one period).
// - Room: the most points the sweep or the burst period may take: the memory; in
//   single play the memory less three (two lead points and a pad point); with the
//   even flag outside single play the largest even count.
// - Lengths at a clock c: sweep L = round(sweep time x c), burst B = round(burst
//   period x c); with the even flag outside single play an odd count takes one
//   point more where that fits the room, else one less. A length above the room
//   does not fit.
// - Sweep: the highest usable clock at which L fits. Burst: among the usable
//   clocks at which B fits and N x P <= B, the one whose frequency c / P is
//   nearest the request's in modes 0 and 3 (on a tie the higher clock), the
//   highest in every other mode.
// - Realised values: sweep time L / c, burst period B / c, frequency of the
//   burst's periods c / P; sweep frequencies as asked, or scaled for the wrap
//   (below).
// - Sweep law, with f1, f2 the realised start and stop frequencies and t in
//   [0, T), T = L / c: linear f(t) = f1 + (f2 - f1) t / T; logarithmic
//   f(t) = f1 (f2 / f1)^(t / T). Phase = 2 pi x the integral of f, 0 at t = 0
//   (plus Start's phase).
// - Wrap: outside single play the board repeats the sweep, and its phase runs on
//   across the wrap when the sweep holds a whole number of cycles K = T x (mean
//   frequency). The planner scales both frequencies by round(K) / K (or floor(K) /
//   K when the rounded one would take the highest frequency past c / Pmin) when that
//   moves them by at most 1/1000 and leaves at least one cycle: wrapContinuous 1.
//   Otherwise the frequencies stay and the wrap steps the phase by the fraction of
//   a cycle left: wrapContinuous 0. In single play nothing is scaled (there is no
//   wrap; wrapContinuous 0).
// - Single play: the buffer holds the delay's leading points (trunc(c x delay),
//   limited to what the memory leaves), two lead points, the sweep or burst
//   period, and one pad point when the count would be odd. Lead, pad and leading
//   points take the sweep's first code, or the burst's rest level.
// - Results of Prepare (also in `result` of the result record): 1 planned; -1 no
//   request (as for every kind) or invalid input (a frequency, time or count that
//   is not a positive finite number, a spacing outside the list, a wrong kind, a
//   minPointsPerPeriod of 1 or below 0, a record whose size field is wrong, a
//   sweep time shorter than two points at the highest usable clock, an invalid
//   clock table or memory);
//   -2 nothing fits: no clock is usable, or none fits the memory, or (burst) the N
//   periods do not fit into the burst period at any usable clock that fits. The
//   point count written is then 0, and the limits of the result record say what
//   would fit. The specified kinds keep their results (-1 for every failure).
// - Limits (result record, from every Prepare that reached the clock choice):
//   longestTime = room / the slowest usable clock (the longest sweep time or burst
//   period that fits); highestFrequency = the fastest candidate clock / Pmin;
//   largestCycles (burst) = the largest floor(B / P) over the usable clocks at
//   which B fits (the largest N that fits into the burst period).

// Queries while an extension mode is set: 5, 10, 20 to 24 and 30 answer for the
// sweep or burst (30: points per period: the sweep's L, the burst's P; 24: 1 for a
// sweep, N for a burst). Queries 100 and 102 still set the mode and pulse option of
// the request's kind, which the sweep and burst plan with (the pulse option is not
// used by a burst). Start computes the sweep or burst that the extension mode set
// at Start names; the worker thread, the copy into the client's buffer, the
// completion function and Cancel are those of every kind.

#include <cstddef>
#include <cstdint>

// Query codes of the extension. Neither needs a request.
enum UndulaExtensionQuery : int32_t {
    // data: the address of an UndulaExtension, copied into the object (the address
    // is not kept; the record is not written). A null address turns
    // the extension off (as mode ExtensionOff does). Returns 1, or -1 for a record
    // whose size field is not sizeof(UndulaExtension) or whose mode is unknown.
    QuerySetExtension = 200,
    // data: UndulaExtensionResult* whose size field is sizeof(UndulaExtensionResult);
    // filled with what the last Prepare of this object planned. Returns 1, or -1
    // for a null address or a wrong size.
    QueryExtensionResult = 201,
};

enum UndulaExtensionMode : int32_t {
    ExtensionOff = 0, // the request alone, as without the extension
    ExtensionSweep = 1,
    ExtensionBurst = 2,
};

enum SweepSpacing : int32_t {
    SpacingLinear = 0,
    SpacingLogarithmic = 1,
};

// Points per period at the highest frequency when minPointsPerPeriod is 0.
inline constexpr int32_t DefaultMinPointsPerPeriod = 10;

struct UndulaExtension {
    int32_t size;               // sizeof(UndulaExtension)
    int32_t mode;               // UndulaExtensionMode
    double startFrequency;      // Hz, sweep
    double stopFrequency;       // Hz, sweep (below the start: a falling sweep)
    double sweepTime;           // s, sweep
    int32_t spacing;            // SweepSpacing, sweep
    int32_t cycles;             // N, burst: periods per burst, at least 1
    double burstPeriod;         // s, burst: periods plus rest
    int32_t minPointsPerPeriod; // 0: DefaultMinPointsPerPeriod; else at least 2
    int32_t reserved;           // not read
};

static_assert(offsetof(UndulaExtension, size) == 0);
static_assert(offsetof(UndulaExtension, mode) == 4);
static_assert(offsetof(UndulaExtension, startFrequency) == 8);
static_assert(offsetof(UndulaExtension, stopFrequency) == 16);
static_assert(offsetof(UndulaExtension, sweepTime) == 24);
static_assert(offsetof(UndulaExtension, spacing) == 32);
static_assert(offsetof(UndulaExtension, cycles) == 36);
static_assert(offsetof(UndulaExtension, burstPeriod) == 40);
static_assert(offsetof(UndulaExtension, minPointsPerPeriod) == 48);
static_assert(offsetof(UndulaExtension, reserved) == 52);
static_assert(sizeof(UndulaExtension) == 56);

// What the last Prepare of this object planned; all 0 before the first Prepare.
// Fields that do not belong to the planned mode are 0. After a failed Prepare the
// plan fields are 0 and the limits are set.
struct UndulaExtensionResult {
    int32_t size;           // in: sizeof(UndulaExtensionResult)
    int32_t mode;           // the extension mode of the last Prepare (0: none)
    int32_t result;         // that Prepare's result
    int32_t points;         // codes in the buffer (Prepare's point count)
    double clock;           // Hz, realised sample clock
    double startFrequency;  // Hz, sweep, realised
    double stopFrequency;   // Hz, sweep, realised
    double sweepTime;       // s, sweep: sweepPoints / clock
    double sweepCycles;     // cycles of the sine in one sweep
    int32_t wrapContinuous; // sweep: 1 when the phase runs on across the wrap
    int32_t sweepPoints;    // sweep: L
    double burstFrequency;  // Hz, burst: frequency of the periods, clock / P
    double burstPeriod;     // s, burst: burstPoints / clock
    int32_t cycles;         // burst: N
    int32_t periodPoints;   // burst: P, points of one period
    int32_t burstPoints;    // burst: B, periods and rest
    int32_t leadingPoints;  // points before the sweep or burst (single play)
    // Limits at the request's frequencies, set by every Prepare that got as far as
    // the clock choice (0 where none exists):
    double longestTime;      // s: the longest sweep time / burst period that fits
    double highestFrequency; // Hz: the highest frequency with enough points
    int32_t largestCycles;   // burst: the largest N that fits into the burst period
    int32_t reserved;        // 0
};

static_assert(offsetof(UndulaExtensionResult, size) == 0);
static_assert(offsetof(UndulaExtensionResult, mode) == 4);
static_assert(offsetof(UndulaExtensionResult, result) == 8);
static_assert(offsetof(UndulaExtensionResult, points) == 12);
static_assert(offsetof(UndulaExtensionResult, clock) == 16);
static_assert(offsetof(UndulaExtensionResult, startFrequency) == 24);
static_assert(offsetof(UndulaExtensionResult, stopFrequency) == 32);
static_assert(offsetof(UndulaExtensionResult, sweepTime) == 40);
static_assert(offsetof(UndulaExtensionResult, sweepCycles) == 48);
static_assert(offsetof(UndulaExtensionResult, wrapContinuous) == 56);
static_assert(offsetof(UndulaExtensionResult, sweepPoints) == 60);
static_assert(offsetof(UndulaExtensionResult, burstFrequency) == 64);
static_assert(offsetof(UndulaExtensionResult, burstPeriod) == 72);
static_assert(offsetof(UndulaExtensionResult, cycles) == 80);
static_assert(offsetof(UndulaExtensionResult, periodPoints) == 84);
static_assert(offsetof(UndulaExtensionResult, burstPoints) == 88);
static_assert(offsetof(UndulaExtensionResult, leadingPoints) == 92);
static_assert(offsetof(UndulaExtensionResult, longestTime) == 96);
static_assert(offsetof(UndulaExtensionResult, highestFrequency) == 104);
static_assert(offsetof(UndulaExtensionResult, largestCycles) == 112);
static_assert(offsetof(UndulaExtensionResult, reserved) == 116);
static_assert(sizeof(UndulaExtensionResult) == 120);
