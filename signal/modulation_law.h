#pragma once
// The shapes of a modulated signal as functions of a phase in cycles: the
// modulating shapes s(u) with their integrals g(u) from 0, and the carrier's
// shapes w(p). iundula_mod.h gives their definitions; the modulation's generation
// and its tests use these same functions.

#include "signal/iundula_mod.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace modlaw {

inline constexpr double TwoPi = 2 * std::numbers::pi;
inline constexpr double InverseTwoPi = 0.5 * std::numbers::inv_pi;

// sin(2 pi x) for any finite x: x is brought into [-1/4, 1/4] by the symmetries of
// the sine, and the Taylor series to the 15th power is summed there (its remainder
// is below 1e-11, far below a code of 16 bits). Several times faster than std::sin,
// which the generation would otherwise call once or twice per point.
inline double SinCycles(double x) {
    double r = x - std::nearbyint(x); // [-1/2, 1/2]
    if (r > 0.25)
        r = 0.5 - r;
    else if (r < -0.25)
        r = -0.5 - r;
    const double a = TwoPi * r; // [-pi/2, pi/2]
    const double a2 = a * a;
    // Horner form of a - a^3/3! + a^5/5! - ... - a^15/15!.
    double sum = -1.0 / 1307674368000.0;
    sum = sum * a2 + 1.0 / 6227020800.0;
    sum = sum * a2 - 1.0 / 39916800.0;
    sum = sum * a2 + 1.0 / 362880.0;
    sum = sum * a2 - 1.0 / 5040.0;
    sum = sum * a2 + 1.0 / 120.0;
    sum = sum * a2 - 1.0 / 6.0;
    sum = sum * a2 + 1.0;
    return sum * a;
}

// Triangle of a phase in [0, 1): 0 at 0, 1 at 1/4, -1 at 3/4.
inline double Triangle(double u) {
    if (u < 0.25)
        return 4 * u;
    if (u < 0.75)
        return 2 - 4 * u;
    return 4 * u - 4;
}

// s(u), u in [0, 1).
inline double Shape(int32_t shape, double u) {
    switch (shape) {
    case ShapeSquare:
        return u < 0.5 ? 1.0 : -1.0;
    case ShapeTriangle:
        return Triangle(u);
    case ShapeUpRamp:
        return 2 * u - 1;
    case ShapeDownRamp:
        return 1 - 2 * u;
    default:
        return SinCycles(u);
    }
}

// g(u) = integral of s from 0 to u, u in [0, 1]; g(0) = g(1) = 0.
inline double ShapeIntegral(int32_t shape, double u) {
    switch (shape) {
    case ShapeSquare:
        return u < 0.5 ? u : 1 - u;
    case ShapeTriangle:
        if (u < 0.25)
            return 2 * u * u;
        if (u < 0.75)
            return 2 * u - 2 * u * u - 0.25;
        return 2 * (1 - u) * (1 - u);
    case ShapeUpRamp:
        return u * u - u;
    case ShapeDownRamp:
        return u - u * u;
    default:
        return (1 - SinCycles(u + 0.25)) * InverseTwoPi; // (1 - cos 2 pi u) / 2 pi
    }
}

// The largest |ds/du| between the jumps (cycles of s per cycle of u).
inline double LargestSlope(int32_t shape) {
    switch (shape) {
    case ShapeSquare:
        return 0;
    case ShapeTriangle:
        return 4;
    case ShapeUpRamp:
    case ShapeDownRamp:
        return 2;
    default:
        return TwoPi;
    }
}

// The carrier's shapes (iundula_mod.h); the pulse's is set per point by its width.
enum class Carrier : int32_t { Sine, Triangle, RisingSaw, FallingSaw, Meander, Pulse };

// w(p), p in [0, 1).
inline double CarrierLevel(Carrier carrier, double p, double widthFraction) {
    switch (carrier) {
    case Carrier::Triangle:
        return Triangle(p);
    case Carrier::RisingSaw:
        return 2 * p - 1;
    case Carrier::FallingSaw:
        return 1 - 2 * p;
    case Carrier::Meander:
        return p < 0.5 ? 1.0 : -1.0;
    case Carrier::Pulse:
        return p < widthFraction ? 1.0 : -1.0;
    default:
        return SinCycles(p);
    }
}

} // namespace modlaw
