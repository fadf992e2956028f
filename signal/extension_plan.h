#pragma once
// Shared planning rules of the sweep and the burst: which sample clocks they may
// use, how a duration becomes a whole number of points, and what the extension
// parameters mean before either kind looks at them.

#include "signal/iundula_ext.h"

#include <cstdint>
#include <vector>

namespace extplan {

// The clocks a plan may choose from: the clock table, or in mode 3 the
// synthesiser's s / 2^k. Each clock that is not a positive finite number is left
// out. Highest first.
std::vector<double> CandidateClocks(const double* clocks, int32_t clockCount, int32_t mode);

// Points a body of `seconds` takes at `clock`: round(seconds x clock); outside
// single play with the even flag an odd count takes one point more when that is
// at most `room`, else one less. -1 when the count exceeds `room` (or is not a
// number a count can hold).
int64_t BodyPoints(double seconds, double clock, int64_t room, bool even);

// The most points a body may take: the capacity, less three in single play (two
// lead points and a pad point), less one more when the even flag asks for an even
// count outside single play and the rest is odd.
int64_t BodyRoom(int32_t capacity, bool even, bool singlePlay);

// Points per period the plan must keep at the highest frequency; 0 for a value
// that is invalid (negative, or 1).
int32_t MinPointsPerPeriod(const UndulaExtension& extension);

// Whether a real number is positive and finite.
bool PositiveFinite(double value);

// Buffer layout of a single play around a body of `body` points: the leading
// points of the delay (trunc(clock x delay), limited to what the capacity leaves),
// two lead points, the body, and a pad point when the total is odd. Outside single
// play the buffer is the body alone.
struct Layout {
    int32_t leading = 0; // delay points
    int32_t lead = 0;    // 2 in single play
    int32_t pad = 0;     // 0 or 1
    int32_t points = 0;  // the whole buffer
};
Layout PlaceBody(int64_t body, double clock, double delay, int32_t capacity, bool singlePlay);

} // namespace extplan
