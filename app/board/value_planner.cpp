#include "app/board/value_planner.h"

#include <string>
#include <utility>

void ShowRealisedValues(ParameterModel& model, GenerationView& view, const TextLookup& texts,
                        double realisedOffset) {
    model.ShowRealised(kind::Frequency);
    model.ShowRealised(kind::Period);
    model.ShowRealised(kind::Duration);
    model.ShowRealised(kind::Amplitude);
    const std::string volt = texts ? texts(text_id::Volt) : std::string();
    view.SetRealisedOffset(realisedOffset,
                           model.DeviationHint(model.Offset(), realisedOffset, volt));
    model.ShowRealised(kind::Offset);
}

ValuePlanner::ValuePlanner(ParameterModel& model, const BoardLink& board, IUndula* planner,
                           GenerationView& view, GenerationTimers& timers, TextLookup texts)
    : model_(model), board_(board), planner_(planner), view_(view), timers_(timers),
      texts_(std::move(texts)), preview_([&timers] { timers.Wake(timer_id::Preview); }) {}

ValuePlanner::~ValuePlanner() {
    // No preview computation may complete into this object once it is gone.
    if (planner_ != nullptr) {
        planner_->Cancel();
    }
}

void ValuePlanner::Replan() {
    timers_.KillTimer(timer_id::Plan);
    ShowPlannedValues();
}

void ValuePlanner::ShowPlannedValues() {
    SignalParameters& p = model_.Params();
    if (p.type == signal_type::File) {
        // The preview shows the file: the codes of a synthesised signal are not kept.
        if (planner_ != nullptr && preview_.MemoryBytes() != 0) {
            planner_->Cancel();
            preview_.Release();
        }
        p.sweepBurstPlan = {};
        p.shapePlan = {};
        p.modulationPlan = {};
        view_.ShowSweepBurstPlan(p.sweepBurstPlan);
        SetPreviewState(PreviewState::Off);
        return;
    }
    if (planner_ == nullptr || !model_.AttenuatorsKnown() || !board_.Opened() ||
        board_.Device() == nullptr) {
        // A computation for the board that was is not shown as this one's.
        if (planner_ != nullptr) {
            planner_->Cancel();
            preview_.Release();
        }
        p.sweepBurstPlan = {};
        p.shapePlan = {};
        p.modulationPlan = {};
        view_.ShowSweepBurstPlan(p.sweepBurstPlan);
        SetPreviewState(PreviewState::NoBoard);
        return;
    }
    planner_->Cancel();
    preview_.Cancelled();
    planRequest_ = MakeSignalRequest(model_);
    plan_ = PlanSignal(*planner_, planRequest_, board_.Tables());
    // As a Start shows them: the board realises the library's clock as a float.
    p.sweepBurstPlan = SweepBurstPlanOf(plan_, static_cast<float>(plan_.clock));
    p.shapePlan = ShapePlanOf(plan_, static_cast<float>(plan_.clock));
    p.modulationPlan = ModulationPlanOf(plan_, static_cast<float>(plan_.clock));
    view_.ShowSweepBurstPlan(p.sweepBurstPlan);
    if (plan_.step != PlanStep::Planned) {
        // No realised value of an earlier plan may stand beside these parameters.
        model_.ShowNotPlayable();
        SetPreviewState(PreviewState::Unplayable);
        return;
    }
    p.realisedFrequency = RealisedFrequency(static_cast<float>(plan_.clock), plan_);
    p.realisedDuration = planRequest_.request.duration;
    ShowRealisedValues(model_, view_, texts_, planRequest_.realisedOffset);
    StartPreview();
}

void ValuePlanner::StartPreview() {
    if (!previewWanted_) {
        return;
    }
    const SignalParameters& p = model_.Params();
    if (!p.withinVoltageLimits) {
        SetPreviewState(PreviewState::Overflow);
        return;
    }
    PreviewFacts facts;
    facts.type = p.type;
    facts.points = plan_.points;
    facts.clock = static_cast<float>(plan_.clock);
    facts.frequency = p.realisedFrequency;
    planner_->Query(QueryPeriods, &facts.periods);
    facts.voltsPerCode = model_.Scale().Step() * model_.Scale().Gain(planRequest_.stage);
    facts.sweepBurst = p.sweepBurstPlan;
    facts.modulation = p.modulationPlan;
    // The same codes as the computed start: the offset's code as the base, as wide
    // as the board's converter.
    if (!preview_.Start(*planner_, planRequest_.request, planRequest_.offsetCode,
                        model_.Scale().codeBits, facts, planRequest_.phase)) {
        SetPreviewState(PreviewState::Unplayable);
        return;
    }
    // A picture on screen stays there until the new one is there.
    if (previewState_ != PreviewState::Ready) {
        SetPreviewState(PreviewState::Computing);
    }
}

void ValuePlanner::SetPreviewState(PreviewState state) {
    if (!previewWanted_) {
        state = PreviewState::Off;
    }
    // A new picture is news even in the same state.
    const bool news = state != previewState_ || state == PreviewState::Ready;
    previewState_ = state;
    if (news && previewChanged) {
        previewChanged();
    }
}

void ValuePlanner::SetPreviewWanted(bool wanted) {
    if (wanted == previewWanted_) {
        return;
    }
    previewWanted_ = wanted;
    if (wanted) {
        SchedulePlan();
        return;
    }
    if (planner_ != nullptr) {
        planner_->Cancel();
    }
    preview_.Release();
    SetPreviewState(PreviewState::Off);
}

void ValuePlanner::CollectPreview() {
    if (previewWanted_ && preview_.Collect()) {
        SetPreviewState(PreviewState::Ready);
    }
}

void ValuePlanner::Shutdown() {
    if (planner_ != nullptr) {
        planner_->Cancel();
        planner_ = nullptr;
    }
    preview_.Release();
    previewWanted_ = false;
    previewState_ = PreviewState::Off;
}
