/*
 * Turns data values into axis labels in units: FormatFor chooses one divisor, one decimal count
 * and one suffix for a whole axis, and Label applies them to each value.
 */
#include "plugins/viewer/axis_labels.h"

#include <algorithm>
#include <cmath>

namespace lupex {

AxisFormat FormatFor(const AxisUnit& axis, double largest, double step) {
    AxisFormat format;
    if (!(axis.scale > 0)) {
        return format; // plain values: as many decimals as QString::number gives
    }
    // The prefix of the largest magnitude: 1e-9 (nano) .. 1e9 (giga).
    int exponent = 0;
    if (largest > 0 && std::isfinite(largest)) {
        // Example: largest 0.0025 gives log10 -2.6, a third of it -0.87, floor -1, so exponent -3
        // (milli); a step of 0.0005 is then 0.5 milli, which gives 1 decimal.
        exponent = static_cast<int>(std::floor(std::log10(largest) / 3 + 1e-9)) * 3;
        exponent = std::clamp(exponent, -9, 9);
    }
    format.divisor = std::pow(10.0, exponent);
    if (step > 0 && std::isfinite(step)) {
        format.decimals = std::clamp(
            static_cast<int>(-std::floor(std::log10(step / format.divisor) + 1e-9)), 0, 9);
    }
    QString prefix;
    if (exponent != 0) {
        // Index into the six prefixes, skipping 10^0: exponents -9..-3 map to 0..2 and 3..9 to
        // 3..5, so -3 picks "m" and 3 picks "k".
        prefix = axis.prefixes[static_cast<std::size_t>(exponent < 0 ? exponent / 3 + 3
                                                                     : exponent / 3 + 2)];
    }
    format.suffix = QStringLiteral(" ") + prefix + axis.unit;
    return format;
}

QString Label(const AxisUnit& axis, const AxisFormat& format, double value) {
    if (!(axis.scale > 0)) {
        return QString::number(value, 'g', 7);
    }
    double shown = value * axis.scale / format.divisor;
    if (std::fabs(shown) < 0.5 * std::pow(10.0, -format.decimals)) {
        shown = 0; // no "-0.0"
    }
    return QString::number(shown, 'f', format.decimals) + format.suffix;
}

} // namespace lupex
