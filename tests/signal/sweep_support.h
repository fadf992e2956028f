#pragma once
// Oracles of the sweep and burst tests: where a sweep's sine crosses its centre
// according to the law (the law inverted in closed form, independently of the
// library's forward formulation), and where a buffer of codes really crosses it.

#include "signal/iundula_ext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The law of a sweep as the result record reports it, in samples: frequency from
// start to stop (Hz) over `length` samples at `clock`.
struct SweepLaw {
    bool logarithmic;
    double start;
    double stop;
    double clock;
    int64_t length;

    static SweepLaw Of(const UndulaExtensionResult& r, bool logarithmic) {
        return {logarithmic, r.startFrequency, r.stopFrequency, r.clock, r.sweepPoints};
    }

    // Cycles in one sweep.
    double Cycles() const {
        const double seconds = static_cast<double>(length) / clock;
        if (!logarithmic || start == stop)
            return seconds * (start + stop) / 2;
        return seconds * (stop - start) / std::log(stop / start);
    }

    // The sample position (real) at which the phase reaches `cycles`.
    double PositionOf(double cycles) const {
        const double a = start / clock; // cycles per sample at 0
        const auto l = static_cast<double>(length);
        if (logarithmic && start != stop) {
            const double rate = std::log(stop / start);
            return l * std::log1p(cycles * rate / (a * l)) / rate;
        }
        const double b = (stop - start) / (2 * clock * l); // cycles = a n + b n^2
        return 2 * cycles / (a + std::sqrt(a * a + 4 * b * cycles));
    }

    // Positions of the centre crossings (half cycles) strictly inside (0, length).
    std::vector<double> Crossings() const {
        std::vector<double> positions;
        const double total = Cycles();
        for (int64_t k = 1; static_cast<double>(k) / 2 < total; ++k) {
            const double at = PositionOf(static_cast<double>(k) / 2);
            if (at > 0 && at < static_cast<double>(length))
                positions.push_back(at);
        }
        return positions;
    }
};

namespace sweep_support {

// Where the straight line fitted through levels[from..to] (two samples or more)
// reaches 0.
inline double ZeroOfLine(const std::vector<int32_t>& levels, int64_t from, int64_t to) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const auto count = static_cast<double>(to - from + 1);
    for (int64_t k = from; k <= to; ++k) {
        const auto x = static_cast<double>(k - from);
        const auto y = static_cast<double>(levels[static_cast<size_t>(k)]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / count;
    return static_cast<double>(from) - intercept / slope;
}

} // namespace sweep_support

// Where levels (codes less the centre code) change sign, to a fraction of a sample.
// A straight line is fitted through the samples near the centre (within
// `nearCentre` of it, at most 16) on each side of the change and extended to 0; the
// crossing is the mean of the two. A slope of less than a code per sample still
// places the crossing well, and so does a slope that differs on the two sides (the
// wrap of a sweep, where the frequency jumps back).
inline std::vector<double> MeasuredCrossings(const std::vector<int32_t>& levels,
                                             int32_t nearCentre) {
    std::vector<double> found;
    const auto size = static_cast<int64_t>(levels.size());
    auto level = [&](int64_t k) { return levels[static_cast<size_t>(k)]; };
    int64_t last = -1; // last sample that is not at the centre
    for (int64_t j = 0; j < size; ++j) {
        if (level(j) == 0)
            continue;
        if (last >= 0 && (level(last) > 0) != (level(j) > 0)) {
            const bool before = level(last) > 0;
            int64_t left = last;
            while (left > 0 && last - left < 16 && level(left - 1) != 0 &&
                   std::abs(level(left - 1)) <= nearCentre && (level(left - 1) > 0) == before)
                --left;
            int64_t right = j;
            while (right + 1 < size && right - j < 16 && level(right + 1) != 0 &&
                   std::abs(level(right + 1)) <= nearCentre && (level(right + 1) > 0) != before)
                ++right;
            // Between the two samples that bracket the change, for a side of one.
            const double bracket =
                static_cast<double>(last) + static_cast<double>(j - last) * level(last) /
                                                static_cast<double>(level(last) - level(j));
            const double fromLeft =
                left < last ? sweep_support::ZeroOfLine(levels, left, last) : bracket;
            const double fromRight =
                right > j ? sweep_support::ZeroOfLine(levels, j, right) : bracket;
            found.push_back((fromLeft + fromRight) / 2);
        }
        last = j;
    }
    return found;
}

// The farthest any crossing of either list inside [from, to] lies from the nearest
// crossing of the other list: a crossing missing, added or misplaced shows. Both
// lists are sorted.
inline double WorstMismatch(const std::vector<double>& expected, const std::vector<double>& found,
                            double from, double to) {
    auto nearest = [](const std::vector<double>& list, double x) {
        const auto at = std::lower_bound(list.begin(), list.end(), x);
        double best = 1e300;
        if (at != list.end())
            best = *at - x;
        if (at != list.begin())
            best = std::min(best, x - *(at - 1));
        return best;
    };
    double worst = 0;
    for (const double x : expected) {
        if (x >= from && x <= to)
            worst = std::max(worst, nearest(found, x));
    }
    for (const double x : found) {
        if (x >= from && x <= to)
            worst = std::max(worst, nearest(expected, x));
    }
    return worst;
}
