/*
 * Turns the operator's signal parameters into the records the signal library takes, has a signal
 * object plan them, and converts the library's answers into the values shown. MakeSignalRequest
 * fills a SignalRequest and writes the stage, the amplitude code and possibly the frequency back
 * into the model. PlanSignal passes the records by Query, calls Prepare with the board's tables
 * and gathers the results in a SignalPlan. RealisedFrequency and the three PlanOf functions then
 * rescale the plan's frequencies and times from the library's clock to the clock the board
 * reports.
 */
#include "app/board/signal_plan.h"

#include <cmath>
#include <numbers>

namespace {

// The larger of |off + a| and |off - a|.
double PeakOf(double off, double a) {
    const double plus = std::fabs(off + a);
    const double minus = std::fabs(off - a);
    // On a tie it returns plus. For off = -1 and a = 2, plus is 1 and minus is 3, so the result is
    // 3, the furthest the output swings from zero.
    return minus <= plus ? plus : minus;
}

// The clock the board plays a plan at: its own (a float, as the board gives it back),
// or the library's when the board has not said.
double PlayedClock(float boardClock, double libraryClock) {
    // A zero or negative board clock counts as not given.
    return boardClock > 0 ? static_cast<double>(boardClock) : libraryClock;
}

} // namespace

UndulaShape ShapeRecordOf(const SignalParameters& p) {
    // Value-initialised, so the fields of every mode not chosen stay zero; the size field holds
    // sizeof the record.
    UndulaShape shape{};
    shape.size = sizeof shape;
    shape.mode = ShapeOff;
    const WaveShape& entered = p.shape;
    switch (p.type) {
    case signal_type::Triangle:
        // A triangle with 50 % symmetry and phase 0 stays ShapeOff. Any start phase forces
        // ShapeRamp, because StartPhaseOf gives the plain triangle phase 0.
        if (entered.rampSymmetry != 50 || entered.startPhase != 0) {
            shape.mode = ShapeRamp;
            shape.symmetry = entered.rampSymmetry;
        }
        break;
    case signal_type::Meander:
        if (entered.dutyCycle != 50) {
            shape.mode = ShapeSquareDuty;
            shape.dutyCycle = entered.dutyCycle;
        }
        break;
    case signal_type::Pulse:
        if (entered.leadingEdge > 0 || entered.trailingEdge > 0) {
            shape.mode = ShapePulseEdges;
            shape.leadingEdge = entered.leadingEdge;
            shape.trailingEdge = entered.trailingEdge;
        }
        break;
    case signal_type::Prbs:
        // A PRBS always gets its shape record, whatever its entered fields are.
        shape.mode = ShapePrbs;
        shape.prbsOrder = entered.prbsOrder;
        break;
    default:
        break;
    }
    return shape;
}

double StartPhaseOf(const SignalParameters& p, const UndulaShape& shape) {
    // Degrees become a fraction of a turn: 450 gives fmod 90, so 0.25; -90 gives -0.25, which
    // becomes 0.75 below, so 1.5 pi. A NaN or infinite phase makes fmod NaN, which isfinite
    // catches.
    double turn = std::fmod(p.shape.startPhase, 360.0) / 360;
    if (!std::isfinite(turn) || turn == 0) {
        return 0;
    }
    if (turn < 0) {
        turn += 1;
    }
    const double radians = 2 * std::numbers::pi * turn;
    switch (p.type) {
    case signal_type::Sine:
        return radians;
    case signal_type::Triangle:
        return shape.mode == ShapeRamp ? radians : 0;
    case signal_type::Meander:
    case signal_type::Pulse:
    case signal_type::RisingSaw:
    case signal_type::FallingSaw:
        // With a shape the radians are passed unchanged; without one, a plain meander at 90
        // degrees gets 2 pi - pi/2 = 1.5 pi.
        return shape.mode != ShapeOff ? radians : 2 * std::numbers::pi - radians;
    default:
        return 0;
    }
}

SignalRequest MakeSignalRequest(ParameterModel& model) {
    SignalParameters& p = model.Params();
    const SignalTypeInfo& info = SignalTypeOf(p.type);
    SignalRequest made;
    UndulaRequest& request = made.request;
    request.kind = info.waveformCode;
    // A constant level with frequency zero gets the model's minimum frequency, written back into
    // the parameters; the period is updated only when that minimum is not zero.
    if (info.waveformCode == KindConstant && p.frequency == 0) {
        p.frequency = model.Limits().frequencyMin;
        if (p.frequency != 0) {
            p.period = 1 / p.frequency;
        }
    }
    if (info.waveformCode == KindSaw) {
        request.sawDirection = info.sawDirection;
    }
    // The stage is chosen for the peak of offset plus or minus amplitude, so it covers the largest
    // excursion of the output.
    p.attenuator = model.SelectAttenuator(PeakOf(model.Offset(), p.amplitude));

    // Stage, amplitude code and realised amplitude; the offset at the same stage.
    model.RealiseAmplitude();
    made.stage = p.attenuator;
    // The offset is coded at the same stage as the amplitude, and realisedOffset turns that code
    // back into volts, so it shows the offset after rounding to codes.
    made.offsetCode = model.Scale().Code(model.Offset(), made.stage);
    made.realisedOffset = model.Scale().Volts(made.offsetCode, made.stage);

    request.frequency = p.frequency;
    request.amplitude = p.amplitudeCode;
    request.base = made.offsetCode;
    request.singlePlay = p.playLoop ? 1 : 0;
    request.polarity = p.polarity;
    // A zero duration becomes half a period; at 1 kHz the period is 0.001 and the duration 0.0005.
    request.duration = p.duration != 0 ? p.duration : p.period / 2;
    request.delay = 0;
    made.pulseOption = p.impulseOptimize;
    made.mode = p.quality;
    if (p.type == signal_type::Noise) {
        request.noiseVariant = 1; // Gaussian
        // For noise the requested frequency is taken as the sample rate.
        request.sampleRate = p.frequency;
    }
    made.shape = ShapeRecordOf(p);

    UndulaExtension& extension = made.extension;
    extension.size = sizeof extension;
    // SweepBurstModeFor picks sweep, burst or neither from the sweep settings and the type.
    switch (SweepBurstModeFor(p.sweepBurst, p.type)) {
    case sweep_mode::Sweep:
        extension.mode = ExtensionSweep;
        extension.startFrequency = p.frequency;
        extension.stopFrequency = p.sweepBurst.stopFrequency;
        extension.sweepTime = p.sweepBurst.sweepTime;
        extension.spacing =
            p.sweepBurst.spacing == sweep_spacing::Logarithmic ? SpacingLogarithmic : SpacingLinear;
        break;
    case sweep_mode::Burst:
        extension.mode = ExtensionBurst;
        extension.cycles = p.sweepBurst.cycles;
        extension.burstPeriod = p.sweepBurst.burstPeriod;
        break;
    default:
        extension.mode = ExtensionOff;
        break;
    }
    // The phase is computed after the shape, because StartPhaseOf depends on the shape mode
    // chosen.
    made.phase = StartPhaseOf(p, made.shape);

    UndulaModulation& modulation = made.modulation;
    modulation.size = sizeof modulation;
    const Modulation& m = p.modulation;
    modulation.mode = ModulationModeFor(m, p.type); // the library's numbers
    if (modulation.mode != ModulationOff) {
        // A modulation in force turns the extension off, so at most one of sweep, burst and
        // modulation reaches the library.
        extension.mode = ExtensionOff;
        const ModulatingSource source = m.SourceOf(modulation.mode);
        modulation.shape = source.shape;
        modulation.frequency = source.frequency;
        // Depth, suppression and hop are set for every modulation mode; the deviation is set only
        // for FM, PM and PWM, and the duty deviation only for PWM.
        modulation.depth = m.amDepth;
        modulation.carrierSuppressed = m.amSuppressed ? 1 : 0;
        modulation.hopFrequency = m.fskHop;
        switch (modulation.mode) {
        case ModulationFm:
            modulation.deviation = m.fmDeviation;
            break;
        case ModulationPm:
            modulation.deviation = m.pmDeviation;
            break;
        case ModulationPwm:
            modulation.deviation = m.pwmDeviation;
            modulation.dutyDeviation = m.pwmDuty;
            break;
        default:
            break;
        }
    }
    return made;
}

SignalPlan PlanSignal(IUndula& signal, SignalRequest& made, const BoardTables& board) {
    SignalPlan plan;
    // Recorded here because the library's modulation result does not report the suppression.
    plan.carrierSuppressed = made.modulation.carrierSuppressed != 0;
    UndulaRequest& request = made.request;
    const bool extended = made.extension.mode != ExtensionOff;
    const bool shaped = made.shape.mode != ShapeOff;
    const bool modulated = made.modulation.mode != ModulationOff;
    // A library without the extension, the shapes or the modulation refuses the
    // code: then only a sweep, a burst, a shape or a modulation cannot be planned.
    if ((signal.Query(QuerySetExtension, &made.extension) != 1 && extended) ||
        (signal.Query(QuerySetShape, &made.shape) != 1 && shaped) ||
        (signal.Query(QuerySetModulation, &made.modulation) != 1 && modulated) ||
        signal.Query(QuerySetRequest, &request) < 1 ||
        signal.Query(QuerySetPulseOption, &made.pulseOption) != 1 ||
        signal.Query(QuerySetMode, &made.mode) != 1) {
        plan.step = PlanStep::QueryFailed;
        return plan;
    }
    // Prepare gets the clock limits, the clock table with its count less one, the board memory and
    // whether lengths must be even, and writes its point count into plan.points. A result below 1
    // means nothing fits; 2 means the request was moved.
    const int32_t prepared =
        signal.Prepare(&request, board.minClock, board.maxClock, board.clocks, board.clockCount - 1,
                       board.memory, board.evenLength ? 1 : 0, &plan.points, request.singlePlay);
    // The results are read before Prepare's result is checked, so a failed plan still carries
    // them; a refused query leaves a zeroed record.
    if (extended) {
        plan.extension.size = sizeof plan.extension;
        if (signal.Query(QueryExtensionResult, &plan.extension) != 1) {
            plan.extension = UndulaExtensionResult{};
        }
    }
    if (shaped) {
        plan.shape.size = sizeof plan.shape;
        if (signal.Query(QueryShapeResult, &plan.shape) != 1) {
            plan.shape = UndulaShapeResult{};
        }
    }
    // Noise other than the PRBS plays at its sample clock, so its realised frequency is that
    // clock.
    plan.clockIsRate = request.kind == KindNoise && made.shape.mode != ShapePrbs;
    if (modulated) {
        plan.modulation.size = sizeof plan.modulation;
        if (signal.Query(QueryModulationResult, &plan.modulation) != 1) {
            plan.modulation = UndulaModulationResult{};
        }
    }
    if (prepared < 1) {
        plan.step = PlanStep::PrepareFailed;
        return plan;
    }
    plan.moved = prepared == 2;
    if (signal.Query(QuerySampleClock, &plan.clock) != 1) {
        plan.step = PlanStep::ClockFailed;
        return plan;
    }
    // The answer is not checked: if the query is refused, perPeriod stays 0 and RealisedFrequency
    // gives 0.
    signal.Query(QueryPointsPerPeriod, &plan.perPeriod);
    plan.step = PlanStep::Planned;
    return plan;
}

double RealisedFrequency(float boardClock, double perPeriod) {
    // A board clock of 1e6 and 1000 points per period give 1000 Hz.
    return perPeriod != 0 ? static_cast<double>(boardClock) / perPeriod : 0;
}

double RealisedFrequency(float boardClock, const SignalPlan& plan) {
    if (plan.clockIsRate) {
        return static_cast<double>(boardClock);
    }
    if (plan.extension.mode == ExtensionSweep && plan.clock > 0) {
        // A sweep's start frequency is scaled by the board's clock over the planned one: 1 kHz
        // planned at 10 MHz and played at 9.999 MHz shows 999.9 Hz.
        return plan.extension.startFrequency * (static_cast<double>(boardClock) / plan.clock);
    }
    if (plan.modulation.mode != ModulationOff && plan.clock > 0) {
        // A modulated signal shows its carrier frequency, scaled the same way.
        return plan.modulation.carrierFrequency * (static_cast<double>(boardClock) / plan.clock);
    }
    return RealisedFrequency(boardClock, plan.perPeriod);
}

SweepBurstPlan SweepBurstPlanOf(const SignalPlan& plan, float boardClock) {
    SweepBurstPlan shown;
    const UndulaExtensionResult& r = plan.extension;
    if (r.mode != ExtensionSweep && r.mode != ExtensionBurst) {
        return shown;
    }
    shown.mode = r.mode == ExtensionSweep ? sweep_mode::Sweep : sweep_mode::Burst;
    // The limits below are copied whether or not the plan succeeded; the rest is filled only for a
    // planned result 1 with a positive clock.
    shown.planned = plan.step == PlanStep::Planned && r.result == 1;
    shown.longestTime = r.longestTime;
    shown.highestFrequency = r.highestFrequency;
    shown.largestCycles = r.largestCycles;
    if (!shown.planned || r.clock <= 0) {
        return shown;
    }
    // The board plays at its own (float) clock: times and frequencies scale with it.
    const double clock = PlayedClock(boardClock, r.clock);
    // Frequencies are multiplied by the scale, and times are point counts over the played clock.
    const double scale = clock / r.clock;
    shown.clock = clock;
    shown.points = r.points;
    shown.startFrequency = r.startFrequency * scale;
    shown.stopFrequency = r.stopFrequency * scale;
    // 500000 sweep points at a 1 MHz clock give 0.5 s.
    shown.sweepTime = r.sweepPoints / clock;
    shown.wrapContinuous = r.wrapContinuous == 1;
    shown.burstFrequency = r.periodPoints > 0 ? clock / r.periodPoints : 0;
    shown.burstPeriod = r.burstPoints / clock;
    shown.cycles = r.cycles;
    return shown;
}

ShapePlan ShapePlanOf(const SignalPlan& plan, float boardClock) {
    ShapePlan shown;
    const UndulaShapeResult& r = plan.shape;
    if (r.mode == ShapeOff) {
        return shown;
    }
    shown.largestOrder = r.largestOrder;
    if (plan.step != PlanStep::Planned || r.result < 1 || r.clock <= 0) {
        return shown;
    }
    shown.shaped = true;
    // Times scale with the clock the board plays at; shares do not.
    const double clock = PlayedClock(boardClock, r.clock);
    // The scale is inverted here: with the library at 10 MHz and the board at 20 MHz it is 0.5, so
    // a 2 us edge shows as 1 us.
    const double scale = r.clock / clock;
    shown.symmetry = r.symmetry;
    shown.dutyCycle = r.dutyCycle;
    shown.leadingEdge = r.leadingEdge * scale;
    shown.trailingEdge = r.trailingEdge * scale;
    shown.width = r.width * scale;
    // The bit rate is the clock over the points of one PRBS period, and 0 without points.
    shown.bitRate = r.mode == ShapePrbs && r.periodPoints > 0 ? clock / r.periodPoints : 0;
    shown.prbsOrder = r.prbsOrder;
    return shown;
}

ModulationPlan ModulationPlanOf(const SignalPlan& plan, float boardClock) {
    ModulationPlan shown;
    const UndulaModulationResult& r = plan.modulation;
    if (r.mode == ModulationOff) {
        return shown;
    }
    shown.mode = r.mode;
    shown.planned = plan.step == PlanStep::Planned && r.result == 1;
    shown.highestFrequency = r.highestFrequency;
    shown.lowestFrequency = r.lowestFrequency;
    if (!shown.planned || r.clock <= 0) {
        return shown;
    }
    // The board plays at its own (float) clock: frequencies scale with it, times
    // (the PWM widths) against it.
    const double clock = PlayedClock(boardClock, r.clock);
    const double scale = clock / r.clock;
    shown.clock = clock;
    shown.points = r.points;
    shown.carrier = r.carrierFrequency * scale;
    shown.modulating = r.modulatingFrequency * scale;
    shown.depth = r.depth;
    // Suppression is shown only for AM, even if it was asked for with another mode.
    shown.suppressed = r.mode == ModulationAm && plan.carrierSuppressed;
    switch (r.mode) {
    case ModulationFm:
    case ModulationFsk:
        shown.deviation = r.deviation * scale;
        break;
    case ModulationPwm:
        // The PWM deviation is a time, so it is divided by the scale rather than multiplied.
        shown.deviation = r.deviation / scale;
        break;
    default:
        shown.deviation = r.deviation;
        break;
    }
    shown.hop = r.hopFrequency * scale;
    shown.duty = r.dutyDeviation;
    return shown;
}
