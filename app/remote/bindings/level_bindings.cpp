// The levels: VOLTage (the swing in VOLTage:UNIT), VOLTage:OFFSet (its middle; the
// level of the constant), VOLTage:UNIT, the realised high and low levels, and the
// polarity. Remote control speaks the common meaning of these commands; the front
// panel keeps its own (common_levels.h converts). A swing or an offset that would
// take the output beyond its levels is limited so that what plays fits, with -221
// naming what was limited; every query answers what plays.

#include "app/remote/bindings/binding.h"
#include "app/remote/common_levels.h"
#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/errors.h"
#include "app/remote/scpi/number_format.h"

#include <algorithm>
#include <array>
#include <string>

namespace remote {

namespace {

namespace error = scpi::error;

// The order is the VOLTage:UNIT choice order: SetUnit turns choice index 0, 1, 2 into Vpp, Vrms,
// dBm, and QueryUnit answers the position found here, so reordering changes both parsing and
// answers.
constexpr std::array<VoltUnit, 3> kUnits = {VoltUnit::Vpp, VoltUnit::Vrms, VoltUnit::Dbm};

bool IsConstant(const RemoteInstrument& r) {
    return r.Model().Params().type == signal_type::Constant;
}
bool IsData(const RemoteInstrument& r) {
    return r.Model().Params().type == signal_type::File;
}
// Data swings around the offset as a bipolar signal does.
int PolarityOf(const RemoteInstrument& r) {
    // The stored polarity is ignored for a data signal, so every level computation treats data as
    // swinging both ways around the offset.
    return IsData(r) ? polarity::Bipolar : r.Model().Params().polarity;
}
double DutyOf(const RemoteInstrument& r) {
    const SignalParameters& p = r.Model().Params();
    // The duty is the pulse duration times the frequency, so 0.25 ms at 1 kHz gives 0.25. A
    // frequency of zero gives 0 instead of a product with no meaning.
    return p.frequency > 0 ? p.duration * p.frequency : 0;
}
std::optional<double> ToUnit(RemoteInstrument& r, double vpp) {
    // Empty when the current signal type, duty and load give the swing no value in the chosen
    // unit; callers either report -221 or fall back to volts peak-to-peak.
    return VppToUnit(vpp, r.VoltageUnit(), r.Model().Params().type, DutyOf(r),
                     r.Model().Settings().rLoad);
}
std::optional<double> ToVpp(RemoteInstrument& r, double value) {
    return UnitToVpp(value, r.VoltageUnit(), r.Model().Params().type, DutyOf(r),
                     r.Model().Settings().rLoad);
}

std::string Volts(double value) {
    return scpi::FormatNr3(value) + " V";
}
std::string Bounds(ValueRange bounds) {
    return Volts(bounds.minimum) + " .. " + Volts(bounds.maximum);
}

// The entered swing's middle (the level of the constant), as the panel has it.
double EnteredMiddle(const RemoteInstrument& r) {
    const ParameterModel& model = r.Model();
    const double range = model.Params().amplitude;
    // For the constant, the panel's amplitude shifts its offset down for negative polarity and up
    // otherwise: offset 1 V and amplitude 0.5 V give a level of 0.5 V when negative.
    if (IsConstant(r)) {
        const int polarity = model.Params().polarity;
        return polarity == polarity::Negative ? model.Offset() - range : model.Offset() + range;
    }
    return MiddleOfPanel(model.Offset(), range, PolarityOf(r));
}

// The panel's offset for `middle` (or level) with the amplitude as it now stands.
void SetPanelMiddle(RemoteInstrument& r, double middle) {
    const double range = r.Model().Params().amplitude;
    const int polarity = PolarityOf(r);
    // This reads the amplitude as it stands, so callers must set the amplitude first; the panel
    // offset is then recomputed to keep the requested middle.
    r.Panel().SetOffset(IsConstant(r) ? PanelOffsetOfLevel(middle, range, polarity)
                                      : PanelOffsetOfMiddle(middle, range, polarity));
}

// --- VOLTage ---

ValueRange AmplitudeLimits(RemoteInstrument& r) {
    const ValueRange range = r.Model().LimitsOf(kind::Amplitude);
    const int polarity = PolarityOf(r);
    // The panel's amplitude limits are ranges in its own terms; they are turned into peak-to-peak
    // swings for the polarity before any unit conversion.
    const double lowest = VppOfRange(range.minimum, polarity);
    const double highest = VppOfRange(range.maximum, polarity);
    // A swing of nothing has no power: the smallest in dBm is one microvolt's.
    const std::optional<double> low =
        ToUnit(r, r.VoltageUnit() == VoltUnit::Dbm ? std::max(lowest, 1e-6) : lowest);
    const std::optional<double> high = ToUnit(r, highest);
    // If either end cannot be expressed in the current unit, the limits fall back to volts
    // peak-to-peak.
    if (!low || !high) {
        return {lowest, highest};
    }
    return {*low, *high};
}
double AmplitudeDefault(RemoteInstrument& r) {
    // The 100 mVpp default is converted to the current unit, or stays 0.1 when that unit has no
    // value for it.
    return ToUnit(r, 0.1).value_or(0.1); // 100 mVpp
}
void SetAmplitude(RemoteInstrument& r, double value, scpi::Reply& reply) {
    ParameterModel& model = r.Model();
    // The missing attenuator table is reported, but the setting still goes ahead.
    if (!IsData(r) && !model.AttenuatorsKnown()) {
        reply.Error(error::HardwareMissing, "no attenuator table: the amplitude is fixed");
    }
    const std::optional<double> asked = ToVpp(r, value);
    if (!asked) {
        reply.Error(error::SettingsConflict,
                    "this signal or load has no amplitude in VOLTage:UNIT; use VPP");
        return;
    }
    const int polarity = PolarityOf(r);
    // Captured before the amplitude changes, because the middle is derived from the current
    // amplitude and is restored by SetPanelMiddle afterwards.
    const double middle = EnteredMiddle(r);
    double vpp = *asked;
    // A constant has no swing around its level, and data is not limited here, so only the other
    // types are held within the output bounds.
    if (!IsConstant(r) && !IsData(r)) {
        const ValueRange bounds = model.OutputBounds();
        // The room is twice the smaller distance from the middle to either bound: with bounds of
        // -5 to 5 V and a middle of 3 V, the room is 4 Vpp, so a request for 6 Vpp plays 4. A
        // middle outside the bounds gives 0.
        const double room =
            std::max(0.0, 2 * std::min(bounds.maximum - middle, middle - bounds.minimum));
        if (vpp > room) {
            vpp = room;
            reply.Error(error::SettingsConflict, "amplitude limited to " + scpi::FormatNr3(vpp) +
                                                     " Vpp: with the offset it stays within " +
                                                     Bounds(bounds));
        }
    }
    model.SetByKind(kind::Amplitude, RangeOfVpp(vpp, polarity));
    // The middle (the constant's level) stays where it was.
    if (!IsData(r)) {
        SetPanelMiddle(r, middle);
    }
}
void QueryAmplitude(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    // The plan is brought up to date first, so the realised range read below is what actually
    // plays.
    r.PlanNow();
    const SignalParameters& p = r.Model().Params();
    const OutputRange played = r.Model().RealisedRange();
    double vpp = played.high - played.low;
    if (IsConstant(r)) {
        // A constant reports the swing it holds; data reports its entered amplitude, taken as
        // bipolar.
        vpp = VppOfRange(p.realisedAmplitude, PolarityOf(r)); // set, though not played
    } else if (IsData(r)) {
        vpp = VppOfRange(p.amplitude, polarity::Bipolar);
    }
    const std::optional<double> shown = ToUnit(r, vpp);
    if (!shown) {
        reply.Error(error::SettingsConflict,
                    "this signal or load has no amplitude in VOLTage:UNIT; use VPP");
        return;
    }
    reply.Number(*shown);
}

// --- VOLTage:OFFSet ---

ValueRange OffsetLimits(RemoteInstrument& r) {
    return r.Model().OutputBounds();
}
double OffsetDefault(RemoteInstrument&) {
    return 0;
}
void SetOffset(RemoteInstrument& r, double value, scpi::Reply& reply) {
    const ValueRange bounds = r.Model().OutputBounds();
    double middle = value;
    // For a constant, the offset is the level itself, so no half swing narrows the window.
    if (!IsConstant(r)) {
        const double half = VppOfRange(r.Model().Params().amplitude, PolarityOf(r)) / 2;
        const double lowest = bounds.minimum + half;
        const double highest = bounds.maximum - half;
        // The middle is kept within the bounds narrowed by half the swing. With bounds of -5 to 5
        // V and 4 Vpp, the window is -3 to 3 V, so 4 V becomes 3 V. If the swing exceeds the
        // bounds, the window inverts and the midpoint of its ends is used.
        const double limited =
            lowest <= highest ? std::clamp(value, lowest, highest) : (lowest + highest) / 2;
        if (limited != value) {
            middle = limited;
            reply.Error(error::SettingsConflict, "offset limited to " + Volts(middle) +
                                                     ": with the amplitude it stays within " +
                                                     Bounds(bounds));
        }
    }
    SetPanelMiddle(r, middle);
}
void QueryOffset(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    r.PlanNow();
    const OutputRange played = r.Model().RealisedRange();
    // A constant answers its realised low end, which is its level; other signals answer the middle
    // of what plays.
    reply.Number(IsConstant(r) ? played.low : (played.low + played.high) / 2);
}

// --- VOLTage:UNIT ---

void SetUnit(RemoteInstrument& r, const scpi::Command& command, scpi::Reply&) {
    r.VoltageUnit() = kUnits[command.ChoiceAt(0)];
}
void QueryUnit(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const auto found = std::find(kUnits.begin(), kUnits.end(), r.VoltageUnit());
    reply.Option(static_cast<std::size_t>(found - kUnits.begin()));
}

// --- VOLTage:HIGH, VOLTage:LOW ---

double EnteredVpp(const RemoteInstrument& r) {
    return VppOfRange(r.Model().Params().amplitude, PolarityOf(r));
}
// The swing from `low` to `high` (both within the output's levels).
void SetLevels(RemoteInstrument& r, double low, double high, scpi::Reply& reply) {
    if (IsConstant(r)) {
        reply.Error(error::SettingsConflict,
                    "the constant level has no high and low level; use VOLTage:OFFSet");
        return;
    }
    // Written as a negation so that equal levels and NaN are both refused.
    if (!(high > low)) {
        reply.Error(error::SettingsConflict, "the high level must lie above the low level");
        return;
    }
    r.Model().SetByKind(kind::Amplitude, RangeOfVpp(high - low, PolarityOf(r)));
    if (!IsData(r)) {
        // Data takes only the swing; its offset is left as it was.
        SetPanelMiddle(r, (high + low) / 2);
    }
}
ValueRange LevelLimits(RemoteInstrument& r) {
    return r.Model().OutputBounds();
}
// As after *RST: 100 mVpp around 0 V.
double HighDefault(RemoteInstrument&) {
    return 0.05;
}
double LowDefault(RemoteInstrument&) {
    return -0.05;
}
void SetHigh(RemoteInstrument& r, double value, scpi::Reply& reply) {
    // The low level is kept where it now is. With a middle of 0 and 0.1 Vpp, low is -0.05 V, so a
    // high of 1 V gives 1.05 Vpp around 0.475 V.
    SetLevels(r, EnteredMiddle(r) - EnteredVpp(r) / 2, value, reply);
}
void SetLow(RemoteInstrument& r, double value, scpi::Reply& reply) {
    // Mirrors SetHigh: the current high level, the middle plus half the entered swing, is kept.
    SetLevels(r, value, EnteredMiddle(r) + EnteredVpp(r) / 2, reply);
}

void QueryHigh(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    r.PlanNow();
    reply.Number(r.Model().RealisedRange().high);
}
void QueryLow(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    r.PlanNow();
    reply.Number(r.Model().RealisedRange().low);
}

// --- VOLTage:POLarity ---

void SetPolarity(RemoteInstrument& r, const scpi::Command& command, scpi::Reply&) {
    r.Panel().SetPolarity(static_cast<int>(command.ChoiceAt(0)));
}
void QueryPolarity(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    // The stored polarity is clamped into the three option indexes the reply can name.
    reply.Option(static_cast<std::size_t>(std::clamp(r.Model().Params().polarity, 0, 2)));
}

using scpi::CommandId;

// clang-format off
constexpr Binding kRows[] = {
    {.id = CommandId::Amplitude, .limits = AmplitudeLimits, .byDefault = AmplitudeDefault,
     .what = "amplitude", .setNumber = SetAmplitude, .query = QueryAmplitude,
     .showsEntry = true},
    {.id = CommandId::Offset, .limits = OffsetLimits, .byDefault = OffsetDefault,
     .what = "offset", .setNumber = SetOffset, .query = QueryOffset, .showsEntry = true},
    {.id = CommandId::VoltageUnit, .set = SetUnit, .query = QueryUnit},
    {.id = CommandId::High, .limits = LevelLimits, .byDefault = HighDefault, .what = "high level", .setNumber = SetHigh,
     .query = QueryHigh, .showsEntry = true},
    {.id = CommandId::Low, .limits = LevelLimits, .byDefault = LowDefault, .what = "low level", .setNumber = SetLow,
     .query = QueryLow, .showsEntry = true},
    {.id = CommandId::Polarity, .set = SetPolarity, .query = QueryPolarity, .showsEntry = true},
};
// clang-format on

} // namespace

// The span refers to the static table, so it stays valid for as long as the program runs.
std::span<const Binding> LevelBindings() {
    return kRows;
}

} // namespace remote
