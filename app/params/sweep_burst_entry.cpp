#include "app/params/sweep_burst_entry.h"

#include "app/params/sweep_burst_text.h"
#include "app/params/typed_entry.h"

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

namespace {

TypedUnit UnitOf(SweepField field) {
    switch (field) {
    case SweepField::StopFrequency:
        return TypedUnit::Hertz;
    case SweepField::SweepTime:
    case SweepField::BurstPeriod:
        return TypedUnit::Second;
    case SweepField::Cycles:
        break;
    }
    return TypedUnit::None;
}

} // namespace

std::string SweepBurstEntry::FieldText(SweepField field) const {
    const SweepBurst& e = Entered();
    switch (field) {
    case SweepField::StopFrequency:
        return TypedValueText(model_, UnitOf(field), e.stopFrequency);
    case SweepField::SweepTime:
        return TypedValueText(model_, UnitOf(field), e.sweepTime);
    case SweepField::Cycles:
        return TypedValueText(model_, UnitOf(field), e.cycles);
    case SweepField::BurstPeriod:
        return TypedValueText(model_, UnitOf(field), e.burstPeriod);
    }
    return {};
}

SweepBurstEntry::FieldResult SweepBurstEntry::SetFieldText(SweepField field,
                                                           std::string_view text) {
    FieldResult result;
    // The value as shown (cut to the digits shown) keeps the stored value.
    if (text == FieldText(field)) {
        result.accepted = true;
        return result;
    }
    const TypedReading reading = ReadTypedText(model_, text, UnitOf(field));
    if (!reading.value) {
        result.refused = reading.expected;
        if (notice_) {
            notice_(result.refused);
        }
        return result;
    }
    result.accepted = true;
    const double v = *reading.value;
    switch (field) {
    case SweepField::StopFrequency:
        SetStopFrequency(v);
        break;
    case SweepField::SweepTime:
        SetSweepTime(v);
        break;
    case SweepField::Cycles: {
        // Whole periods: the nearest, within the limits (told as every limit is).
        const double whole = std::clamp(std::round(v), 1.0, static_cast<double>(kMaxBurstCycles));
        if (whole != v && notice_) {
            notice_(FillText(texts_(kValueLimitedNotice),
                             {TypedValueText(model_, TypedUnit::None, v),
                              TypedValueText(model_, TypedUnit::None, whole)}));
        }
        SetCycles(static_cast<int>(whole));
        break;
    }
    case SweepField::BurstPeriod:
        SetBurstPeriod(v);
        break;
    }
    return result;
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
    if (checked.mode != sweep_mode::Off) {
        // One of sweep, burst and modulation plays at a time.
        p.modulation.mode = modulation_mode::Off;
    }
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
