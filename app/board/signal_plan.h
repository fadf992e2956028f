#pragma once
// The request a Start hands the signal library for the current parameters, and its
// plan: one place for both the Start and the realised values shown as the operator
// types, so that what is shown before a Start is exactly what the Start plays.
//
// MakeSignalRequest realises the amplitude (stage, amplitude code) and the offset
// code on the model as a Start does, and fills the request record. PlanSignal hands
// the request, the pulse option and the generation mode to a signal object (Query
// 103, 102, 100), calls Prepare with the board's clocks and memory and reads the
// planned clock (QuerySampleClock) and points per period (QueryPointsPerPeriod). It calls no
// driver: planning never changes the board.

#include "app/board/generation_host.h"
#include "app/params/parameter_model.h"
#include "signal/iundula.h"
#include "signal/iundula_ext.h"
#include "signal/iundula_mod.h"
#include "signal/iundula_shape.h"

#include <cstdint>

// A request ready for the library, with the codes it was made from.
struct SignalRequest {
    UndulaRequest request{};
    int stage = 0;          // attenuator stage
    int32_t offsetCode = 0; // the offset in output codes at that stage
    double realisedOffset = 0;
    int32_t pulseOption = 1; // ImpulseOptimize
    int32_t mode = 0;        // QualityMode of the type
    // The sweep or burst in force for the type (mode ExtensionOff: the request alone).
    UndulaExtension extension{};
    // The shape in force for the type (mode ShapeOff: the kind's own periods).
    UndulaShape shape{};
    // Start's phase, radians: the entered start phase as the kind takes it.
    double phase = 0;
    // The modulation in force for the type (mode ModulationOff: none). When it is
    // on, the extension is off: one of sweep, burst and modulation plays.
    UndulaModulation modulation{};
};

// The library's shape record for the type and shape of `p`: the triangle with a
// symmetry other than 50 % or a start phase (the plain triangle has no phase), the
// meander with a duty cycle other than 50 %, the pulse with an edge time, the PRBS;
// mode ShapeOff for everything else.
UndulaShape ShapeRecordOf(const SignalParameters& p);

// Start's phase in radians for the start phase of `p` in degrees: every periodic
// type starts at that phase of its period (the sine, the shapes); the saw, meander
// and pulse of the library move their periods the other way, so they get 2 pi less
// the phase. 0 for the types without periods.
double StartPhaseOf(const SignalParameters& p, const UndulaShape& shape);

// For types 0-6 (with the sweep or burst the type plays). Sets the model's stage, amplitude code
// and realised amplitude (as the amplitude setter does), and for the constant level with frequency
// 0 the frequency to the current minimum (as a Start does).
SignalRequest MakeSignalRequest(ParameterModel& model);

enum class PlanStep {
    Planned,
    QueryFailed,   // QuerySetRequest, QuerySetPulseOption or QuerySetMode answered no
    PrepareFailed, // nothing the board can play
    ClockFailed,   // QuerySampleClock answered no
};

struct SignalPlan {
    PlanStep step = PlanStep::QueryFailed;
    bool moved = false;   // Prepare moved the request into what the board can realise
    int32_t points = 0;   // Prepare's point count
    double clock = 0;     // QuerySampleClock, Hz
    double perPeriod = 0; // QueryPointsPerPeriod
    // What the library planned of a sweep or burst (QueryExtensionResult), also when nothing
    // fitted (its limits then say what would); mode 0 without one.
    UndulaExtensionResult extension{};
    // What the library planned of a shape (QueryShapeResult); mode 0 without one.
    UndulaShapeResult shape{};
    // The sample clock is the rate the signal plays at (noise): its realised
    // frequency is the clock.
    bool clockIsRate = false;
    // What the library planned of a modulation (QueryModulationResult); mode 0 without one.
    UndulaModulationResult modulation{};
    // The AM asked for had its carrier suppressed (DSSC): the result does not say.
    bool carrierSuppressed = false;
};

// The library's own flags of a prepared request: ask `signal` after Prepare. The
// extension (QuerySetExtension) is set before the request, also when it is off, so that a
// signal object that planned a sweep before plans the plain request again.
SignalPlan PlanSignal(IUndula& signal, SignalRequest& request, const BoardTables& board);

// The frequency the board plays for a plan: the board's clock (as the board gives
// it back, a float) over the points per period; 0 without points.
double RealisedFrequency(float boardClock, double perPeriod);

// The main window's realised frequency for a plan played at `boardClock`: a sweep's
// realised start frequency, otherwise RealisedFrequency (for a burst, of its periods).
double RealisedFrequency(float boardClock, const SignalPlan& plan);

// The realised shape of a plan, its times at the board's clock.
ShapePlan ShapePlanOf(const SignalPlan& plan, float boardClock);

// The realised sweep or burst of a plan, its times and frequencies at the board's
// clock (a float, as the board gives it back).
SweepBurstPlan SweepBurstPlanOf(const SignalPlan& plan, float boardClock);

// The realised modulation of a plan at the board's clock.
ModulationPlan ModulationPlanOf(const SignalPlan& plan, float boardClock);
