#pragma once
// The sweep or burst as the operator reads it: what plays, what would fit.

#include "app/params/format_value.h"
#include "app/params/sweep_burst.h"

#include <string>

// "Sweep ... / burst ..." as played (empty with the mode off or nothing planned),
// realised values rounded to the digits shown; `unbroken` keeps each value's
// number and unit together (a no-break space).
std::string SweepBurstPlayedText(const SweepBurstPlan& plan, const TextLookup& texts,
                                 bool unbroken = false);
// What would fit when nothing did, as a line for a message (empty otherwise):
// "The sweep does not fit this board." and the limits that exist (sweep time and
// frequencies; burst period, frequency and periods).
std::string SweepBurstFitText(const SweepBurstPlan& plan, const TextLookup& texts);
// The mode in force with what it plays, for the places that show the signal (the
// main window's indicator, the preview's legend): "Sweep: 1.00000 kHz to 10.0000
// kHz in 1.00000 s", "Burst: nothing fits"; empty with the mode off.
std::string SweepBurstSummary(const SweepBurstPlan& plan, const TextLookup& texts,
                              bool unbroken = false);
// The mode as entered for a signal of `frequency` (the sweep's start, the burst's
// periods), in the same words: "Sweep: 1.00000 kHz to 10.0000 kHz in 1.00000 s";
// empty with the mode off.
std::string SweepBurstEnteredText(const SweepBurst& entered, double frequency,
                                  const TextLookup& texts);
