#pragma once
// GenerationControl: the operator's Start, Stop and single play turned into calls on
// the signal object (IUndula) and the board driver (IADCDevice).
//
// A synthesised waveform is planned and computed by the signal library into the
// sample buffer, which is then loaded and played (the computed path). A block of a
// loaded data file is converted and sent in chunks of 1024 samples, which then
// starts the output (the file path). A parameter change while the output runs with
// auto start restarts it through the restart timer (timer_id::Restart); the
// single-play watch (timer_id::SinglePlayWatch) releases the Start/Stop button when
// the board has finished; the progress timer (timer_id::Progress) shows the transfer
// progress and collects the finished transfer. The window routes each timer to the
// method named for it below.
//
// The window never waits for the board or the library: the main thread plans,
// hands the board its settings and starts the computation, and the transfer thread
// does the rest (the library's wait, LoadSamples, StartOutput; see
// transfer_thread.h), for every kind. While a start is under way the Start/Stop
// button says so. A Stop, a restart or a new start meanwhile aborts it without
// waiting. An aborted job starts nothing after it sees the abort, its results are
// not taken over, and the board is stopped again when it has ended (if it had
// started it by then); a start asked for meanwhile runs after that. Only the board
// change, a flash write and the end of the program wait for a job, since the driver
// must not be called after them. Never two jobs at once, never a stale buffer played.
//
// The output's state (OutputState) says what the operator asked for and what is
// under way; SetState is the one place that changes it, and Running(), Starting(),
// StartUnderWay(), Idle() and StartAfterLoad() are read from it. Transitions:
//
//   Stopped, Stopping --StartStop--> AwaitingFile (the data file is being loaded)
//                                    or a start (below)
//   a start: a job still under way -> it is aborted, Restarting; within the tuner's
//            pause -> AwaitingTuner; a job handed to the transfer thread -> Starting;
//            else (a failure, told) -> Playing; out of the voltage limits -> Stopped
//   AwaitingFile --FileLoadAccepted--> a start (a restart or a start once more waits)
//   AwaitingTuner --TunerPauseEnded--> a start
//   Starting --the job ended (or CompleteStart)--> Playing
//   Restarting --the job ended--> a start
//   Stopping --the job ended--> Stopped
//   Playing --Restart, with the tuner--> PausingForTuner (the old signal plays on)
//   PausingForTuner --TunerPauseEnded--> a stop, then a start without a second pause
//   Playing, Starting, Restarting, AwaitingTuner --Restart--> a stop (the pending
//            start dropped, the job aborted), then a start
//   any running state --StartStop--> Stopping while an aborted job is still ending,
//            else Stopped
//   any running state --the single-play watch sees the board idle, ReleaseButton-->
//            Stopped
//   Starting, Restarting --StopBoard--> Playing (the job aborted, nothing follows it)
//   Restarting --AbortTransfer--> Playing (the caller starts again if it wants)
//
// Whether the board was stopped since its last StartOutput (BoardStopped) is the
// board's side, not the output's state: a single play that ran out leaves the
// button released and the board not stopped, a start that failed before its job
// leaves the button pressed and the board stopped.
//
// The realised values of the current parameters and the preview are planned by
// ValuePlanner (value_planner.h), which this class owns: Planner().
//
// It owns no widgets: the window implements GenerationView and GenerationTimers,
// calls the methods below from its controls and timers, and keeps BoardLink
// current. Main thread only, except what the transfer thread and the signal
// library's worker do (see transfer_thread.h, completion_copy.h).
//
// Lifetime: the request record and the sample buffer live here, and the signal
// library keeps their addresses, so Shutdown() (or the destructor) must run while
// the signal library and the driver are still loaded.

#include "app/board/completion_copy.h"
#include "app/board/generation_host.h"
#include "app/board/sample_buffer.h"
#include "app/board/signal_plan.h"
#include "app/board/transfer_thread.h"
#include "app/board/value_planner.h"
#include "app/params/convert_samples.h"
#include "app/params/dialogs.h"
#include "app/params/error_report.h"
#include "app/params/parameter_model.h"
#include "app/params/settings.h"
#include "signal/iundula.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Everything generation control and the flash menu work with; the window owns it all.
struct GenerationContext {
    ParameterModel& model;
    const params::Settings& settings; // DACUseExt, DACStartMode, AutoStart, file layout
    const BoardLink& board;
    IUndula* signal; // the signal object; required
    params::Dialogs& dialogs;
    params::ErrorReport& report;
    TextLookup texts;
    GenerationView& view;
    GenerationTimers& timers;
    const std::vector<uint8_t>& fileData; // the loaded data file, as read
    IUndula* planner = nullptr; // the second signal object for the realised values; optional
};

// The output's state: what the operator asked for and what is under way. "On" is
// the Start/Stop toggle pressed (the button shows Stop).
enum class OutputState {
    Stopped,         // off: nothing asked for (a start stopped without a board found
                     // is not aborted: its job may still end, and is taken over)
    Stopping,        // off: an aborted job is still ending; the board is stopped again
                     // when it has (if the job had started it)
    AwaitingFile,    // on: Start asked for the data file first; the start runs when its
                     // load is accepted, nothing is started before
    AwaitingTuner,   // on: the start waits for the end of the tuner's pause after a stop
    PausingForTuner, // on: a restart waits for the tuner's pause while the board still
                     // plays the old signal; then the stop and the start follow at once
    Starting,        // on: the start's job runs (computation, load, StartOutput)
    Restarting,      // on: an aborted job is still ending; a start runs when it has
    Playing,         // on, nothing under way: the board plays what the last start gave
                     // it, or nothing when that start failed (the operator was told) or
                     // StopBoard stopped it (whose aborted job may still be ending)
};

// BoardSettings mode: continuous unless single play, with the external start and
// its edge (DACUseExt 0 or 2, DACStartMode 0 or 4).
int32_t BoardModeOf(bool singlePlay, int dacUseExt, int dacStartMode);
// The file layout of the settings Data16, NonSigned and NullBits.
FileSampleLayout FileLayoutOf(const params::Settings& settings);
// Tells the driver the load the model computes the levels for (ctl::LoadImpedance),
// so that a board that keeps records can state the volts at the load; a driver that
// does not know the code ignores it.
void TellLoadImpedance(IADCDevice& device, const ParameterModel& model);

class GenerationControl {
public:
    explicit GenerationControl(GenerationContext context);
    ~GenerationControl();
    GenerationControl(const GenerationControl&) = delete;
    GenerationControl& operator=(const GenerationControl&) = delete;

    // The sample buffer: board memory plus 1024 samples. False when it cannot be
    // had (the buffer is then empty). StartGeneration also grows it when needed.
    bool AllocateBuffer(int32_t memory);

    // --- The operator's commands ---
    // The Start/Stop action (the Start/Stop button; also run by the range check, by
    // the board state display and by remote control): stops a running output, else
    // starts it (asking for a data file first when the file type has none).
    void StartStop();
    // Toggles single play; restarts when running with auto start.
    void ToggleSinglePlay();
    // The file settings were accepted after a load: starts when Start asked for it.
    void FileLoadAccepted();
    // ParameterModel::restartIfRunning: the realised values planned again; restart
    // when running with auto start.
    void RestartIfRunning();
    // The restart timer (timer_id::Restart), 160 ms from now; a new call restarts
    // the period. The realised values are planned again soon.
    void ScheduleRestart();
    // A restart waits for its timer: what plays is older than the parameters.
    bool RestartPending() const { return restartPending_ && Running(); }
    // Starts the output with the current parameters (the toggle stays as it is):
    // after the end of a job still under way, after the tuner's pause, or now.
    // Nothing while Start waits for a data file.
    void StartGeneration();

    // --- The window's timers, each by what it does ---
    // The restart timer fired: stop and start again when the output runs.
    void Restart();
    // The single-play watch fired: releases the button when the board has finished.
    void WatchSinglePlay();
    // The progress timer fired, or the transfer thread told that its job ended:
    // shows the progress and collects the job when it has ended.
    void FollowTransfer();
    // The tuner's pause timer fired: a start waiting for it runs now.
    void TunerPauseEnded();

    // --- For the flash menu, the board state display and shut-down. ---
    // StopOutput unless the board is stopped already. A start under way is aborted
    // and the board stopped at once; should the job start it after all, it is
    // stopped again when the job has ended.
    void StopBoard();
    // The board was stopped by something else than the Start/Stop button (a flash
    // write): the button shows Start again, nothing is left to restart or watch.
    void ReleaseButton();
    // A running transfer: abort it, hide the progress bar, wait for it, kill the
    // progress timer and forget it. A start waiting for its end is dropped.
    void AbortTransfer();
    // A start under way is waited for and collected, not aborted (the board is left
    // playing when the program closes); a restart still waiting for its timer or the
    // tuner's pause is made first, so that the newest values play.
    void CompleteStart();
    // The range check failed: releases the Start/Stop button when it is pressed,
    // kills the restart timer and shows "Owerflow".
    void ReportOverflow();
    // Window destruction: ends the transfer, cancels the signal object and forgets it.
    void Shutdown();

    // --- State ---
    OutputState State() const { return state_; }
    // The Start/Stop toggle is on.
    bool Running() const;
    // A start's own job (computation, load, start) runs.
    bool Starting() const { return state_ == OutputState::Starting; }
    // A start was asked for and has not ended yet: waiting for the tuner's pause or
    // for an aborted job to end, or its own job under way.
    bool StartUnderWay() const;
    // No start, stop or transfer is under way (remote *OPC, tests).
    bool Idle() const {
        return !transfer_.Exists() && state_ != OutputState::AwaitingTuner &&
               state_ != OutputState::PausingForTuner;
    }
    // Start waits for the data file's load to be accepted.
    bool StartAfterLoad() const { return state_ == OutputState::AwaitingFile; }
    // StopOutput was issued after the last StartOutput (the board's side).
    bool BoardStopped() const { return boardStopped_; }
    bool TransferRunning() const { return transfer_.Exists(); }
    // No transfer runs: the board poll may run.
    bool TransferFinished() const { return transfer_.Finished(); }
    int32_t TransferProgress() const { return transfer_.Progress(); }
    bool TransferDone() const { return transfer_.Done(); }
    TransferJob TransferKind() const { return transfer_.Job(); }

    // The realised values and the preview.
    ValuePlanner& Planner() { return planner_; }
    const ValuePlanner& Planner() const { return planner_; }

    const board::SampleBuffer& Buffer() const { return buffer_; }
    int32_t PointCount() const { return pointCount_; }
    const UndulaRequest& Request() const { return request_.request; }
    const BoardSettings& LastSettings() const { return boardSettings_; }
    int32_t OffsetCode() const { return offsetCode_; }
    double RealisedOffset() const { return realisedOffset_; }
    const CompletionCopy& Completion() const { return completion_; }

private:
    // The one place that changes the output's state. When the toggle changes, the
    // button's face follows and flash Write is enabled while the output is off.
    void SetState(OutputState next);
    // Stopped, or Stopping while an aborted job is still ending.
    OutputState OffState() const;
    // A job that has not ended yet is asked to end without starting the board, and
    // the library's computation it may wait for is cancelled.
    void AbortJob();
    // A job that was aborted before it ended is under way or waits to be collected.
    bool AbortedJob() const { return transfer_.Exists() && transfer_.AbortAsked(); }
    // StopOutput unless the board is stopped already (or there is no driver); its
    // result, 0 when it was not called.
    int32_t StopBoardOutput();

    void StopGeneration();
    void StartSteps();
    void Replay(IADCDevice& device);
    void ComputedPath(IADCDevice& device);
    void FilePath(IADCDevice& device);
    // Shows the progress bar for `maximum` steps and sets the progress timer.
    void BeginProgress(int32_t maximum);
    // Joins the job and takes over what it did: the board state always; for a job
    // not aborted its messages, realised values and watch; then the state follows
    // (a start asked for while it ran runs now).
    void Collect();
    void CollectComputed(const TransferOutcome& outcome);
    void CollectFile(const TransferOutcome& outcome);
    void CollectReplay(const TransferOutcome& outcome);
    void SetWatch();
    bool WatchWanted() const;
    void SetFace(bool running);
    // Within the tuner's pause after a stop: sets the pause timer for the rest of it
    // and returns true (the start runs when it fires).
    bool DeferForTuner();

    void ReportFailure(int line, int code, int textId);
    void ShowStartError(int32_t result);
    // "Error when generating a signal", and for a sweep or burst what would fit.
    std::string StartFailureText(const SignalPlan& plan) const;
    std::string Text(int id) const { return context_.texts ? context_.texts(id) : std::string(); }
    IADCDevice* Device() const { return context_.board.Device(); }

    GenerationContext context_;
    SignalRequest request_; // the generating object keeps its address
    SignalPlan startPlan_;  // the plan of the last computed start
    float startClock_ = 0;  // the board's clock of the computation under way
    board::SampleBuffer buffer_;
    int32_t pointCount_ = 0;
    BoardSettings boardSettings_{BoardSettingsType, sizeof(BoardSettings), 1, 0, 0, 0};
    int32_t offsetCode_ = 0;
    double realisedOffset_ = 0;
    CompletionCopy completion_;
    TransferThread transfer_;
    ValuePlanner planner_;

    OutputState state_ = OutputState::Stopped;
    bool boardStopped_ = true;
    bool watchErrorShown_ = false;
    bool restartPending_ = false; // the restart timer is set
    bool stopConfirmed_ = true;   // the last StopGeneration had a StopOutput answer 1
    // The tuner's pause: the earliest time of the next start.
    std::chrono::steady_clock::time_point tunerPauseEnd_{};
};
