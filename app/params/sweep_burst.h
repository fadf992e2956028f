#pragma once
// Sweeps and bursts: a mode beside the signal types, played from one buffer.
//
//   Sweep: a sine from the main window's frequency (the start) to a stop frequency
//     over a sweep time, linearly or logarithmically, phase-continuous; the board
//     repeats the buffer (or plays it once in single play).
//   Burst: N periods of the current waveform (sine, pulse, meander, triangle or a
//     saw, at the main window's frequency) and a rest at the base level up to the
//     burst period; the buffer is one burst period.
//
// The entered values live here and in the settings (SweepBurstMode, SweepStop,
// SweepTime, SweepSpacing, BurstCycles, BurstPeriod); what the board realises is a
// SweepBurstPlan, made by the planner as every realised value is.

namespace sweep_mode {
inline constexpr int Off = 0;
inline constexpr int Sweep = 1;
inline constexpr int Burst = 2;
} // namespace sweep_mode

namespace sweep_spacing {
inline constexpr int Linear = 0;
inline constexpr int Logarithmic = 1;
} // namespace sweep_spacing

// Limits of the entered values (the stop frequency takes the main window's
// frequency limits).
inline constexpr double kMinSweepTime = 1e-6;   // s
inline constexpr double kMaxSweepTime = 1000;   // s
inline constexpr double kMinBurstPeriod = 1e-6; // s
inline constexpr double kMaxBurstPeriod = 1000; // s
inline constexpr int kMaxBurstCycles = 1000000;

struct SweepBurst {
    int mode = sweep_mode::Off;
    double stopFrequency = 10000; // Hz
    double sweepTime = 1;         // s
    int spacing = sweep_spacing::Linear;
    int cycles = 5;
    double burstPeriod = 0.01; // s

    bool operator==(const SweepBurst&) const = default;
};

// Whether `mode` plays with signal type `signalType`: a sweep is a sine; a burst
// needs periods (not the constant level nor a data file). Off plays with every type.
bool SweepBurstPlaysWith(int mode, int signalType);

// The mode in force for `signalType`: `mode` when it plays with the type, else Off.
int SweepBurstModeFor(const SweepBurst& entered, int signalType);

// Every value within its limits (a value that is not a number takes the default);
// `minFrequency`/`maxFrequency` bound the stop frequency when maxFrequency > 0.
SweepBurst CheckedSweepBurst(SweepBurst entered, double minFrequency = 0, double maxFrequency = 0);

// What the planner made of a sweep or a burst (all 0 with the mode off).
struct SweepBurstPlan {
    int mode = sweep_mode::Off; // the mode planned
    bool planned = false;       // false: nothing fits (the limits say what would)
    double clock = 0;           // Hz
    int points = 0;             // codes in the buffer
    double startFrequency = 0;  // Hz, sweep
    double stopFrequency = 0;   // Hz, sweep
    double sweepTime = 0;       // s, sweep
    bool wrapContinuous = false;
    double burstFrequency = 0; // Hz, burst periods
    double burstPeriod = 0;    // s
    int cycles = 0;            // burst
    // What would fit when nothing does (0 where none exists).
    double longestTime = 0;      // s: sweep time or burst period
    double highestFrequency = 0; // Hz
    int largestCycles = 0;
};

// Texts of the sweep and burst (the text table, both languages).
namespace sweep_text {
inline constexpr int Caption = 251;         // "Sweep and burst": window and menu item
inline constexpr int ModeOff = 252;         // "Off"
inline constexpr int ModeSweep = 253;       // "Sweep"
inline constexpr int ModeBurst = 254;       // "Burst"
inline constexpr int StopFrequency = 255;   // "Stop frequency, Hz"
inline constexpr int SweepTime = 256;       // "Sweep time, s"
inline constexpr int Spacing = 257;         // "Spacing"
inline constexpr int Linear = 258;          // "Linear"
inline constexpr int Logarithmic = 259;     // "Logarithmic"
inline constexpr int Cycles = 260;          // "Periods per burst"
inline constexpr int BurstPeriod = 261;     // "Burst period, s"
inline constexpr int Realised = 262;        // "Played"
inline constexpr int NotForType = 263;      // which types the mode plays with
inline constexpr int SweepPlayed = 264;     // "%1 to %2 in %3" (values with units)
inline constexpr int BurstPlayed = 265;     // "%1 periods of %2 every %3"
inline constexpr int StartIsMain = 267;     // the start frequency is the main window's
inline constexpr int SweepDoesNotFit = 315; // "The sweep does not fit this board."
inline constexpr int BurstDoesNotFit = 316;
inline constexpr int FitsSweepTime = 317;   // "It fits with a sweep time up to %1."
inline constexpr int FitsFrequency = 318;   // "It fits with frequencies up to %1."
inline constexpr int FitsBurstPeriod = 319; // "It fits with a burst period up to %1."
inline constexpr int FitsCycles = 320;      // "It fits with up to %1 periods per burst."
inline constexpr int Summary = 321;         // "%1: %2" (mode, what plays)
inline constexpr int NothingPlays = 322;    // "does not fit: nothing plays"
inline constexpr int Mode = 323;            // "Mode": the label of the mode choice
} // namespace sweep_text
