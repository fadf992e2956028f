// Modulation: AM:..., FM:..., PM:..., FSKey:..., PWM:... on the parameter model's
// modulation (SignalParameters::modulation). Each subsystem keeps its own values, as
// on a bench generator; STATe ON makes its mode the one in force and turns a sweep,
// a burst or another modulation off, said with -221. Queries of values the planner
// realises answer the realised value while the mode is on and fits.

#include "app/board/generation_control.h"
#include "app/params/modulation.h"
#include "app/params/sweep_burst_entry.h"
#include "app/remote/bindings/binding.h"
#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/errors.h"
#include "app/remote/scpi/number_format.h"

#include <string>

namespace remote {

namespace {

namespace error = scpi::error;
namespace mode = modulation_mode;

// Maps a mode to the name used in error texts. Any value other than the five listed, Off included,
// gives "modulation". TurnOthersOff only calls it with a mode that is not Off.
const char* ModeName(int m) {
    switch (m) {
    case mode::Am:
        return "AM";
    case mode::Fm:
        return "FM";
    case mode::Pm:
        return "PM";
    case mode::Fsk:
        return "FSK";
    case mode::Pwm:
        return "PWM";
    default:
        return "modulation";
    }
}

// Returns a reference to the model's own modulation. Setters copy it (Modulation changed =
// Entered(r)) and edit the copy, so nothing reaches the model until Changed assigns it. Queries
// read it live.
Modulation& Entered(RemoteInstrument& r) {
    return r.Model().Params().modulation;
}

// A changed modulation is planned again (and restarts a running output, as every
// client change does).
void Changed(RemoteInstrument& r, const Modulation& changed) {
    // The comparison runs on the checked copy. So a set whose checked values equal the stored ones
    // neither flags a recompute nor schedules a plan, and a running output is not restarted. The
    // new modulation is stored before the plan is scheduled, so the plan sees it.
    SignalParameters& p = r.Model().Params();
    const Modulation checked = CheckedModulation(changed);
    if (checked == p.modulation) {
        return;
    }
    p.modulation = checked;
    p.recomputeNeeded = true;
    r.Context().generation.Planner().SchedulePlan();
}

// After a change of the mode in force: whether the type plays it and whether it fits.
void CheckMode(RemoteInstrument& r, scpi::Reply& reply) {
    // Reads the mode in force, not the subsystem the command named. Setting AM depth while FM is
    // on can therefore report that FM does not fit.
    const SignalParameters& p = r.Model().Params();
    const int m = p.modulation.mode;
    // With no modulation in force there is nothing to check and no error.
    if (m == mode::Off) {
        return;
    }
    // The message is chosen only by whether the mode is PWM: PWM needs the pulse type, and the
    // other four need one of the periodic types. The value stays stored even though the type
    // cannot play it.
    if (!ModulationPlaysWith(m, p.type)) {
        reply.Error(error::SettingsConflict,
                    m == mode::Pwm
                        ? "PWM modulates a pulse (FUNC PULS)"
                        : "AM, FM, PM and FSK modulate a sine, square, triangle or ramp");
        return;
    }
    // Plans at once so that the plan read next can be judged. The error is raised only when the
    // plan is of this mode and failed. A plan of another mode raises nothing here.
    r.PlanNow();
    const ModulationPlan& plan = p.modulationPlan;
    if (plan.mode == m && !plan.planned) {
        reply.Error(error::SettingsConflict,
                    "nothing fits the board; instantaneous frequencies up to " +
                        scpi::FormatNr3(plan.highestFrequency) +
                        " Hz, modulating frequencies from " +
                        scpi::FormatNr3(plan.lowestFrequency) + " Hz");
    }
}

// The plan of `m` when it is in force and was planned, else null.
const ModulationPlan* Planned(RemoteInstrument& r, int m) {
    // A mode not in force has no plan of its own, so its queries answer the entered value.
    if (Entered(r).mode != m) {
        return nullptr;
    }
    r.PlanNow();
    const ModulationPlan& plan = r.Model().Params().modulationPlan;
    // Both conditions are needed. The plan is shared by all modes, so `planned` alone could
    // describe another mode, and a matching mode alone could be a plan that did not fit.
    return plan.planned && plan.mode == m ? &plan : nullptr;
}

// Only one of sweep, burst and modulation: turning `m` on turns the others off.
void TurnOthersOff(RemoteInstrument& r, int m, scpi::Reply& reply) {
    // Each thing turned off is reported with SettingsConflict, but the command still goes on. The
    // sweep or burst is turned off through the panel's entry when one exists; without one, only
    // the parameter is cleared.
    SignalParameters& p = r.Model().Params();
    if (p.sweepBurst.mode != sweep_mode::Off) {
        const char* what = p.sweepBurst.mode == sweep_mode::Sweep ? "sweep" : "burst";
        if (SweepBurstEntry* entry = r.Panel().SweepBurst()) {
            entry->SetSweepMode(sweep_mode::Off);
        } else {
            p.sweepBurst.mode = sweep_mode::Off;
        }
        reply.Error(error::SettingsConflict, std::string("turned the ") + what + " off");
    }
    const int before = p.modulation.mode;
    // Another modulation is only reported here; SetState replaces it by writing the new mode.
    // Turning on the mode already in force reports nothing.
    if (before != mode::Off && before != m) {
        reply.Error(error::SettingsConflict, std::string("turned ") + ModeName(before) + " off");
    }
}

// ON turns the others off and makes M the mode in force. OFF clears the mode only when M is the
// one in force. For example, AM:STATe OFF while FM is on leaves FM on, Changed finds nothing
// different, and CheckMode rechecks FM.
template <int M>
void SetState(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    Modulation changed = Entered(r);
    if (command.BooleanAt(0)) {
        TurnOthersOff(r, M, reply);
        changed.mode = M;
    } else if (changed.mode == M) {
        changed.mode = mode::Off;
    }
    Changed(r, changed);
    CheckMode(r, reply);
}
// True only when M is the mode in force. A subsystem whose values are set but which is not on
// answers false.
template <int M> void QueryState(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Boolean(Entered(r).mode == M);
}

// SOURce: the internal source only.
void SetSource(RemoteInstrument&, const scpi::Command& command, scpi::Reply& reply) {
    // Option 0, the internal source, is accepted with nothing to store. Any other option only
    // raises the error, and QuerySource always answers 0.
    if (command.ChoiceAt(0) != 0) {
        reply.Error(error::SettingsConflict, "EXTernal: the board has no modulation input");
    }
}
void QuerySource(RemoteInstrument&, const scpi::Command&, scpi::Reply& reply) {
    reply.Option(0);
}

// The modulating source of a subsystem (FSK has none of its own shape).
template <int M> ModulatingSource& SourceOf(Modulation& m) {
    // Chosen at compile time. AM, and any M not listed (FSK included), get the AM source. The
    // table only uses it with AM, FM, PM and PWM.
    if constexpr (M == mode::Fm) {
        return m.fm;
    } else if constexpr (M == mode::Pm) {
        return m.pm;
    } else if constexpr (M == mode::Pwm) {
        return m.pwm;
    } else {
        return m.am;
    }
}

// A value of the entered modulation set, then the check of the mode in force.
template <typename Change> void SetValue(RemoteInstrument& r, scpi::Reply& reply, Change change) {
    // Every value setter goes through this path: copy, edit, store through Changed (which plans
    // only on a real change), then check the mode in force. A subsystem keeps its values while
    // another mode is on.
    Modulation changed = Entered(r);
    change(changed);
    Changed(r, changed);
    CheckMode(r, reply);
}

template <int M>
void SetShape(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    // Stores the option's index as the shape, and QueryShape answers that index back. The stored
    // shape is therefore a position in the command's option list.
    const int shape = static_cast<int>(command.ChoiceAt(0));
    SetValue(r, reply, [shape](Modulation& m) { SourceOf<M>(m).shape = shape; });
}
template <int M> void QueryShape(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Option(static_cast<std::size_t>(SourceOf<M>(Entered(r)).shape));
}

// One range serves the modulating frequency of every subsystem and the FSK rate.
ValueRange ModulatingLimits(RemoteInstrument&) {
    return {kMinModulatingFrequency, kMaxModulatingFrequency};
}
template <int M> double FrequencyDefault(RemoteInstrument&) {
    // A default-constructed Modulation supplies each subsystem's own default, so DEFault gives the
    // same value as a fresh model.
    Modulation defaults;
    return SourceOf<M>(defaults).frequency;
}
template <int M> void SetFrequency(RemoteInstrument& r, double value, scpi::Reply& reply) {
    SetValue(r, reply, [value](Modulation& m) { SourceOf<M>(m).frequency = value; });
}
template <int M>
void QueryFrequency(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const ModulationPlan* plan = Planned(r, M);
    // While M is in force and planned, this answers the frequency the planner realised, which may
    // differ from the one entered. Otherwise it answers the entered value.
    reply.Number(plan != nullptr ? plan->modulating : SourceOf<M>(Entered(r)).frequency);
}

// AM.
ValueRange DepthLimits(RemoteInstrument&) {
    return {0, kMaxAmDepth};
}
double DepthDefault(RemoteInstrument&) {
    return Modulation{}.amDepth;
}
void SetDepth(RemoteInstrument& r, double value, scpi::Reply& reply) {
    SetValue(r, reply, [value](Modulation& m) { m.amDepth = value; });
}
void QueryDepth(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const ModulationPlan* plan = Planned(r, mode::Am);
    // AM's realised depth comes from the shared plan's `depth` field, read only after Planned has
    // confirmed the plan is AM's.
    reply.Number(plan != nullptr ? plan->depth : Entered(r).amDepth);
}
void SetDssc(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    const bool on = command.BooleanAt(0);
    SetValue(r, reply, [on](Modulation& m) { m.amSuppressed = on; });
}
void QueryDssc(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    // Answers the entered flag even while AM plays, because the plan has no realised counterpart
    // read here.
    reply.Boolean(Entered(r).amSuppressed);
}

// FM.
ValueRange FmLimits(RemoteInstrument& r) {
    // The upper bound is read from the model's current limits at each call, so it follows the
    // board.
    return {0, r.Model().Limits().frequencyMax};
}
double FmDefault(RemoteInstrument&) {
    return Modulation{}.fmDeviation;
}
void SetFmDeviation(RemoteInstrument& r, double value, scpi::Reply& reply) {
    SetValue(r, reply, [value](Modulation& m) { m.fmDeviation = value; });
}
void QueryFmDeviation(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const ModulationPlan* plan = Planned(r, mode::Fm);
    // FM and PM both answer the plan's `deviation` field. Planned's mode check is what tells them
    // apart.
    reply.Number(plan != nullptr ? plan->deviation : Entered(r).fmDeviation);
}

// PM.
ValueRange PmLimits(RemoteInstrument&) {
    return {0, kMaxPmDeviation};
}
double PmDefault(RemoteInstrument&) {
    return Modulation{}.pmDeviation;
}
void SetPmDeviation(RemoteInstrument& r, double value, scpi::Reply& reply) {
    SetValue(r, reply, [value](Modulation& m) { m.pmDeviation = value; });
}
void QueryPmDeviation(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const ModulationPlan* plan = Planned(r, mode::Pm);
    reply.Number(plan != nullptr ? plan->deviation : Entered(r).pmDeviation);
}

// FSK.
ValueRange HopLimits(RemoteInstrument& r) {
    // The hop is a signal frequency, so it takes the signal's range, not the modulating range.
    const LimitSet& limits = r.Model().Limits();
    return {limits.frequencyMin, limits.frequencyMax};
}
double HopDefault(RemoteInstrument&) {
    return Modulation{}.fskHop;
}
void SetHop(RemoteInstrument& r, double value, scpi::Reply& reply) {
    SetValue(r, reply, [value](Modulation& m) { m.fskHop = value; });
}
void QueryHop(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const ModulationPlan* plan = Planned(r, mode::Fsk);
    reply.Number(plan != nullptr ? plan->hop : Entered(r).fskHop);
}
double RateDefault(RemoteInstrument&) {
    return Modulation{}.fskRate;
}
void SetRate(RemoteInstrument& r, double value, scpi::Reply& reply) {
    SetValue(r, reply, [value](Modulation& m) { m.fskRate = value; });
}
void QueryRate(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const ModulationPlan* plan = Planned(r, mode::Fsk);
    // The FSK rate is realised in the plan's `modulating` field, the same field the other
    // subsystems' modulating frequency uses.
    reply.Number(plan != nullptr ? plan->modulating : Entered(r).fskRate);
}

// PWM.
ValueRange PwmLimits(RemoteInstrument&) {
    return {0, 1e3};
}
double PwmDefault(RemoteInstrument&) {
    return Modulation{}.pwmDeviation;
}
void SetPwmDeviation(RemoteInstrument& r, double value, scpi::Reply& reply) {
    // The width deviation applies again.
    SetValue(r, reply, [value](Modulation& m) {
        m.pwmDeviation = value;
        // Zeroing the duty deviation is the second half of the comment above. The last of width
        // deviation or duty deviation sent is the one kept nonzero.
        m.pwmDuty = 0;
    });
}
void QueryPwmDeviation(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const ModulationPlan* plan = Planned(r, mode::Pwm);
    reply.Number(plan != nullptr ? plan->deviation : Entered(r).pwmDeviation);
}
ValueRange DutyLimits(RemoteInstrument&) {
    return {0, kMaxPwmDuty};
}
double DutyDefault(RemoteInstrument&) {
    // Returns 0 directly, so DEFault for the duty deviation clears it the same way SetPwmDeviation
    // does.
    return 0;
}
void SetDuty(RemoteInstrument& r, double value, scpi::Reply& reply) {
    SetValue(r, reply, [value](Modulation& m) { m.pwmDuty = value; });
}
void QueryDuty(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const ModulationPlan* plan = Planned(r, mode::Pwm);
    // A PWM plan answers its realised duty deviation. Otherwise the entered pwmDuty is answered,
    // which is 0 after a width deviation was set.
    reply.Number(plan != nullptr ? plan->duty : Entered(r).pwmDuty);
}

using scpi::CommandId;

// clang-format off
constexpr Binding kRows[] = {
    {.id = CommandId::AmState, .set = SetState<mode::Am>, .query = QueryState<mode::Am>},
    {.id = CommandId::AmSource, .set = SetSource, .query = QuerySource},
    {.id = CommandId::AmDepth, .limits = DepthLimits, .byDefault = DepthDefault,
     .what = "AM depth", .setNumber = SetDepth, .query = QueryDepth},
    {.id = CommandId::AmDssc, .set = SetDssc, .query = QueryDssc},
    {.id = CommandId::AmFunction, .set = SetShape<mode::Am>, .query = QueryShape<mode::Am>},
    {.id = CommandId::AmFrequency, .limits = ModulatingLimits,
     .byDefault = FrequencyDefault<mode::Am>, .what = "AM frequency",
     .setNumber = SetFrequency<mode::Am>, .query = QueryFrequency<mode::Am>},
    {.id = CommandId::FmState, .set = SetState<mode::Fm>, .query = QueryState<mode::Fm>},
    {.id = CommandId::FmSource, .set = SetSource, .query = QuerySource},
    {.id = CommandId::FmDeviation, .limits = FmLimits, .byDefault = FmDefault,
     .what = "FM deviation", .setNumber = SetFmDeviation, .query = QueryFmDeviation},
    {.id = CommandId::FmFunction, .set = SetShape<mode::Fm>, .query = QueryShape<mode::Fm>},
    {.id = CommandId::FmFrequency, .limits = ModulatingLimits,
     .byDefault = FrequencyDefault<mode::Fm>, .what = "FM frequency",
     .setNumber = SetFrequency<mode::Fm>, .query = QueryFrequency<mode::Fm>},
    {.id = CommandId::PmState, .set = SetState<mode::Pm>, .query = QueryState<mode::Pm>},
    {.id = CommandId::PmSource, .set = SetSource, .query = QuerySource},
    {.id = CommandId::PmDeviation, .limits = PmLimits, .byDefault = PmDefault,
     .what = "PM deviation", .setNumber = SetPmDeviation, .query = QueryPmDeviation},
    {.id = CommandId::PmFunction, .set = SetShape<mode::Pm>, .query = QueryShape<mode::Pm>},
    {.id = CommandId::PmFrequency, .limits = ModulatingLimits,
     .byDefault = FrequencyDefault<mode::Pm>, .what = "PM frequency",
     .setNumber = SetFrequency<mode::Pm>, .query = QueryFrequency<mode::Pm>},
    {.id = CommandId::FskState, .set = SetState<mode::Fsk>, .query = QueryState<mode::Fsk>},
    {.id = CommandId::FskSource, .set = SetSource, .query = QuerySource},
    {.id = CommandId::FskFrequency, .limits = HopLimits, .byDefault = HopDefault,
     .what = "hop frequency", .setNumber = SetHop, .query = QueryHop},
    {.id = CommandId::FskRate, .limits = ModulatingLimits, .byDefault = RateDefault,
     .what = "FSK rate", .setNumber = SetRate, .query = QueryRate},
    {.id = CommandId::PwmState, .set = SetState<mode::Pwm>, .query = QueryState<mode::Pwm>},
    {.id = CommandId::PwmSource, .set = SetSource, .query = QuerySource},
    {.id = CommandId::PwmDeviation, .limits = PwmLimits, .byDefault = PwmDefault,
     .what = "PWM deviation", .setNumber = SetPwmDeviation, .query = QueryPwmDeviation},
    {.id = CommandId::PwmDutyDeviation, .limits = DutyLimits, .byDefault = DutyDefault,
     .what = "PWM duty deviation", .setNumber = SetDuty, .query = QueryDuty},
    {.id = CommandId::PwmFunction, .set = SetShape<mode::Pwm>, .query = QueryShape<mode::Pwm>},
    {.id = CommandId::PwmFrequency, .limits = ModulatingLimits,
     .byDefault = FrequencyDefault<mode::Pwm>, .what = "PWM frequency",
     .setNumber = SetFrequency<mode::Pwm>, .query = QueryFrequency<mode::Pwm>},
};
// clang-format on

} // namespace

// The table has static storage, so the returned span stays valid for the whole program.
std::span<const Binding> ModulationBindings() {
    return kRows;
}

} // namespace remote
