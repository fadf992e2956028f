/*
 * Shapes the periods of a triangle or saw, meander or pulse request into a ramp of any symmetry, a
 * square of any duty cycle or a pulse with set edge times. SetShape must come first: Prepare
 * builds a planner of kind_ through MakeWaveform, lets it plan clock, points and periods, and
 * copies that plan on success. Generate then takes that kind's low and high codes and fills each
 * period point by point from LevelAt. Report turns the plan back into realised symmetry, duty
 * cycle or edge times.
 */
#include "signal/shaped_period.h"

#include "signal/code_kernels.h"
#include "signal/period_layout.h"
#include "signal/saw_triangle.h"
#include "signal/waveform_math.h"
#include "signal/waveforms.h"

#include <algorithm>
#include <cmath>

namespace {

// Edge times are given from 10 % to 90 % of the step: the linear edge takes 1 / 0.8
// of that time from 0 % to 100 %.
constexpr double kEdgeShare = 0.8;

} // namespace

// Each shape mode applies only to its own kinds; an unknown mode applies to none.
bool ShapedPeriodic::AppliesTo(const UndulaShape& shape, int32_t kind) {
    switch (shape.mode) {
    case ShapeRamp:
        return kind == KindTriangle || kind == KindSaw;
    case ShapeSquareDuty:
        return kind == KindMeander;
    case ShapePulseEdges:
        return kind == KindPulse;
    default:
        return false;
    }
}

void ShapedPeriodic::SetShape(const UndulaShape& shape, int32_t kind) {
    shape_ = shape;
    kind_ = kind;
}

int32_t ShapedPeriodic::Prepare(UndulaRequest* request, float minClock, float maxClock,
                                const double* clocks, int32_t clockCount, int32_t capacity,
                                uint8_t evenFlag, int32_t* pointCount, uint8_t singlePlay) {
    // Cleared first, so a failed plan leaves Generate returning 0 and Report doing nothing.
    prepared_ = 0;
    std::unique_ptr<__MSignal> planner = MakeWaveform(kind_);
    if (!planner)
        return -1;
    planner->SetMode(Mode());
    planner->SetPulseOption(PulseOption());
    const int32_t result = planner->Prepare(request, minClock, maxClock, clocks, clockCount,
                                            capacity, evenFlag, pointCount, singlePlay);
    // Results below 1 return without CopyPlan, so the failed plan is not taken.
    if (result < 1)
        return result;
    CopyPlan(*planner);
    return result;
}

int32_t ShapedPeriodic::Polarity() const {
    // Saw and pulse keep their polarity in field2_; triangle and meander keep it in field1_.
    return kind_ == KindSaw || kind_ == KindPulse ? field2_ : field1_;
}

int32_t ShapedPeriodic::PulseWidth() const {
    // For a pulse, field1_ holds the width in points; a negative width gives 0.
    return kind_ == KindPulse ? std::max(field1_, 0) : 0;
}

int64_t ShapedPeriodic::RisePoints(int64_t length) const {
    // Example: symmetry 25 on 100 points gives 25 rising points, clamped to [0, length].
    const double rise = std::round(shape_.symmetry * static_cast<double>(length) / 100);
    return std::clamp<int64_t>(static_cast<int64_t>(rise), 0, length);
}

int64_t ShapedPeriodic::HighPoints(int64_t length) const {
    if (length < 2)
        return length;
    const double high = std::round(shape_.dutyCycle * static_cast<double>(length) / 100);
    // At least one high and one low point: a duty cycle of 0 on 100 points still gives 1 high
    // point.
    return std::clamp<int64_t>(static_cast<int64_t>(high), 1, length - 1);
}

ShapedPeriodic::Edges ShapedPeriodic::PulseEdges(int64_t length) const {
    // Example: an edge time times clock_ of 8 points (10 % to 90 %) gives a rise of 10 points (0 %
    // to 100 %).
    Edges edges{std::round(shape_.leadingEdge * clock_ / kEdgeShare),
                std::round(shape_.trailingEdge * clock_ / kEdgeShare)};
    const double width = PulseWidth();
    // Room is twice the shorter of the high part and the low rest. Example: width 30 on 100 points
    // gives 60, so edges of 60 and 30 scale by 2/3 to 40 and 20.
    const double room = 2 * std::max(0.0, std::min(width, static_cast<double>(length) - width));
    if (edges.rise + edges.fall > room) {
        // Guards the division when both edges are 0.
        const double scale = edges.rise + edges.fall > 0 ? room / (edges.rise + edges.fall) : 0;
        edges.rise = std::floor(edges.rise * scale);
        edges.fall = std::floor(edges.fall * scale);
    }
    return edges;
}

double ShapedPeriodic::LevelAt(int64_t at, int64_t length, const Edges& edges) const {
    const auto i = static_cast<double>(at);
    const auto total = static_cast<double>(length);
    switch (shape_.mode) {
    case ShapeRamp: {
        if (length < 2)
            return 0;
        const int64_t rise = RisePoints(length);
        // A rise over the whole period climbs from 0 at index 0 to 1 at the last index; a rise of
        // 0 falls the same way.
        if (rise == length)
            return i / (total - 1);
        if (rise == 0)
            return (total - 1 - i) / (total - 1);
        const auto r = static_cast<double>(rise);
        // Example: length 10, rise 4: index 4 gives the peak 1, and index 9 gives 1/6.
        return at <= rise ? i / r : (total - i) / (total - r);
    }
    case ShapeSquareDuty:
        return at < HighPoints(length) ? 1 : 0;
    case ShapePulseEdges: {
        const double width = PulseWidth();
        if (width <= 0)
            return 0;
        // Half of each edge lies inside the width. Example: rise 10, fall 20, width 50 give a fall
        // from 45 to 65.
        const double fallStart = edges.rise / 2 + width - edges.fall / 2;
        if (i < edges.rise)
            return i / edges.rise;
        if (i < fallStart)
            return 1;
        if (i < fallStart + edges.fall)
            return 1 - (i - fallStart) / edges.fall;
        return 0;
    }
    default:
        return 0;
    }
}

int32_t ShapedPeriodic::Generate(int16_t* buffer, int32_t base, int32_t bits, double phase) {
    if (!prepared_ || buffer == nullptr)
        return 0;
    SetAllowedRange(bits);
    int32_t low = 0;
    int32_t high = 0;
    if (shape_.mode == ShapeRamp) {
        const RampLevels ramp = RampLevelsOf(span_, Polarity());
        low = Code(base, ramp.bottom);
        high = Code(base, ramp.bottom + ramp.height);
    } else {
        TwoLevels(base, Polarity(), low, high);
    }
    const double step = static_cast<double>(high) - low;
    const bool single = singlePlay_ != 0;
    // Starts inverted (lowest at the highest allowed code), so the first Add sets both ends.
    codes::Extremes extremes{highestAllowed_, lowestAllowed_};
    int16_t* out = buffer;
    codes::FillNoted(out, leading_, low, extremes);
    out += std::max(leading_, 0);
    // Single play puts two points at the low level before the period.
    if (single) {
        codes::FillNoted(out, 2, low, extremes);
        out += 2;
    }
    int16_t* const end = buffer + points_;
    // Single play lays one period of perPeriod_ points; otherwise the rest of the buffer is split
    // into periods_ periods, at least one.
    const int64_t part = single ? static_cast<int64_t>(perPeriod_) : end - out;
    const int64_t periods = single || periods_ < 1 ? 1 : periods_;
    auto stopped = [this] { return Stopped(); };
    const bool laid = layout::LayPeriods(
        part, periods, out,
        [&](int64_t length, int16_t* period) {
            const Edges edges = shape_.mode == ShapePulseEdges ? PulseEdges(length) : Edges{};
            const int64_t shift = wavemath::PhaseShift(phase, length);
            for (int64_t i = 0; i < length; ++i) {
                int64_t at = i + shift;
                // One subtraction wraps the index, which covers shifts below length.
                if (at >= length)
                    at -= length;
                const int32_t code =
                    low + static_cast<int32_t>(RoundLevel(LevelAt(at, length, edges) * step));
                period[i] = static_cast<int16_t>(code);
                extremes.Add(code);
                // Checks for a stop once every StopChunk points, not at every point.
                if ((i + 1) % layout::StopChunk == 0 && stopped())
                    return false;
            }
            return true;
        },
        stopped);
    // After a stop the tail is left unwritten and -1 is returned, but the extremes found so far
    // are still reported.
    if (laid) {
        out += part;
        codes::FillNoted(out, end - out, low, extremes);
    }
    StartWritten(extremes.lowest, extremes.highest);
    return laid ? 1 : -1;
}

std::unique_ptr<__MSignal> ShapedPeriodic::Clone() const {
    return std::make_unique<ShapedPeriodic>(*this);
}

void ShapedPeriodic::Report(UndulaShapeResult& result) const {
    if (!prepared_ || clock_ <= 0 || perPeriod_ <= 0)
        return;
    // Realised values come from perPeriod_ rounded to whole points.
    const auto length = static_cast<int64_t>(std::llround(perPeriod_));
    const auto total = static_cast<double>(length);
    result.points = points_;
    result.clock = clock_;
    result.frequency = clock_ / perPeriod_;
    result.periodPoints = static_cast<int32_t>(length);
    switch (shape_.mode) {
    case ShapeRamp:
        result.symmetry = 100 * static_cast<double>(RisePoints(length)) / total;
        break;
    case ShapeSquareDuty:
        result.dutyCycle = 100 * static_cast<double>(HighPoints(length)) / total;
        break;
    case ShapePulseEdges: {
        const Edges edges = PulseEdges(length);
        // Inverse of PulseEdges, so any scaling for room shows in the reported edge times.
        result.leadingEdge = kEdgeShare * edges.rise / clock_;
        result.trailingEdge = kEdgeShare * edges.fall / clock_;
        result.width = PulseWidth() / clock_;
        break;
    }
    default:
        break;
    }
}
