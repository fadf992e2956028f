#pragma once
// The modulation's choice of clock and buffer length: K whole carrier cycles and
// M whole modulating periods in L points at a clock c (iundula_mod.h gives the
// rule). Apart from the signal object so that the tests reach it directly.

#include <cstdint>
#include <vector>

namespace modplan {

struct Target {
    double carrier = 0;    // Hz, fc asked
    double modulating = 0; // Hz, fm asked
    double highest = 0;    // Hz, the highest instantaneous frequency
    int32_t minPoints = 10;
    int64_t room = 0; // the most points the body may take
    bool even = false;
};

struct Fit {
    double clock = 0;
    int64_t length = 0;     // L
    int64_t carrier = 0;    // K
    int64_t modulating = 0; // M
    double error = 0;       // max relative error of fc and fm
    // Limits: the highest instantaneous frequency any candidate keeps at minPoints,
    // the lowest modulating frequency whose period fits at a usable clock.
    double highestFrequency = 0;
    double lowestFrequency = 0;
    bool found = false;
};

// Candidates looked at, at most, over all clocks (each costs a few divisions).
inline constexpr int64_t SearchBudget = int64_t{1} << 21;
// Relative error at which a fit counts as exact.
inline constexpr double ExactError = 1e-12;

// `clocks` highest first (extplan::CandidateClocks).
Fit FindFit(const std::vector<double>& clocks, const Target& target);

} // namespace modplan
