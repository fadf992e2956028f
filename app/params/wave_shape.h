#pragma once
// The shape of a periodic type beside its main values: the triangle's symmetry (a
// ramp that rises over that share of the period: 50 % the triangle itself), the
// meander's duty cycle, the pulse's edge times, the start phase of every periodic
// type, and the PRBS type's sequence length. What the board realises of them is a
// ShapePlan, made by the planner as every realised value is.
//
// Settings keys (after the classic ones): RampSymmetry, DutyCycle, LeadingEdge,
// TrailingEdge, StartPhase, PrbsOrder.

#include <algorithm>
#include <cmath>

// Limits of the entered values.
inline constexpr double kMinSymmetry = 0;     // %
inline constexpr double kMaxSymmetry = 100;   // %
inline constexpr double kMinDutyCycle = 0.01; // %
inline constexpr double kMaxDutyCycle = 99.99;
inline constexpr double kMaxEdgeTime = 1; // s
inline constexpr double kMaxPhase = 360;  // degrees, either way
inline constexpr int kMinPrbsOrder = 7;
inline constexpr int kMaxPrbsOrder = 23;

struct WaveShape {
    double rampSymmetry = 50; // %, the triangle type
    double dutyCycle = 50;    // %, the meander type
    double leadingEdge = 0;   // s, pulse: 10 % to 90 %; 0 a step
    double trailingEdge = 0;  // s
    double startPhase = 0;    // degrees, the periodic types
    int prbsOrder = 7;        // the PRBS type: PN7 .. PN23

    bool operator==(const WaveShape&) const = default;
};

// Every value within its limits; a value that is not a number takes the default.
inline WaveShape CheckedWaveShape(const WaveShape& entered) {
    const WaveShape defaults;
    const auto within = [](double value, double low, double high, double fallback) {
        return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
    };
    WaveShape checked;
    checked.rampSymmetry =
        within(entered.rampSymmetry, kMinSymmetry, kMaxSymmetry, defaults.rampSymmetry);
    checked.dutyCycle = within(entered.dutyCycle, kMinDutyCycle, kMaxDutyCycle, defaults.dutyCycle);
    checked.leadingEdge = within(entered.leadingEdge, 0, kMaxEdgeTime, defaults.leadingEdge);
    checked.trailingEdge = within(entered.trailingEdge, 0, kMaxEdgeTime, defaults.trailingEdge);
    checked.startPhase = within(entered.startPhase, -kMaxPhase, kMaxPhase, defaults.startPhase);
    checked.prbsOrder = std::clamp(entered.prbsOrder, kMinPrbsOrder, kMaxPrbsOrder);
    return checked;
}

// What the planner made of the shape (all 0 when the type plays none of it).
struct ShapePlan {
    bool shaped = false;     // the library plays a shape (the other fields are set)
    double symmetry = 0;     // %, realised
    double dutyCycle = 0;    // %, realised
    double leadingEdge = 0;  // s, realised
    double trailingEdge = 0; // s, realised
    double width = 0;        // s, the pulse between the 50 % points
    double bitRate = 0;      // Hz, PRBS
    int prbsOrder = 0;
    int largestOrder = 0; // PRBS: the longest sequence that fits when this one does not

    bool operator==(const ShapePlan&) const = default;
};
