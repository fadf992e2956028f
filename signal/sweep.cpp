/*
 * Plans and generates a sine sweep. Prepare clears the previous plan, checks the extension and
 * request, and stores the amplitude span and polarity; Plan then takes the first candidate clock
 * (highest first) that keeps the top frequency at the minimum points per period and fits a body,
 * places it after the delay, and writes the realised frequency back. Outside single play
 * MakeWrapContinuous may nudge both frequencies to a whole cycle count. Generate writes leading
 * codes, the sweep and the trailing pad; Report copies the plan out.
 */
#include "signal/sweep.h"

#include "signal/chirp.h"
#include "signal/extension_plan.h"
#include "signal/waveform_math.h"

#include <algorithm>
#include <cmath>

int32_t SweepSignal::Prepare(UndulaRequest* request, float minClock, float maxClock,
                             const double* clocks, int32_t clockCount, int32_t capacity,
                             uint8_t evenFlag, int32_t* pointCount, uint8_t singlePlay) {
    // Cleared before any check, so a null or rejected request leaves Report with no plan and zero
    // limits.
    prepared_ = 0;
    sweepPoints_ = 0;
    start_ = stop_ = cycles_ = 0;
    wrap_ = false;
    longest_ = highest_ = 0;
    // A missing request gives 0, the "no request" result, unlike the -1 of invalid fields.
    if (request == nullptr)
        return 0;
    const bool single = singlePlay != 0;
    singlePlay_ = single ? 1 : 0;
    leading_ = 0;
    const UndulaExtension& e = extension_;
    if (e.size != static_cast<int32_t>(sizeof(UndulaExtension)) || request->kind != KindSine ||
        !extplan::PositiveFinite(e.startFrequency) || !extplan::PositiveFinite(e.stopFrequency) ||
        !extplan::PositiveFinite(e.sweepTime) ||
        (e.spacing != SpacingLinear && e.spacing != SpacingLogarithmic) ||
        extplan::MinPointsPerPeriod(e) == 0 || request->amplitude < 1 || !(minClock > 0) ||
        !(maxClock > 0) || clocks == nullptr || clockCount < 1 || capacity < 1)
        return -1;

    requested_ = e.startFrequency;
    capacity_ = capacity;
    span_ = wavemath::SpanOfAmplitude(request->amplitude);
    field1_ = request->polarity;
    logarithmic_ = e.spacing == SpacingLogarithmic;
    const int32_t planned = Plan(*request, clocks, clockCount, evenFlag != 0, single);
    if (pointCount != nullptr)
        *pointCount = planned > 0 ? points_ : 0;
    return planned;
}

int32_t SweepSignal::Plan(UndulaRequest& request, const double* clocks, int32_t clockCount,
                          bool even, bool singlePlay) {
    const UndulaExtension& e = extension_;
    const int32_t minPoints = extplan::MinPointsPerPeriod(e);
    const double highestFrequency = std::max(e.startFrequency, e.stopFrequency);
    const std::vector<double> candidates = extplan::CandidateClocks(clocks, clockCount, mode_);
    const int64_t room = extplan::BodyRoom(capacity_, even, singlePlay);
    if (candidates.empty())
        return -2;

    // Limits: the highest frequency the fastest clock keeps at minPoints, and the
    // longest sweep the slowest usable clock fits into the memory.
    highest_ = candidates.front() / minPoints;
    double chosen = 0;
    int64_t length = -1;
    // `longest_` is rewritten for every clock that keeps the top frequency, so it ends on the
    // slowest such clock, while `chosen` stays on the first clock that fitted a body.
    for (const double c : candidates) {
        if (c / highestFrequency < minPoints)
            break; // candidates are sorted highest first
        longest_ = static_cast<double>(room) / c;
        if (length < 0) {
            // The even rule applies only to repeated play; a single play gets its pad point from
            // PlaceBody instead.
            length = extplan::BodyPoints(e.sweepTime, c, room, even && !singlePlay);
            if (length >= 0)
                chosen = c;
        }
    }
    // No fitting clock gives -2 (nothing fits); a clock whose body is under two points gives -1.
    if (chosen == 0)
        return -2;
    if (length < 2)
        return -1;

    clock_ = chosen;
    sweepPoints_ = length;
    start_ = e.startFrequency;
    stop_ = e.stopFrequency;
    // Must follow the assignments of `clock_` and `sweepPoints_`, which CyclesPerSweep reads.
    cycles_ = CyclesPerSweep(start_, stop_);
    if (!singlePlay)
        MakeWrapContinuous(minPoints);

    const extplan::Layout layout = extplan::PlaceBody(
        length, clock_, request.delay > 0 ? request.delay : 0, capacity_, singlePlay);
    points_ = layout.points;
    leading_ = layout.leading;
    periods_ = 1;
    perPeriod_ = static_cast<double>(length);
    realised_ = clock_ / perPeriod_;
    request.realisedFrequency = realised_;
    prepared_ = 1;
    return 1;
}

// Example: 1000 points at 1 MHz last 1 ms; a linear 1 to 3 kHz sweep gives 1e-3 * 2000 = 2 cycles,
// a logarithmic one 1e-3 * 2000 / ln 3, about 1.82.
double SweepSignal::CyclesPerSweep(double start, double stop) const {
    const double seconds = static_cast<double>(sweepPoints_) / clock_;
    if (!logarithmic_ || start == stop)
        return seconds * (start + stop) / 2;
    return seconds * (stop - start) / std::log(stop / start);
}

void SweepSignal::MakeWrapContinuous(int32_t minPoints) {
    const double limit = clock_ / minPoints; // the highest frequency allowed
    // Rounding is tried first, flooring as the fallback when the rounded count would push the top
    // frequency over the limit. Both formulas scale linearly with the frequencies, so after
    // scaling the count equals `whole`. Example: 999.6 cycles round to 1000 (factor 1.0004); if
    // that exceeds the limit, 999 (factor 0.9994) is still within 1e-3.
    for (const double whole : {std::round(cycles_), std::floor(cycles_)}) {
        if (whole < 1)
            continue;
        const double factor = whole / cycles_;
        if (std::fabs(factor - 1) > WrapTolerance || std::max(start_, stop_) * factor > limit)
            continue;
        start_ *= factor;
        stop_ *= factor;
        cycles_ = whole;
        wrap_ = true;
        return;
    }
}

int32_t SweepSignal::Generate(int16_t* buffer, int32_t base, int32_t bits, double phase) {
    if (!prepared_ || buffer == nullptr)
        return 0;
    SetAllowedRange(bits);
    double scale = 0;
    double offset = 0;
    wavemath::SineScaling(span_, field1_, scale, offset);
    const chirp::PhaseLaw law(logarithmic_, start_ / clock_, stop_ / clock_, sweepPoints_,
                              wavemath::NormalisedPhase(phase) / wavemath::TwoPi);
    const chirp::Coding coding{scale, offset,
                               codes::LevelCoder(base, lowestAllowed_, highestAllowed_)};
    const int32_t first = chirp::CodeAt(law, coding, 0);
    codes::Extremes extremes{first, first};
    // In single play the two lead points follow the delay's leading points, all holding the first
    // code.
    const int64_t lead = int64_t{leading_} + (singlePlay_ != 0 ? 2 : 0);
    codes::Fill(buffer, lead, static_cast<int16_t>(first));
    const bool done = chirp::WriteParallel(law, coding, 0, sweepPoints_, buffer + lead, extremes,
                                           [this] { return Stopped(); });
    // The trailing fill, including any pad point, is written only when the sweep was not stopped.
    if (done)
        codes::Fill(buffer + lead + sweepPoints_, points_ - lead - sweepPoints_,
                    static_cast<int16_t>(first));
    StartWritten(extremes.lowest, extremes.highest);
    // A stopped generation still records the extremes written so far but reports -1.
    return done ? 1 : -1;
}

std::unique_ptr<__MSignal> SweepSignal::Clone() const {
    return std::make_unique<SweepSignal>(*this);
}

void SweepSignal::Report(UndulaExtensionResult& result) const {
    result.longestTime = longest_;
    result.highestFrequency = highest_;
    if (!prepared_)
        return;
    result.clock = clock_;
    result.startFrequency = start_;
    result.stopFrequency = stop_;
    result.sweepTime = static_cast<double>(sweepPoints_) / clock_;
    result.sweepCycles = cycles_;
    result.wrapContinuous = wrap_ ? 1 : 0;
    result.sweepPoints = static_cast<int32_t>(sweepPoints_);
    // Reported leading points include the two single-play lead points.
    result.leadingPoints = leading_ + (singlePlay_ != 0 ? 2 : 0);
}
