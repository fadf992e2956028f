#pragma once
// The sweep or burst as the operator reads it: what plays, what would fit.

#include "app/params/format_value.h"
#include "app/params/sweep_burst.h"

#include <string>

// "Sweep ... / burst ..." as played (empty with the mode off or nothing planned).
std::string SweepBurstPlayedText(const SweepBurstPlan& plan, const TextLookup& texts);
// What would fit when nothing did, as a line for a message (empty otherwise).
std::string SweepBurstFitText(const SweepBurstPlan& plan, const TextLookup& texts);
