#pragma once
// The common meaning of the levels for lab scripts, and the front panel's.
//
// A script's VOLTage is the peak-to-peak swing at the load (or its RMS, or its power
// in dBm, by VOLTage:UNIT), its VOLTage:OFFSet the middle of the swing, and for the
// constant level (FUNCtion DC) the offset is the level itself. The front panel's
// amplitude is the Range: the peak for a bipolar signal, the whole swing above (or
// below) the offset for a positive (negative) one; its offset is the level the
// swing starts from (the middle only for a bipolar signal); and the constant level
// plays offset + range (offset - range when negative). These functions convert one
// into the other; every value is in volts at the load.

#include <optional>

namespace remote {

enum class VoltUnit { Vpp, Vrms, Dbm };

// Peak-to-peak swing of a front-panel range, and back.
double VppOfRange(double range, int polarity);
double RangeOfVpp(double vpp, int polarity);

// The middle of the swing of a front-panel offset and range, and back.
double MiddleOfPanel(double offset, double range, int polarity);
double PanelOffsetOfMiddle(double middle, double range, int polarity);

// The front-panel offset that makes the constant level play `level`.
double PanelOffsetOfLevel(double level, double range, int polarity);

// RMS of the swing (its alternating part) per volt peak-to-peak for a signal type:
// sine 1/(2 sqrt 2), meander 1/2, triangle and saws 1/(2 sqrt 3), a pulse of duty
// cycle d sqrt(d (1 - d)); 0 for the constant level and data.
double RmsPerVpp(int type, double duty);

// A swing in `unit` from volts peak-to-peak, and back; nothing where the unit has no
// meaning (RMS or dBm of a type without a shape, dBm into an open load).
std::optional<double> VppToUnit(double vpp, VoltUnit unit, int type, double duty, double load);
std::optional<double> UnitToVpp(double value, VoltUnit unit, int type, double duty, double load);

} // namespace remote
