#pragma once
// ValuePlanner: the realised values of the current parameters, planned on a second
// signal object (the planner) whenever a parameter changes and shown at once: the
// same request and the same plan as a Start, without a driver call. While the
// preview is wanted (its window is shown), the planner also computes the codes of
// each plan in the background (PlanPreview); a change cancels that and starts anew.
//
// The plan timer (timer_id::Plan, 0 ms) plans once for any number of changes; the
// preview's completion wakes timer_id::Preview, which takes the picture. The window
// routes both to Replan() and CollectPreview().
//
// It owns no widgets and calls no driver. Main thread only, except the preview's
// completion (see plan_preview.h).
//
// Lifetime: the planner keeps the address of the plan request, and its worker may
// complete into the preview, so Shutdown() (or the destructor) cancels it first.

#include "app/board/generation_host.h"
#include "app/board/plan_preview.h"
#include "app/board/signal_plan.h"
#include "app/params/parameter_model.h"
#include "signal/iundula.h"

#include <functional>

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

// FreqRez, PerRez, DurRez, the output range and the realised offset (volts), each
// marked when it differs from the entered value. As a Start and a plan show them.
void ShowRealisedValues(ParameterModel& model, GenerationView& view, const TextLookup& texts,
                        double realisedOffset);

class ValuePlanner {
public:
    // `planner` is the second signal object; null when there is none (nothing is
    // planned then).
    ValuePlanner(ParameterModel& model, const BoardLink& board, IUndula* planner,
                 GenerationView& view, GenerationTimers& timers, TextLookup texts);
    ~ValuePlanner();
    ValuePlanner(const ValuePlanner&) = delete;
    ValuePlanner& operator=(const ValuePlanner&) = delete;

    // Plans the current parameters on the planner and shows the realised values and
    // the planned sweep or burst; computes the preview of the plan when it is wanted.
    void ShowPlannedValues();
    // The realised values planned again soon (the plan timer): every change of what
    // would play comes here.
    void SchedulePlan() {
        ++changes_;
        timers_.SetTimer(timer_id::Plan, timer_period::Plan);
    }
    // How many times SchedulePlan was called: a command that changed it changed what
    // would play.
    uint64_t Changes() const { return changes_; }
    // The plan timer fired: ShowPlannedValues once for the changes since it was set.
    void Replan();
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
    // The preview's computation has ended (timer_id::Preview woken): takes its picture.
    void CollectPreview();
    // Main thread: the preview's state or picture changed (set by its window).
    std::function<void()> previewChanged;

    // Window destruction: cancels the planner and forgets it, frees the preview.
    void Shutdown();

private:
    // Computes the plan just made for the preview, when it is wanted.
    void StartPreview();
    void SetPreviewState(PreviewState state);

    ParameterModel& model_;
    const BoardLink& board_;
    IUndula* planner_;
    GenerationView& view_;
    GenerationTimers& timers_;
    TextLookup texts_;

    uint64_t changes_ = 0;
    SignalRequest planRequest_; // the planner keeps its address
    SignalPlan plan_;
    PlanPreview preview_;
    PreviewState previewState_ = PreviewState::Off;
    bool previewWanted_ = false;
};
