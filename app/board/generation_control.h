#pragma once
// GenerationControl: the operator's Start, Stop and single play turned into calls on
// the signal object (IUndula) and the board driver (IADCDevice).
//
// A synthesised waveform is planned and computed by the signal library into the
// sample buffer, which is then loaded and played (the computed path). A block of a
// loaded data file is converted and sent in chunks of 1024 samples, which then
// starts the output (the file path). A parameter change while the output runs with
// auto start on restarts it through timer 2; timer 3 watches a single play and
// releases the Start/Stop button when the board has finished; timer 99 shows the
// transfer progress and collects the finished transfer.
//
// The window never waits for the board or the library: the main thread plans,
// hands the board its settings and starts the computation, and the transfer thread
// does the rest (the library's wait, LoadSamples, StartOutput; see
// transfer_thread.h), for every kind. While a start is under way the Start/Stop
// button says so. A Stop, a restart or a new start meanwhile aborts it without
// waiting: the board is stopped again when the job has ended (if it had started it
// by then), and a start asked for meanwhile runs after that. Only the board change,
// a flash write and the end of the program wait for a job, since the driver must
// not be called after them. Never two jobs at once, never a stale buffer played.
//
// The realised values of the current parameters are planned on a second signal
// object (the planner) whenever a parameter changes, and shown at once: the same
// request and the same plan as a Start, without a driver call. While the preview
// is wanted (its window is shown), the planner also computes the codes of each
// plan in the background (PlanPreview); a change cancels that and starts anew.
//
// It owns no widgets: the window implements GenerationView and GenerationTimers,
// calls the handlers below from its controls and timers, and keeps BoardLink
// current. Main thread only, except what the transfer thread and the signal
// library's worker do (see transfer_thread.h, completion_copy.h).
//
// Lifetime: the request record and the sample buffer live here, and the signal
// library keeps their addresses, so Shutdown() (or the destructor) must run while
// the signal library and the driver are still loaded.

#include "app/board/completion_copy.h"
#include "app/board/generation_host.h"
#include "app/board/plan_preview.h"
#include "app/board/sample_buffer.h"
#include "app/board/signal_plan.h"
#include "app/board/transfer_thread.h"
#include "app/params/convert_samples.h"
#include "app/params/dialogs.h"
#include "app/params/error_report.h"
#include "app/params/parameter_model.h"
#include "app/params/settings.h"
#include "signal/iundula.h"

#include <chrono>
#include <cstdint>
#include <functional>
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

// What the preview of a synthesised signal shows.
enum class PreviewState {
    Off,        // not wanted, or the file type (its window shows the file)
    Computing,  // the picture of this plan is being computed (the last one, if any,
                // may be shown meanwhile)
    Ready,      // the picture of the current plan
    NoBoard,    // nothing to plan with: no board, or no planner
    Unplayable, // the board cannot play the parameters (or no memory for the codes)
    Overflow,   // the output would leave the voltage limits: Start refuses it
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

    // --- Handlers of the main window. ---
    // StartButtonClick: the Start/Stop action (also run by the range check and by
    // the board state display).
    void StartButtonClick();
    // ButtonHandClick: toggles single play; restarts when running with auto start.
    void ButtonHandClick();
    // The file settings were accepted after a load: starts when Start asked for it.
    void FileLoadAccepted();
    // Timers 2, 3, 9 and 99 fired.
    void OnTimer(int id);
    // ParameterModel::restartIfRunning: the realised values planned again; restart
    // when running with auto start.
    void RestartIfRunning();
    // Plans the current parameters on the planner and shows the realised values
    // (timer 11 does it once for any number of changes).
    void ShowPlannedValues();
    // The realised values planned again soon (timer 11).
    void SchedulePlan() { context_.timers.SetTimer(timer_id::Plan, timer_period::Plan); }
    // The last plan of the planner (for the preview and remote queries).
    const SignalPlan& LastPlan() const { return plan_; }

    // --- The preview of the planned signal ---
    // Wanted while the preview window is shown: each plan is then computed too.
    // Wanting it plans again soon; not wanting it cancels the planner and frees the
    // preview's memory.
    void SetPreviewWanted(bool wanted);
    bool PreviewWanted() const { return previewWanted_; }
    PreviewState PreviewStatus() const { return previewState_; }
    const PlanPreview& Preview() const { return preview_; }
    // Main thread: the preview's state or picture changed (set by its window).
    std::function<void()> previewChanged;

    void StartGeneration();
    void StopGeneration();
    // Timer 2: stop and start again after 160 ms; a new call restarts the period.
    void ScheduleRestart();

    // --- For the flash menu, the board state display and shut-down. ---
    // StopOutput unless the board is stopped already. A start under way is aborted
    // and the board stopped at once; should the job start it after all, it is
    // stopped again when the job has ended.
    void StopBoard();
    // The board was stopped by something else than the Start/Stop button (a flash
    // write): the button shows Start again, nothing is left to restart or watch.
    void ReleaseButton();
    // A running transfer: abort it, hide the progress bar, wait for it, kill the
    // progress timer and forget it.
    void AbortTransfer();
    // A start under way is waited for and collected, not aborted (the board is left
    // playing when the program closes).
    void CompleteStart();
    // The range check failed: releases the Start/Stop button when it is pressed,
    // kills timer 2 and shows "Owerflow".
    void ReportOverflow();
    // Window destruction: ends the transfer, cancels the signal object and forgets it.
    void Shutdown();

    bool Running() const { return running_; }
    // A start is under way: its job (computation, load, start) has not ended yet.
    bool Starting() const { return transfer_.Exists() && !stopPending_; }
    // A start was asked for and has not ended yet: waiting for the tuner's pause or
    // for a job to end, or its own job under way.
    bool StartUnderWay() const { return startWaitsForTuner_ || startPending_ || Starting(); }
    // No start, stop or transfer is under way (remote *OPC, tests).
    bool Idle() const { return !transfer_.Exists() && !startWaitsForTuner_; }
    bool BoardStopped() const { return boardStopped_; }
    bool StartAfterLoad() const { return startAfterLoad_; }
    bool TransferRunning() const { return transfer_.Exists(); }
    // No transfer runs: the board poll may run.
    bool TransferFinished() const { return transfer_.Finished(); }
    int32_t TransferProgress() const { return transfer_.Progress(); }
    bool TransferDone() const { return transfer_.Done(); }
    TransferJob TransferKind() const { return transfer_.Job(); }

    const board::SampleBuffer& Buffer() const { return buffer_; }
    int32_t PointCount() const { return pointCount_; }
    const UndulaRequest& Request() const { return request_.request; }
    const BoardSettings& LastSettings() const { return boardSettings_; }
    int32_t OffsetCode() const { return offsetCode_; }
    double RealisedOffset() const { return realisedOffset_; }
    const CompletionCopy& Completion() const { return completion_; }

private:
    void StartSteps();
    void Replay(IADCDevice& device);
    void ComputedPath(IADCDevice& device);
    void FilePath(IADCDevice& device);
    // Shows the progress bar for `maximum` steps and sets timer 99.
    void BeginProgress(int32_t maximum);
    void WatchSinglePlay();
    void ShowProgress();
    // Joins the job and takes over what it did: the board state always; for a job
    // not aborted its messages, realised values and watch; then a stop or a start
    // asked for while it ran.
    void Collect();
    void CollectComputed(const TransferOutcome& outcome);
    void CollectFile(const TransferOutcome& outcome);
    void CollectReplay(const TransferOutcome& outcome);
    // FreqRez, PerRez, DurRez, the output range and the realised offset, each
    // marked when it differs from the entered value.
    void ShowRealisedValues(double realisedOffset);
    void SetWatch();
    bool WatchWanted() const;
    void SetFace(bool running);
    // Within the tuner's pause after a stop: sets the pause timer for the rest of it
    // and returns true (the start runs when it fires).
    bool DeferForTuner();

    // Computes the plan just made for the preview, when it is wanted.
    void StartPreview();
    void SetPreviewState(PreviewState state);

    void ReportFailure(int line, int code, int textId);
    void ShowStartError(int32_t result);
    // "Error when generating a signal", and for a sweep or burst what would fit.
    std::string StartFailureText(const SignalPlan& plan) const;
    std::string Text(int id) const { return context_.texts ? context_.texts(id) : std::string(); }
    IADCDevice* Device() const { return context_.board.Device(); }

    GenerationContext context_;
    SignalRequest request_;     // the generating object keeps its address
    SignalRequest planRequest_; // the planner keeps its address
    SignalPlan plan_;
    SignalPlan startPlan_; // the plan of the last computed start
    PlanPreview preview_;
    PreviewState previewState_ = PreviewState::Off;
    bool previewWanted_ = false;
    float startClock_ = 0; // the board's clock of the computation under way
    board::SampleBuffer buffer_;
    int32_t pointCount_ = 0;
    BoardSettings boardSettings_{BoardSettingsType, sizeof(BoardSettings), 1, 0, 0, 0};
    int32_t offsetCode_ = 0;
    double realisedOffset_ = 0;
    CompletionCopy completion_;
    TransferThread transfer_;

    bool running_ = false;
    bool boardStopped_ = true;
    bool startAfterLoad_ = false;
    bool watchErrorShown_ = false;
    bool stopConfirmed_ = true; // the last StopGeneration had a StopOutput answer 1
    // The tuner's pause: the earliest time of the next start, and a start waiting for it.
    std::chrono::steady_clock::time_point tunerPauseEnd_{};
    bool startWaitsForTuner_ = false;
    // Asked for while a job ran, carried out when it has ended.
    bool stopPending_ = false;
    bool startPending_ = false;
};
