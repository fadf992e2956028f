#include "app/remote/remote_instrument.h"

#include "app/board/board_selection.h"
#include "app/board/flash_memory.h"
#include "app/files/data_file_texts.h"
#include "app/files/data_import.h"
#include "app/files/raw_data_file.h"
#include "app/params/cslparams.h"
#include "app/params/saved_signals.h"
#include "app/params/signal_types.h"
#include "app/params/sweep_burst_entry.h"
#include "app/remote/scpi/errors.h"
#include "app/remote/scpi/number_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

using scpi::CommandId;
using scpi::Special;
namespace error = scpi::error;

// FUNCtion's options in table order: SIN, SQU, PULS, TRI, RAMP, NRAM, DC, ARB.
constexpr std::array<int, 8> kFunctionTypes = {
    signal_type::Sine,      signal_type::Meander,    signal_type::Pulse,    signal_type::Triangle,
    signal_type::RisingSaw, signal_type::FallingSaw, signal_type::Constant, signal_type::File};
// GENeration:MODE's options: CLOS, POIN, MEM, SYNT.
constexpr std::array<int, 4> kModes = {QualityNearest, QualityMaxPoints, QualityWholeMemory,
                                       QualitySynthesiser};
// Load impedances a client may set, ohms (and infinity).
constexpr double kMinLoad = 1;
constexpr double kMaxLoad = 1e9;
// The largest float sample of an upload maps to this left-justified word.
constexpr double kFullWord = 32764;

// The type of a catalog entry: a folder, or the kind of data file its name makes it.
std::string CatalogType(const CatalogEntry& entry) {
    if (entry.folder) {
        return "FOLD";
    }
    switch (KindOfPath(entry.name)) {
    case DataFileKind::Sound:
        return "SOUND";
    case DataFileKind::Text:
        return "CSV";
    case DataFileKind::Raw:
        break;
    }
    return "RAW";
}

int IndexOf(const auto& table, int value) {
    const auto found = std::find(table.begin(), table.end(), value);
    return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

} // namespace

std::size_t RemoteInstrument::MaxBlockBytes() const {
    const int32_t memory = context_.board.Information().memory;
    const std::size_t samples = memory > 0 ? static_cast<std::size_t>(memory) : kMaxUploadSamples;
    return samples * sizeof(float);
}

bool RemoteInstrument::OperationPending() const {
    return context_.generation.StartUnderWay() || context_.generation.TransferRunning();
}

scpi::Outcome RemoteInstrument::Execute(const scpi::Command& command, scpi::Reply& reply) {
    const bool flash = command.id == CommandId::FlashWrite || command.id == CommandId::FlashErase;
    // The boxes this command would show: its questions are answered (a flash command
    // is its own confirmation), its messages are its errors.
    RoutedDialogs::Scope boxes(context_.dialogs,
                               flash ? params::DialogAnswer::Yes : params::DialogAnswer::No);
    bool messagesAreErrors = true;
    switch (command.id) {
    case CommandId::Idn:
        Identify(reply);
        break;
    case CommandId::Rst:
        Reset();
        break;
    case CommandId::Tst:
        reply.Integer(context_.board.BoardFound() ? 0 : 1);
        break;
    case CommandId::Trg:
        Trigger(reply);
        break;
    case CommandId::Sav:
    case CommandId::Rcl:
    case CommandId::StateName:
    case CommandId::StateSave:
    case CommandId::StateRecall:
    case CommandId::StateCatalog:
    case CommandId::StateDelete:
        SavedSignalsCommand(command, reply);
        break;
    case CommandId::FlashWrite:
    case CommandId::FlashErase:
        // The messages of a write that worked say so; of one that did not, why.
        if (FlashCommand(command.id == CommandId::FlashWrite, reply)) {
            messagesAreErrors = false;
        } else if (boxes.Messages().empty()) {
            reply.Error(error::Execution, "the board refused");
        }
        break;
    case CommandId::Output:
        if (command.query) {
            reply.Boolean(context_.generation.Running());
        } else {
            SetOutput(command.BooleanAt(0), reply);
        }
        break;
    case CommandId::DataDac:
        Upload(command.CodesAt(0), reply);
        break;
    case CommandId::LoadData:
        LoadDataFile(command.TextAt(0), reply);
        break;
    case CommandId::FileCatalog:
    case CommandId::FileDownloadName:
    case CommandId::FileDownloadData:
    case CommandId::FileDelete:
        FileCommand(command, reply);
        break;
    case CommandId::DataArbitrary: {
        std::vector<int16_t> words;
        words.reserve(command.SamplesAt(0).size());
        for (const float sample : command.SamplesAt(0)) {
            // Left-justified, the two synchronisation bits clear.
            words.push_back(static_cast<int16_t>(
                static_cast<int32_t>(std::lround(static_cast<double>(sample) * kFullWord)) & ~3));
        }
        Upload(words, reply);
        break;
    }
    case CommandId::SweepState:
    case CommandId::FrequencyStop:
    case CommandId::SweepTime:
    case CommandId::SweepSpacing:
    case CommandId::BurstState:
    case CommandId::BurstCycles:
    case CommandId::BurstPeriod:
        if (command.query) {
            QuerySweepBurst(command.id, command, reply);
        } else {
            SetSweepBurst(command.id, command, reply);
            context_.panel.ShowEntry();
        }
        break;
    default:
        if (command.query) {
            QueryValue(command.id, command, reply);
        } else {
            SetValue(command.id, command, reply);
        }
        break;
    }
    for (const RoutedDialogs::Message& message : boxes.Messages()) {
        context_.panel.ShowNotice(message.text);
        if (messagesAreErrors) {
            reply.Error(error::Execution, English(message.text));
        }
    }
    return scpi::Outcome::Done;
}

std::optional<double> RemoteInstrument::Limited(const scpi::Command& command, scpi::Reply& reply,
                                                double low, double high, double fallback,
                                                const char* what) {
    const scpi::Numeric& number = command.NumberAt(0);
    double value = number.value;
    switch (number.special) {
    case Special::Minimum:
        return low;
    case Special::Maximum:
        return high;
    case Special::Default:
        return std::clamp(fallback, low, high);
    case Special::Infinity:
        value = std::numeric_limits<double>::infinity();
        break;
    case Special::None:
        break;
    }
    if (std::isnan(value)) {
        reply.Error(error::IllegalParameterValue, std::string(what) + " is not a number");
        return std::nullopt;
    }
    if (value < low || value > high) {
        const double limited = std::clamp(value, low, high);
        reply.Error(error::DataOutOfRange,
                    std::string(what) + " limited to " + scpi::FormatNr3(limited));
        return limited;
    }
    return value;
}

void RemoteInstrument::PlanNow() {
    if (context_.model.Params().type != signal_type::File) {
        context_.generation.ShowPlannedValues();
    }
}

void RemoteInstrument::SetValue(CommandId id, const scpi::Command& command, scpi::Reply& reply) {
    ParameterModel& model = context_.model;
    SignalParameters& p = model.Params();
    const LimitSet& limits = model.Limits();
    const params::Settings defaults = params::DefaultSettings({});
    const bool file = p.type == signal_type::File;
    RemotePanel& panel = context_.panel;
    switch (id) {
    case CommandId::Function: {
        const auto index = command.ChoiceAt(0);
        panel.ChooseSignalType(kFunctionTypes[index]);
        break;
    }
    case CommandId::Frequency:
        if (file) {
            if (const auto v =
                    Limited(command, reply, model.Board().minClock, model.Board().maxClock,
                            defaults.frequencyD, "sample clock")) {
                model.SetSampleClock(*v);
            }
        } else if (const auto v = Limited(command, reply, limits.frequencyMin, limits.frequencyMax,
                                          defaults.frequency, "frequency")) {
            model.SetFrequency(*v);
        }
        break;
    case CommandId::Period:
        if (const auto v = Limited(command, reply, limits.periodMin, limits.periodMax,
                                   1 / defaults.frequency, "period")) {
            model.SetPeriod(*v);
        }
        break;
    case CommandId::Amplitude:
        if (const auto v =
                Limited(command, reply, 0, limits.amplitudeMax, defaults.amplitude, "amplitude")) {
            if (!file && !model.AttenuatorsKnown()) {
                reply.Error(error::HardwareMissing, "no attenuator table: the amplitude is fixed");
            }
            model.SetByKind(kind::Amplitude, *v);
        }
        break;
    case CommandId::Offset: {
        const double span = 2 * limits.amplitudeMax;
        if (const auto v = Limited(command, reply, -span, span, defaults.offset, "offset")) {
            panel.SetOffset(*v);
        }
        break;
    }
    case CommandId::PulseWidth:
        if (const auto v = Limited(command, reply, limits.durationMin, limits.durationMax,
                                   defaults.duration, "duration")) {
            model.SetDuration(*v);
        }
        break;
    case CommandId::SampleRate:
        if (const auto v = Limited(command, reply, model.Board().minClock, model.Board().maxClock,
                                   defaults.frequencyD, "sample clock")) {
            if (file) {
                model.SetSampleClock(*v);
            } else {
                p.sampleClock = *v; // shown when the file type is chosen
            }
        }
        break;
    case CommandId::Polarity:
        panel.SetPolarity(static_cast<int>(command.ChoiceAt(0)));
        break;
    case CommandId::GenerationMode: {
        const int mode = kModes[command.ChoiceAt(0)];
        if (mode == QualitySynthesiser && !model.Board().synthesiser) {
            reply.Error(error::SettingsConflict, "the board has no frequency synthesiser");
            break;
        }
        if (file || p.type == signal_type::Constant) {
            reply.Error(error::SettingsConflict, "this signal type has no generation mode");
            break;
        }
        panel.SetGenerationMode(mode);
        break;
    }
    case CommandId::Load:
        if (const auto v = Limited(command, reply, kMinLoad,
                                   command.NumberAt(0).special == Special::Infinity
                                       ? std::numeric_limits<double>::infinity()
                                       : kMaxLoad,
                                   defaults.rLoad, "load")) {
            panel.SetLoadImpedance(*v);
        }
        break;
    case CommandId::Filter:
        panel.SetFilter(command.BooleanAt(0));
        break;
    case CommandId::TriggerSource:
        panel.SetExternalStart(command.ChoiceAt(0) == 1, context_.settings.dacStartMode == 4);
        break;
    case CommandId::TriggerSlope:
        panel.SetExternalStart(context_.settings.dacUseExt == 2, command.ChoiceAt(0) == 0);
        break;
    case CommandId::FrequencyStart:
        if (const auto v = Limited(command, reply, limits.frequencyMin, limits.frequencyMax,
                                   defaults.frequency, "start frequency")) {
            model.SetFrequency(*v);
        }
        break;
    default:
        reply.Error(error::UndefinedHeader);
        break;
    }
    panel.ShowEntry();
}

void RemoteInstrument::QueryValue(CommandId id, const scpi::Command& command, scpi::Reply& reply) {
    ParameterModel& model = context_.model;
    const SignalParameters& p = model.Params();
    const LimitSet& limits = model.Limits();
    const params::Settings& settings = context_.settings;
    const bool file = p.type == signal_type::File;
    // FREQ? MIN and the like: the limit itself.
    const auto limit = [&](double low, double high) {
        if (!command.Has(0)) {
            return false;
        }
        reply.Number(command.ChoiceAt(0) == 0 ? low : high);
        return true;
    };
    switch (id) {
    case CommandId::Function:
        reply.Option(static_cast<std::size_t>(IndexOf(kFunctionTypes, p.type)));
        break;
    case CommandId::Frequency:
        if (file) {
            if (!limit(model.Board().minClock, model.Board().maxClock)) {
                reply.Number(p.realisedSampleClock > 0 ? p.realisedSampleClock : p.sampleClock);
            }
        } else if (!limit(limits.frequencyMin, limits.frequencyMax)) {
            PlanNow();
            // A constant level has no frequency of its own: the one entered.
            reply.Number(p.type == signal_type::Constant ? p.frequency : p.realisedFrequency);
        }
        break;
    case CommandId::Period:
        if (!limit(limits.periodMin, limits.periodMax)) {
            PlanNow();
            const double f = p.type == signal_type::Constant ? p.frequency : p.realisedFrequency;
            reply.Number(f != 0 ? 1 / f : 0);
        }
        break;
    case CommandId::Amplitude:
        if (!limit(0, limits.amplitudeMax)) {
            reply.Number(file ? p.amplitude : p.realisedAmplitude);
        }
        break;
    case CommandId::Offset:
        if (!limit(-2 * limits.amplitudeMax, 2 * limits.amplitudeMax)) {
            const AmplitudeScale& scale = model.Scale();
            reply.Number(file || !scale.Known()
                             ? model.Offset()
                             : scale.Volts(scale.Code(model.Offset(), p.attenuator), p.attenuator));
        }
        break;
    case CommandId::High:
        reply.Number(model.RealisedRange().high);
        break;
    case CommandId::Low:
        reply.Number(model.RealisedRange().low);
        break;
    case CommandId::Polarity:
        reply.Option(static_cast<std::size_t>(std::clamp(p.polarity, 0, 2)));
        break;
    case CommandId::PulseWidth:
        if (!limit(limits.durationMin, limits.durationMax)) {
            PlanNow();
            reply.Number(p.type == signal_type::Pulse ? p.realisedDuration : p.duration);
        }
        break;
    case CommandId::SampleRate:
        if (!limit(model.Board().minClock, model.Board().maxClock)) {
            reply.Number(file && p.realisedSampleClock > 0 ? p.realisedSampleClock : p.sampleClock);
        }
        break;
    case CommandId::GenerationMode: {
        const int index = IndexOf(kModes, p.quality);
        reply.Option(static_cast<std::size_t>(std::max(index, 0)));
        break;
    }
    case CommandId::Load:
        if (!limit(kMinLoad, kMaxLoad)) {
            reply.Number(std::isinf(settings.rLoad) ? 9.9e37 : settings.rLoad);
        }
        break;
    case CommandId::Filter:
        reply.Boolean(settings.filterActive);
        break;
    case CommandId::TriggerSource:
        reply.Option(settings.dacUseExt == 2 ? 1 : 0);
        break;
    case CommandId::TriggerSlope:
        reply.Option(settings.dacStartMode == 4 ? 0 : 1);
        break;
    case CommandId::FrequencyStart:
        if (!limit(limits.frequencyMin, limits.frequencyMax)) {
            PlanNow();
            const SweepBurstPlan& plan = p.sweepBurstPlan;
            reply.Number(plan.planned && plan.mode == sweep_mode::Sweep ? plan.startFrequency
                                                                        : p.realisedFrequency);
        }
        break;
    default:
        reply.Error(error::UndefinedHeader);
        break;
    }
}

void RemoteInstrument::SetSweepBurst(CommandId id, const scpi::Command& command,
                                     scpi::Reply& reply) {
    SweepBurstEntry* entry = context_.panel.SweepBurst();
    if (entry == nullptr) {
        reply.Error(error::HardwareMissing, "no sweep and burst window");
        return;
    }
    ParameterModel& model = context_.model;
    const SignalParameters& p = model.Params();
    const LimitSet& limits = model.Limits();
    const SweepBurst defaults;
    const SweepBurst& entered = entry->Entered();
    int mode = entered.mode;
    switch (id) {
    case CommandId::SweepState:
    case CommandId::BurstState: {
        const int asked = id == CommandId::SweepState ? sweep_mode::Sweep : sweep_mode::Burst;
        if (command.BooleanAt(0)) {
            mode = asked;
        } else if (entered.mode == asked) {
            mode = sweep_mode::Off;
        }
        entry->SetMode(mode);
        break;
    }
    case CommandId::FrequencyStop:
        if (const auto v = Limited(command, reply, limits.frequencyMin, limits.frequencyMax,
                                   defaults.stopFrequency, "stop frequency")) {
            entry->SetStopFrequency(*v);
        }
        break;
    case CommandId::SweepTime:
        if (const auto v = Limited(command, reply, kMinSweepTime, kMaxSweepTime, defaults.sweepTime,
                                   "sweep time")) {
            entry->SetSweepTime(*v);
        }
        break;
    case CommandId::SweepSpacing:
        entry->SetSpacing(command.ChoiceAt(0) == 1 ? sweep_spacing::Logarithmic
                                                   : sweep_spacing::Linear);
        break;
    case CommandId::BurstCycles:
        if (const auto v = Limited(command, reply, 1, kMaxBurstCycles, defaults.cycles, "cycles")) {
            entry->SetCycles(static_cast<int>(std::lround(*v)));
        }
        break;
    case CommandId::BurstPeriod:
        if (const auto v = Limited(command, reply, kMinBurstPeriod, kMaxBurstPeriod,
                                   defaults.burstPeriod, "burst period")) {
            entry->SetBurstPeriod(*v);
        }
        break;
    default:
        return;
    }
    if (mode == sweep_mode::Off) {
        return;
    }
    if (!SweepBurstPlaysWith(mode, p.type)) {
        reply.Error(error::SettingsConflict,
                    mode == sweep_mode::Sweep
                        ? "a sweep plays a sine (FUNC SIN)"
                        : "a burst plays a sine, pulse, square, triangle or ramp");
        return;
    }
    PlanNow();
    const SweepBurstPlan& plan = p.sweepBurstPlan;
    if (plan.mode == mode && !plan.planned) {
        reply.Error(error::SettingsConflict, "nothing fits the board memory; at most " +
                                                 scpi::FormatNr3(plan.longestTime) + " s, " +
                                                 scpi::FormatNr3(plan.highestFrequency) + " Hz, " +
                                                 std::to_string(plan.largestCycles) + " cycles");
    }
}

void RemoteInstrument::QuerySweepBurst(CommandId id, const scpi::Command& command,
                                       scpi::Reply& reply) {
    SweepBurstEntry* entry = context_.panel.SweepBurst();
    if (entry == nullptr) {
        reply.Error(error::HardwareMissing, "no sweep and burst window");
        return;
    }
    const LimitSet& limits = context_.model.Limits();
    const SweepBurst& entered = entry->Entered();
    const auto limit = [&](double low, double high) {
        if (!command.Has(0)) {
            return false;
        }
        reply.Number(command.ChoiceAt(0) == 0 ? low : high);
        return true;
    };
    // The realised value when the mode in force was planned, else the entered one.
    const auto planned = [this](int mode) -> const SweepBurstPlan* {
        PlanNow();
        const SweepBurstPlan& plan = context_.model.Params().sweepBurstPlan;
        return plan.planned && plan.mode == mode ? &plan : nullptr;
    };
    switch (id) {
    case CommandId::SweepState:
        reply.Boolean(entered.mode == sweep_mode::Sweep);
        break;
    case CommandId::BurstState:
        reply.Boolean(entered.mode == sweep_mode::Burst);
        break;
    case CommandId::FrequencyStop:
        if (!limit(limits.frequencyMin, limits.frequencyMax)) {
            const SweepBurstPlan* plan = planned(sweep_mode::Sweep);
            reply.Number(plan != nullptr ? plan->stopFrequency : entered.stopFrequency);
        }
        break;
    case CommandId::SweepTime:
        if (!limit(kMinSweepTime, kMaxSweepTime)) {
            const SweepBurstPlan* plan = planned(sweep_mode::Sweep);
            reply.Number(plan != nullptr ? plan->sweepTime : entered.sweepTime);
        }
        break;
    case CommandId::SweepSpacing:
        reply.Option(entered.spacing == sweep_spacing::Logarithmic ? 1 : 0);
        break;
    case CommandId::BurstCycles:
        if (!limit(1, kMaxBurstCycles)) {
            reply.Integer(entered.cycles);
        }
        break;
    case CommandId::BurstPeriod:
        if (!limit(kMinBurstPeriod, kMaxBurstPeriod)) {
            const SweepBurstPlan* plan = planned(sweep_mode::Burst);
            reply.Number(plan != nullptr ? plan->burstPeriod : entered.burstPeriod);
        }
        break;
    default:
        break;
    }
}

void RemoteInstrument::SetOutput(bool on, scpi::Reply& reply) {
    GenerationControl& generation = context_.generation;
    if (on == generation.Running()) {
        return;
    }
    if (on) {
        // Whatever the start says when it ends (in the background) is for the
        // client too: routed until the start has ended.
        context_.dialogs.SetBackgroundRouting(true);
    }
    generation.StartButtonClick();
    if (on && !generation.Running()) {
        const SignalParameters& p = context_.model.Params();
        reply.Error(p.type == signal_type::File && !p.fileLoaded ? error::SettingsConflict
                                                                 : error::HardwareMissing,
                    p.type == signal_type::File && !p.fileLoaded ? "no data loaded"
                                                                 : "no board to start");
    }
}

void RemoteInstrument::Trigger(scpi::Reply& reply) {
    GenerationControl& generation = context_.generation;
    const SignalParameters& p = context_.model.Params();
    const bool burst = SweepBurstModeFor(p.sweepBurst, p.type) == sweep_mode::Burst;
    if (!p.playLoop && !burst) {
        reply.Error(error::TriggerIgnored, "neither single play nor a burst is armed");
        return;
    }
    // A burst plays once per trigger: single play is armed for it.
    if (!p.playLoop) {
        context_.panel.SetSinglePlay(true);
    }
    context_.dialogs.SetBackgroundRouting(true);
    if (generation.Running()) {
        generation.StartGeneration(); // once more
    } else {
        SetOutput(true, reply);
    }
}

void RemoteInstrument::Reset() {
    if (context_.generation.Running()) {
        context_.generation.StartButtonClick();
    }
    const params::Settings defaults = params::DefaultSettings({});
    RemotePanel& panel = context_.panel;
    panel.SetExternalStart(defaults.dacUseExt == 2, defaults.dacStartMode == 4);
    panel.SetSinglePlay(defaults.playLoop);
    if (SweepBurstEntry* sweep = panel.SweepBurst()) {
        sweep->SetAll(defaults.sweepBurst);
    }
    panel.SetFilter(defaults.filterActive);
    panel.SetPolarity(defaults.polarity);
    panel.SetOffset(defaults.offset);
    panel.ChooseSignalType(defaults.signalType);
    ParameterModel& model = context_.model;
    model.SetAmplitude(defaults.amplitude);
    model.SetFrequency(defaults.frequency);
    model.SetDuration(defaults.duration);
    model.Params().sampleClock = defaults.frequencyD;
    panel.ShowEntry();
}

void RemoteInstrument::Identify(scpi::Reply& reply) {
    reply.Text(Text(kMakerText));
    reply.Text(context_.settings.deviceName);
    int32_t serial = 0;
    int32_t firmware = 0;
    if (IADCDevice* driver = context_.board.Driver()) {
        driver->Control(ctl::SerialNumber, &serial);
        driver->Control(ctl::FirmwareVersion, &firmware);
    }
    reply.Text(serial > 0 ? std::to_string(serial) : std::string("0"));
    const std::string version = board::FirmwareText(firmware);
    reply.Text(version.empty() ? std::string("0") : version);
}

void RemoteInstrument::Upload(const std::vector<int16_t>& words, scpi::Reply& reply) {
    const int32_t memory = context_.board.Information().memory;
    if (words.size() < 2) {
        reply.Error(error::IllegalParameterValue, "at least two samples");
        return;
    }
    if (memory > 0 && words.size() > static_cast<std::size_t>(memory)) {
        reply.Error(error::TooMuchData,
                    "more samples than the board memory holds (" + std::to_string(memory) + ")");
        return;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    for (const int16_t word : words) {
        const auto u = static_cast<uint16_t>(word);
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    // The words are signed 16-bit samples, as a .dat of 16-bit signed data.
    FileSampleLayout layout;
    layout.nullBits = context_.settings.nullBits;
    context_.panel.SetFileData(std::move(bytes), layout);
}

void RemoteInstrument::LoadDataFile(const std::string& name, scpi::Reply& reply) {
    OpenedFile file;
    if (const FileOutcome opened = files_.Open(name, file); !opened.Ok()) {
        reply.Error(opened.code, opened.reason);
        return;
    }
    const params::Settings& settings = context_.settings;
    // The kind by the name the client gave; the file read is the one opened.
    const DataFileKind kind = KindOfPath(name);
    if (kind == DataFileKind::Raw) {
        DataFile data = ReadDataFile(file.Path());
        if (data.status != DataFileStatus::Read) {
            reply.Error(error::Execution, FillText(Text(data_file_text::CannotRead), {name}));
            return;
        }
        if (LooksLikeText({data.bytes.data(), data.fileBytes})) {
            reply.Error(error::DeviceSpecific, FillText(Text(data_file_text::LoadedAsRaw), {name}));
        }
        context_.panel.SetFileData(std::move(data.bytes), FileLayoutOf(settings));
        return;
    }
    const TextLookup& texts = context_.texts;
    const ImportedData data = ImportDataFile(
        file.Path(), kind, kind == DataFileKind::Sound ? settings.fileChannel : settings.fileColumn,
        ChoiceRule::Strict, texts, name);
    switch (data.problem) {
    case ImportProblem::None:
        break;
    case ImportProblem::CannotRead:
        reply.Error(error::Execution, data.error);
        return;
    case ImportProblem::Corrupt:
    case ImportProblem::TooFew:
        reply.Error(error::DataCorruptOrStale, data.error);
        return;
    case ImportProblem::NoSuchChoice:
        reply.Error(error::SettingsConflict, data.error);
        return;
    }
    if (const std::string problem = DataBlockProblem(context_.model, data, texts);
        !problem.empty()) {
        reply.Error(error::DataOutOfRange, problem);
        return;
    }
    // The file type first: the sample clock or the amplitude is set for it.
    context_.panel.ChooseSignalType(signal_type::File);
    const DataBlock block = MakeDataBlock(context_.model, data, texts);
    if (!block.error.empty()) {
        // Checked above; a block that still fails replaces nothing.
        reply.Error(error::DataOutOfRange, block.error);
        return;
    }
    for (const std::string& note : block.notes) {
        reply.Error(error::DataOutOfRange, note);
    }
    context_.panel.SetFileData(block.bytes, DataBlockLayout(settings.nullBits));
}

void RemoteInstrument::FileCommand(const scpi::Command& command, scpi::Reply& reply) {
    FileOutcome outcome;
    switch (command.id) {
    case CommandId::FileCatalog: {
        Catalog catalog;
        outcome = files_.List(catalog);
        if (!outcome.Ok()) {
            break;
        }
        reply.Integer(catalog.usedBytes);
        reply.Integer(catalog.freeBytes);
        for (const CatalogEntry& entry : catalog.entries) {
            reply.String(entry.name + "," + CatalogType(entry) + "," + std::to_string(entry.bytes));
        }
        if (catalog.cut) {
            reply.Error(error::DeviceSpecific, "only the first " +
                                                   std::to_string(RemoteFiles::kMaxCatalogEntries) +
                                                   " entries are listed");
        }
        break;
    }
    case CommandId::FileDownloadName: {
        // Checked now, so that a bad name is said where it was given.
        const std::string& name = command.TextAt(0);
        outcome = files_.CheckStoreName(name);
        downloadName_ = outcome.Ok() ? name : std::string();
        break;
    }
    case CommandId::FileDownloadData:
        if (downloadName_.empty()) {
            outcome = {error::FileNameError, "no file name: MMEMory:DOWNload:FNAMe first"};
        } else {
            outcome = files_.Store(downloadName_, command.TextAt(0));
        }
        break;
    case CommandId::FileDelete:
        outcome = files_.Delete(command.TextAt(0));
        break;
    default:
        break;
    }
    if (!outcome.Ok()) {
        reply.Error(outcome.code, outcome.reason);
    }
}

void RemoteInstrument::SavedSignalsCommand(const scpi::Command& command, scpi::Reply& reply) {
    params::SavedSignals* saved = context_.panel.SavedSignals();
    if (saved == nullptr) {
        reply.Error(error::HardwareMissing, "no saved signals window");
        return;
    }
    const auto& records = saved->Store().Records();
    const auto count = static_cast<int>(records.size());
    const auto named = [&](const std::string& name) {
        for (int i = 0; i < count; ++i) {
            if (params::RecordName(records[static_cast<std::size_t>(i)]) == name) {
                return i;
            }
        }
        return -1;
    };
    const auto position = [&](std::size_t index, bool beyondAllowed) -> std::optional<int> {
        const double value = command.NumberAt(index).value;
        if (!(value >= 1) || (!beyondAllowed && value > count)) {
            reply.Error(error::DataOutOfRange, "no saved signal set at position " +
                                                   scpi::FormatNr1(static_cast<int64_t>(value)));
            return std::nullopt;
        }
        return static_cast<int>(value) - 1;
    };
    const auto nameFits = [&](const std::string& name) {
        switch (params::CheckRecordName(name)) {
        case params::NameFit::Fits:
            return !name.empty();
        case params::NameFit::TooLong:
            reply.Error(error::IllegalParameterValue, "a name has at most 29 characters");
            return false;
        case params::NameFit::Unrepresentable:
            reply.Error(error::IllegalParameterValue,
                        "a name holds Latin and Cyrillic letters, digits and common signs");
            return false;
        }
        return false;
    };
    const bool synthesised = context_.model.Params().type != signal_type::File;
    switch (command.id) {
    case CommandId::Sav:
        if (const auto at = position(0, true)) {
            if (!synthesised) {
                reply.Error(error::SettingsConflict, "a data signal is not saved");
                return;
            }
            saved->SaveClick(*at < count ? *at : -1);
        }
        break;
    case CommandId::Rcl:
        if (const auto at = position(0, false)) {
            saved->ListClick(*at);
            saved->ApplyClick();
        }
        break;
    case CommandId::StateName:
        if (const auto at = position(0, false)) {
            if (command.query) {
                reply.String(params::RecordName(records[static_cast<std::size_t>(*at)]));
            } else if (nameFits(command.TextAt(1))) {
                saved->NameEnter(*at, command.TextAt(1));
            }
        }
        break;
    case CommandId::StateSave: {
        const std::string& name = command.TextAt(0);
        if (!nameFits(name)) {
            return;
        }
        if (!synthesised) {
            reply.Error(error::SettingsConflict, "a data signal is not saved");
            return;
        }
        int selected = named(name);
        if (selected >= 0) {
            saved->DeleteClick(selected); // replaced by the new one, in its place
        }
        const int before = static_cast<int>(saved->Store().Count());
        const int at = selected >= 0 && selected < before ? selected : -1;
        const int newEntry = at < 0 || at >= before - 1 ? before : at;
        saved->SaveClick(at);
        saved->NameEnter(newEntry, name);
        break;
    }
    case CommandId::StateRecall: {
        const int at = named(command.TextAt(0));
        if (at < 0) {
            reply.Error(error::IllegalParameterValue,
                        "no saved signal set named " + command.TextAt(0));
            return;
        }
        saved->ListClick(at);
        saved->ApplyClick();
        break;
    }
    case CommandId::StateCatalog:
        for (const params::SignalRecord& record : records) {
            reply.String(params::RecordName(record));
        }
        if (records.empty()) {
            reply.String("");
        }
        break;
    case CommandId::StateDelete: {
        const int at = named(command.TextAt(0));
        if (at < 0) {
            reply.Error(error::IllegalParameterValue,
                        "no saved signal set named " + command.TextAt(0));
            return;
        }
        saved->DeleteClick(at);
        break;
    }
    default:
        break;
    }
}

bool RemoteInstrument::FlashCommand(bool write, scpi::Reply& reply) {
    FlashMemory* flash = context_.panel.Flash();
    if (flash == nullptr || context_.board.Driver() == nullptr) {
        reply.Error(error::HardwareMissing, "no flash memory");
        return false;
    }
    if (write) {
        flash->WriteClick();
    } else {
        flash->EraseClick();
    }
    return flash->LastResult() > 0;
}
