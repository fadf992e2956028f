/*
 * Turns the operator's edits in the sweep, burst and modulation window into stored parameters.
 * Each setter copies the entered values and changes one field. It then goes through Apply or
 * ApplyModulation, which tell the operator when a value was limited and turn the other feature
 * off. Store then checks every value and writes only a real change into the model, marking it for
 * recomputation, updating the view and asking the host to restart a running output. Field texts
 * are formatted and read back per field with its unit or sign, and ShowPlan shows what the planner
 * realised.
 */
#include "app/params/sweep_burst_entry.h"

#include "app/params/modulation_text.h"
#include "app/params/sweep_burst_text.h"
#include "app/params/typed_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// "%1 is beyond this board: %2 applied instead"
constexpr int kValueLimitedNotice = 240;

} // namespace

// The model, host and view are held by reference, so each must outlive the entry; notice and
// autoStart may be empty and are tested before every call.
SweepBurstEntry::SweepBurstEntry(ParameterModel& model, AuxiliaryHost& host, SweepBurstView& view,
                                 TextLookup texts, std::function<void(const std::string&)> notice,
                                 std::function<bool()> autoStart)
    : model_(model), host_(host), view_(view), texts_(std::move(texts)), notice_(std::move(notice)),
      autoStart_(std::move(autoStart)) {}

// Maps the stored values onto the window's single mode choice: a sweep or burst wins over
// modulation, and the modulation modes from Am to Pwm map by the same offset onto the window modes
// from window_mode::Am on. Any other modulation mode shows as Off.
int WindowModeOf(const SweepBurst& sweep, const Modulation& modulation) {
    if (sweep.mode == sweep_mode::Sweep) {
        return window_mode::Sweep;
    }
    if (sweep.mode == sweep_mode::Burst) {
        return window_mode::Burst;
    }
    if (modulation.mode >= modulation_mode::Am && modulation.mode <= modulation_mode::Pwm) {
        return window_mode::Am + modulation.mode - modulation_mode::Am;
    }
    return window_mode::Off;
}

// Both features start off and at most one is turned on, so choosing a mode also turns the other
// feature off. modulationShown_ keeps the modulation last chosen, so its fields stay shown after
// it is turned off.
void SweepBurstEntry::SetMode(int mode) {
    SweepBurst sweep = Entered();
    Modulation modulation = model_.Params().modulation;
    sweep.mode = sweep_mode::Off;
    modulation.mode = modulation_mode::Off;
    if (mode == window_mode::Sweep || mode == window_mode::Burst) {
        sweep.mode = mode == window_mode::Sweep ? sweep_mode::Sweep : sweep_mode::Burst;
    } else if (mode >= window_mode::Am && mode <= window_mode::Pwm) {
        modulation.mode = modulation_mode::Am + mode - window_mode::Am;
        modulationShown_ = modulation.mode;
    }
    Store(sweep, modulation);
}

// Zero name and unit ids make TellLimited stay silent; Store later turns an unknown mode into Off.
void SweepBurstEntry::SetSweepMode(int mode) {
    SweepBurst changed = Entered();
    changed.mode = mode;
    Apply(changed, 0, 0, 0, 0);
}

void SweepBurstEntry::SetStopFrequency(double hertz) {
    const LimitSet& limits = model_.Limits();
    SweepBurst changed = Entered();
    // Clamped to the main window's frequency limits; both the typed and the applied value go to
    // Apply so a clamp is told to the operator.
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
    // A unit id of 0 makes TellLimited show whole numbers, e.g. 0 typed gives "0 ... 1 applied
    // instead".
    changed.cycles = std::clamp(cycles, 1, kMaxBurstCycles);
    Apply(changed, cycles, changed.cycles, sweep_text::Cycles, 0);
}

void SweepBurstEntry::SetBurstPeriod(double seconds) {
    SweepBurst changed = Entered();
    changed.burstPeriod = Limited(seconds, kMinBurstPeriod, kMaxBurstPeriod);
    Apply(changed, seconds, changed.burstPeriod, sweep_text::BurstPeriod, text_id::Second);
}

void SweepBurstEntry::SetModulatingShape(int shape) {
    // The change is dropped silently when the shape does not suit the modulation shown; otherwise
    // it is written into that modulation's source, which is AM's for any mode without its own
    // source.
    if (!ModulatingShapeAllowed(ModulationShown(), shape)) {
        return; // the noise is for AM and FM only
    }
    Modulation changed = model_.Params().modulation;
    SourceShown(changed).shape = shape;
    ApplyModulation(changed, 0, 0, 0, {});
}

void SweepBurstEntry::SetCarrierSuppressed(bool suppressed) {
    Modulation changed = model_.Params().modulation;
    changed.amSuppressed = suppressed;
    ApplyModulation(changed, 0, 0, 0, {});
}

// Returns the active modulation, or the one last chosen in SetMode when none is on, so the fields
// keep editing that modulation's values while it is off.
int SweepBurstEntry::ModulationShown() const {
    const int on = model_.Params().modulation.mode;
    return on != modulation_mode::Off ? on : modulationShown_;
}

ModulatingSource& SweepBurstEntry::SourceShown(Modulation& m) const {
    switch (ModulationShown()) {
    case modulation_mode::Fm:
        return m.fm;
    case modulation_mode::Pm:
        return m.pm;
    case modulation_mode::Pwm:
        return m.pwm;
    default:
        return m.am; // FSK has its rate instead
    }
}

namespace {

// Cycles and the share and angle fields have no unit: they are read as plain numbers, and the
// share and angle fields get their sign from SignOf instead.
TypedUnit UnitOf(SweepField field) {
    switch (field) {
    case SweepField::StopFrequency:
    case SweepField::ModulatingFrequency:
    case SweepField::FmDeviation:
    case SweepField::FskHop:
    case SweepField::FskRate:
        return TypedUnit::Hertz;
    case SweepField::SweepTime:
    case SweepField::BurstPeriod:
    case SweepField::PwmDeviation:
        return TypedUnit::Second;
    case SweepField::Cycles:
    case SweepField::AmDepth:
    case SweepField::PmDeviation:
    case SweepField::PwmDuty:
        break;
    }
    return TypedUnit::None;
}

// The fields of a share or an angle: a number with its sign written after it.
const char* SignOf(SweepField field) {
    switch (field) {
    case SweepField::AmDepth:
    case SweepField::PwmDuty:
        return "%";
    case SweepField::PmDeviation:
        return "\xC2\xB0"; // °
    default:
        return nullptr;
    }
}

// A share or an angle as its field shows it: up to six significant digits.
std::string SignedText(double v) {
    // %.6g keeps six significant digits, e.g. 33.3333333 shows as 33.3333 and 1e-7 as 1e-07.
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The text of a share or an angle without its sign and the blanks around it.
std::string_view WithoutSign(std::string_view text, std::string_view sign) {
    // Only trailing spaces and tabs are cut, before and after the sign is removed, e.g. "50 % "
    // becomes "50"; the sign is compared byte by byte, so the degree sign is matched as its two
    // UTF-8 bytes.
    const auto trim = [](std::string_view t) {
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) {
            t.remove_suffix(1);
        }
        return t;
    };
    text = trim(text);
    if (text.size() >= sign.size() && text.substr(text.size() - sign.size()) == sign) {
        text = trim(text.substr(0, text.size() - sign.size()));
    }
    return text;
}

// The stored value of a modulation field (nullptr for the others).
double* ModulationValue(Modulation& m, ModulatingSource& shown, SweepField field) {
    // The pointer is into m, or into shown for the modulating frequency, so shown must be a source
    // of the same m for a write to land in it; callers read or overwrite the field in place.
    switch (field) {
    case SweepField::AmDepth:
        return &m.amDepth;
    case SweepField::ModulatingFrequency:
        return &shown.frequency;
    case SweepField::FmDeviation:
        return &m.fmDeviation;
    case SweepField::PmDeviation:
        return &m.pmDeviation;
    case SweepField::FskHop:
        return &m.fskHop;
    case SweepField::FskRate:
        return &m.fskRate;
    case SweepField::PwmDeviation:
        return &m.pwmDeviation;
    case SweepField::PwmDuty:
        return &m.pwmDuty;
    default:
        return nullptr;
    }
}

// The text number of a modulation field's label.
int NameOf(SweepField field) {
    switch (field) {
    case SweepField::AmDepth:
        return modulation_text::AmDepth;
    case SweepField::ModulatingFrequency:
        return modulation_text::Frequency;
    case SweepField::FmDeviation:
        return modulation_text::FmDeviation;
    case SweepField::PmDeviation:
        return modulation_text::PmDeviation;
    case SweepField::FskHop:
        return modulation_text::FskHop;
    case SweepField::FskRate:
        return modulation_text::FskRate;
    case SweepField::PwmDeviation:
        return modulation_text::PwmDeviation;
    case SweepField::PwmDuty:
        return modulation_text::PwmDuty;
    default:
        return 0;
    }
}

} // namespace

std::string SweepBurstEntry::FieldUnit(SweepField field) const {
    // A share or angle shows its sign as its unit; otherwise the hertz or second text is used, and
    // an empty text means no unit.
    if (const char* sign = SignOf(field)) {
        return sign;
    }
    switch (UnitOf(field)) {
    case TypedUnit::Hertz:
        return texts_(text_id::Hertz);
    case TypedUnit::Second:
        return texts_(text_id::Second);
    default:
        return {};
    }
}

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
    default:
        break;
    }
    // SourceShown needs a mutable Modulation, so a copy of the stored one is read. Shares and
    // angles are shown as the bare number, and their sign comes from FieldUnit.
    Modulation m = model_.Params().modulation;
    const double* value = ModulationValue(m, SourceShown(m), field);
    if (value == nullptr) {
        return {};
    }
    return SignOf(field) != nullptr ? SignedText(*value)
                                    : TypedValueText(model_, UnitOf(field), *value);
}

SweepBurstEntry::FieldResult SweepBurstEntry::SetFieldText(SweepField field,
                                                           std::string_view text) {
    FieldResult result;
    // The value as shown (cut to the digits shown) keeps the stored value.
    if (text == FieldText(field)) {
        result.accepted = true;
        return result;
    }
    const char* sign = SignOf(field);
    // The sign is cut before reading, so "50%" and "50 %" read as "50". Text that does not read is
    // refused with the reading's expected message, which is also told through notice.
    const TypedReading reading =
        ReadTypedText(model_, sign != nullptr ? WithoutSign(text, sign) : text, UnitOf(field));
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
        // For example, 2.6 becomes 3 and 0 becomes 1, each told once here; SetCycles then finds
        // nothing to clamp, so TellLimited stays silent and the notice is not given twice.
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
    default: {
        // The raw value is stored, and CheckedModulation runs on a copy only to learn what would
        // be applied, so the notice compares the typed value with the limited one. Store checks
        // the values again before writing them.
        Modulation changed = model_.Params().modulation;
        if (double* value = ModulationValue(changed, SourceShown(changed), field)) {
            *value = v;
            Modulation checked = CheckedModulation(changed);
            const double applied = *ModulationValue(checked, SourceShown(checked), field);
            ApplyModulation(changed, v, applied, NameOf(field), FieldUnit(field));
        }
        break;
    }
    }
    return result;
}

void SweepBurstEntry::SetAll(const SweepBurst& values) {
    // Takes the sweep values with the current modulation; a sweep or burst that is on turns
    // modulation off.
    Apply(values, 0, 0, 0, 0);
}

void SweepBurstEntry::SetAll(const SweepBurst& values, const Modulation& modulation) {
    Modulation m = modulation;
    // When both are given, a sweep or burst that is on wins and the modulation is stored off.
    if (values.mode != sweep_mode::Off) {
        m.mode = modulation_mode::Off; // one of them plays
    }
    Store(values, m);
}

void SweepBurstEntry::ShowAgain() {
    // Redraws from the plan stored in the parameters, e.g. after the signal type changed.
    ShowPlan(model_.Params().sweepBurstPlan);
}

void SweepBurstEntry::ShowPlan(const SweepBurstPlan& plan) {
    const SignalParameters& p = model_.Params();
    const int mode = WindowModeOf(p.sweepBurst, p.modulation);
    // Modulation counts only when no sweep or burst is stored; in that case the modulation plan in
    // the parameters is shown and the plan argument is ignored.
    const bool modulated = p.sweepBurst.mode == sweep_mode::Off && mode != window_mode::Off;
    // The type may have changed since the values were shown.
    view_.ShowEntered(p.sweepBurst, p.modulation, mode,
                      modulated ? ModulationPlaysWith(p.modulation.mode, p.type)
                                : SweepBurstPlaysWith(p.sweepBurst.mode, p.type));
    if (modulated) {
        const ModulationPlan& planned = p.modulationPlan;
        // Empty played texts are shown when the mode does not play with the current type or when
        // the planner left the mode off.
        if (ModulationModeFor(p.modulation, p.type) == modulation_mode::Off ||
            planned.mode == modulation_mode::Off) {
            view_.ShowPlayed({}, {});
            return;
        }
        view_.ShowPlayed(ModulationPlayedText(planned, texts_), ModulationFitText(planned, texts_));
        return;
    }
    if (SweepBurstModeFor(p.sweepBurst, p.type) == sweep_mode::Off ||
        plan.mode == sweep_mode::Off) {
        view_.ShowPlayed({}, {});
        return;
    }
    view_.ShowPlayed(SweepBurstPlayedText(plan, texts_), SweepBurstFitText(plan, texts_));
}

void SweepBurstEntry::TellLimited(double entered, double applied, int nameId,
                                  const std::string& unit) {
    // Nothing is told for mode and spacing changes (nameId 0), for values that were not limited,
    // or when there is no notice callback.
    if (nameId == 0 || entered == applied || !notice_) {
        return;
    }
    const auto shown = [&](double v) {
        // Without a unit the values are rounded to whole numbers, as periods per burst are.
        return !unit.empty() ? FormatValue(v, unit, texts_) : std::to_string(std::lround(v));
    };
    notice_(FillText(texts_(kValueLimitedNotice), {shown(entered), shown(applied)}));
}

void SweepBurstEntry::Apply(const SweepBurst& changed, double entered, double applied, int nameId,
                            int unitId) {
    TellLimited(entered, applied, nameId, unitId != 0 ? texts_(unitId) : std::string());
    Modulation modulation = model_.Params().modulation;
    // A sweep or burst being on turns modulation off; Store applies the same rule again after
    // checking, since checking can turn a bad mode off.
    if (changed.mode != sweep_mode::Off) {
        modulation.mode = modulation_mode::Off; // one of them plays
    }
    Store(changed, modulation);
}

void SweepBurstEntry::ApplyModulation(const Modulation& changed, double entered, double applied,
                                      int nameId, const std::string& unit) {
    TellLimited(entered, applied, nameId, unit);
    SweepBurst sweep = Entered();
    // A modulation being on turns the sweep or burst off, keeping at most one feature playing.
    if (changed.mode != modulation_mode::Off) {
        sweep.mode = sweep_mode::Off; // one of them plays
    }
    Store(sweep, changed);
}

namespace {

// The name of a window mode as the operator reads it ("Sweep", "AM").
std::string ModeName(int mode, const TextLookup& texts) {
    if (mode == window_mode::Sweep) {
        return texts(sweep_text::ModeSweep);
    }
    if (mode == window_mode::Burst) {
        return texts(sweep_text::ModeBurst);
    }
    return ModulationModeName(modulation_mode::Am + mode - window_mode::Am, texts);
}

} // namespace

void SweepBurstEntry::Store(const SweepBurst& sweep, const Modulation& modulation) {
    SignalParameters& p = model_.Params();
    const LimitSet& limits = model_.Limits();
    // Checked against the main window's current frequency limits; if a sweep or burst is still on
    // after checking, modulation is forced off, since only one may play.
    const SweepBurst checked = CheckedSweepBurst(sweep, limits.frequencyMin, limits.frequencyMax);
    Modulation checkedModulation = CheckedModulation(modulation);
    if (checked.mode != sweep_mode::Off) {
        checkedModulation.mode = modulation_mode::Off; // one of them plays
    }
    // before and after let a switch be told: e.g. with AM on, choosing Burst gives before AM and
    // after Burst, and the notice names both.
    const int before = WindowModeOf(p.sweepBurst, p.modulation);
    const int after = WindowModeOf(checked, checkedModulation);
    const bool playsWithType = checked.mode != sweep_mode::Off
                                   ? SweepBurstPlaysWith(checked.mode, p.type)
                                   : ModulationPlaysWith(checkedModulation.mode, p.type);
    // Nothing changed: the view is still refreshed so it shows the checked values, but the
    // parameters are not marked, the host is not told and no restart is scheduled.
    if (checked == p.sweepBurst && checkedModulation == p.modulation) {
        view_.ShowEntered(checked, checkedModulation, after, playsWithType);
        return;
    }
    p.sweepBurst = checked;
    p.modulation = checkedModulation;
    p.recomputeNeeded = true;
    view_.ShowEntered(checked, checkedModulation, after, playsWithType);
    // Turning one on turned the other off: said in the window and the status bar.
    std::string switched;
    if (before != window_mode::Off && after != window_mode::Off && before != after) {
        switched = FillText(texts_(modulation_text::TurnedOff),
                            {ModeName(after, texts_), ModeName(before, texts_)});
        if (notice_) {
            notice_(switched);
        }
    }
    // ShowSwitched runs on any mode change, with an empty text when either side was Off.
    if (before != after) {
        view_.ShowSwitched(switched);
    }
    host_.ParametersChanged();
    // A running output is restarted only when autoStart exists and returns true; otherwise the new
    // values wait for the next start.
    if (host_.OutputRunning() && autoStart_ && autoStart_()) {
        host_.ScheduleRestart();
    }
}

double SweepBurstEntry::Limited(double value, double low, double high) const {
    // A value that is not finite (NaN or infinity) becomes the lower limit here, whereas
    // CheckedSweepBurst would give it the default.
    return std::isfinite(value) ? std::clamp(value, low, high) : low;
}
