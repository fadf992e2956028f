/*
 * Checks the modulation settings: which modulating shapes each subsystem takes, which signal types
 * a mode plays with, and which entered values are kept. CheckedModulation passes each subsystem's
 * source through Checked and each number through Within. Values that fail fall back to those of a
 * default-built Modulation. ModulationModeFor uses ModulationPlaysWith to drop a mode the signal
 * type cannot carry.
 */
#include "app/params/modulation.h"

#include "app/params/signal_types.h"

#include <algorithm>
#include <cmath>

namespace {

// The kinds of the library (request.h) a carrier may be.
constexpr int kSine = 0, kTriangle = 1, kSaw = 2, kMeander = 3, kPulse = 5;

// Finite values are clamped into [low, high], so 5e6 Hz against a high of 1e6 becomes 1e6; NaN or
// an infinity takes the fallback instead.
double Within(double value, double low, double high, double fallback) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// `source` is a copy, so the entered record changes only through the returned value.
ModulatingSource Checked(int mode, ModulatingSource source, const ModulatingSource& fallback) {
    if (!ModulatingShapeAllowed(mode, source.shape)) {
        source.shape = fallback.shape;
    }
    source.frequency = Within(source.frequency, kMinModulatingFrequency, kMaxModulatingFrequency,
                              fallback.frequency);
    return source;
}

} // namespace

bool ModulatingShapeAllowed(int mode, int shape) {
    // Noise has the same number as Count, so it must be tested before the range check, which would
    // refuse it for every mode.
    if (shape == modulating_shape::Noise) {
        return mode == modulation_mode::Am || mode == modulation_mode::Fm;
    }
    return shape >= 0 && shape < modulating_shape::Count;
}

ModulatingSource Modulation::SourceOf(int kind) const {
    switch (kind) {
    case modulation_mode::Fm:
        return fm;
    case modulation_mode::Pm:
        return pm;
    case modulation_mode::Fsk:
        return {modulating_shape::Square, fskRate};
    case modulation_mode::Pwm:
        return pwm;
    default:
        return am;
    }
}

bool ModulationPlaysWith(int mode, int signalType) {
    if (mode == modulation_mode::Off) {
        return true;
    }
    // An unknown type and the data file take no mode but Off.
    if (!IsSignalType(signalType) || signalType == signal_type::File) {
        return false;
    }
    // The test goes by the library kind of the type's waveform, so both saws answer alike; a mode
    // outside Am..Fsk, or PWM on anything but the pulse, answers false.
    const int kind = SignalTypeOf(signalType).waveformCode;
    if (mode == modulation_mode::Pwm) {
        return kind == kPulse;
    }
    return mode > modulation_mode::Off && mode < modulation_mode::Pwm &&
           (kind == kSine || kind == kTriangle || kind == kSaw || kind == kMeander);
}

int ModulationModeFor(const Modulation& entered, int signalType) {
    return ModulationPlaysWith(entered.mode, signalType) ? entered.mode : modulation_mode::Off;
}

Modulation CheckedModulation(Modulation entered) {
    const Modulation defaults;
    // An out-of-range mode turns the modulation off rather than being clamped; every subsystem's
    // values are still checked.
    if (entered.mode < modulation_mode::Off || entered.mode > modulation_mode::Pwm) {
        entered.mode = modulation_mode::Off;
    }
    entered.am = Checked(modulation_mode::Am, entered.am, defaults.am);
    entered.fm = Checked(modulation_mode::Fm, entered.fm, defaults.fm);
    entered.pm = Checked(modulation_mode::Pm, entered.pm, defaults.pm);
    entered.pwm = Checked(modulation_mode::Pwm, entered.pwm, defaults.pwm);
    entered.amDepth = Within(entered.amDepth, 0, kMaxAmDepth, defaults.amDepth);
    entered.fmDeviation = Within(entered.fmDeviation, 0, 1e9, defaults.fmDeviation);
    entered.pmDeviation = Within(entered.pmDeviation, 0, kMaxPmDeviation, defaults.pmDeviation);
    entered.fskHop = Within(entered.fskHop, 1e-3, 1e9, defaults.fskHop);
    entered.fskRate =
        Within(entered.fskRate, kMinModulatingFrequency, kMaxModulatingFrequency, defaults.fskRate);
    entered.pwmDeviation = Within(entered.pwmDeviation, 0, 1e3, defaults.pwmDeviation);
    entered.pwmDuty = Within(entered.pwmDuty, 0, kMaxPwmDuty, defaults.pwmDuty);
    return entered;
}
