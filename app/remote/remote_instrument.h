#pragma once
// The program as an SCPI instrument: every command of the command table carried out
// through the same parameter model, generation control and windows as the front
// panel's own controls, so that the windows show each change at once and the next
// query answers what the front panel shows.
//
// Queries answer realised values: what the board plays, or would play with the
// parameters as they are (planned on the planner signal object, without a driver
// call). A value outside its limits is clamped to the limit, applied, and reported
// with -222 "Data out of range"; a value inside them that the board cannot play
// exactly is no error (its query tells what is played). Every box that a command
// would show is routed (see routed_dialogs.h): questions get the command's answer,
// messages become errors of the command.
//
// Output on and single play start the output in the background: the command is done
// at once, and *OPC?, *WAI and *OPC wait for the start (OperationPending).
//
// MMEMory:LOAD:DATA loads a raw, sound or CSV data file of the remote data folder
// (remote_files.h) by its extension. Why a file cannot be loaded goes to the error
// queue: -256/-257 the name (not there, outside the folder, a link, not a regular
// file), -200 it cannot be read, -230 it is corrupt (libsndfile's reason; for CSV
// the line and column), -221 the settings' channel or column is not in the file,
// -222 a CSV peak beyond the output. A load that worked queues what the operator
// would be told: -222 a rate limited to the board's clocks or samples limited or
// cut, -300 a raw file that looks like text (loaded as raw samples; a .csv name
// loads it as numbers). MMEMory:CATalog?, :DOWNload and :DELete list, store and
// delete the folder's files.
//
// Texts for the client are English (the context's `texts`); a box the program shows
// in the operator's language reaches the client through `english`.
//
// Main thread only.

#include "app/board/board_session.h"
#include "app/board/generation_control.h"
#include "app/params/parameter_model.h"
#include "app/params/settings.h"
#include "app/remote/arbitrary_store.h"
#include "app/remote/common_levels.h"
#include "app/remote/remote_files.h"
#include "app/remote/remote_panel.h"
#include "app/remote/routed_dialogs.h"
#include "app/remote/scpi/instrument.h"

#include <functional>
#include <string>
#include <string_view>

struct RemoteContext {
    ParameterModel& model;
    params::Settings& settings;
    GenerationControl& generation;
    const board::BoardSession& board;
    TextLookup texts; // in English
    RemotePanel& panel;
    RoutedDialogs& dialogs;
    // A text the program showed in the operator's language, in English.
    std::function<std::string(std::string_view)> english;
};

// The maker's name in *IDN? (text 217).
inline constexpr int kMakerText = 217;
// Samples an upload holds at most when the board does not tell its memory.
inline constexpr std::size_t kMaxUploadSamples = 16u << 20;

// Carries out a command: finds its binding (bindings/binding.h), applies the one
// limit rule to a numeric value, and calls the binding's setter or getter with the
// command's boxes routed. The bindings act through the accessors below.
class RemoteInstrument final : public scpi::Instrument {
public:
    RemoteInstrument(RemoteContext context, RemoteFileAccess files)
        : context_(std::move(context)), files_(std::move(files)) {}

    scpi::Outcome Execute(const scpi::Command& command, scpi::Reply& reply) override;
    bool OperationPending() const override;

    // The largest data block a client may send, bytes: the board memory in float
    // samples.
    std::size_t MaxBlockBytes() const;

    // --- What the bindings act on ---
    RemoteContext& Context() { return context_; }
    const RemoteContext& Context() const { return context_; }
    ParameterModel& Model() { return context_.model; }
    const ParameterModel& Model() const { return context_.model; }
    RemotePanel& Panel() { return context_.panel; }
    const RemoteFiles& Files() const { return files_; }
    void SetFileAccess(RemoteFileAccess access) { files_ = RemoteFiles(std::move(access)); }
    // VOLTage:UNIT: the unit of VOLTage (peak-to-peak volts after *RST).
    remote::VoltUnit& VoltageUnit() { return voltUnit_; }
    // TRIGger:SOURce BUS: starts wait for *TRG (the board starts at once, as IMMediate).
    bool& TriggerBus() { return triggerBus_; }
    // FUNCtion:RAMP:SYMMetry, %, for FUNCtion RAMP (100, a rising saw, after *RST).
    double& RampSymmetry() { return rampSymmetry_; }
    // FUNCtion:PULSe:HOLD DCYCle: a change of the pulse's frequency keeps its duty cycle.
    bool& HoldDutyCycle() { return holdDutyCycle_; }
    // The waveform memory and the name FUNCtion:ARBitrary chose last ("" before).
    remote::ArbitraryStore& Arbitraries() { return arbitraries_; }
    std::string& SelectedArbitrary() { return selectedArbitrary_; }
    // DISPlay:TEXT's message ("" when none).
    std::string& DisplayText() { return displayText_; }
    // *TRG armed single play for its burst: the next set disarms it.
    bool& SinglePlayForTrigger() { return singlePlayForTrigger_; }
    // MMEMory:DOWNload:FNAMe's name, for the next :DATA ("" when none).
    std::string& DownloadName() { return downloadName_; }
    // The boxes of the command being carried out inform rather than fail (a flash
    // write that worked): they are not errors of the command.
    void BoxesInform() { boxesInform_ = true; }
    // Whether the command being carried out has shown a box so far.
    bool BoxesShown() const { return boxes_ != nullptr && !boxes_->Messages().empty(); }
    // The realised values of the parameters as they are now.
    void PlanNow();
    // The open board's serial number and firmware as *IDN? tells them ("0" when
    // the driver does not say). Read from the driver once after each change of the
    // driver or the board (BoardSession::Changes), not at every query: queries
    // in a row do not call the driver. A read the driver refuses is tried again at
    // the next query.
    struct BoardIdentity {
        std::string serial = "0";
        std::string firmware = "0";
    };
    const BoardIdentity& Identity();
    // A text of the table in English.
    std::string Text(int id) const { return context_.texts ? context_.texts(id) : std::string(); }
    // A text the program shows in the operator's language, in English.
    std::string English(std::string_view shown) const {
        return context_.english ? context_.english(shown) : std::string(shown);
    }

private:
    RemoteContext context_;
    RemoteFiles files_;
    std::string downloadName_;
    remote::VoltUnit voltUnit_ = remote::VoltUnit::Vpp;
    bool singlePlayForTrigger_ = false;
    bool triggerBus_ = false;
    double rampSymmetry_ = 100;
    remote::ArbitraryStore arbitraries_;
    std::string selectedArbitrary_;
    bool holdDutyCycle_ = false;
    std::string displayText_;
    bool boxesInform_ = false;
    const RoutedDialogs::Scope* boxes_ = nullptr; // of the command being carried out
    // Identity() and the board's change count it was read at.
    BoardIdentity identity_;
    bool identityRead_ = false;
    int64_t identityChanges_ = 0;
};
