#pragma once
// The labels of an axis in units: a data value times the axis's scale, written with
// one prefix for the whole axis ("0", "0.5", "1.0" ... "ms") chosen from the largest
// magnitude on it, and as many decimals as the grid step needs.

#include <QString>

#include <array>

namespace lupex {

struct AxisUnit {
    double scale = 0; // units per data value; 0: plain data values
    QString unit;     // "s", "V"
    std::array<QString, 6> prefixes{QStringLiteral("n"), QStringLiteral("µ"), QStringLiteral("m"),
                                    QStringLiteral("k"), QStringLiteral("M"), QStringLiteral("G")};
};

// How the labels of one axis are written.
struct AxisFormat {
    double divisor = 1; // of the value in units: 1e-3 for milli
    int decimals = 0;
    QString suffix; // " ms"; empty for plain values
};

// The format for labels of values (in units) up to `largest` in magnitude on a grid
// of `step` (in units).
AxisFormat FormatFor(const AxisUnit& axis, double largest, double step);
// The label of `value`, a data value (the scale is applied here).
QString Label(const AxisUnit& axis, const AxisFormat& format, double value);

} // namespace lupex
