#pragma once
// SweepBurstEntry: the sweep-and-burst window without its widgets. It holds the
// entered mode and values in the parameter model (SignalParameters::sweepBurst),
// keeps each value within its limits (a value beyond one is applied at the limit,
// and the operator is told in the main window's status bar), and after every change
// has the realised values planned again and a running output restarted when
// AutoStart asks for it, as every other parameter does. The realised values come
// back through ShowPlan, from generation control's planner.
//
// Main thread only.

#include "app/params/aux_host.h"
#include "app/params/format_value.h"
#include "app/params/parameter_model.h"
#include "app/params/sweep_burst.h"

#include <functional>
#include <string>
#include <string_view>

class SweepBurstView {
public:
    // Every entered value, the mode, and whether the mode plays with the current
    // signal type (else the note of the types it plays with is shown).
    virtual void ShowEntered(const SweepBurst& entered, bool playsWithType) = 0;
    // What plays ("1.00000 kHz to 10.0000 kHz in 1.00000 s"), or what would fit when
    // nothing does; both empty with the mode off.
    virtual void ShowPlayed(const std::string& played, const std::string& fit) = 0;

protected:
    SweepBurstView() = default;
    SweepBurstView(const SweepBurstView&) = default;
    SweepBurstView& operator=(const SweepBurstView&) = default;
    ~SweepBurstView() = default;
};

// The window's fields that take typed values.
enum class SweepField { StopFrequency, SweepTime, Cycles, BurstPeriod };

class SweepBurstEntry {
public:
    // `notice` puts a line into the main window's status bar; `autoStart` tells
    // whether a change restarts a running output.
    SweepBurstEntry(ParameterModel& model, AuxiliaryHost& host, SweepBurstView& view,
                    TextLookup texts, std::function<void(const std::string&)> notice,
                    std::function<bool()> autoStart);

    void SetMode(int mode);
    // Hz; within the current type's frequency limits.
    void SetStopFrequency(double hertz);
    void SetSweepTime(double seconds);
    void SetSpacing(int spacing);
    void SetCycles(int cycles);
    void SetBurstPeriod(double seconds);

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

    // The type or the language changed: shows everything again.
    void ShowAgain();
    // Generation control planned (or started) the signal: the values again (the type
    // may have changed) and what plays.
    void ShowPlan(const SweepBurstPlan& plan);

private:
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
};
