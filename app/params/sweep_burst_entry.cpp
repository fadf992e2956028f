#include "app/params/sweep_burst_entry.h"

#include "app/params/sweep_burst_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// "%1 is beyond this board: %2 applied instead"
constexpr int kValueLimitedNotice = 240;

} // namespace

SweepBurstEntry::SweepBurstEntry(ParameterModel& model, AuxiliaryHost& host, SweepBurstView& view,
                                 TextLookup texts, std::function<void(const std::string&)> notice,
                                 std::function<bool()> autoStart)
    : model_(model), host_(host), view_(view), texts_(std::move(texts)), notice_(std::move(notice)),
      autoStart_(std::move(autoStart)) {}

void SweepBurstEntry::SetMode(int mode) {
    SweepBurst changed = Entered();
    changed.mode = mode;
    Apply(changed, 0, 0, 0, 0);
}

void SweepBurstEntry::SetStopFrequency(double hertz) {
    const LimitSet& limits = model_.Limits();
    SweepBurst changed = Entered();
    changed.stopFrequency = Limited(hertz, limits.frequencyMin, limits.frequencyMax);
    Apply(changed, hertz, changed.stopFrequency, sweep_text::StopFrequency, text_id::Hertz);
}

void SweepBurstEntry::SetSweepTime(double seconds) {
    SweepBurst changed = Entered();
    changed.sweepTime = Limited(seconds, kMinSweepTime, kMaxSweepTime);
    Apply(changed, seconds, changed.sweepTime, sweep_text::SweepTime, text_id::Second);
}

void SweepBurstEntry::SetSpacing(int spacing) {
    SweepBurst changed = Entered();
    changed.spacing = spacing;
    Apply(changed, 0, 0, 0, 0);
}

void SweepBurstEntry::SetCycles(int cycles) {
    SweepBurst changed = Entered();
    changed.cycles = std::clamp(cycles, 1, kMaxBurstCycles);
    Apply(changed, cycles, changed.cycles, sweep_text::Cycles, 0);
}

void SweepBurstEntry::SetBurstPeriod(double seconds) {
    SweepBurst changed = Entered();
    changed.burstPeriod = Limited(seconds, kMinBurstPeriod, kMaxBurstPeriod);
    Apply(changed, seconds, changed.burstPeriod, sweep_text::BurstPeriod, text_id::Second);
}

void SweepBurstEntry::SetAll(const SweepBurst& values) {
    Apply(values, 0, 0, 0, 0);
}

void SweepBurstEntry::ShowAgain() {
    ShowPlan(model_.Params().sweepBurstPlan);
}

void SweepBurstEntry::ShowPlan(const SweepBurstPlan& plan) {
    const SignalParameters& p = model_.Params();
    // The type may have changed since the values were shown.
    view_.ShowEntered(p.sweepBurst, SweepBurstPlaysWith(p.sweepBurst.mode, p.type));
    if (SweepBurstModeFor(p.sweepBurst, p.type) == sweep_mode::Off ||
        plan.mode == sweep_mode::Off) {
        view_.ShowPlayed({}, {});
        return;
    }
    view_.ShowPlayed(SweepBurstPlayedText(plan, texts_), SweepBurstFitText(plan, texts_));
}

void SweepBurstEntry::Apply(const SweepBurst& changed, double entered, double applied, int nameId,
                            int unitId) {
    SignalParameters& p = model_.Params();
    const LimitSet& limits = model_.Limits();
    const SweepBurst checked = CheckedSweepBurst(changed, limits.frequencyMin, limits.frequencyMax);
    if (nameId != 0 && entered != applied && notice_) {
        const std::string unit = unitId != 0 ? texts_(unitId) : std::string();
        const auto shown = [&](double v) {
            return unitId != 0 ? FormatValue(v, unit, texts_) : std::to_string(std::lround(v));
        };
        notice_(FillText(texts_(kValueLimitedNotice), {shown(entered), shown(applied)}));
    }
    if (checked == p.sweepBurst) {
        view_.ShowEntered(checked, SweepBurstPlaysWith(checked.mode, p.type));
        return;
    }
    p.sweepBurst = checked;
    p.recomputeNeeded = true;
    view_.ShowEntered(checked, SweepBurstPlaysWith(checked.mode, p.type));
    host_.ParametersChanged();
    if (host_.OutputRunning() && autoStart_ && autoStart_()) {
        host_.ScheduleRestart();
    }
}

double SweepBurstEntry::Limited(double value, double low, double high) const {
    return std::isfinite(value) ? std::clamp(value, low, high) : low;
}
