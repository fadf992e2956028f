#pragma once
// The modulation as the operator reads it: what plays, what would fit.

#include "app/params/format_value.h"
#include "app/params/modulation.h"

#include <string>

// The name of modulation mode `mode` ("AM", "FM", ...; empty for Off).
std::string ModulationModeName(int mode, const TextLookup& texts);

// What plays, realised values rounded to the digits shown: "AM 80.0 % at 1.00000
// kHz on 100.000 kHz", "FM ±1.00000 kHz at 100.000 Hz on 10.0000 kHz", "PM ±90.0° at
// ...", "FSK 10.0000 kHz and 12.0000 kHz at 10.0000 Hz", "PWM ±10.0000 µs at ...".
// Empty with the mode off or nothing planned; `unbroken` keeps each value's number
// and unit together (a no-break space).
std::string ModulationPlayedText(const ModulationPlan& plan, const TextLookup& texts,
                                 bool unbroken = false);
// What would fit when nothing did (empty otherwise): "The modulation does not fit
// this board." and the limits that exist (the highest instantaneous frequency, the
// lowest modulating frequency).
std::string ModulationFitText(const ModulationPlan& plan, const TextLookup& texts);
// For the places that show the signal (the main window's indicator, the preview's
// legend): "Modulation: AM 80.0 % at ...", "Modulation: does not fit, nothing
// plays"; empty with the mode off.
std::string ModulationSummary(const ModulationPlan& plan, const TextLookup& texts,
                              bool unbroken = false);

// The modulation as entered on a carrier of `frequency`, in the same words
// ("Modulation: AM 80.0 % at 1.00000 kHz on 100.000 kHz"); empty with the mode off.
std::string ModulationEnteredText(const Modulation& entered, double frequency,
                                  const TextLookup& texts);
