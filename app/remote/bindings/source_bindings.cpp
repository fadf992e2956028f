// The signal: FUNCtion, FREQuency, PERiod, the pulse width, the data sample clock, the
// generation mode. (The levels, VOLTage, are in level_bindings.cpp.)

#include "app/params/settings.h"
#include "app/params/signal_types.h"
#include "app/remote/bindings/binding.h"
#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/errors.h"

#include <algorithm>
#include <array>

namespace remote {

namespace {

namespace error = scpi::error;

// GENeration:MODE's options: CLOS, POIN, MEM, SYNT.
constexpr std::array<int, 4> kModes = {QualityNearest, QualityMaxPoints, QualityWholeMemory,
                                       QualitySynthesiser};

// Built on first use and then kept. Every default in this file reads this one set of settings.
const params::Settings& Defaults() {
    static const params::Settings defaults = params::DefaultSettings({});
    return defaults;
}

bool FileType(const RemoteInstrument& r) {
    return r.Model().Params().type == signal_type::File;
}

// The frequency the board plays now: a constant level has none of its own (the one
// entered).
double PlayedFrequency(RemoteInstrument& r) {
    // Plans first so the realised frequency is current. The constant type answers the entered
    // frequency instead.
    r.PlanNow();
    const SignalParameters& p = r.Model().Params();
    return p.type == signal_type::Constant ? p.frequency : p.realisedFrequency;
}

// --- FUNCtion ---

void SetFunction(RemoteInstrument& r, const scpi::Command& command, scpi::Reply&) {
    // The chosen option's text is looked up as a type's SCPI name. An option that names no type
    // returns with no change and no error.
    const std::string_view option =
        scpi::OptionAt(command.entry->parameters[0].options, command.ChoiceAt(0));
    const SignalTypeInfo* type = SignalTypeOfScpiName(option);
    if (type == nullptr) {
        return;
    }
    // RAMP maps to the rising saw, but it is routed through ChooseRamp. The remembered symmetry
    // therefore picks a rising saw, a falling saw or a triangle.
    if (type->type == signal_type::RisingSaw) {
        ChooseRamp(r); // RAMP: the ramp of FUNCtion:RAMP:SYMMetry
        return;
    }
    if (type->type == signal_type::Triangle) {
        // TRIangle means symmetry 50. It is stored before the type is chosen, so the triangle
        // starts with it.
        WaveShape shape = r.Model().Params().shape;
        shape.rampSymmetry = 50;
        r.Model().SetShape(shape);
    }
    r.Panel().ChooseSignalType(type->type);
}

void QueryFunction(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    const std::string_view options = command.entry->parameters[0].options;
    const SignalParameters& p = r.Model().Params();
    // The triangle with another symmetry than 50 % is the ramp of that symmetry.
    const bool ramp = p.type == signal_type::Triangle && p.shape.rampSymmetry != 50;
    const std::string_view name =
        ramp ? SignalTypeOf(signal_type::RisingSaw).scpiName : SignalTypeOf(p.type).scpiName;
    for (std::size_t i = 0; i < scpi::OptionCount(options); ++i) {
        if (scpi::OptionAt(options, i) == name) {
            reply.Option(i);
            return;
        }
    }
    reply.Error(error::Execution, "the signal type has no FUNCtion option");
}

// --- FREQuency, FREQuency:STARt, PERiod ---

// Calls `change` (a change of the frequency or period); with FUNCtion:PULSe:HOLD
// DCYCle the pulse's duration then follows, so that its duty cycle stays.
template <class Change> void KeepingDutyCycle(RemoteInstrument& r, Change change) {
    // `p` is a reference, so after change() it holds the new frequency. The duty cycle is taken
    // before the change. For example, a 1 ms pulse at 250 Hz keeps 0.25, and setting 500 Hz makes
    // the duration 0.5 ms. Both frequency checks keep the division away from zero.
    const SignalParameters& p = r.Model().Params();
    const bool keep = r.HoldDutyCycle() && p.type == signal_type::Pulse && p.frequency > 0;
    const double duty = p.duration * p.frequency;
    change();
    if (keep && p.frequency > 0) {
        r.Model().SetDuration(duty / p.frequency);
    }
}

ValueRange FrequencyLimits(RemoteInstrument& r) {
    return r.Model().LimitsOf(kind::Frequency);
}
// For the file type the frequency is the sample clock, and is called so.
void SetFrequency(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    // One command, two meanings. The file type sets the sample clock, using the file default and
    // the name "sample clock" in errors. Both cases use the frequency limits. An empty result sets
    // nothing.
    const bool file = FileType(r);
    const std::optional<double> value = LimitedValue(
        command, reply, FrequencyLimits(r), file ? Defaults().frequencyD : Defaults().frequency,
        file ? "sample clock" : "frequency");
    if (value && file) {
        r.Model().SetSampleClock(*value);
    } else if (value) {
        KeepingDutyCycle(r, [&] { r.Model().SetFrequency(*value); });
    }
}
void QueryFrequency(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    if (FileType(r)) {
        // A realised sample clock of 0 or less means none has been realised yet, so the entered
        // one is answered.
        const SignalParameters& p = r.Model().Params();
        reply.Number(p.realisedSampleClock > 0 ? p.realisedSampleClock : p.sampleClock);
    } else {
        reply.Number(PlayedFrequency(r));
    }
}

// The start of a sweep is the signal frequency of a synthesised type.
ValueRange StartLimits(RemoteInstrument& r) {
    // Reads the limit set directly rather than through LimitsOf.
    const LimitSet& limits = r.Model().Limits();
    return {limits.frequencyMin, limits.frequencyMax};
}
double StartDefault(RemoteInstrument&) {
    return Defaults().frequency;
}
void SetStart(RemoteInstrument& r, double value, scpi::Reply&) {
    // Sets the frequency without KeepingDutyCycle, so a held pulse's duration does not follow.
    r.Model().SetFrequency(value);
}
void QueryStart(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    r.PlanNow();
    const SignalParameters& p = r.Model().Params();
    const SweepBurstPlan& plan = p.sweepBurstPlan;
    // Only a planned sweep has a start of its own. Otherwise the start is the frequency played.
    reply.Number(plan.planned && plan.mode == sweep_mode::Sweep ? plan.startFrequency
                                                                : PlayedFrequency(r));
}

ValueRange PeriodLimits(RemoteInstrument& r) {
    return r.Model().LimitsOf(kind::Period);
}
double PeriodDefault(RemoteInstrument&) {
    // The default period is derived from the default frequency, so the two always agree.
    return 1 / Defaults().frequency;
}
void SetPeriod(RemoteInstrument& r, double value, scpi::Reply&) {
    // PERiod and FUNCtion:PULSe:PERiod share this setter. The duration follows under HOLD DCYCle
    // just as with FREQuency.
    KeepingDutyCycle(r, [&] { r.Model().SetPeriod(value); });
}
void QueryPeriod(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const double frequency = PlayedFrequency(r);
    // A played frequency of 0 answers 0 instead of dividing by zero.
    reply.Number(frequency != 0 ? 1 / frequency : 0);
}

// --- FUNCtion:PULSe:WIDTh ---

ValueRange WidthLimits(RemoteInstrument& r) {
    return r.Model().LimitsOf(kind::Duration);
}
double WidthDefault(RemoteInstrument&) {
    return Defaults().duration;
}
void SetWidth(RemoteInstrument& r, double value, scpi::Reply&) {
    r.Model().SetDuration(value);
}
void QueryWidth(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    r.PlanNow();
    const SignalParameters& p = r.Model().Params();
    // Only the pulse type answers the realised duration. Other types answer the entered duration,
    // which they keep for later.
    reply.Number(p.type == signal_type::Pulse ? p.realisedDuration : p.duration);
}

// --- FUNCtion:PULSe:DCYCle: the duration as a percentage of the period ---

ValueRange DutyCycleLimits(RemoteInstrument&) {
    return {0, 100};
}
double DutyCycleDefault(RemoteInstrument&) {
    return 50;
}
void SetDutyCycle(RemoteInstrument& r, double value, scpi::Reply&) {
    // Converts a percentage to a duration. For example, 25 % at 1 kHz gives 0.25 ms. A frequency
    // of 0 sets nothing and reports no error.
    const double frequency = r.Model().Params().frequency;
    if (frequency > 0) {
        r.Model().SetDuration(value / 100 / frequency);
    }
}
void QueryDutyCycle(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    r.PlanNow();
    const SignalParameters& p = r.Model().Params();
    const bool pulse = p.type == signal_type::Pulse;
    // For a pulse, both factors are realised, so the answer is the played duty cycle. For example,
    // 0.25 ms × 1 kHz × 100 = 25.
    const double duration = pulse ? p.realisedDuration : p.duration;
    const double frequency = pulse ? p.realisedFrequency : p.frequency;
    reply.Number(duration * frequency * 100);
}

// PHASe:SYNChronize: one channel is always in phase with itself.
void Synchronize(RemoteInstrument&, const scpi::Command&, scpi::Reply&) {}

// --- FUNCtion:ARBitrary:SRATe: the data's sample clock, kept for the file type ---

ValueRange SampleClockLimits(RemoteInstrument& r) {
    return r.Model().SampleClockLimits();
}
double SampleClockDefault(RemoteInstrument&) {
    return Defaults().frequencyD;
}
void SetSampleClock(RemoteInstrument& r, double value, scpi::Reply&) {
    // Only the file type goes through the model. Otherwise the value is written straight into the
    // parameters, so nothing is planned or restarted.
    if (FileType(r)) {
        r.Model().SetSampleClock(value);
    } else {
        r.Model().Params().sampleClock = value; // shown when the file type is chosen
    }
}
void QuerySampleClock(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const SignalParameters& p = r.Model().Params();
    // Realised only for the file type, and only once one has been realised (above 0).
    reply.Number(FileType(r) && p.realisedSampleClock > 0 ? p.realisedSampleClock : p.sampleClock);
}

// --- GENeration:MODE ---

void SetGenerationMode(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    // The choice indexes kModes. The missing synthesiser is checked before the type, so a file or
    // constant type asking for SYNT reports the synthesiser. Either error changes nothing.
    const int mode = kModes[command.ChoiceAt(0)];
    const int type = r.Model().Params().type;
    if (mode == QualitySynthesiser && !r.Model().Board().synthesiser) {
        reply.Error(error::SettingsConflict, "the board has no frequency synthesiser");
    } else if (type == signal_type::File || type == signal_type::Constant) {
        reply.Error(error::SettingsConflict, "this signal type has no generation mode");
    } else {
        r.Panel().SetGenerationMode(mode);
    }
}
void QueryGenerationMode(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    // A quality not found in kModes answers option 0, CLOS.
    const auto found = std::find(kModes.begin(), kModes.end(), r.Model().Params().quality);
    reply.Option(found == kModes.end() ? 0 : static_cast<std::size_t>(found - kModes.begin()));
}

using scpi::CommandId;

// clang-format off
constexpr Binding kRows[] = {
    {.id = CommandId::Function, .set = SetFunction, .query = QueryFunction, .showsEntry = true},
    {.id = CommandId::Frequency, .limits = FrequencyLimits, .set = SetFrequency,
     .query = QueryFrequency, .showsEntry = true},
    {.id = CommandId::FrequencyStart, .limits = StartLimits, .byDefault = StartDefault,
     .what = "start frequency", .setNumber = SetStart, .query = QueryStart, .showsEntry = true},
    {.id = CommandId::Period, .limits = PeriodLimits, .byDefault = PeriodDefault,
     .what = "period", .setNumber = SetPeriod, .query = QueryPeriod, .showsEntry = true},
    {.id = CommandId::PulseWidth, .limits = WidthLimits, .byDefault = WidthDefault,
     .what = "duration", .setNumber = SetWidth, .query = QueryWidth, .showsEntry = true},
    {.id = CommandId::PulsePeriod, .limits = PeriodLimits, .byDefault = PeriodDefault,
     .what = "period", .setNumber = SetPeriod, .query = QueryPeriod, .showsEntry = true},
    {.id = CommandId::PulseDutyCycle, .limits = DutyCycleLimits, .byDefault = DutyCycleDefault,
     .what = "duty cycle", .setNumber = SetDutyCycle, .query = QueryDutyCycle,
     .showsEntry = true},
    {.id = CommandId::PhaseSynchronize, .set = Synchronize},
    {.id = CommandId::SampleRate, .limits = SampleClockLimits, .byDefault = SampleClockDefault,
     .what = "sample clock", .setNumber = SetSampleClock, .query = QuerySampleClock,
     .showsEntry = true},
    {.id = CommandId::GenerationMode, .set = SetGenerationMode, .query = QueryGenerationMode,
     .showsEntry = true},
};
// clang-format on

} // namespace

// The table has static storage, so the returned span stays valid for the whole program.
std::span<const Binding> SourceBindings() {
    return kRows;
}

} // namespace remote
