/*
 * Decides which sweep-and-burst mode is in force for a signal type, and brings entered sweep and
 * burst values within their limits. SweepBurstPlaysWith reads the type's plays:: bits from the
 * signal type list. SweepBurstModeFor falls back to Off when the entered mode does not play with
 * that type. CheckedSweepBurst clamps each value, and a value that is not a number takes the
 * default of a fresh SweepBurst.
 */
#include "app/params/sweep_burst.h"

#include "app/params/signal_types.h"

#include <algorithm>
#include <cmath>

bool SweepBurstPlaysWith(int mode, int signalType) {
    // An unknown type plays only with Off, so an out-of-range type never reaches SignalTypeOf's
    // fallback to the constant row.
    if (!IsSignalType(signalType)) {
        return mode == sweep_mode::Off;
    }
    const unsigned modes = SignalTypeOf(signalType).modes;
    switch (mode) {
    case sweep_mode::Off:
        return true;
    case sweep_mode::Sweep:
        return (modes & plays::Sweep) != 0;
    case sweep_mode::Burst:
        return (modes & plays::Burst) != 0;
    default:
        return false;
    }
}

int SweepBurstModeFor(const SweepBurst& entered, int signalType) {
    return entered.mode != sweep_mode::Off && SweepBurstPlaysWith(entered.mode, signalType)
               ? entered.mode
               : sweep_mode::Off;
}

namespace {

double Within(double value, double low, double high, double fallback) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

} // namespace

SweepBurst CheckedSweepBurst(SweepBurst entered, double minFrequency, double maxFrequency) {
    const SweepBurst defaults;
    SweepBurst checked = entered;
    if (checked.mode != sweep_mode::Sweep && checked.mode != sweep_mode::Burst) {
        checked.mode = sweep_mode::Off;
    }
    if (checked.spacing != sweep_spacing::Logarithmic) {
        checked.spacing = sweep_spacing::Linear;
    }
    // Without a board frequency range (maxFrequency 0 or less), the stop frequency is bounded by
    // the fixed range 0.025 Hz to 1e8 Hz instead.
    const double low = maxFrequency > 0 ? minFrequency : 0.025;
    const double high = maxFrequency > 0 ? maxFrequency : 1e8;
    checked.stopFrequency = Within(entered.stopFrequency, low, high, defaults.stopFrequency);
    checked.sweepTime = Within(entered.sweepTime, kMinSweepTime, kMaxSweepTime, defaults.sweepTime);
    checked.cycles = std::clamp(entered.cycles, 1, kMaxBurstCycles);
    checked.burstPeriod =
        Within(entered.burstPeriod, kMinBurstPeriod, kMaxBurstPeriod, defaults.burstPeriod);
    return checked;
}
