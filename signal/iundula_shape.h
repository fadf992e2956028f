#pragma once
// Shapes: a second extension of IUndula, reached through two more Query codes of the
// same object, that changes the form of one period of a periodic kind or plays a
// pseudo-random bit sequence. The request record, its kinds and every other Query
// code stay as they are: a program that never sends QuerySetShape sees the library
// it was built for.
//
//   Ramp (request kind KindTriangle or KindSaw): rises over `symmetry` % of the
//     period and falls over the rest; 50 % is a triangle, 100 % a rising and 0 % a
//     falling saw.
//   Square (KindMeander): at the high level for `dutyCycle` % of the period.
//   Pulse edges (KindPulse): the pulse of the request's duration (its width between
//     the 50 % points of its edges) with a leading and a trailing edge that take
//     `leadingEdge` and `trailingEdge` seconds from 10 % to 90 % of the step.
//   PRBS (KindNoise): the maximal-length sequence of a linear feedback shift
//     register of `prbsOrder` bits (PN7 .. PN23), 2^n - 1 bits, at the request's
//     frequency as the bit rate, on the two levels of the request's polarity.
//
// Use (per signal object):
//   UndulaShape shape{};
//   shape.size = sizeof shape;
//   shape.mode = ShapeRamp; shape.symmetry = 25;
//   signal->Query(QuerySetShape, &shape);       // copied: the record may go away
//   signal->Query(QuerySetRequest, &request);   // kind KindTriangle, as usual
//   result = signal->Prepare(&request, ...);
//   UndulaShapeResult realised{};
//   realised.size = sizeof realised;
//   signal->Query(QueryShapeResult, &realised);
//
// A shape applies only to the kinds named above, and only while no sweep is set
// (QuerySetExtension): a request of another kind plans and plays as without it. A
// burst of a ramp, square or pulse takes the shape for its periods.
//
// Planning: the ramp, square and pulse plan exactly as their kind does (clock,
// points per period, periods, single-play layout, the pulse's width); the shape then
// lays out each period of L points (x = i / L, i = 0 .. L - 1, levels as the kind's):
// - ramp: R = round(symmetry x L / 100) rising points; R = L: i / (L - 1); R = 0:
//   (L - 1 - i) / (L - 1); otherwise i / R up to the crest at i = R and
//   (L - i) / (L - R) after it. Realised symmetry 100 R / L.
// - square: H = round(dutyCycle x L / 100) high points, kept within 1 .. L - 1.
//   Realised duty 100 H / L.
// - pulse: edge points Nr = round(leadingEdge x clock / 0.8), Nf likewise; the
//   level rises linearly over [0, Nr], is high up to t0 = Nr / 2 + W - Nf / 2 (W the
//   pulse's width in points) and falls over [t0, t0 + Nf]. Edges that do not fit
//   (Nr + Nf > 2 min(W, L - W)) are shortened in proportion. Realised edges
//   0.8 N / clock, width W / clock.
//   A level v in [0, 1] is the code low + round(v (high - low)) (rounded half away
//   from zero) between the kind's two codes: the two levels of the square and the
//   pulse, the bottom and top codes of the ramp.
// - The start phase (Start's phase, radians) starts every period at that phase: the
//   code at index i is the period's code at (i + trunc(phase x L / 2 pi)) mod L.
// - PRBS: the candidate clocks (the table, or in mode 3 the synthesiser's) each
//   give k = round(clock / bit rate) points per bit (at least 1; with the even flag
//   outside single play an even k, at least 2); the sequence takes (2^n - 1) k
//   points, which must fit the room (as a burst's body). The clock whose bit rate
//   clock / k is nearest the request's wins (on a tie the higher). Single play: the
//   delay's leading points, two lead points, one sequence and a pad point, at the
//   low level. The register starts with every bit set; each step shifts in the XOR
//   of its taps, and that bit is played. Points per period (Query 30) is k, so the
//   realised frequency clock / k is the bit rate; periods (Query 24) are the bits.
// Results of Prepare: those of the kind; PRBS: 1 planned, -1 invalid (an order
// outside 7 .. 23, a bit rate that is not a positive finite number), -2 nothing fits
// (the limits of the result record say what would).

#include <cstddef>
#include <cstdint>

enum UndulaShapeQuery : int32_t {
    // data: the address of an UndulaShape, copied into the object. A null address
    // turns the shape off. Returns 1, or -1 for a record whose size field is wrong,
    // whose mode is unknown, or whose value for its mode is out of range (symmetry
    // outside 0..100, duty outside (0, 100), an edge that is negative or not a
    // number, an order outside 7..23).
    QuerySetShape = 202,
    // data: UndulaShapeResult* whose size field is sizeof(UndulaShapeResult); filled
    // with what the last Prepare of this object planned for a shape (all 0 but size
    // when it planned none). Returns 1, or -1 for a null address or a wrong size.
    QueryShapeResult = 203,
};

enum UndulaShapeMode : int32_t {
    ShapeOff = 0,
    ShapeRamp = 1,
    ShapeSquareDuty = 2,
    ShapePulseEdges = 3,
    ShapePrbs = 4,
};

inline constexpr int32_t ShapeLowestOrder = 7;
inline constexpr int32_t ShapeHighestOrder = 23;

struct UndulaShape {
    int32_t size;        // sizeof(UndulaShape)
    int32_t mode;        // UndulaShapeMode
    double symmetry;     // %, ramp: 0 .. 100
    double dutyCycle;    // %, square: above 0 and below 100
    double leadingEdge;  // s, pulse: 10 % to 90 % of the rising edge; 0 a step
    double trailingEdge; // s, pulse: 90 % to 10 % of the falling edge
    int32_t prbsOrder;   // PRBS: n of PNn, 7 .. 23
    int32_t reserved;    // not read
};

static_assert(offsetof(UndulaShape, size) == 0);
static_assert(offsetof(UndulaShape, mode) == 4);
static_assert(offsetof(UndulaShape, symmetry) == 8);
static_assert(offsetof(UndulaShape, dutyCycle) == 16);
static_assert(offsetof(UndulaShape, leadingEdge) == 24);
static_assert(offsetof(UndulaShape, trailingEdge) == 32);
static_assert(offsetof(UndulaShape, prbsOrder) == 40);
static_assert(sizeof(UndulaShape) == 48);

struct UndulaShapeResult {
    int32_t size;         // in: sizeof(UndulaShapeResult)
    int32_t mode;         // the shape of the last Prepare (0: none applied)
    int32_t result;       // that Prepare's result
    int32_t points;       // codes in the buffer
    double clock;         // Hz, realised sample clock
    double frequency;     // Hz: periods per second, or the PRBS's bit rate
    double symmetry;      // %, ramp, realised
    double dutyCycle;     // %, square, realised
    double leadingEdge;   // s, pulse, realised (10 % to 90 %)
    double trailingEdge;  // s, pulse, realised
    double width;         // s, pulse: between the 50 % points
    int32_t periodPoints; // points of one period (a PRBS: of one bit)
    int32_t prbsOrder;    // PRBS: n
    int32_t prbsBits;     // PRBS: bits in one sequence, 2^n - 1
    // PRBS limits, from every Prepare that got as far as the clock choice: the
    // highest order whose sequence fits at one point per bit (0 when none does).
    int32_t largestOrder;
};

static_assert(offsetof(UndulaShapeResult, clock) == 16);
static_assert(offsetof(UndulaShapeResult, width) == 64);
static_assert(offsetof(UndulaShapeResult, periodPoints) == 72);
static_assert(offsetof(UndulaShapeResult, largestOrder) == 84);
static_assert(sizeof(UndulaShapeResult) == 88);
