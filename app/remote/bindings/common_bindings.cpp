// Common commands of IEEE 488.2 that reach the program: *IDN?, *RST, *TST?, *TRG.
// (*CLS, *ESE, *ESR?, *OPC, *SRE, *STB? and *WAI are the session's own.)

#include "app/board/generation_control.h"
#include "app/params/modulation.h"
#include "app/params/settings.h"
#include "app/params/sweep_burst.h"
#include "app/params/sweep_burst_entry.h"
#include "app/remote/bindings/binding.h"
#include "app/remote/common_levels.h"
#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/errors.h"

namespace remote {

namespace {

namespace error = scpi::error;
using scpi::CommandId;

constexpr double kResetFrequency = 1000; // Hz
constexpr double kResetVpp = 0.1;        // volts peak-to-peak at the load
constexpr double kResetLoad = 50;        // ohms

void Identify(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Text(r.Text(kMakerText));
    reply.Text(r.Context().settings.deviceName);
    const RemoteInstrument::BoardIdentity& identity = r.Identity();
    reply.Text(identity.serial);
    reply.Text(identity.firmware);
}

// *RST: the known state lab scripts expect of a function generator, whatever came
// before: the output off, a sine of 1 kHz and 100 mVpp around 0 V into 50 ohms, no
// sweep, burst, modulation or single play, started at once (no external start), and every
// type's generation mode as on a first start. (The front panel's first start keeps
// its own defaults.)
void Reset(RemoteInstrument& r, const scpi::Command&, scpi::Reply&) {
    if (r.Context().generation.Running()) {
        r.Context().generation.StartStop();
    }
    const params::Settings defaults = params::DefaultSettings({});
    RemotePanel& panel = r.Panel();
    panel.SetExternalStart(false, defaults.dacStartMode == 4);
    panel.SetSinglePlay(false);
    if (SweepBurstEntry* sweep = panel.SweepBurst()) {
        sweep->SetAll(defaults.sweepBurst);
    }
    // No modulation, every subsystem's values as on a first start.
    r.Model().Params().modulation = Modulation{};
    r.Model().Params().recomputeNeeded = true;
    panel.SetFilter(defaults.filterActive);
    panel.SetLoadImpedance(kResetLoad);
    for (const auto& [type, quality] : {std::pair{signal_type::Sine, defaults.sinQuality},
                                        std::pair{signal_type::Pulse, defaults.impulseQuality},
                                        std::pair{signal_type::Meander, defaults.meandrQuality},
                                        std::pair{signal_type::Triangle, defaults.triangleQuality},
                                        std::pair{signal_type::RisingSaw, defaults.sawQuality}}) {
        panel.ChooseSignalType(type);
        panel.SetGenerationMode(quality);
    }
    panel.ChooseSignalType(signal_type::Sine);
    r.Model().SetShape(WaveShape{});
    r.RampSymmetry() = 100;
    r.HoldDutyCycle() = false;
    panel.SetPolarity(polarity::Bipolar);
    ParameterModel& model = r.Model();
    model.SetAmplitude(RangeOfVpp(kResetVpp, polarity::Bipolar));
    panel.SetOffset(0);
    model.SetFrequency(kResetFrequency);
    model.SetDuration(defaults.duration);
    model.Params().sampleClock = defaults.frequencyD;
    r.VoltageUnit() = VoltUnit::Vpp;
    r.TriggerBus() = false;
    panel.ShowEntry();
}

void SelfTest(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Integer(r.Context().board.BoardFound() ? 0 : 1);
}

void Trigger(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    GenerationControl& generation = r.Context().generation;
    const SignalParameters& p = r.Model().Params();
    const bool burst = SweepBurstModeFor(p.sweepBurst, p.type) == sweep_mode::Burst;
    if (!p.playLoop && !burst) {
        reply.Error(error::TriggerIgnored, "neither single play nor a burst is armed");
        return;
    }
    // A burst plays once per trigger: single play is armed for it, and only for it
    // (the next command disarms it again).
    if (!p.playLoop) {
        r.Panel().SetSinglePlay(true);
        r.SinglePlayForTrigger() = true;
    }
    r.Context().dialogs.SetBackgroundRouting(true);
    if (generation.Running()) {
        generation.StartGeneration(); // once more
    } else {
        SetOutput(r, true, reply);
    }
}

// *OPT?: no options.
void QueryOptions(RemoteInstrument&, const scpi::Command&, scpi::Reply& reply) {
    reply.Integer(0);
}

// SYSTem:BEEPer: scripts beep to call the operator; there is nothing to sound.
void Beep(RemoteInstrument&, const scpi::Command&, scpi::Reply&) {}

// DISPlay:TEXT: a message for the operator in the main window's status bar.
constexpr std::size_t kMaxDisplayText = 200;
void SetDisplayText(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    const std::string& text = command.TextAt(0);
    if (text.size() > kMaxDisplayText) {
        reply.Error(error::TooMuchData, "at most 200 characters");
        return;
    }
    r.DisplayText() = text;
    r.Panel().ShowNotice(text);
}
void QueryDisplayText(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.String(r.DisplayText());
}
void ClearDisplayText(RemoteInstrument& r, const scpi::Command&, scpi::Reply&) {
    r.DisplayText().clear();
    r.Panel().ShowNotice("");
}

// clang-format off
constexpr Binding kRows[] = {
    {.id = CommandId::Options, .query = QueryOptions},
    {.id = CommandId::SystemBeeper, .set = Beep},
    {.id = CommandId::DisplayText, .set = SetDisplayText, .query = QueryDisplayText},
    {.id = CommandId::DisplayTextClear, .set = ClearDisplayText},
    {.id = CommandId::Idn, .query = Identify},
    {.id = CommandId::Rst, .set = Reset, .startsOutput = true},
    {.id = CommandId::Tst, .query = SelfTest},
    {.id = CommandId::Trg, .set = Trigger, .startsOutput = true},
};
// clang-format on

} // namespace

std::span<const Binding> CommonBindings() {
    return kRows;
}

} // namespace remote
