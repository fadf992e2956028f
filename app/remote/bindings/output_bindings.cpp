// The output: on and off, the load impedance, the filter, the start trigger.

#include "app/board/generation_control.h"
#include "app/params/settings.h"
#include "app/remote/bindings/binding.h"
#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/errors.h"

#include <cmath>
#include <limits>

namespace remote {

namespace {

namespace error = scpi::error;

// Load impedances a client may set, ohms (and infinity).
constexpr double kMinLoad = 1;
constexpr double kMaxLoad = 1e9;
// What OUTPut:LOAD? answers for an open output (SCPI's infinity).
constexpr double kInfinityAnswer = 9.9e37;

void SetOutputState(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    SetOutput(r, command.BooleanAt(0), reply);
}
void QueryOutputState(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Boolean(r.Context().generation.Running());
}

ValueRange LoadLimits(RemoteInstrument&) {
    return {kMinLoad, kMaxLoad};
}
// INFinity is a load of its own (an open output), beyond the largest number.
void SetLoad(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    const bool open = command.NumberAt(0).special == scpi::Special::Infinity;
    const ValueRange range{kMinLoad, open ? std::numeric_limits<double>::infinity() : kMaxLoad};
    if (const auto ohms =
            LimitedValue(command, reply, range, params::DefaultSettings({}).rLoad, "load")) {
        r.Panel().SetLoadImpedance(*ohms);
    }
}
void QueryLoad(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const double load = r.Context().settings.rLoad;
    reply.Number(std::isinf(load) ? kInfinityAnswer : load);
}

void SetFilter(RemoteInstrument& r, const scpi::Command& command, scpi::Reply&) {
    r.Panel().SetFilter(command.BooleanAt(0));
}
void QueryFilter(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Boolean(r.Context().settings.filterActive);
}

// TRIGger:SOURce IMMediate|EXTernal and :SLOPe POSitive|NEGative: the options window's
// external start (DACUseExt 2) and its edge (DACStartMode 4 rising).
// BUS: the board starts at once as with IMMediate; single play and bursts wait for
// *TRG, as they always do.
void SetTriggerSource(RemoteInstrument& r, const scpi::Command& command, scpi::Reply&) {
    r.TriggerBus() = command.ChoiceAt(0) == 2;
    r.Panel().SetExternalStart(command.ChoiceAt(0) == 1, r.Context().settings.dacStartMode == 4);
}
void QueryTriggerSource(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Option(r.Context().settings.dacUseExt == 2 ? 1 : r.TriggerBus() ? 2 : 0);
}

// OUTPut:TRIGger: the board has no trigger output.
void SetOutputTrigger(RemoteInstrument&, const scpi::Command& command, scpi::Reply& reply) {
    if (command.BooleanAt(0)) {
        reply.Error(error::SettingsConflict, "the board has no trigger output");
    }
}
void QueryOutputTrigger(RemoteInstrument&, const scpi::Command&, scpi::Reply& reply) {
    reply.Boolean(false);
}
void SetTriggerSlope(RemoteInstrument& r, const scpi::Command& command, scpi::Reply&) {
    r.Panel().SetExternalStart(r.Context().settings.dacUseExt == 2, command.ChoiceAt(0) == 0);
}
void QueryTriggerSlope(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Option(r.Context().settings.dacStartMode == 4 ? 0 : 1);
}

using scpi::CommandId;

// clang-format off
constexpr Binding kRows[] = {
    {.id = CommandId::Output, .set = SetOutputState, .query = QueryOutputState,
     .startsOutput = true},
    {.id = CommandId::Load, .limits = LoadLimits, .set = SetLoad, .query = QueryLoad,
     .showsEntry = true},
    {.id = CommandId::Filter, .set = SetFilter, .query = QueryFilter, .showsEntry = true},
    {.id = CommandId::TriggerSource, .set = SetTriggerSource, .query = QueryTriggerSource,
     .showsEntry = true},
    {.id = CommandId::OutputTrigger, .set = SetOutputTrigger, .query = QueryOutputTrigger},
    {.id = CommandId::TriggerSlope, .set = SetTriggerSlope, .query = QueryTriggerSlope,
     .showsEntry = true},
};
// clang-format on

} // namespace

std::span<const Binding> OutputBindings() {
    return kRows;
}

void SetOutput(RemoteInstrument& r, bool on, scpi::Reply& reply) {
    GenerationControl& generation = r.Context().generation;
    if (on == generation.Running()) {
        return;
    }
    if (on) {
        // Whatever the start says when it ends (in the background) is for the client
        // too: routed until the start has ended.
        r.Context().dialogs.SetBackgroundRouting(true);
    }
    generation.StartStop();
    if (on && !generation.Running()) {
        const SignalParameters& p = r.Model().Params();
        const bool noData = p.type == signal_type::File && !p.fileLoaded;
        reply.Error(noData ? error::SettingsConflict : error::HardwareMissing,
                    noData ? "no data loaded" : "no board to start");
    }
}

} // namespace remote
