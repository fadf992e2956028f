#pragma once
// Remote control's bindings: one row per command of the command table, saying what
// its set form does and what its query answers, in terms of the program's
// controllers (through RemoteInstrument's accessors). Rows live in a few files by
// subsystem (source, output, sweep and burst, data and files, saved sets and flash,
// common commands); the commands that only touch the status and the error queue
// (*CLS, *ESE, *ESR?, *OPC, *SRE, *STB?, *WAI, SYSTem:...) are the session's own.
//
// Adding a command: a row in the command table (scpi/command_table.cpp), a row here in
// the file of its subsystem, the functions it names beside it. The binding test walks
// both lists.
//
// A numeric set names its limits (from the parameter model's LimitsOf, so that the
// digit entry and remote control apply one rule), its default and what it is called
// in messages; RemoteInstrument then resolves MIN, MAX, DEF and INF, clamps a value
// beyond the limits with -222 and calls `setNumber` with the value. Its query with
// MINimum|MAXimum answers the limit itself; without, `query` answers.

#include "app/params/parameter_model.h"
#include "app/remote/scpi/command.h"
#include "app/remote/scpi/reply.h"

#include <optional>
#include <span>
#include <string_view>

class RemoteInstrument;

namespace remote {

using SetNumber = void (*)(RemoteInstrument& instrument, double value, scpi::Reply& reply);
using Set = void (*)(RemoteInstrument& instrument, const scpi::Command& command,
                     scpi::Reply& reply);
using Query = void (*)(RemoteInstrument& instrument, const scpi::Command& command,
                       scpi::Reply& reply);
using Limits = ValueRange (*)(RemoteInstrument& instrument);
using Default = double (*)(RemoteInstrument& instrument);

struct Binding {
    scpi::CommandId id{};
    // A numeric set: limits, default and name, then the setter of the value.
    Limits limits = nullptr; // also what a query with MIN|MAX answers
    Default byDefault = nullptr;
    std::string_view what{};
    SetNumber setNumber = nullptr;
    // Any other set: the command as parsed.
    Set set = nullptr;
    Query query = nullptr;
    // The command is its own confirmation: the questions of its boxes are answered
    // Yes (else No).
    bool confirms = false;
    // After the set, the entry shows the current parameter's value and limits again.
    bool showsEntry = false;
    // The set starts or stops the output itself. Any other set that changes what
    // would play while the output runs restarts it at once.
    bool startsOutput = false;
};

// The rows of each subsystem.
std::span<const Binding> CommonBindings();
std::span<const Binding> SourceBindings();
std::span<const Binding> LevelBindings();
std::span<const Binding> OutputBindings();
std::span<const Binding> SweepBurstBindings();
std::span<const Binding> ModulationBindings();
std::span<const Binding> DataBindings();
std::span<const Binding> MemoryBindings();
std::span<const Binding> ShapeBindings();

// The row of `id`, or null (a session command, or none).
const Binding* FindBinding(scpi::CommandId id);

// The value of the command's first (numeric) parameter within `range`: MIN, MAX and
// DEF resolved (DEF clamped into the range), INF as infinity, a value beyond the
// range clamped with -222 naming `what`; nothing, with -224, when it is not a number.
std::optional<double> LimitedValue(const scpi::Command& command, scpi::Reply& reply,
                                   ValueRange range, double fallback, std::string_view what);

// FUNCtion RAMP and FUNCtion:RAMP:SYMMetry: the ramp of the remote symmetry (a rising
// saw at 100 %, a falling saw at 0 %, else the triangle type with that symmetry).
void ChooseRamp(RemoteInstrument& instrument);

// OUTPut ON or OFF as the Start/Stop button does it; the start's boxes are routed to
// the client until it has ended. Also *TRG's start.
void SetOutput(RemoteInstrument& instrument, bool on, scpi::Reply& reply);

} // namespace remote
