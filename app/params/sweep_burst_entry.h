#pragma once
// SweepBurstEntry: the sweep, burst and modulation window without its widgets. It
// holds the entered mode and values in the parameter model
// (SignalParameters::sweepBurst and ::modulation; one of sweep, burst and
// modulation is on at a time, and turning one on turns the others off with a
// notice),
// keeps each value within its limits (a value beyond one is applied at the limit,
// and the operator is told in the main window's status bar), and after every change
// has the realised values planned again and a running output restarted when
// AutoStart asks for it, as every other parameter does. The realised values come
// back through ShowPlan, from generation control's planner.
//
// Main thread only.

#include "app/params/aux_host.h"
#include "app/params/format_value.h"
#include "app/params/modulation.h"
#include "app/params/parameter_model.h"
#include "app/params/sweep_burst.h"

#include <functional>
#include <string>
#include <string_view>

// The window's one mode choice: off, sweep, burst, then the modulation modes.
namespace window_mode {
inline constexpr int Off = 0;
inline constexpr int Sweep = 1;
inline constexpr int Burst = 2;
inline constexpr int Am = 3; // Am + modulation_mode::X - 1 for each modulation mode
inline constexpr int Pwm = 7;
inline constexpr int Count = 8;
} // namespace window_mode

// The window's mode of the entered values (the sweep or burst when it is on, else
// the modulation).
int WindowModeOf(const SweepBurst& sweep, const Modulation& modulation);

class SweepBurstView {
public:
    // Every entered value, the window's mode (window_mode), and whether the mode
    // plays with the current signal type (else the note of the types it plays with
    // is shown).
    virtual void ShowEntered(const SweepBurst& entered, const Modulation& modulation, int mode,
                             bool playsWithType) = 0;
    // What plays ("1.00000 kHz to 10.0000 kHz in 1.00000 s", "AM 80.0 % at ..."), or
    // what would fit when nothing does; both empty with the mode off.
    virtual void ShowPlayed(const std::string& played, const std::string& fit) = 0;
    // The mode changed: which one the change turned off ("AM is on, so Sweep is
    // off: ..."), empty when none was on.
    virtual void ShowSwitched(const std::string& text) { (void)text; }

protected:
    SweepBurstView() = default;
    SweepBurstView(const SweepBurstView&) = default;
    SweepBurstView& operator=(const SweepBurstView&) = default;
    ~SweepBurstView() = default;
};

// The window's fields that take typed values.
enum class SweepField {
    StopFrequency,
    SweepTime,
    Cycles,
    BurstPeriod,
    AmDepth,             // %
    ModulatingFrequency, // Hz, of the modulation mode shown (AM, FM, PM, PWM)
    FmDeviation,         // Hz
    PmDeviation,         // degrees
    FskHop,              // Hz
    FskRate,             // Hz
    PwmDeviation,        // s
    PwmDuty,             // %
};
inline constexpr int kSweepFieldCount = 12;

class SweepBurstEntry {
public:
    // `notice` puts a line into the main window's status bar; `autoStart` tells
    // whether a change restarts a running output.
    SweepBurstEntry(ParameterModel& model, AuxiliaryHost& host, SweepBurstView& view,
                    TextLookup texts, std::function<void(const std::string&)> notice,
                    std::function<bool()> autoStart);

    // A window_mode: turns the chosen one on and the others off (said in the status
    // bar when one was on).
    void SetMode(int mode);
    // A sweep_mode alone (remote control): on turns the modulation off, Off leaves
    // the modulation as it is.
    void SetSweepMode(int mode);
    // Hz; within the current type's frequency limits.
    void SetStopFrequency(double hertz);
    void SetSweepTime(double seconds);
    void SetSpacing(int spacing);
    void SetCycles(int cycles);
    void SetBurstPeriod(double seconds);
    // The modulating shape and frequency of the modulation mode shown (the AM's
    // when none is), and the AM's carrier suppression.
    void SetModulatingShape(int shape);
    void SetCarrierSuppressed(bool suppressed);

    // A text typed into `field` and confirmed, read as F2 reads typed values (the
    // same parser: prefixes, units, a decimal comma) and applied through the setter
    // above: "20k" in the stop frequency is 20 kHz, "100m" in the sweep time 100 ms.
    // The text the field shows for the stored value keeps it as it is. A text that
    // cannot be read changes nothing: the result is false and `refused` says what
    // was expected (the status bar is told too).
    struct FieldResult {
        bool accepted = false;
        std::string refused;
    };
    FieldResult SetFieldText(SweepField field, std::string_view text);
    // The stored value of `field` as its field shows it ("10.0000 kHz", "5").
    std::string FieldText(SweepField field) const;

    const SweepBurst& Entered() const { return model_.Params().sweepBurst; }
    // All values at once (a saved signal set applied, *RST): checked, shown, planned.
    void SetAll(const SweepBurst& values);
    void SetAll(const SweepBurst& values, const Modulation& modulation);
    // The modulation mode whose source the shape and frequency fields edit: the one
    // on, else the last one chosen (AM at first).
    int ModulationShown() const;

    // The type or the language changed: shows everything again.
    void ShowAgain();
    // Generation control planned (or started) the signal: the values again (the type
    // may have changed) and what plays.
    void ShowPlan(const SweepBurstPlan& plan);

private:
    // Stores `changed` (checked) as Apply does for a modulation value.
    void ApplyModulation(const Modulation& changed, double entered, double applied, int nameId,
                         const std::string& unit);
    // Stores both, turns on at most one and tells which one the change turned off.
    void Store(const SweepBurst& sweep, const Modulation& modulation);
    void TellLimited(double entered, double applied, int nameId, const std::string& unit);
    std::string FieldUnit(SweepField field) const;
    ModulatingSource& SourceShown(Modulation& m) const;
    // Stores `changed` (checked), shows it and has it planned. A value limited from
    // `entered` to `applied` (nameId not 0) is told with its unit (unitId 0: a count).
    void Apply(const SweepBurst& changed, double entered, double applied, int nameId, int unitId);
    double Limited(double value, double low, double high) const;

    ParameterModel& model_;
    AuxiliaryHost& host_;
    SweepBurstView& view_;
    TextLookup texts_;
    std::function<void(const std::string&)> notice_;
    std::function<bool()> autoStart_;
    int modulationShown_ = modulation_mode::Am;
};
