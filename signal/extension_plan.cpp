/*
 * Computes the planning values the sweep and the burst share. A planner takes the highest-first
 * clock list, checks each clock with BodyRoom and BodyPoints (where -1 rejects it), and lays out
 * the chosen body with PlaceBody.
 */
#include "signal/extension_plan.h"

#include "signal/msignal.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace extplan {

bool PositiveFinite(double value) {
    return value > 0 && std::isfinite(value);
}

std::vector<double> CandidateClocks(const double* clocks, int32_t clockCount, int32_t mode) {
    std::vector<double> candidates;
    if (mode == ModeSynthesiser) {
        candidates.reserve(static_cast<size_t>(SynthSteps) * (SynthMaxShift + 1));
        for (int k = 0; k <= SynthMaxShift; ++k) {
            for (int j = 0; j < SynthSteps; ++j)
                candidates.push_back((SynthHigh - j * SynthStep) / static_cast<double>(1 << k));
        }
    } else if (clocks != nullptr) {
        for (int32_t i = 0; i < clockCount; ++i) {
            if (PositiveFinite(clocks[i]))
                candidates.push_back(clocks[i]);
        }
    }
    // Sorting puts equal clocks next to each other, so unique drops every repeat, such as one
    // quotient reached from two shifts or a table entry listed twice.
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

int64_t BodyPoints(double seconds, double clock, int64_t room, bool even) {
    const double exact = std::round(seconds * clock);
    // Beyond the room by more than the even adjustment could take back.
    if (!(exact >= 0) || exact > static_cast<double>(room) + 1)
        return -1;
    auto points = static_cast<int64_t>(exact);
    // Example: with room 10, a rounded 11 would become 12, which is past the room, so it becomes
    // 10; a rounded 9 becomes 10.
    if (even && points % 2 != 0)
        points = points + 1 <= room ? points + 1 : points - 1;
    return points <= room ? points : -1;
}

int64_t BodyRoom(int32_t capacity, bool even, bool singlePlay) {
    if (singlePlay)
        return std::max<int64_t>(int64_t{capacity} - 3, 0);
    const int64_t room = std::max<int32_t>(capacity, 0);
    return even && room % 2 != 0 ? room - 1 : room;
}

int32_t MinPointsPerPeriod(const UndulaExtension& extension) {
    if (extension.minPointsPerPeriod == 0)
        return DefaultMinPointsPerPeriod;
    // A result of 0 marks negative values and 1 as invalid; it is not a floor of zero points.
    if (extension.minPointsPerPeriod < 2)
        return 0;
    return extension.minPointsPerPeriod;
}

Layout PlaceBody(int64_t body, double clock, double delay, int32_t capacity, bool singlePlay) {
    Layout layout;
    if (!singlePlay) {
        layout.points = static_cast<int32_t>(body);
        return layout;
    }
    layout.lead = 2;
    const int64_t left = int64_t{capacity} - 2 - body;
    double leading = delay > 0 ? std::trunc(clock * delay) : 0;
    // Keeps a NaN product out of the cast below; an infinite one is cut to left on the next line.
    if (!(leading >= 0))
        leading = 0;
    int64_t lead = leading > static_cast<double>(left) ? left : static_cast<int64_t>(leading);
    lead = std::max<int64_t>(lead, 0);
    int64_t total = lead + 2 + body;
    // Example: capacity 100 and body 90 with 7 delay points give 99, so a pad point makes 100; if
    // the pad does not fit, one delay point goes instead.
    if (total % 2 != 0) {
        if (total + 1 <= capacity) {
            layout.pad = 1;
            ++total;
        } else {
            --lead; // the body leaves room for the pad, so a full buffer has a delay
            --total;
        }
    }
    layout.leading = static_cast<int32_t>(lead);
    layout.points = static_cast<int32_t>(total);
    return layout;
}

} // namespace extplan
