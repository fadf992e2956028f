#include "app/board/signal_plan.h"

#include <cmath>

namespace {

// The larger of |off + a| and |off - a|.
double PeakOf(double off, double a) {
    const double plus = std::fabs(off + a);
    const double minus = std::fabs(off - a);
    return minus <= plus ? plus : minus;
}

} // namespace

SignalRequest MakeSignalRequest(ParameterModel& model) {
    SignalParameters& p = model.Params();
    const SignalTypeInfo& info = SignalTypeOf(p.type);
    SignalRequest made;
    UndulaRequest& request = made.request;
    request.kind = info.waveformCode;
    if (info.waveformCode == KindConstant && p.frequency == 0) {
        p.frequency = model.Limits().frequencyMin;
        if (p.frequency != 0) {
            p.period = 1 / p.frequency;
        }
    }
    if (info.waveformCode == KindSaw) {
        request.sawDirection = info.sawDirection;
    }
    p.attenuator = model.SelectAttenuator(PeakOf(model.Offset(), p.amplitude));

    // Stage, amplitude code and realised amplitude; the offset at the same stage.
    model.RealiseAmplitude();
    made.stage = p.attenuator;
    made.offsetCode = model.Scale().Code(model.Offset(), made.stage);
    made.realisedOffset = model.Scale().Volts(made.offsetCode, made.stage);

    request.frequency = p.frequency;
    request.amplitude = p.amplitudeCode;
    request.base = made.offsetCode;
    request.singlePlay = p.playLoop ? 1 : 0;
    request.polarity = p.polarity;
    request.duration = p.duration != 0 ? p.duration : p.period / 2;
    request.delay = 0;
    made.pulseOption = p.impulseOptimize;
    made.mode = p.quality;
    return made;
}

SignalPlan PlanSignal(IUndula& signal, SignalRequest& made, const BoardTables& board) {
    SignalPlan plan;
    UndulaRequest& request = made.request;
    if (signal.Query(QuerySetRequest, &request) < 1 ||
        signal.Query(QuerySetPulseOption, &made.pulseOption) != 1 ||
        signal.Query(QuerySetMode, &made.mode) != 1) {
        plan.step = PlanStep::QueryFailed;
        return plan;
    }
    const int32_t prepared =
        signal.Prepare(&request, board.minClock, board.maxClock, board.clocks, board.clockCount - 1,
                       board.memory, board.evenLength ? 1 : 0, &plan.points, request.singlePlay);
    if (prepared < 1) {
        plan.step = PlanStep::PrepareFailed;
        return plan;
    }
    plan.moved = prepared == 2;
    if (signal.Query(QuerySampleClock, &plan.clock) != 1) {
        plan.step = PlanStep::ClockFailed;
        return plan;
    }
    signal.Query(QueryPointsPerPeriod, &plan.perPeriod);
    plan.step = PlanStep::Planned;
    return plan;
}

double RealisedFrequency(float boardClock, double perPeriod) {
    return perPeriod != 0 ? static_cast<double>(boardClock) / perPeriod : 0;
}
