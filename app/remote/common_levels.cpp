/*
 * Converts a script's levels into the front panel's and back: Vpp against range, the middle of the
 * swing and the constant level against the panel offset, each by polarity, and Vpp against RMS or
 * dBm through a per-type RMS factor and, for dBm, the load.
 */
#include "app/remote/common_levels.h"

#include "app/params/signal_types.h"

#include <cmath>

namespace remote {

double VppOfRange(double range, int polarity) {
    // A bipolar range is a peak, so 1 V gives 2 Vpp; any other polarity's range is already the
    // whole swing.
    return polarity == polarity::Bipolar ? 2 * range : range;
}

double RangeOfVpp(double vpp, int polarity) {
    return polarity == polarity::Bipolar ? vpp / 2 : vpp;
}

double MiddleOfPanel(double offset, double range, int polarity) {
    switch (polarity) {
    case polarity::Positive:
        // A positive swing rises from the offset, so offset 1 V and range 2 V have their middle at
        // 2 V.
        return offset + range / 2;
    case polarity::Negative:
        return offset - range / 2;
    default:
        return offset;
    }
}

double PanelOffsetOfMiddle(double middle, double range, int polarity) {
    switch (polarity) {
    case polarity::Positive:
        return middle - range / 2;
    case polarity::Negative:
        return middle + range / 2;
    default:
        return middle;
    }
}

double PanelOffsetOfLevel(double level, double range, int polarity) {
    // Bipolar and positive play offset + range, so level 3 V with range 1 V needs offset 2 V.
    return polarity == polarity::Negative ? level + range : level - range;
}

double RmsPerVpp(int type, double duty) {
    switch (type) {
    case signal_type::Sine:
        return 1 / (2 * std::sqrt(2.0));
    case signal_type::Meander:
    case signal_type::Prbs:
        return 0.5;
    case signal_type::Triangle:
    case signal_type::RisingSaw:
    case signal_type::FallingSaw:
        return 1 / (2 * std::sqrt(3.0));
    case signal_type::Pulse:
        // Duty 0.25 gives sqrt(0.1875), about 0.433; a duty of 0 or 1 has no swing and gives 0.
        return duty > 0 && duty < 1 ? std::sqrt(duty * (1 - duty)) : 0;
    default:
        return 0;
    }
}

namespace {

constexpr double kMilliwatt = 1e-3;

bool PowerHasMeaning(double load) {
    return std::isfinite(load) && load > 0;
}

} // namespace

std::optional<double> VppToUnit(double vpp, VoltUnit unit, int type, double duty, double load) {
    if (unit == VoltUnit::Vpp) {
        return vpp;
    }
    const double perVpp = RmsPerVpp(type, duty);
    if (perVpp <= 0) {
        return std::nullopt;
    }
    const double rms = vpp * perVpp;
    if (unit == VoltUnit::Vrms) {
        return rms;
    }
    if (!PowerHasMeaning(load) || rms <= 0) {
        return std::nullopt;
    }
    // Power is rms squared over the load against 1 mW: a 2 Vpp sine has 0.707 V rms, 0.01 W into
    // 50 ohm, so 10 dBm.
    return 10 * std::log10(rms * rms / load / kMilliwatt);
}

std::optional<double> UnitToVpp(double value, VoltUnit unit, int type, double duty, double load) {
    if (unit == VoltUnit::Vpp) {
        return value;
    }
    const double perVpp = RmsPerVpp(type, duty);
    if (perVpp <= 0) {
        return std::nullopt;
    }
    if (unit == VoltUnit::Vrms) {
        return value / perVpp;
    }
    if (!PowerHasMeaning(load)) {
        return std::nullopt;
    }
    const double rms = std::sqrt(load * kMilliwatt * std::pow(10.0, value / 10));
    return rms / perVpp;
}

} // namespace remote
