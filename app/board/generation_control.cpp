#include "app/board/generation_control.h"

#include "app/board/generation_texts.h"
#include "app/params/file_conversion.h"
#include "app/params/sweep_burst_text.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <new>
#include <utility>

namespace {

// The larger of |off + a| and |off - a|.
double PeakOf(double off, double a) {
    const double plus = std::fabs(off + a);
    const double minus = std::fabs(off - a);
    return minus <= plus ? plus : minus;
}

// With the tuner present, the board is started again no sooner than this after a
// stop (the tuner timer, timer_id::Tuner, killed).
constexpr std::chrono::milliseconds kTunerPause{timer_period::TunerPause};

} // namespace

int32_t BoardModeOf(bool singlePlay, int dacUseExt, int dacStartMode) {
    return (singlePlay ? ModeSinglePlay : ModeContinuous) | dacUseExt | dacStartMode;
}

FileSampleLayout FileLayoutOf(const params::Settings& settings) {
    return FileSampleLayout{settings.data16, settings.nonSigned, settings.nullBits};
}

void TellLoadImpedance(IADCDevice& device, const ParameterModel& model) {
    // As FullScaleOf reads the setting: a load that is not a number or is negative
    // counts as 50 ohms.
    const double rLoad = model.Settings().rLoad;
    double ohms = rLoad >= 0 ? rLoad : 50.0;
    device.Control(ctl::LoadImpedance, &ohms);
}

GenerationControl::GenerationControl(GenerationContext context)
    : context_(std::move(context)), planner_(context_.model, context_.board, context_.planner,
                                             context_.view, context_.timers, context_.texts) {
    // The end of a job is told to the main thread at once (the progress timer would
    // see it only at its next tick).
    transfer_.ended = [&timers = context_.timers] { timers.Wake(timer_id::Progress); };
}

GenerationControl::~GenerationControl() {
    // The library must not copy into the buffer once it is gone, and the job must
    // not wait for a computation that nobody ends. (The planner is cancelled by its
    // own destructor.)
    AbortJob();
    transfer_.Join();
}

// --- The output's state ---

void GenerationControl::SetState(OutputState next) {
    const bool wasRunning = Running();
    state_ = next;
    if (Running() == wasRunning) {
        return;
    }
    SetFace(Running());
    context_.view.SetFlashWriteEnabled(!Running());
}

OutputState GenerationControl::OffState() const {
    return AbortedJob() ? OutputState::Stopping : OutputState::Stopped;
}

bool GenerationControl::Running() const {
    switch (state_) {
    case OutputState::Stopped:
    case OutputState::Stopping:
        return false;
    case OutputState::AwaitingFile:
    case OutputState::AwaitingTuner:
    case OutputState::PausingForTuner:
    case OutputState::Starting:
    case OutputState::Restarting:
    case OutputState::Playing:
        return true;
    }
    return false;
}

bool GenerationControl::StartUnderWay() const {
    return state_ == OutputState::AwaitingTuner || state_ == OutputState::PausingForTuner ||
           state_ == OutputState::Restarting || state_ == OutputState::Starting;
}

void GenerationControl::AbortJob() {
    if (transfer_.Exists() && !transfer_.Done()) {
        transfer_.Abort();
    }
    if (context_.signal != nullptr) {
        context_.signal->Cancel(); // ends the job's wait for the library
    }
}

int32_t GenerationControl::StopBoardOutput() {
    IADCDevice* device = Device();
    if (boardStopped_ || device == nullptr) {
        return 0;
    }
    boardStopped_ = true;
    return device->StopOutput();
}

// ---

bool GenerationControl::AllocateBuffer(int32_t memory) {
    if (context_.signal != nullptr) {
        context_.signal->Cancel(); // no computation may copy into the old buffer
    }
    pointCount_ = 0;
    return buffer_.Allocate(static_cast<std::size_t>(std::max(memory, 0)) + kTransferChunk);
}

void GenerationControl::SetFace(bool running) {
    context_.view.SetStartButton(running ? StartFace::Stop : StartFace::Start,
                                 Text(running ? gen_text::Stop : gen_text::Start));
}

void GenerationControl::StartStop() {
    bool waitForFile = false;
    const SignalParameters& p = context_.model.Params();
    if (!Running() && p.type == signal_type::File && !p.fileLoaded) {
        const auto answer =
            context_.dialogs.Ask(Text(gen_text::AskLoadFile), Text(gen_text::Attention),
                                 params::DialogButtons::YesNo, params::DialogIcon::Question);
        if (answer != params::DialogAnswer::Yes) {
            return;
        }
        switch (context_.view.RunFileLoad()) {
        case FileLoadResult::None:
            return;
        case FileLoadResult::Pending:
            waitForFile = true;
            break;
        case FileLoadResult::Loaded:
            if (!p.fileLoaded) {
                return;
            }
            break;
        }
    }

    if (Running()) {
        SetState(OffState());
        if (context_.board.Found()) {
            StopGeneration();
            // The button is released either way; the operator must not take a board
            // that did not confirm the stop for a silent one.
            if (!stopConfirmed_) {
                context_.dialogs.Warn(Text(gen_text::StopUnconfirmed), Text(gen_text::Error));
            }
        }
        return;
    }

    context_.view.RefreshBoardState();
    if (!context_.view.StartButtonEnabled()) {
        return;
    }
    if (waitForFile) {
        SetState(OutputState::AwaitingFile);
        return;
    }
    SetState(OutputState::Playing);
    StartGeneration();
}

void GenerationControl::ToggleSinglePlay() {
    SignalParameters& p = context_.model.Params();
    p.playLoop = !p.playLoop;
    RestartIfRunning(); // a single play plans its own layout
}

void GenerationControl::FileLoadAccepted() {
    if (state_ != OutputState::AwaitingFile) {
        return;
    }
    SetState(OutputState::Playing);
    StartGeneration();
}

void GenerationControl::RestartIfRunning() {
    planner_.SchedulePlan();
    if (Running() && context_.settings.autoStart) {
        ScheduleRestart();
    }
}

void GenerationControl::ScheduleRestart() {
    planner_.SchedulePlan();
    context_.timers.KillTimer(timer_id::Restart);
    context_.timers.SetTimer(timer_id::Restart, timer_period::Restart);
    restartPending_ = true;
}

void GenerationControl::Restart() {
    context_.timers.KillTimer(timer_id::Restart);
    restartPending_ = false;
    // A restart is for a running output (the single-play watch may have released
    // the button since the change); before the data file is in nothing plays.
    if (!Running() || state_ == OutputState::AwaitingFile ||
        state_ == OutputState::PausingForTuner) {
        return;
    }
    // With the tuner, the pause comes before the stop: the board plays the old signal
    // until the new one starts, as a restart without the tuner does.
    if (state_ == OutputState::Playing && context_.board.TunerPresent()) {
        SetState(OutputState::PausingForTuner);
        context_.timers.KillTimer(timer_id::TunerPause);
        context_.timers.SetTimer(timer_id::TunerPause, timer_period::TunerPause);
        return;
    }
    StopGeneration();
    StartGeneration();
}

void GenerationControl::TunerPauseEnded() {
    context_.timers.KillTimer(timer_id::TunerPause);
    tunerPauseEnd_ = {};
    if (state_ == OutputState::AwaitingTuner) {
        SetState(OutputState::Playing);
        StartGeneration();
    } else if (state_ == OutputState::PausingForTuner) {
        SetState(OutputState::Playing);
        StopGeneration();
        tunerPauseEnd_ = {}; // the pause was before this stop
        StartGeneration();
    }
}

bool GenerationControl::DeferForTuner() {
    const auto now = std::chrono::steady_clock::now();
    if (!context_.board.TunerPresent() || now >= tunerPauseEnd_) {
        return false;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(tunerPauseEnd_ - now).count();
    context_.timers.KillTimer(timer_id::TunerPause);
    context_.timers.SetTimer(timer_id::TunerPause, static_cast<int>(std::max<long long>(left, 1)));
    return true;
}

std::string GenerationControl::StartFailureText(const SignalPlan& plan) const {
    const std::string fit =
        SweepBurstFitText(SweepBurstPlanOf(plan, 0), [this](int id) { return Text(id); });
    return fit.empty() ? Text(gen_text::GenerateError) : Text(gen_text::GenerateError) + "\n" + fit;
}

void GenerationControl::ReportFailure(int line, int code, int textId) {
    context_.report.SetLocation(line, code, kGenerationUnit);
    context_.report.ShowError(Text(textId), Text(gen_text::Error));
}

void GenerationControl::ShowStartError(int32_t result) {
    context_.dialogs.Warn(Text(gen_text::StartError) + " : " + std::to_string(result), "");
}

void GenerationControl::ReportOverflow() {
    // Only a pressed button is released: the action would otherwise start.
    if (Running()) {
        StartStop();
    }
    context_.timers.KillTimer(timer_id::Restart);
    restartPending_ = false;
    context_.dialogs.Inform(Text(gen_text::Overflow), "", params::DialogIcon::None);
}

void GenerationControl::StartGeneration() {
    // Only for a running output; a start waiting for its data file runs when the
    // file's load is accepted.
    if (!Running() || state_ == OutputState::AwaitingFile) {
        return;
    }
    // A job still under way is aborted and the start waits for its end, where the
    // board's state is taken over first (never two jobs at once).
    if (transfer_.Exists() && !transfer_.Done()) {
        AbortJob();
        SetState(OutputState::Restarting);
        return;
    }
    // The tuner's pause after a stop runs on a timer: the window never waits for it.
    if (DeferForTuner()) {
        SetState(OutputState::AwaitingTuner);
        return;
    }
    // The start is made now: Starting once its job is handed to the transfer
    // thread; a start that fails before stays Playing (the failure is told), one out
    // of the voltage limits releases the button.
    SetState(OutputState::Playing);
    try {
        StartSteps();
    } catch (const std::exception&) {
        ReportFailure(__LINE__, gen_code::Output, gen_text::Exception);
    } catch (...) {
        ReportFailure(__LINE__, gen_code::Output, gen_text::Exception);
    }
}

void GenerationControl::StartSteps() {
    SignalParameters& p = context_.model.Params();
    const BoardLink& board = context_.board;
    if (context_.signal == nullptr) {
        ReportFailure(__LINE__, gen_code::Output, gen_text::UnknownError);
        return;
    }
    IUndula& signal = *context_.signal;

    signal.Cancel();
    AbortTransfer(); // a job that has ended: collected here

    if (!p.withinVoltageLimits) {
        ReportOverflow();
        return;
    }
    context_.timers.KillTimer(timer_id::Restart);
    restartPending_ = false;

    IADCDevice* device = Device();
    // Single play of what the board holds already.
    if (p.playLoop && !p.recomputeNeeded && device != nullptr && board.Opened() && board.Found()) {
        Replay(*device);
        return;
    }
    StopBoardOutput();
    if (!board.Opened() || device == nullptr) {
        ReportFailure(__LINE__, gen_code::Output, gen_text::UnknownError);
        return;
    }
    if (!board.Found()) {
        context_.dialogs.Warn(Text(gen_text::NoBoard), Text(gen_text::Error));
        return;
    }
    if (p.type == signal_type::File && !p.fileLoaded) {
        return;
    }

    if (p.type == signal_type::File) {
        request_ = SignalRequest{};
        request_.request.kind = SignalTypeOf(p.type).waveformCode;
        p.attenuator =
            context_.model.SelectAttenuator(PeakOf(context_.model.Offset(), p.amplitude));
        signal.Cancel();
        FilePath(*device);
    } else {
        signal.Cancel();
        ComputedPath(*device);
    }
}

void GenerationControl::Replay(IADCDevice& device) {
    transfer_.BeginReplay(device);
    SetState(OutputState::Starting);
}

bool GenerationControl::WatchWanted() const {
    return context_.model.Params().playLoop && context_.settings.dacUseExt == 0;
}

void GenerationControl::SetWatch() {
    context_.timers.SetTimer(timer_id::SinglePlayWatch, timer_period::SinglePlayWatch);
}

void GenerationControl::BeginProgress(int32_t maximum) {
    context_.view.ShowProgress(true);
    context_.view.SetProgressRange(maximum);
    context_.view.SetProgressPosition(0);
    context_.timers.KillTimer(timer_id::Progress);
    context_.timers.SetTimer(timer_id::Progress, timer_period::Progress);
}

void GenerationControl::ComputedPath(IADCDevice& device) {
    ParameterModel& model = context_.model;
    SignalParameters& p = model.Params();
    const BoardTables board = context_.board.Tables();
    IUndula& signal = *context_.signal;

    // Stage, amplitude code and realised amplitude; the offset at the same stage.
    request_ = MakeSignalRequest(model);
    const int stage = request_.stage;
    offsetCode_ = request_.offsetCode;
    realisedOffset_ = request_.realisedOffset;
    context_.view.SetRealisedOffset(
        realisedOffset_, model.DeviationHint(model.Offset(), realisedOffset_, Text(text_id::Volt)));

    const std::size_t wanted = static_cast<std::size_t>(std::max(board.memory, 0)) + kTransferChunk;
    if (buffer_.size() < wanted && !buffer_.Allocate(wanted)) {
        ReportFailure(__LINE__, gen_code::Output, gen_text::UnknownError);
        return;
    }
    request_.request.samples = buffer_.data();

    const SignalPlan plan = PlanSignal(signal, request_, board);
    startPlan_ = plan;
    switch (plan.step) {
    case PlanStep::Planned:
        break;
    case PlanStep::PrepareFailed:
        // Nothing plays (the board was stopped above): the face says so.
        model.ShowNotPlayable();
        p.sweepBurstPlan = SweepBurstPlanOf(plan, 0);
        p.shapePlan = ShapePlanOf(plan, 0);
        p.modulationPlan = ModulationPlanOf(plan, 0);
        context_.view.ShowSweepBurstPlan(p.sweepBurstPlan);
        ReleaseButton();
        context_.dialogs.Warn(StartFailureText(plan), Text(gen_text::Error));
        return;
    case PlanStep::QueryFailed:
    case PlanStep::ClockFailed:
        ReportFailure(__LINE__, gen_code::Output, gen_text::UnknownError);
        return;
    }
    const int32_t points = plan.points;
    boardSettings_ = BoardSettings{
        BoardSettingsType,
        static_cast<int32_t>(sizeof(BoardSettings)),
        BoardModeOf(p.playLoop, context_.settings.dacUseExt, context_.settings.dacStartMode),
        plan.clock,
        stage,
        p.filter ? 1 : 0};
    int32_t useSynthesiser = p.quality == QualitySynthesiser ? 1 : 0;
    device.Control(ctl::UseSynthesiser, &useSynthesiser);
    TellLoadImpedance(device, context_.model);
    float boardClock = 0;
    if (device.ApplySettings(1, &boardSettings_, &boardClock) < 1) {
        ReportFailure(__LINE__, gen_code::Output, gen_text::UnknownError);
        return;
    }

    if (points < 0 || static_cast<std::size_t>(points) > buffer_.size()) {
        ReportFailure(__LINE__, gen_code::Output, gen_text::UnknownError);
        return;
    }
    request_.request.sampleCount = points;
    // The codes are as wide as the board's converter.
    if (signal.Start(&request_.request, offsetCode_, model.Scale().codeBits, request_.phase,
                     &CompletionCopy::Completion, &completion_, 0) < 1) {
        ReportFailure(__LINE__, gen_code::Output, gen_text::UnknownError);
        return;
    }
    pointCount_ = points;
    startClock_ = boardClock;
    // What is computed now is what the parameters are now: a change from here on
    // asks for a new computation.
    p.recomputeNeeded = false;

    // The wait for the library, the load and the start run on the transfer thread.
    BeginProgress(kComputedPhases);
    context_.view.SetStartButton(StartFace::Stop, Text(gen_text::Starting));
    transfer_.BeginComputed(device, signal, boardSettings_, buffer_.data(), points);
    SetState(OutputState::Starting);
}

void GenerationControl::FilePath(IADCDevice& device) {
    ParameterModel& model = context_.model;
    SignalParameters& p = model.Params();
    const FileSampleLayout layout = FileLayoutOf(context_.settings);

    if (context_.board.Tables().synthesiser) {
        p.quality = QualitySynthesiser;
    }
    boardSettings_ = BoardSettings{
        BoardSettingsType,
        static_cast<int32_t>(sizeof(BoardSettings)),
        BoardModeOf(p.playLoop, context_.settings.dacUseExt, context_.settings.dacStartMode),
        p.sampleClock,
        p.fileAttenuator,
        p.filter ? 1 : 0};
    int32_t useSynthesiser = p.quality == QualitySynthesiser ? 1 : 0;
    device.Control(ctl::UseSynthesiser, &useSynthesiser);
    TellLoadImpedance(device, context_.model);
    float boardClock = 0;
    if (device.ApplySettings(1, &boardSettings_, &boardClock) < 1) {
        ReportFailure(__LINE__, gen_code::Output, gen_text::UnknownError);
        return;
    }

    std::vector<int16_t> block = ConvertFileBlock(context_.fileData, p.blockStart, p.blockSize,
                                                  FileConversionOf(model, layout), false);
    if (block.empty()) {
        return; // the block lies outside the loaded data
    }
    const auto count = static_cast<int32_t>(block.size());

    BeginProgress(count);
    pointCount_ = count;
    context_.view.SetStartButton(StartFace::Stop, Text(gen_text::Starting));
    transfer_.Begin(device, OutputFormat(layout), std::move(block), &completion_);
    SetState(OutputState::Starting);

    if (WatchWanted()) {
        SetWatch();
    }
    p.recomputeNeeded = false;
}

void GenerationControl::StopGeneration() {
    // A start under way, or waiting for the tuner's pause or for a job's end, is
    // dropped: this stop supersedes it.
    if (state_ == OutputState::Starting || state_ == OutputState::AwaitingTuner ||
        state_ == OutputState::PausingForTuner || state_ == OutputState::Restarting) {
        SetState(OutputState::Playing);
    }
    context_.timers.KillTimer(timer_id::TunerPause);
    if (context_.board.TunerPresent()) {
        context_.timers.KillTimer(timer_id::Tuner);
        tunerPauseEnd_ = std::chrono::steady_clock::now() + kTunerPause;
    }
    // A stopped output has no single play to watch; a start sets the watch again
    // when it plays once.
    context_.timers.KillTimer(timer_id::SinglePlayWatch);
    AbortJob();
    IADCDevice* device = Device();
    // One confirmed StopOutput is enough; a board that answers none may still play.
    bool confirmed = device == nullptr;
    if (device != nullptr) {
        confirmed = device->StopOutput() == 1;
    }
    if (transfer_.Exists()) {
        context_.view.ShowProgress(false);
        if (transfer_.Done()) {
            Collect();
        } else if (!Running()) {
            // No wait: the job ends soon (it was aborted and its computation
            // cancelled); when it has, the board is stopped again if the job had
            // started it meanwhile.
            SetState(OutputState::Stopping);
        }
    }
    confirmed = StopBoardOutput() == 1 || confirmed;
    stopConfirmed_ = confirmed;
    context_.model.Params().recomputeNeeded = true;
}

void GenerationControl::ReleaseButton() {
    if (!Running()) {
        return;
    }
    SetState(OffState());
    context_.timers.KillTimer(timer_id::Restart);
    restartPending_ = false;
    context_.timers.KillTimer(timer_id::SinglePlayWatch);
}

void GenerationControl::StopBoard() {
    if (transfer_.Exists() && transfer_.Done()) {
        // A job that has ended but was not collected yet: its board state first.
        context_.view.ShowProgress(false);
        Collect();
    }
    // The start under way, or waiting for an aborted job, is dropped.
    if (state_ == OutputState::Starting || state_ == OutputState::Restarting) {
        SetState(OutputState::Playing);
    }
    if (transfer_.Exists() && !transfer_.AbortAsked()) {
        AbortJob();
        boardStopped_ = false; // the job may be starting it: stop it now, and again at the end
    }
    StopBoardOutput();
}

void GenerationControl::CompleteStart() {
    // A restart still waiting (for its timer or the tuner's pause) is made now: the
    // board goes on playing the newest values, not the old ones, nor nothing.
    const bool restartWaits = restartPending_ || state_ == OutputState::PausingForTuner ||
                              state_ == OutputState::AwaitingTuner;
    if (Running() && restartWaits) {
        context_.timers.KillTimer(timer_id::Restart);
        context_.timers.KillTimer(timer_id::TunerPause);
        restartPending_ = false;
        if (state_ != OutputState::AwaitingTuner) {
            SetState(OutputState::Playing);
            StopGeneration();
        }
        SetState(OutputState::Playing);
        tunerPauseEnd_ = {}; // the program ends: the start is not put off
        StartGeneration();
    }
    if (!transfer_.Exists() || transfer_.AbortAsked()) {
        return;
    }
    Collect(); // joins without aborting
}

void GenerationControl::AbortTransfer() {
    if (!transfer_.Exists()) {
        return;
    }
    if (!transfer_.Done()) {
        AbortJob();
    }
    context_.view.ShowProgress(false);
    // A start asked for while the job ran is the caller's to make again.
    if (state_ == OutputState::Restarting) {
        SetState(OutputState::Playing);
    }
    Collect();
}

void GenerationControl::FollowTransfer() {
    context_.view.SetProgressPosition(transfer_.Progress());
    if (!transfer_.Exists()) {
        context_.timers.KillTimer(timer_id::Progress);
        return;
    }
    if (transfer_.Done()) {
        context_.view.ShowProgress(false);
        Collect();
    }
}

void GenerationControl::Collect() {
    const bool aborted = transfer_.AbortAsked();
    const TransferOutcome outcome = transfer_.Join();
    context_.timers.KillTimer(timer_id::Progress);
    if (outcome.startAttempted) {
        boardStopped_ = false; // the board was started (perhaps after a stop)
    }
    // The state follows the job's end before any message: a box lets the timers run.
    const bool startFollows = state_ == OutputState::Restarting;
    switch (state_) {
    case OutputState::Starting:
    case OutputState::Restarting:
        SetState(OutputState::Playing);
        break;
    case OutputState::Stopping:
        SetState(OutputState::Stopped);
        break;
    default:
        break;
    }
    if (aborted) {
        // Whatever the job started is stopped now. What it was to load may not be on
        // the board whole: a single play computes and loads it again.
        StopBoardOutput();
        if (outcome.job != TransferJob::Replay) {
            context_.model.Params().recomputeNeeded = true;
        }
    } else {
        switch (outcome.job) {
        case TransferJob::Computed:
            CollectComputed(outcome);
            break;
        case TransferJob::FileBlock:
            CollectFile(outcome);
            break;
        case TransferJob::Replay:
            CollectReplay(outcome);
            break;
        case TransferJob::None:
            break;
        }
    }
    if (Running() && !transfer_.Exists()) {
        SetFace(true); // "Stop" again instead of "Starting..."
    }
    if (startFollows && state_ == OutputState::Playing && !transfer_.Exists()) {
        StartGeneration();
    }
}

void GenerationControl::CollectComputed(const TransferOutcome& outcome) {
    ParameterModel& model = context_.model;
    SignalParameters& p = model.Params();
    IUndula& signal = *context_.signal;
    signal.Query(QueryPointsPerPeriod, &startPlan_.perPeriod);
    p.realisedFrequency = RealisedFrequency(startClock_, startPlan_);
    p.sweepBurstPlan = SweepBurstPlanOf(startPlan_, startClock_);
    p.shapePlan = ShapePlanOf(startPlan_, startClock_);
    p.modulationPlan = ModulationPlanOf(startPlan_, startClock_);
    context_.view.ShowSweepBurstPlan(p.sweepBurstPlan);
    p.realisedDuration = request_.request.duration;
    ShowRealisedValues(model, context_.view, context_.texts, realisedOffset_);

    // A buffer that did not reach the board is not played, and the operator is
    // told; the next start loads it again.
    if (outcome.sendException || outcome.sendResult < 1) {
        p.recomputeNeeded = true;
        ShowStartError(outcome.sendResult);
        return;
    }
    if (outcome.startResult != 1) {
        ShowStartError(outcome.startResult);
        return;
    }
    if (WatchWanted()) {
        SetWatch();
    }
}

void GenerationControl::CollectFile(const TransferOutcome& outcome) {
    if (outcome.startAttempted && outcome.startResult == 1 && context_.board.TunerPresent()) {
        context_.timers.SetTimer(timer_id::Tuner, timer_period::Tuner);
    }
    if (outcome.sendException || outcome.sendResult < 1) {
        context_.model.Params().recomputeNeeded = true; // the block must be sent again
    }
    // The watch runs again from the start of the play.
    context_.timers.KillTimer(timer_id::SinglePlayWatch);
    if (WatchWanted()) {
        SetWatch();
    }
    // Messages last: a message box lets the timers run.
    if (outcome.sendException) {
        ReportFailure(__LINE__, gen_code::Transfer, gen_text::TransferError);
    } else if (outcome.sendResult < 1) {
        ShowStartError(outcome.sendResult);
    } else if (outcome.startAttempted && outcome.startResult != 1) {
        ShowStartError(outcome.startResult);
    }
}

void GenerationControl::CollectReplay(const TransferOutcome& outcome) {
    context_.timers.KillTimer(timer_id::SinglePlayWatch);
    SetWatch();
    if (outcome.startResult != 1) {
        std::string text = gen_literal::ReplayError;
        text.replace(text.find("%d"), 2, std::to_string(outcome.startResult));
        context_.dialogs.Inform(text, gen_literal::ReplayCaption, params::DialogIcon::None);
    }
}

void GenerationControl::WatchSinglePlay() {
    context_.view.SetFlashWriteEnabled(true);
    IADCDevice* device = Device();
    if (device == nullptr) {
        return;
    }
    int32_t playing = 0;
    if (device->Control(ctl::Playing, &playing) != 1) {
        // One box per run of failures: the watch ticks every 10 ms.
        if (!watchErrorShown_) {
            watchErrorShown_ = true;
            context_.dialogs.Inform(Text(gen_text::Error), Text(gen_text::Error),
                                    params::DialogIcon::None);
        }
        return;
    }
    watchErrorShown_ = false;
    // While the block is still being sent the board has not started yet.
    if (transfer_.Exists()) {
        return;
    }
    if (playing == 0 && context_.timers.IsTimerSet(timer_id::SinglePlayWatch)) {
        context_.timers.KillTimer(timer_id::SinglePlayWatch);
        SetState(OutputState::Stopped);
    }
}

void GenerationControl::Shutdown() {
    AbortTransfer();
    if (context_.signal != nullptr) {
        context_.signal->Cancel();
        context_.signal = nullptr;
    }
    planner_.Shutdown();
}
