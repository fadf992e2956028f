/*
 * Plans and writes a burst: a whole number of periods of a periodic kind, followed by the rest
 * level up to the end of the burst period. Prepare checks the request and the extension and resets
 * every result. Plan then picks a clock, the points per period and the burst length, builds a
 * carrier for every kind but the sine, and places the body in the buffer. Generate writes only
 * after a successful plan: rest codes before the body, the active periods (the sine through a
 * chirp phase law, other kinds through the carrier), then rest codes to the end. Report gives the
 * limits found while planning, and the plan itself only once it is prepared.
 */
#include "signal/burst.h"

#include "signal/chirp.h"
#include "signal/extension_plan.h"
#include "signal/shaped_period.h"
#include "signal/waveform_math.h"
#include "signal/waveforms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A burst counts periods: only of a kind that repeats in them.
bool HasPeriods(int32_t kind) {
    // A kind without info counts as not periodic, so Prepare rejects it.
    const WaveformKindInfo* info = WaveformKindOf(kind);
    return info != nullptr && info->periodic;
}

} // namespace

// The carrier is cloned so that the copy owns a carrier of its own.
BurstSignal::BurstSignal(const BurstSignal& other)
    : __MSignal(other), extension_(other.extension_), shape_(other.shape_), kind_(other.kind_),
      period_(other.period_), burst_(other.burst_), cycles_(other.cycles_), width_(other.width_),
      longest_(other.longest_), highest_(other.highest_), largest_(other.largest_),
      carrier_(other.carrier_ ? other.carrier_->Clone() : nullptr) {
    // The clone must watch this copy's stop, not the original's.
    if (carrier_)
        carrier_->FollowStop(this);
}

int32_t BurstSignal::Prepare(UndulaRequest* request, float minClock, float maxClock,
                             const double* clocks, int32_t clockCount, int32_t capacity,
                             uint8_t evenFlag, int32_t* pointCount, uint8_t singlePlay) {
    // Results are cleared first, so a failed Prepare leaves Report at zeros and Generate writing
    // nothing.
    prepared_ = 0;
    period_ = burst_ = 0;
    cycles_ = width_ = 0;
    longest_ = highest_ = 0;
    largest_ = 0;
    if (request == nullptr)
        return 0;
    const bool single = singlePlay != 0;
    singlePlay_ = single ? 1 : 0;
    leading_ = 0;
    const UndulaExtension& e = extension_;
    // The pulse takes any amplitude (0 gives a flat line), as the pulse kind does.
    const int32_t leastAmplitude = request->kind == KindPulse ? 0 : 1;
    if (e.size != static_cast<int32_t>(sizeof(UndulaExtension)) || !HasPeriods(request->kind) ||
        !extplan::PositiveFinite(request->frequency) || e.cycles < 1 ||
        !extplan::PositiveFinite(e.burstPeriod) || extplan::MinPointsPerPeriod(e) == 0 ||
        request->amplitude < leastAmplitude || !(minClock > 0) || !(maxClock > 0) ||
        clocks == nullptr || clockCount < 1 || capacity < 1)
        return -1;

    kind_ = request->kind;
    requested_ = request->frequency;
    capacity_ = capacity;
    span_ = wavemath::SpanOfAmplitude(request->amplitude);
    field1_ = request->polarity;
    // Plan returns 1 on success and a negative value otherwise; the point count is 0 unless the
    // plan succeeds.
    const int32_t planned = Plan(*request, clocks, clockCount, evenFlag != 0, single);
    if (pointCount != nullptr)
        *pointCount = planned > 0 ? points_ : 0;
    return planned;
}

int32_t BurstSignal::Plan(UndulaRequest& request, const double* clocks, int32_t clockCount,
                          bool even, bool singlePlay) {
    const UndulaExtension& e = extension_;
    const int32_t minPoints = extplan::MinPointsPerPeriod(e);
    const double frequency = request.frequency;
    const std::vector<double> candidates = extplan::CandidateClocks(clocks, clockCount, mode_);
    const int64_t room = extplan::BodyRoom(capacity_, even, singlePlay);
    if (candidates.empty())
        return -2;
    // This is the highest frequency that still gets minPoints per period, taken at the first
    // (highest) candidate clock.
    highest_ = candidates.front() / minPoints;

    // Nearest frequency (modes 0 and 3) or most points (every other mode).
    const bool nearest = mode_ == ModeNearestFrequency || mode_ == ModeSynthesiser;
    double chosen = 0;
    int64_t chosenPeriod = 0;
    int64_t chosenBurst = 0;
    double bestError = std::numeric_limits<double>::max();
    for (const double c : candidates) {
        // The period is rounded to whole points. For example, clock 1e6 and frequency 3000 give
        // 333.33, rounded to 333 points, so the frequency realised is about 3003.
        const double period = std::round(c / frequency);
        // The negated comparison also stops on NaN.
        if (!(period >= minPoints))
            break; // candidates are sorted highest first, and so are the periods
        // longest_ is overwritten on each pass, so it ends at the value for the last candidate the
        // loop reaches.
        longest_ = static_cast<double>(room) / c;
        const int64_t burst = extplan::BodyPoints(e.burstPeriod, c, room, even && !singlePlay);
        if (period > static_cast<double>(room) || burst < 0)
            continue;
        const auto p = static_cast<int64_t>(period);
        // This keeps the most whole periods a burst holds over all candidates, limited to the
        // int32 range.
        largest_ = static_cast<int32_t>(std::max<int64_t>(
            largest_, std::min<int64_t>(burst / p, std::numeric_limits<int32_t>::max())));
        // A candidate whose requested cycles do not fit in the burst is skipped.
        if (int64_t{e.cycles} * p > burst)
            continue;
        const double error = std::fabs(c / period - frequency);
        // Candidates come highest first, so a tie keeps the higher clock.
        if (nearest ? error < bestError : chosen == 0) {
            bestError = error;
            chosen = c;
            chosenPeriod = p;
            chosenBurst = burst;
        }
    }
    if (chosen == 0)
        return -2;

    clock_ = chosen;
    period_ = chosenPeriod;
    burst_ = chosenBurst;
    cycles_ = e.cycles;
    if (kind_ == KindPulse) {
        const double duration = std::isnan(request.duration) ? 0 : request.duration;
        // The pulse width is truncated to whole points, and 0 when it falls outside one period.
        // The duration then becomes the width realised: clock 1e6 and duration 2.5e-6 give 2
        // points, so the duration becomes 2e-6.
        const double width = std::trunc(clock_ * duration);
        width_ =
            width >= 0 && width <= static_cast<double>(period_) ? static_cast<int32_t>(width) : 0;
        request.duration = width_ / clock_;
    }
    // This fails only when no carrier could be made for the kind.
    if (!MakeCarrier(request))
        return -1;

    const extplan::Layout layout = extplan::PlaceBody(
        burst_, clock_, request.delay > 0 ? request.delay : 0, capacity_, singlePlay);
    points_ = layout.points;
    leading_ = layout.leading;
    periods_ = cycles_;
    perPeriod_ = static_cast<double>(period_);
    realised_ = clock_ / perPeriod_;
    request.realisedFrequency = realised_;
    prepared_ = 1;
    return 1;
}

bool BurstSignal::MakeCarrier(const UndulaRequest& request) {
    if (kind_ == KindSine)
        return true;
    if (ShapedPeriodic::AppliesTo(shape_, kind_)) {
        auto shaped = std::make_unique<ShapedPeriodic>();
        shaped->SetShape(shape_, kind_);
        carrier_ = std::move(shaped);
    } else {
        carrier_ = MakeWaveform(kind_);
    }
    if (!carrier_)
        return false;
    carrier_->FollowStop(this);
    int32_t field1 = request.polarity;
    int32_t field2 = 0;
    // Saw and pulse carriers take their own first field, with polarity moved to the second.
    if (kind_ == KindSaw) {
        field1 = request.sawDirection;
        field2 = request.polarity;
    } else if (kind_ == KindPulse) {
        field1 = width_;
        field2 = request.polarity;
    }
    carrier_->AdoptPlan(clock_, static_cast<int32_t>(period_), cycles_, span_, field1, field2);
    return true;
}

int32_t BurstSignal::Generate(int16_t* buffer, int32_t base, int32_t bits, double phase) {
    if (!prepared_ || buffer == nullptr)
        return 0;
    SetAllowedRange(bits);
    const int32_t rest = Code(base, 0);
    codes::Extremes extremes{highestAllowed_, lowestAllowed_};
    // Single play puts 2 more rest points before the lead; Report counts them too.
    const int64_t lead = int64_t{leading_} + (singlePlay_ != 0 ? 2 : 0);
    codes::FillNoted(buffer, lead, rest, extremes);
    int16_t* const out = buffer + lead;
    const int64_t active = int64_t{cycles_} * period_;

    bool done = false;
    if (kind_ == KindSine) {
        // The sine's polarity scaling (see the sine kind).
        const double amplitude = span_ / 2.0;
        // With one-sided polarity the wave is half as tall and shifted by half the amplitude.
        // Scale and offset both equal amplitude / 2, so the wave spans 0..amplitude for positive
        // polarity and -amplitude..0 for negative.
        const double scale =
            field1_ == PolarityPositive || field1_ == PolarityNegative ? amplitude / 2 : amplitude;
        const double offset = field1_ == PolarityPositive   ? amplitude / 2
                              : field1_ == PolarityNegative ? -amplitude / 2
                                                            : 0;
        // A linear law with equal start and stop gives a constant frequency of 1 / period cycles
        // per sample; the phase is turned into cycles.
        const double perSample = 1.0 / static_cast<double>(period_);
        const chirp::PhaseLaw law(false, perSample, perSample, active,
                                  wavemath::NormalisedPhase(phase) / wavemath::TwoPi);
        const chirp::Coding coding{scale, offset,
                                   codes::LevelCoder(base, lowestAllowed_, highestAllowed_)};
        done = chirp::WriteParallel(law, coding, 0, active, out, extremes,
                                    [this] { return Stopped(); });
    } else {
        // The carrier counts as done only when it returns 1; its written extremes are then merged.
        done = carrier_ && carrier_->Generate(out, base, bits, phase) == 1;
        if (done) {
            extremes.Add(carrier_->LowestWritten());
            extremes.Add(carrier_->HighestWritten());
        }
    }
    // The trailing rest is written only after a complete body.
    if (done)
        codes::FillNoted(out + active, points_ - lead - active, rest, extremes);
    // The extremes are reported even when writing failed or stopped.
    StartWritten(extremes.lowest, extremes.highest);
    return done ? 1 : -1;
}

std::unique_ptr<__MSignal> BurstSignal::Clone() const {
    return std::make_unique<BurstSignal>(*this);
}

void BurstSignal::Report(UndulaExtensionResult& result) const {
    result.longestTime = longest_;
    result.highestFrequency = highest_;
    result.largestCycles = largest_;
    if (!prepared_)
        return;
    result.clock = clock_;
    result.burstFrequency = realised_;
    // This converts burst points into seconds at the chosen clock.
    result.burstPeriod = static_cast<double>(burst_) / clock_;
    result.cycles = cycles_;
    result.periodPoints = static_cast<int32_t>(period_);
    result.burstPoints = static_cast<int32_t>(burst_);
    result.leadingPoints = leading_ + (singlePlay_ != 0 ? 2 : 0);
}
