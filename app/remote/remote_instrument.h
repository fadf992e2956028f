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

class RemoteInstrument final : public scpi::Instrument {
public:
    RemoteInstrument(RemoteContext context, RemoteFileAccess files)
        : context_(std::move(context)), files_(std::move(files)) {}

    const RemoteFiles& Files() const { return files_; }
    void SetFileAccess(RemoteFileAccess access) { files_ = RemoteFiles(std::move(access)); }

    scpi::Outcome Execute(const scpi::Command& command, scpi::Reply& reply) override;
    bool OperationPending() const override;

    // The largest data block a client may send, bytes: the board memory in float
    // samples.
    std::size_t MaxBlockBytes() const;

private:
    // The value of a numeric parameter within [low, high]: MIN, MAX, DEF resolved,
    // an out-of-range value clamped with -222. Nothing when the value is not a number.
    std::optional<double> Limited(const scpi::Command& command, scpi::Reply& reply, double low,
                                  double high, double fallback, const char* what);
    void SetValue(scpi::CommandId id, const scpi::Command& command, scpi::Reply& reply);
    void QueryValue(scpi::CommandId id, const scpi::Command& command, scpi::Reply& reply);
    // The realised values of the parameters as they are now.
    void PlanNow();
    void SetOutput(bool on, scpi::Reply& reply);
    void Trigger(scpi::Reply& reply);
    // SWEep:..., FREQuency:STOP, BURSt:...: through the sweep-and-burst window's entry.
    void SetSweepBurst(scpi::CommandId id, const scpi::Command& command, scpi::Reply& reply);
    void QuerySweepBurst(scpi::CommandId id, const scpi::Command& command, scpi::Reply& reply);
    void Reset();
    void Identify(scpi::Reply& reply);
    void Upload(const std::vector<int16_t>& words, scpi::Reply& reply);
    // MMEMory:LOAD:DATA: the file at `path` loaded as File / Load loads it, with the
    // file settings as they stand (FileChannel, FileColumn, the layout of a raw
    // file) and no window.
    void LoadDataFile(const std::string& name, scpi::Reply& reply);
    // MMEMory:CATalog?, :DOWNload:FNAMe, :DOWNload:DATA, :DELete.
    void FileCommand(const scpi::Command& command, scpi::Reply& reply);
    void SavedSignalsCommand(const scpi::Command& command, scpi::Reply& reply);
    // Write or Erase of the flash menu; whether the board did it.
    bool FlashCommand(bool write, scpi::Reply& reply);
    std::string Text(int id) const { return context_.texts ? context_.texts(id) : std::string(); }
    std::string English(std::string_view shown) const {
        return context_.english ? context_.english(shown) : std::string(shown);
    }

    RemoteContext context_;
    RemoteFiles files_;
    std::string downloadName_; // MMEMory:DOWNload:FNAMe, for the next :DATA
};
