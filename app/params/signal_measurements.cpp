#include "app/params/signal_measurements.h"

#include <algorithm>
#include <cmath>

namespace {

// Codes between two looks at the cancel flag.
constexpr std::size_t kCancelStride = 1 << 16;
// The least swing, in codes, that has a period to find.
constexpr int kLeastSwing = 4;

bool Cancelled(const std::atomic<uint8_t>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0;
}

// Rising crossings of the middle level, in fractional sample positions; empty when
// the swing is too small. Stops at a cancel (the caller checks the flag).
std::vector<double> RisingCrossings(std::span<const int16_t> codes,
                                    const std::atomic<uint8_t>* cancel) {
    std::vector<double> crossings;
    if (codes.empty()) {
        return crossings;
    }
    const auto [lowest, highest] = std::minmax_element(codes.begin(), codes.end());
    const int swing = int{*highest} - int{*lowest};
    if (swing < kLeastSwing) {
        return crossings;
    }
    const double middle = (static_cast<double>(*highest) + static_cast<double>(*lowest)) / 2;
    const double hysteresis = swing / 10.0;
    const double below = middle - hysteresis;
    const double above = middle + hysteresis;
    // Armed once the signal was below the lower threshold; the crossing is placed
    // where it passed the middle on its way up. The buffer repeats as it plays, so
    // after its end the scan goes on from its start (at positions n and beyond)
    // until the crossing the end was armed for.
    const std::size_t n = codes.size();
    bool armed = codes[0] < below;
    double passedMiddle = -1;
    for (std::size_t i = 1; i < 2 * n; ++i) {
        if (i % kCancelStride == 0 && Cancelled(cancel)) {
            return {};
        }
        if (i >= n && !armed) {
            break; // past the end with no crossing to wait for
        }
        const double previous = codes[(i - 1) % n];
        const double now = codes[i % n];
        if (now < below) {
            armed = true;
            passedMiddle = -1;
            continue;
        }
        if (!armed) {
            continue;
        }
        if (previous < middle && now >= middle) {
            passedMiddle = static_cast<double>(i - 1) + (middle - previous) / (now - previous);
        }
        if (now > above) {
            if (passedMiddle < 0) {
                passedMiddle = static_cast<double>(i); // jumped over it at once
            }
            crossings.push_back(passedMiddle);
            armed = false;
            passedMiddle = -1;
        }
    }
    return crossings;
}

} // namespace

SignalMeasurements MeasureCodes(std::span<const int16_t> codes, double clock, double voltsPerCode,
                                const std::atomic<uint8_t>* cancel) {
    SignalMeasurements m;
    if (codes.empty() || !(clock > 0) || !std::isfinite(voltsPerCode)) {
        return m;
    }
    int lowest = codes[0];
    int highest = codes[0];
    double sum = 0;
    double squares = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i % kCancelStride == 0 && Cancelled(cancel)) {
            return {};
        }
        const int c = codes[i];
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
        sum += c;
        squares += static_cast<double>(c) * c;
    }
    const auto n = static_cast<double>(codes.size());
    m.high = highest * voltsPerCode;
    m.low = lowest * voltsPerCode;
    m.peakToPeak = m.high - m.low;
    m.mean = sum / n * voltsPerCode;
    m.rms = std::sqrt(squares / n) * std::fabs(voltsPerCode);

    const std::vector<double> crossings = RisingCrossings(codes, cancel);
    if (Cancelled(cancel)) {
        return {};
    }
    if (crossings.size() >= 2) {
        const double span = crossings.back() - crossings.front();
        if (span > 0) {
            m.frequency = static_cast<double>(crossings.size() - 1) / span * clock;
        }
    } else if (crossings.size() == 1) {
        m.frequency = clock / n;
    }
    m.period = m.frequency > 0 ? 1 / m.frequency : 0;
    m.valid = true;
    return m;
}

std::vector<FrequencyPoint> FrequencyLaw(std::span<const int16_t> codes, double clock,
                                         std::size_t points, const std::atomic<uint8_t>* cancel) {
    std::vector<FrequencyPoint> law;
    if (!(clock > 0) || points == 0) {
        return law;
    }
    const std::vector<double> crossings = RisingCrossings(codes, cancel);
    if (Cancelled(cancel) || crossings.size() < 2) {
        return law;
    }
    // Each span of time gets the mean of the frequencies measured in it.
    const double total = static_cast<double>(codes.size());
    std::vector<double> sums(points, 0);
    std::vector<double> times(points, 0);
    std::vector<std::size_t> counts(points, 0);
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        const double interval = crossings[i] - crossings[i - 1];
        // The law of the buffer itself: not across its end into its next play.
        if (!(interval > 0) || crossings[i] >= total) {
            continue;
        }
        const double at = (crossings[i] + crossings[i - 1]) / 2;
        const auto span = std::min(
            points - 1, static_cast<std::size_t>(at / total * static_cast<double>(points)));
        sums[span] += clock / interval;
        times[span] += at;
        ++counts[span];
    }
    for (std::size_t s = 0; s < points; ++s) {
        if (counts[s] != 0) {
            const auto n = static_cast<double>(counts[s]);
            law.push_back({times[s] / n / clock, sums[s] / n});
        }
    }
    return law;
}
