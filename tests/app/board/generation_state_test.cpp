// The output's state machine, event by event: after each event, the state, the
// caption of the Start/Stop button, and the driver calls that changed the board
// (ApplySettings, LoadSamples, StartOutput, StopOutput) since the event. Jobs are held
// at the gate in front of LoadSamples, so that an event can come while one runs;
// "end job" lets the job under way run to its end and collects it.

#include "tests/app/board/generation_rig.h"

#include <string>
#include <vector>

namespace gentest {
namespace {

using params::DialogAnswer;

enum class Event {
    Press,          // the Start/Stop action
    Restart,        // the restart timer fired
    Trigger,        // a start once more (remote control's trigger)
    EndJob,         // the job under way ends and is collected
    TunerPauseEnds, // the tuner's pause timer fired
    FileAccepted,   // a data file loaded and its settings accepted
    StopBoard,      // the board stopped under the output (a flash write, leaving)
    Release,        // the button released after that
    Complete,       // leaving with the board playing: the start is let finish
    WatchRunsOut,   // the single-play watch until the board has played once
};

struct Step {
    Event event;
    OutputState state;
    const char* caption;
    const char* calls; // the board's calls since the event, in order
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    bool tuner = false;
    bool singlePlay = false;
    bool fileQuestion = false; // the file type without a file, answered Yes
};

// The board's calls since journal entry `from`, as short words.
std::string Calls(const Rig& rig, size_t from) {
    std::string calls;
    const auto journal = rig.Journal();
    for (size_t i = from; i < journal.size(); ++i) {
        const std::string& operation = journal[i].operation;
        const char* word = operation == "ApplySettings" ? "apply"
                           : operation == "LoadSamples" ? "load"
                           : operation == "StartOutput" ? "start"
                           : operation == "StopOutput"  ? "stop"
                                                        : nullptr;
        if (word != nullptr) {
            calls += (calls.empty() ? "" : " ") + std::string(word);
        }
    }
    return calls;
}

// A job the event began is let go as far as the journal is certain: a computed or
// file job to the gate of its first LoadSamples, a replay to its end.
::testing::AssertionResult HoldNewJob(Rig& rig, bool jobBefore, int loadsBefore) {
    GenerationControl& control = *rig.control;
    if (jobBefore || !control.Starting()) {
        return ::testing::AssertionSuccess();
    }
    if (control.TransferKind() == TransferJob::Replay) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!control.TransferDone()) {
            if (std::chrono::steady_clock::now() > end) {
                return ::testing::AssertionFailure() << "the replay did not end";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ::testing::AssertionSuccess();
    }
    if (!rig.gate->WaitForLoads(loadsBefore + 1)) {
        return ::testing::AssertionFailure() << "the job did not reach LoadSamples";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Apply(Rig& rig, Event event) {
    GenerationControl& control = *rig.control;
    const bool jobBefore = control.Starting();
    const int loadsBefore = rig.gate->LoadsEntered();
    switch (event) {
    case Event::Press:
        control.StartStop();
        break;
    case Event::Restart:
        control.Restart();
        break;
    case Event::Trigger:
        control.StartGeneration();
        break;
    case Event::EndJob: {
        rig.gate->Open();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!control.TransferDone()) {
            if (std::chrono::steady_clock::now() > end) {
                return ::testing::AssertionFailure() << "the job did not end";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        rig.gate->Close();
        const int loads = rig.gate->LoadsEntered();
        control.FollowTransfer();
        return HoldNewJob(rig, false, loads);
    }
    case Event::TunerPauseEnds:
        control.TunerPauseEnded();
        break;
    case Event::FileAccepted:
        rig.LoadFile(Bytes(RampWords(2000)), 0, 1500, 1e6);
        control.FileLoadAccepted();
        break;
    case Event::StopBoard:
        control.StopBoard();
        break;
    case Event::Release:
        control.ReleaseButton();
        break;
    case Event::Complete:
        rig.gate->Open();
        control.CompleteStart();
        rig.gate->Close();
        break;
    case Event::WatchRunsOut:
        if (!rig.WatchUntilReleased()) {
            return ::testing::AssertionFailure() << "the watch did not release the button";
        }
        break;
    }
    return HoldNewJob(rig, jobBefore, loadsBefore);
}

class Transitions : public testing::TestWithParam<Scenario> {};

TEST_P(Transitions, StateCaptionAndBoardCallsAfterEachEvent) {
    const Scenario& scenario = GetParam();
    Rig rig(Gated());
    rig.board.tunerPresent = scenario.tuner;
    if (scenario.fileQuestion) {
        rig.model.SelectType(signal_type::File);
        rig.dialogs.ScriptAnswer(DialogAnswer::Yes);
        rig.view.fileLoad = [] { return FileLoadResult::Pending; };
    } else {
        rig.Synthesised(signal_type::Sine, 1000, 2.0, 0.0, polarity::Bipolar);
    }
    rig.model.Params().playLoop = scenario.singlePlay;
    rig.gate->Close();
    // However the steps end, no job is left held when the rig goes.
    struct OpenAtEnd {
        GatedDevice& gate;
        ~OpenAtEnd() { gate.Open(); }
    } openAtEnd{*rig.gate};

    for (size_t i = 0; i < scenario.steps.size(); ++i) {
        const Step& step = scenario.steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const size_t from = rig.JournalSize();
        ASSERT_TRUE(Apply(rig, step.event));
        EXPECT_EQ(rig.control->State(), step.state);
        EXPECT_EQ(rig.view.caption, step.caption);
        EXPECT_EQ(Calls(rig, from), step.calls);
    }
    // Only the file question was asked: no failure was shown.
    EXPECT_EQ(rig.Shown().size(), scenario.fileQuestion ? 1u : 0u);
}

using E = Event;
using S = OutputState;

INSTANTIATE_TEST_SUITE_P(
    Scenarios, Transitions,
    testing::Values(Scenario{"StartPlayStop",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::EndJob, S::Playing, "Stop", "load start"},
                              {E::Press, S::Stopped, "Start", "stop stop"}}},
                    // The stop does not wait: the aborted job ends later and starts nothing.
                    Scenario{"StopWhileStarting",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::Press, S::Stopping, "Start", "stop"},
                              {E::EndJob, S::Stopped, "Start", "load"}}},
                    Scenario{"StartWhileStopping",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::Press, S::Stopping, "Start", "stop"},
                              {E::Press, S::Restarting, "Stop", ""},
                              {E::EndJob, S::Starting, "Starting...", "load apply apply"},
                              {E::EndJob, S::Playing, "Stop", "load start"}}},
                    Scenario{"RestartWhileStarting",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::Restart, S::Restarting, "Starting...", "stop"},
                              {E::EndJob, S::Starting, "Starting...", "load apply apply"},
                              {E::EndJob, S::Playing, "Stop", "load start"}}},
                    Scenario{"StopWhileRestarting",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::Restart, S::Restarting, "Starting...", "stop"},
                              {E::Press, S::Stopping, "Start", "stop"},
                              {E::EndJob, S::Stopped, "Start", "load"}}},
                    // A start once more while a start runs: the running one is aborted, the new
                    // one follows its end.
                    Scenario{"TriggerWhileStarting",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::Trigger, S::Restarting, "Starting...", ""},
                              {E::EndJob, S::Starting, "Starting...", "load apply apply"},
                              {E::EndJob, S::Playing, "Stop", "load start"}}},
                    // With the tuner, the old signal plays through its pause; then the stop
                    // and the start follow at once.
                    Scenario{
                        "RestartWithTheTuner",
                        {{E::Press, S::Starting, "Starting...", "apply apply"},
                         {E::EndJob, S::Playing, "Stop", "load start"},
                         {E::Restart, S::PausingForTuner, "Stop", ""},
                         {E::TunerPauseEnds, S::Starting, "Starting...", "stop stop apply apply"},
                         {E::EndJob, S::Playing, "Stop", "load start"}},
                        true},
                    // With the tuner, a restart while a start runs waits for the aborted job
                    // first, then for what is left of the tuner's pause.
                    Scenario{"RestartWhileStartingWithTheTuner",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::Restart, S::Restarting, "Starting...", "stop"},
                              {E::EndJob, S::AwaitingTuner, "Stop", "load"},
                              {E::TunerPauseEnds, S::Starting, "Starting...", "apply apply"},
                              {E::EndJob, S::Playing, "Stop", "load start"}},
                             true},
                    Scenario{"StopWhilePausingForTheTuner",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::EndJob, S::Playing, "Stop", "load start"},
                              {E::Restart, S::PausingForTuner, "Stop", ""},
                              {E::Press, S::Stopped, "Start", "stop stop"},
                              {E::TunerPauseEnds, S::Stopped, "Start", ""}},
                             true},
                    // Before the data file is in nothing plays: a restart or a trigger waits too.
                    Scenario{"StartWaitsForTheFile",
                             {{E::Press, S::AwaitingFile, "Stop", ""},
                              {E::Restart, S::AwaitingFile, "Stop", ""},
                              {E::Trigger, S::AwaitingFile, "Stop", ""},
                              {E::FileAccepted, S::Starting, "Starting...", "apply"},
                              {E::EndJob, S::Playing, "Stop", "load load start"},
                              {E::Press, S::Stopped, "Start", "stop stop"}},
                             false,
                             false,
                             true},
                    Scenario{"StopWhileWaitingForTheFile",
                             {{E::Press, S::AwaitingFile, "Stop", ""},
                              {E::Press, S::Stopped, "Start", "stop"},
                              {E::FileAccepted, S::Stopped, "Start", ""}},
                             false,
                             false,
                             true},
                    // A flash write stops the board under a start: stopped now and again when
                    // the aborted job has ended; the button follows only when released.
                    Scenario{"StopBoardWhileStarting",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::StopBoard, S::Playing, "Starting...", "stop"},
                              {E::EndJob, S::Playing, "Stop", "load"},
                              {E::Release, S::Stopped, "Start", ""}}},
                    Scenario{"LeavingLetsTheStartPlay",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::Complete, S::Playing, "Stop", "load start"}}},
                    // A single play that ran out releases the button; the next one replays.
                    Scenario{"SinglePlayRunsOutAndReplays",
                             {{E::Press, S::Starting, "Starting...", "apply apply"},
                              {E::EndJob, S::Playing, "Stop", "load start"},
                              {E::WatchRunsOut, S::Stopped, "Start", ""},
                              {E::Press, S::Starting, "Stop", "start"},
                              {E::EndJob, S::Playing, "Stop", ""}},
                             false,
                             true}),
    [](const testing::TestParamInfo<Scenario>& scenario) {
        return std::string(scenario.param.name);
    });

} // namespace
} // namespace gentest
