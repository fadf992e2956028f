// The shape of the periodic types: PHASe, FUNCtion:RAMP:SYMMetry,
// FUNCtion:SQUare:DCYCle, FUNCtion:PULSe:TRANsition and :HOLD, FUNCtion:PRBS:DATA and
// :BRATe. Each query answers what the board plays (the planner's realised value)
// where the type plays that shape.

#include "app/params/signal_types.h"
#include "app/params/wave_shape.h"
#include "app/remote/bindings/binding.h"
#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/errors.h"

namespace remote {

namespace {

namespace error = scpi::error;

// Changes one value of the shape through the model (limits, restart).
template <class Change> void ChangeShape(RemoteInstrument& r, Change change) {
    // Every shape value goes through the model's SetShape on a copy, not through a direct write to
    // Params().shape, so the model applies its limits and restart. Each call replaces the whole
    // shape.
    WaveShape shape = r.Model().Params().shape;
    change(shape);
    r.Model().SetShape(shape);
}

// The realised shape of the current plan, or null when the type plays none.
const ShapePlan* PlayedShape(RemoteInstrument& r) {
    // Plans first, then answers a pointer into the parameters. The pointer is null when the plan
    // reports no shape for the type. Read it before anything replans.
    r.PlanNow();
    const ShapePlan& plan = r.Model().Params().shapePlan;
    return plan.shaped ? &plan : nullptr;
}

// --- PHASe ---

ValueRange PhaseLimits(RemoteInstrument&) {
    return {-kMaxPhase, kMaxPhase};
}
// The default for the phase and for each edge time.
double Zero(RemoteInstrument&) {
    return 0;
}
void SetPhase(RemoteInstrument& r, double value, scpi::Reply&) {
    ChangeShape(r, [value](WaveShape& s) { s.startPhase = value; });
}
// Answers the entered phase even while the board plays: there is no realised phase in the plan.
void QueryPhase(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Number(r.Model().Params().shape.startPhase);
}

// --- FUNCtion:RAMP:SYMMetry: 100 the rising saw, 0 the falling saw, the triangle
// type with its symmetry between ---

ValueRange SymmetryLimits(RemoteInstrument&) {
    return {kMinSymmetry, kMaxSymmetry};
}
double SymmetryDefault(RemoteInstrument&) {
    return 100;
}
bool RampType(int type) {
    return type == signal_type::Triangle || type == signal_type::RisingSaw ||
           type == signal_type::FallingSaw;
}
void SetSymmetry(RemoteInstrument& r, double value, scpi::Reply&) {
    // The symmetry is always remembered on the instrument. The type changes only when a ramp type
    // is chosen already; otherwise the value waits for a later FUNCtion RAMP, which reads it
    // through ChooseRamp.
    r.RampSymmetry() = value;
    if (RampType(r.Model().Params().type)) {
        ChooseRamp(r);
    }
}
void QuerySymmetry(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    // The saws answer their fixed 100 and 0. The triangle answers the realised symmetry, or the
    // entered one when the plan has no shape. Any other type answers the remembered value, so it
    // reads back what was last set.
    switch (r.Model().Params().type) {
    case signal_type::RisingSaw:
        reply.Number(100);
        return;
    case signal_type::FallingSaw:
        reply.Number(0);
        return;
    case signal_type::Triangle: {
        const ShapePlan* played = PlayedShape(r);
        reply.Number(played != nullptr ? played->symmetry : r.Model().Params().shape.rampSymmetry);
        return;
    }
    default:
        reply.Number(r.RampSymmetry());
        return;
    }
}

// --- FUNCtion:SQUare:DCYCle ---

ValueRange SquareDutyLimits(RemoteInstrument&) {
    return {kMinDutyCycle, kMaxDutyCycle};
}
double Fifty(RemoteInstrument&) {
    return 50;
}
void SetSquareDuty(RemoteInstrument& r, double value, scpi::Reply&) {
    // Stored whatever the type, so it applies once the square type is chosen.
    ChangeShape(r, [value](WaveShape& s) { s.dutyCycle = value; });
}
void QuerySquareDuty(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const bool meander = r.Model().Params().type == signal_type::Meander;
    // Only the square type reads the plan, and only then is the realised duty cycle answered.
    const ShapePlan* played = meander ? PlayedShape(r) : nullptr;
    reply.Number(played != nullptr ? played->dutyCycle : r.Model().Params().shape.dutyCycle);
}

// --- FUNCtion:PULSe:TRANsition ---

ValueRange EdgeLimits(RemoteInstrument&) {
    return {0, kMaxEdgeTime};
}
void SetBothEdges(RemoteInstrument& r, double value, scpi::Reply&) {
    // TRANsition sets both edges at once. The table gives it the leading edge's query, so its
    // answer is the leading edge.
    ChangeShape(r, [value](WaveShape& s) { s.leadingEdge = s.trailingEdge = value; });
}
void SetLeadingEdge(RemoteInstrument& r, double value, scpi::Reply&) {
    ChangeShape(r, [value](WaveShape& s) { s.leadingEdge = value; });
}
void SetTrailingEdge(RemoteInstrument& r, double value, scpi::Reply&) {
    ChangeShape(r, [value](WaveShape& s) { s.trailingEdge = value; });
}
// The realised edge where the pulse plays edges; a pulse without them plays steps.
double PlayedEdge(RemoteInstrument& r, bool leading) {
    const SignalParameters& p = r.Model().Params();
    // Only the pulse type reads the plan. Any other type, or a pulse whose plan has no shape,
    // answers the entered edge.
    const ShapePlan* played = p.type == signal_type::Pulse ? PlayedShape(r) : nullptr;
    if (played != nullptr) {
        return leading ? played->leadingEdge : played->trailingEdge;
    }
    return leading ? p.shape.leadingEdge : p.shape.trailingEdge;
}
void QueryLeadingEdge(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Number(PlayedEdge(r, true));
}
void QueryTrailingEdge(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Number(PlayedEdge(r, false));
}

// --- FUNCtion:PULSe:HOLD ---

void SetHold(RemoteInstrument& r, const scpi::Command& command, scpi::Reply&) {
    // Option 1 turns the hold on, and every other option turns it off. KeepingDutyCycle in the
    // source bindings reads this flag.
    r.HoldDutyCycle() = command.ChoiceAt(0) == 1;
}
void QueryHold(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Option(r.HoldDutyCycle() ? 1 : 0);
}

// --- FUNCtion:PRBS:DATA and :BRATe ---

void SetSequence(RemoteInstrument& r, const scpi::Command& command, scpi::Reply&) {
    // Options count up from kMinPrbsOrder. For example, option 2 stores order kMinPrbsOrder + 2,
    // and QuerySequence subtracts the same offset to answer 2 again.
    const int order = kMinPrbsOrder + static_cast<int>(command.ChoiceAt(0));
    ChangeShape(r, [order](WaveShape& s) { s.prbsOrder = order; });
}
void QuerySequence(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Option(static_cast<std::size_t>(r.Model().Params().shape.prbsOrder - kMinPrbsOrder));
}

ValueRange BitRateLimits(RemoteInstrument& r) {
    // The bit rate is the signal frequency, so it takes the frequency limits.
    return r.Model().LimitsOf(kind::Frequency);
}
double BitRateDefault(RemoteInstrument&) {
    return 1000;
}
void SetBitRate(RemoteInstrument& r, double value, scpi::Reply& reply) {
    // Refused for any other type, so a bit rate can never change the frequency of a non-PRBS
    // signal.
    if (r.Model().Params().type != signal_type::Prbs) {
        reply.Error(error::SettingsConflict,
                    "the bit rate is the frequency of the PRBS type: choose FUNCtion PRBS first");
        return;
    }
    // Written as the signal frequency. The type is checked above, so the bit rate and FREQuency
    // are one value.
    r.Model().SetFrequency(value);
}
void QueryBitRate(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const SignalParameters& p = r.Model().Params();
    // The realised bit rate is answered only for PRBS with a shaped plan; otherwise the entered
    // frequency is.
    const ShapePlan* played = p.type == signal_type::Prbs ? PlayedShape(r) : nullptr;
    reply.Number(played != nullptr ? played->bitRate : p.frequency);
}

using scpi::CommandId;

// clang-format off
constexpr Binding kRows[] = {
    {.id = CommandId::Phase, .limits = PhaseLimits, .byDefault = Zero, .what = "phase",
     .setNumber = SetPhase, .query = QueryPhase},
    {.id = CommandId::RampSymmetry, .limits = SymmetryLimits, .byDefault = SymmetryDefault,
     .what = "symmetry", .setNumber = SetSymmetry, .query = QuerySymmetry, .showsEntry = true},
    {.id = CommandId::SquareDutyCycle, .limits = SquareDutyLimits, .byDefault = Fifty,
     .what = "duty cycle", .setNumber = SetSquareDuty, .query = QuerySquareDuty},
    {.id = CommandId::PulseTransition, .limits = EdgeLimits, .byDefault = Zero,
     .what = "edge time", .setNumber = SetBothEdges, .query = QueryLeadingEdge},
    {.id = CommandId::PulseLeadingEdge, .limits = EdgeLimits, .byDefault = Zero,
     .what = "leading edge", .setNumber = SetLeadingEdge, .query = QueryLeadingEdge},
    {.id = CommandId::PulseTrailingEdge, .limits = EdgeLimits, .byDefault = Zero,
     .what = "trailing edge", .setNumber = SetTrailingEdge, .query = QueryTrailingEdge},
    {.id = CommandId::PulseHold, .set = SetHold, .query = QueryHold},
    {.id = CommandId::PrbsSequence, .set = SetSequence, .query = QuerySequence},
    {.id = CommandId::PrbsBitRate, .limits = BitRateLimits, .byDefault = BitRateDefault,
     .what = "bit rate", .setNumber = SetBitRate, .query = QueryBitRate, .showsEntry = true},
};
// clang-format on

} // namespace

void ChooseRamp(RemoteInstrument& r) {
    // The symmetry at or beyond either limit picks a saw type with no stored symmetry. A value
    // strictly between the limits is written into the shape first, so the triangle is chosen with
    // its symmetry already in place.
    const double symmetry = r.RampSymmetry();
    if (symmetry >= kMaxSymmetry) {
        r.Panel().ChooseSignalType(signal_type::RisingSaw);
    } else if (symmetry <= kMinSymmetry) {
        r.Panel().ChooseSignalType(signal_type::FallingSaw);
    } else {
        ChangeShape(r, [symmetry](WaveShape& s) { s.rampSymmetry = symmetry; });
        r.Panel().ChooseSignalType(signal_type::Triangle);
    }
}

// The table has static storage, so the returned span stays valid for the whole program.
std::span<const Binding> ShapeBindings() {
    return kRows;
}

} // namespace remote
