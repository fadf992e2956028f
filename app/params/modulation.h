#pragma once
// Modulation: a mode beside the sweep and the burst, played from one buffer of
// whole carrier and modulating periods. The carrier is the main window's signal
// (sine, triangle, saw or square; the pulse for PWM) at its frequency; what
// modulates it is entered here per kind, as a bench generator keeps the values of
// each of its AM, FM, PM, FSK and PWM subsystems. Only one of sweep, burst and
// modulation is on at a time: turning one on turns the others off.
//
// What the board realises is a ModulationPlan, made by the planner as every
// realised value is.

namespace modulation_mode {
inline constexpr int Off = 0;
inline constexpr int Am = 1;
inline constexpr int Fm = 2;
inline constexpr int Pm = 3;
inline constexpr int Fsk = 4;
inline constexpr int Pwm = 5;
} // namespace modulation_mode

// The modulating shapes, in the order of the library's and of INTernal:FUNCtion.
namespace modulating_shape {
inline constexpr int Sine = 0;
inline constexpr int Square = 1;
inline constexpr int Triangle = 2;
inline constexpr int UpRamp = 3;
inline constexpr int DownRamp = 4;
inline constexpr int Count = 5; // the periodic shapes, which every mode takes
inline constexpr int Noise = 5; // AM and FM only: a new value every modulating period
} // namespace modulating_shape

// Whether the subsystem `mode` (modulation_mode) takes `shape`.
bool ModulatingShapeAllowed(int mode, int shape);

// Limits of the entered values.
inline constexpr double kMinModulatingFrequency = 1e-3; // Hz
inline constexpr double kMaxModulatingFrequency = 1e6;  // Hz
inline constexpr double kMaxAmDepth = 120;              // %
inline constexpr double kMaxPmDeviation = 360;          // degrees
inline constexpr double kMaxPwmDuty = 50;               // % of the carrier period

// One subsystem's internal modulating source.
struct ModulatingSource {
    int shape = modulating_shape::Sine;
    double frequency = 100; // Hz (FSK: the rate)

    bool operator==(const ModulatingSource&) const = default;
};

struct Modulation {
    int mode = modulation_mode::Off;
    ModulatingSource am;
    double amDepth = 100;      // %
    bool amSuppressed = false; // DSSC
    ModulatingSource fm{modulating_shape::Sine, 10};
    double fmDeviation = 100; // Hz
    ModulatingSource pm{modulating_shape::Sine, 10};
    double pmDeviation = 180; // degrees
    double fskHop = 100;      // Hz
    double fskRate = 10;      // Hz
    ModulatingSource pwm{modulating_shape::Sine, 10};
    double pwmDeviation = 1e-5; // s
    double pwmDuty = 0;         // %; above 0 it takes the place of the width deviation

    bool operator==(const Modulation&) const = default;

    // The modulating source of `mode` (FSK: a square at the rate).
    ModulatingSource SourceOf(int kind) const;
};

// Whether `mode` plays with signal type `signalType`: AM, FM, PM and FSK on the
// sine, triangle, saws and square; PWM on the pulse. Off plays with every type.
bool ModulationPlaysWith(int mode, int signalType);

// The mode in force for `signalType`: the entered one when it plays with the type.
int ModulationModeFor(const Modulation& entered, int signalType);

// Every value within its limits (a value that is not a number takes the default).
Modulation CheckedModulation(Modulation entered);

// What the planner made of a modulation (all 0 with the mode off).
struct ModulationPlan {
    int mode = modulation_mode::Off;
    bool planned = false; // false: nothing fits (the limits say what would)
    double clock = 0;     // Hz
    int points = 0;
    double carrier = 0;      // Hz, realised carrier (FSK: the carrier frequency)
    double modulating = 0;   // Hz, realised modulating frequency (FSK: the rate)
    double depth = 0;        // %, AM
    bool suppressed = false; // AM: the carrier suppressed (DSSC)
    double deviation = 0;    // FM Hz, PM degrees, PWM s
    double hop = 0;          // Hz, FSK
    double duty = 0;         // %, PWM: the deviation in the carrier period
    // What would fit when nothing does.
    double highestFrequency = 0; // Hz: the highest instantaneous frequency
    double lowestFrequency = 0;  // Hz: the lowest modulating frequency
};

// Texts of the modulation (the text table, both languages).
namespace modulation_text {
inline constexpr int ModeAm = 357; // "AM": the mode's name in the window and in texts
inline constexpr int ModeFm = 358;
inline constexpr int ModePm = 359;
inline constexpr int ModeFsk = 360;
inline constexpr int ModePwm = 361;
inline constexpr int AmDepth = 362;            // "AM depth, %"
inline constexpr int AmSuppressed = 363;       // "Carrier suppressed (DSSC)"
inline constexpr int Shape = 364;              // "Modulating shape"
inline constexpr int Frequency = 365;          // "Modulating frequency, Hz"
inline constexpr int FmDeviation = 366;        // "FM deviation, Hz"
inline constexpr int PmDeviation = 367;        // "PM deviation, degrees"
inline constexpr int FskHop = 368;             // "Hop frequency, Hz"
inline constexpr int FskRate = 369;            // "FSK rate, Hz"
inline constexpr int PwmDeviation = 370;       // "PWM width deviation, s"
inline constexpr int PwmDuty = 371;            // "PWM duty deviation, %"
inline constexpr int ShapeSine = 372;          // the modulating shapes, in their order
inline constexpr int AmPlayed = 377;           // "AM %1 at %2 on %3" (depth, modulating, carrier)
inline constexpr int AmSuppressedPlayed = 378; // "AM %1 with suppressed carrier at %2 on %3"
inline constexpr int FmPlayed = 379;           // "FM ±%1 at %2 on %3"
inline constexpr int PmPlayed = 380;           // "PM ±%1 at %2 on %3"
inline constexpr int FskPlayed = 381;          // "FSK %1 and %2 at %3" (carrier, hop, rate)
inline constexpr int PwmPlayed = 382;          // "PWM ±%1 at %2 on %3"
inline constexpr int DoesNotFit = 383;         // "The modulation does not fit this board."
inline constexpr int FitsModulating = 384;     // "It fits with a modulating frequency from %1."
inline constexpr int Name = 385;               // "Modulation": the main window's indicator
inline constexpr int TurnedOff = 386;          // "%1 is on, so %2 is off: ..."
inline constexpr int NotForType = 387;         // which types the modulation plays with
inline constexpr int CarrierIsMain = 388;      // the carrier is the main window's signal
inline constexpr int ShapeNoise = 389;         // "Noise": the modulating shape after the ramps
} // namespace modulation_text
