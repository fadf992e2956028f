// Sweeps and bursts: SWEep:..., FREQuency:STOP, BURSt:..., through the
// sweep-and-burst window's entry, as the operator's own changes there.

#include "app/params/modulation.h"
#include "app/params/sweep_burst.h"
#include "app/params/sweep_burst_entry.h"
#include "app/remote/bindings/binding.h"
#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/errors.h"
#include "app/remote/scpi/number_format.h"

#include <cmath>
#include <string>

namespace remote {

namespace {

namespace error = scpi::error;

// The window's entry; null (with -241 said) without the window.
SweepBurstEntry* EntryOf(RemoteInstrument& r, scpi::Reply& reply) {
    // Each handler below returns at once when this is null, so a missing window gives one error
    // reply and leaves the model and the reply value untouched.
    SweepBurstEntry* entry = r.Panel().SweepBurst();
    if (entry == nullptr) {
        reply.Error(error::HardwareMissing, "no sweep and burst window");
    }
    return entry;
}

// After a change of a mode that is on: whether the type plays it and whether it fits.
void CheckMode(RemoteInstrument& r, int mode, scpi::Reply& reply) {
    // Nothing is checked for Off: turning sweep and burst off needs no type and no plan.
    if (mode == sweep_mode::Off) {
        return;
    }
    const SignalParameters& p = r.Model().Params();
    // The type is checked before planning, since a mode the type cannot play has nothing to plan;
    // the message names the types that each mode plays.
    if (!SweepBurstPlaysWith(mode, p.type)) {
        reply.Error(error::SettingsConflict,
                    mode == sweep_mode::Sweep
                        ? "a sweep plays a sine (FUNC SIN)"
                        : "a burst plays a sine, pulse, square, triangle or ramp");
        return;
    }
    // The plan is read only after PlanNow, so it is judged against the values the caller has just
    // entered.
    r.PlanNow();
    const SweepBurstPlan& plan = p.sweepBurstPlan;
    // Only a plan made for this same mode is judged; when it did not fit, the reply gives the
    // longest time, highest frequency and most cycles the plan reports, so a script can scale its
    // values to them.
    if (plan.mode == mode && !plan.planned) {
        reply.Error(error::SettingsConflict, "nothing fits the board memory; at most " +
                                                 scpi::FormatNr3(plan.longestTime) + " s, " +
                                                 scpi::FormatNr3(plan.highestFrequency) + " Hz, " +
                                                 std::to_string(plan.largestCycles) + " cycles");
    }
}

// The plan of `mode` when it is the one in force and was planned, else null.
const SweepBurstPlan* Planned(RemoteInstrument& r, int mode) {
    // The queries below report the planned value when the mode is in force and fitted, which can
    // differ from the entered one, and the entered value otherwise.
    r.PlanNow();
    const SweepBurstPlan& plan = r.Model().Params().sweepBurstPlan;
    return plan.planned && plan.mode == mode ? &plan : nullptr;
}

// SWEep:STATe and BURSt:STATe: ON makes its mode the one in force; OFF turns it off
// when it is.
template <int Mode>
void SetState(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    SweepBurstEntry* entry = EntryOf(r, reply);
    if (entry == nullptr) {
        return;
    }
    // Starting from the entered mode means OFF of the other mode changes nothing: BURSt:STATe OFF
    // while a sweep plays keeps the sweep.
    int mode = entry->Entered().mode;
    // ON replaces whatever mode was in force, so SWEep:STATe ON during a burst ends the burst.
    if (command.BooleanAt(0)) {
        mode = Mode;
        // One of sweep, burst and modulation at a time (the entry turns it off).
        const int modulation = r.Model().Params().modulation.mode;
        // The conflict error only tells the script that modulation was turned off; the command
        // still goes on and sets the mode.
        if (modulation != modulation_mode::Off) {
            static constexpr const char* kNames[] = {"", "AM", "FM", "PM", "FSK", "PWM"};
            reply.Error(error::SettingsConflict,
                        std::string("turned ") + kNames[modulation] + " off");
        }
    } else if (mode == Mode) {
        mode = sweep_mode::Off;
    }
    // The mode is set before it is checked, so a conflict reply after this line reports a state
    // that has already taken effect.
    entry->SetSweepMode(mode);
    CheckMode(r, mode, reply);
}
template <int Mode> void QueryState(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    if (SweepBurstEntry* entry = EntryOf(r, reply)) {
        // True only when this mode is the entered one, whether or not it fitted the board.
        reply.Boolean(entry->Entered().mode == Mode);
    }
}

// A numeric value of the entry: the setter, then the check of the mode in force.
template <void (SweepBurstEntry::*Setter)(double)>
void SetEntryValue(RemoteInstrument& r, double value, scpi::Reply& reply) {
    if (SweepBurstEntry* entry = EntryOf(r, reply)) {
        (entry->*Setter)(value);
        // The check uses the mode in force, not the one the value belongs to: changing the sweep
        // time during a burst checks the burst, and with both off nothing is checked.
        CheckMode(r, entry->Entered().mode, reply);
    }
}

ValueRange StopLimits(RemoteInstrument& r) {
    // Read from the model at each call, so the stop frequency follows the limits in force.
    const LimitSet& limits = r.Model().Limits();
    return {limits.frequencyMin, limits.frequencyMax};
}
double StopDefault(RemoteInstrument&) {
    // Defaults come from a value-initialised SweepBurst, so they follow its member initialisers.
    return SweepBurst{}.stopFrequency;
}
void QueryStop(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    if (SweepBurstEntry* entry = EntryOf(r, reply)) {
        const SweepBurstPlan* plan = Planned(r, sweep_mode::Sweep);
        reply.Number(plan != nullptr ? plan->stopFrequency : entry->Entered().stopFrequency);
    }
}

ValueRange TimeLimits(RemoteInstrument&) {
    return {kMinSweepTime, kMaxSweepTime};
}
double TimeDefault(RemoteInstrument&) {
    return SweepBurst{}.sweepTime;
}
void QueryTime(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    if (SweepBurstEntry* entry = EntryOf(r, reply)) {
        const SweepBurstPlan* plan = Planned(r, sweep_mode::Sweep);
        reply.Number(plan != nullptr ? plan->sweepTime : entry->Entered().sweepTime);
    }
}

void SetSpacing(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    if (SweepBurstEntry* entry = EntryOf(r, reply)) {
        // Choice 1 is logarithmic and any other choice linear; QuerySpacing answers with the same
        // indices.
        entry->SetSpacing(command.ChoiceAt(0) == 1 ? sweep_spacing::Logarithmic
                                                   : sweep_spacing::Linear);
        CheckMode(r, entry->Entered().mode, reply);
    }
}
void QuerySpacing(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    if (SweepBurstEntry* entry = EntryOf(r, reply)) {
        reply.Option(entry->Entered().spacing == sweep_spacing::Logarithmic ? 1 : 0);
    }
}

ValueRange CyclesLimits(RemoteInstrument&) {
    return {1, kMaxBurstCycles};
}
double CyclesDefault(RemoteInstrument&) {
    return SweepBurst{}.cycles;
}
void SetCycles(RemoteInstrument& r, double value, scpi::Reply& reply) {
    if (SweepBurstEntry* entry = EntryOf(r, reply)) {
        // Rounded to the nearest whole cycle, halves away from zero: 2.5 gives 3.
        entry->SetCycles(static_cast<int>(std::lround(value)));
        CheckMode(r, entry->Entered().mode, reply);
    }
}
void QueryCycles(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    if (SweepBurstEntry* entry = EntryOf(r, reply)) {
        // Unlike the other queries this reports the entered cycles, never a planned count.
        reply.Integer(entry->Entered().cycles);
    }
}

ValueRange BurstPeriodLimits(RemoteInstrument&) {
    return {kMinBurstPeriod, kMaxBurstPeriod};
}
double BurstPeriodDefault(RemoteInstrument&) {
    return SweepBurst{}.burstPeriod;
}
void QueryBurstPeriod(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    if (SweepBurstEntry* entry = EntryOf(r, reply)) {
        const SweepBurstPlan* plan = Planned(r, sweep_mode::Burst);
        reply.Number(plan != nullptr ? plan->burstPeriod : entry->Entered().burstPeriod);
    }
}

using scpi::CommandId;

// BURSt:MODE: bursts are triggered (by the burst period, or by *TRG in single play);
// the board has no gate input.
void SetBurstMode(RemoteInstrument&, const scpi::Command& command, scpi::Reply& reply) {
    // Choice 1 (GATed) is refused and nothing changes; any other choice is taken without a change.
    if (command.ChoiceAt(0) == 1) {
        reply.Error(error::SettingsConflict, "GATed bursts: the board has no gate input");
    }
}
void QueryBurstMode(RemoteInstrument&, const scpi::Command&, scpi::Reply& reply) {
    // Always answers choice 0, since SetBurstMode never changes the mode.
    reply.Option(0);
}

// clang-format off
constexpr Binding kRows[] = {
    {.id = CommandId::BurstMode, .set = SetBurstMode, .query = QueryBurstMode},
    {.id = CommandId::SweepState, .set = SetState<sweep_mode::Sweep>,
     .query = QueryState<sweep_mode::Sweep>, .showsEntry = true},
    {.id = CommandId::FrequencyStop, .limits = StopLimits, .byDefault = StopDefault,
     .what = "stop frequency", .setNumber = SetEntryValue<&SweepBurstEntry::SetStopFrequency>,
     .query = QueryStop, .showsEntry = true},
    {.id = CommandId::SweepTime, .limits = TimeLimits, .byDefault = TimeDefault,
     .what = "sweep time", .setNumber = SetEntryValue<&SweepBurstEntry::SetSweepTime>,
     .query = QueryTime, .showsEntry = true},
    {.id = CommandId::SweepSpacing, .set = SetSpacing, .query = QuerySpacing, .showsEntry = true},
    {.id = CommandId::BurstState, .set = SetState<sweep_mode::Burst>,
     .query = QueryState<sweep_mode::Burst>, .showsEntry = true},
    {.id = CommandId::BurstCycles, .limits = CyclesLimits, .byDefault = CyclesDefault,
     .what = "cycles", .setNumber = SetCycles, .query = QueryCycles, .showsEntry = true},
    {.id = CommandId::BurstPeriod, .limits = BurstPeriodLimits, .byDefault = BurstPeriodDefault,
     .what = "burst period", .setNumber = SetEntryValue<&SweepBurstEntry::SetBurstPeriod>,
     .query = QueryBurstPeriod, .showsEntry = true},
};
// clang-format on

} // namespace

std::span<const Binding> SweepBurstBindings() {
    // The table has static storage, so the returned span stays valid for the whole run.
    return kRows;
}

} // namespace remote
