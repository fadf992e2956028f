/*
 * Searches the clocks, fastest first, for a buffer of L points that holds M whole modulating
 * periods and K whole carrier cycles, so that M c / L and K c / L come nearest the asked fm and
 * fc. For each clock it raises M from 1, takes L = round(M c / fm) and K = round(fc L / c), and
 * keeps the smallest relative error. It stops at an exact fit or when the shared candidate budget
 * is spent, while still recording the frequency limits.
 */
#include "signal/modulation_plan.h"

#include <algorithm>
#include <cmath>

namespace modplan {

namespace {

// round(M c / fm) made even when asked; -1 beyond the room.
int64_t Length(double exact, int64_t room, bool even) {
    // NaN, negative and out-of-room values are rejected before the cast to int64.
    if (!(exact >= 0) || exact > static_cast<double>(room) + 1)
        return -1;
    auto points = static_cast<int64_t>(std::round(exact));
    // An odd count goes up one if the room allows, else down one. Example: 7 with room 7 becomes
    // 6.
    if (even && points % 2 != 0)
        points = points + 1 <= room ? points + 1 : points - 1;
    return points <= room ? points : -1;
}

} // namespace

Fit FindFit(const std::vector<double>& clocks, const Target& target) {
    Fit best;
    if (clocks.empty() || target.minPoints < 2 || target.room < 2)
        return best;
    best.highestFrequency = clocks.front() / target.minPoints;
    int64_t budget = SearchBudget;
    for (const double c : clocks) {
        if (c / target.highest < target.minPoints)
            break; // highest first: every slower clock keeps fewer points
        // Ends at the slowest clock that still keeps minPoints.
        best.lowestFrequency = c / static_cast<double>(target.room);
        if (budget <= 0 || (best.found && best.error <= ExactError))
            continue; // only the limits are still wanted
        const double perPeriod = c / target.modulating;
        for (int64_t m = 1; budget > 0; ++m, --budget) {
            const int64_t length =
                Length(static_cast<double>(m) * perPeriod, target.room, target.even);
            if (length < 0)
                break;
            // M < L is required because the scalar kernel moves at most one modulating period per
            // point.
            if (length < 2 || m >= length)
                continue;
            const auto l = static_cast<double>(length);
            const double k = std::round(target.carrier * l / c);
            if (k < 1 || k >= l)
                continue;
            const double fm = static_cast<double>(m) * c / l;
            const double fc = k * c / l;
            const double error = std::max(std::fabs(fm - target.modulating) / target.modulating,
                                          std::fabs(fc - target.carrier) / target.carrier);
            // A new fit must beat the best by more than ExactError, so near-ties keep the faster
            // clock and the smaller M.
            if (!best.found || error < best.error - ExactError) {
                best.found = true;
                best.clock = c;
                best.length = length;
                best.carrier = static_cast<int64_t>(k);
                best.modulating = m;
                best.error = error;
            }
            if (best.error <= ExactError)
                break;
        }
    }
    return best;
}

} // namespace modplan
