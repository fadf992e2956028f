/*
 * Checks a modulation record against the request's carrier, plans one repeating buffer of L points
 * at a chosen clock, then writes its codes from integer phase counters. Prepare clears every plan
 * field before Plan fills them, so a failed Prepare leaves only the limits set; Generate works
 * only after a Prepare that returned 1. Generate makes the noise tables, if any, before Law,
 * because Law points at them only when their sizes match the planned N. WriteBody hands each
 * stretch of points to the kernel, on one or two threads, and Report copies the plan into the
 * caller's result record.
 */
#include "signal/modulation.h"

#include "signal/extension_plan.h"
#include "signal/generation_options.h"
#include "signal/modulation_kernel.h"
#include "signal/modulation_plan.h"
#include "signal/two_threads.h"
#include "signal/waveform_math.h"

#include <algorithm>
#include <cmath>

namespace {

// Wraps into [0, 1) for negative values too: -0.25 gives 0.75, so a phase pushed below zero by a
// deviation stays a valid cycle position.
double Fraction(double x) {
    return x - std::floor(x);
}

// Points written between two looks at the stop flag.
constexpr int64_t StopCheck = 65536;
// Bodies of at least this many points are written on two threads.
constexpr int64_t ParallelLength = int64_t{1} << 18;

// 0 means the default of 10; 1 or a negative count gives 0, which Valid and Prepare treat as
// invalid input.
int32_t MinPoints(const UndulaModulation& m) {
    if (m.minPointsPerPeriod == 0)
        return 10;
    return m.minPointsPerPeriod < 2 ? 0 : m.minPointsPerPeriod;
}

// NaN fails the comparison and infinity fails isfinite, so both are rejected.
bool NonNegativeFinite(double value) {
    return value >= 0 && std::isfinite(value);
}

} // namespace

// kn is K n mod L, mn is M n mod L and period is M n / L, the index of the current modulating
// period; dividing by L turns the counters into cycles. With L = 1000, K = 7 and n = 200, kn = 400
// and p = 0.4 + phase.
double ModulationLaw::UnitLevelAt(int64_t kn, int64_t mn, int64_t period) const {
    const double u = static_cast<double>(mn) * reciprocal;
    double p = static_cast<double>(kn) * reciprocal + phase;
    double a = 1;
    double c = width;
    // A noise value holds for a whole modulating period: AM keeps a constant envelope over it, and
    // FM adds the running sum of the earlier values plus the current value times u.
    if (shape == ShapeNoise && noiseCount > 0) {
        const auto j = static_cast<size_t>(period % noiseCount);
        if (mode == ModulationAm)
            a = envelopeBase + envelopeSlope * noiseValues[j];
        else
            p = p + phaseDeviation * (noiseSums[j] + noiseValues[j] * u);
        return a * modlaw::CarrierLevel(carrier, Fraction(p), c);
    }
    switch (mode) {
    case ModulationAm:
        a = envelopeBase + envelopeSlope * modlaw::Shape(shape, u);
        break;
    case ModulationFm:
    case ModulationFsk:
        p = p + phaseDeviation * modlaw::ShapeIntegral(shape, u);
        break;
    case ModulationPm:
        p = p + phaseDeviation * modlaw::Shape(shape, u);
        break;
    case ModulationPwm:
        c = width + widthDeviation * modlaw::Shape(shape, u);
        break;
    default:
        break;
    }
    return a * modlaw::CarrierLevel(carrier, Fraction(p), c);
}

// Also picks carrier_ from the request's kind, which Law uses later. FSK skips the shape test
// because it always plans a square.
bool ModulationSignal::Valid(const UndulaRequest& request) {
    const UndulaModulation& m = modulation_;
    if (m.size != static_cast<int32_t>(sizeof(UndulaModulation)) || m.mode < ModulationAm ||
        m.mode > ModulationPwm || MinPoints(m) == 0 || !extplan::PositiveFinite(m.frequency) ||
        !extplan::PositiveFinite(request.frequency) || request.amplitude < 1)
        return false;
    const bool noise = m.shape == ShapeNoise && (m.mode == ModulationAm || m.mode == ModulationFm);
    if (m.mode != ModulationFsk && !noise && (m.shape < 0 || m.shape >= ModulatingShapeCount))
        return false;
    const double fc = request.frequency;
    switch (request.kind) {
    case KindSine:
        carrier_ = modlaw::Carrier::Sine;
        break;
    case KindTriangle:
        carrier_ = modlaw::Carrier::Triangle;
        break;
    case KindSaw:
        carrier_ =
            request.sawDirection == 0 ? modlaw::Carrier::RisingSaw : modlaw::Carrier::FallingSaw;
        break;
    case KindMeander:
        carrier_ = modlaw::Carrier::Meander;
        break;
    case KindPulse:
        carrier_ = modlaw::Carrier::Pulse;
        break;
    default:
        return false;
    }
    // PWM needs the pulse carrier, and the pulse carrier takes only PWM.
    if ((m.mode == ModulationPwm) != (carrier_ == modlaw::Carrier::Pulse))
        return false;
    switch (m.mode) {
    case ModulationAm:
        return NonNegativeFinite(m.depth) && m.depth <= 120;
    case ModulationFm:
        return NonNegativeFinite(m.deviation) && m.deviation <= fc;
    case ModulationPm:
        return NonNegativeFinite(m.deviation) && m.deviation <= 360;
    case ModulationFsk:
        return extplan::PositiveFinite(m.hopFrequency);
    default: // PWM
        // duration x fc below 1 keeps the centre width inside one carrier period.
        return extplan::PositiveFinite(request.duration) && request.duration * fc < 1 &&
               NonNegativeFinite(m.deviation) && NonNegativeFinite(m.dutyDeviation) &&
               m.dutyDeviation <= 100;
    }
}

// A null request returns 0 and an invalid one -1; in both cases the point count stays 0. The
// request's realised frequency is written only when planning succeeds.
int32_t ModulationSignal::Prepare(UndulaRequest* request, float minClock, float maxClock,
                                  const double* clocks, int32_t clockCount, int32_t capacity,
                                  uint8_t evenFlag, int32_t* pointCount, uint8_t singlePlay) {
    prepared_ = 0;
    length_ = carrierCycles_ = modulatingCycles_ = 0;
    carrierFrequency_ = modulatingFrequency_ = deviation_ = width_ = 0;
    highestInstantaneous_ = highestLimit_ = lowestLimit_ = 0;
    if (pointCount != nullptr)
        *pointCount = 0;
    if (request == nullptr)
        return 0;
    const bool single = singlePlay != 0;
    singlePlay_ = single ? 1 : 0;
    leading_ = 0;
    if (!Valid(*request) || !(minClock > 0) || !(maxClock > 0) || clocks == nullptr ||
        clockCount < 1 || capacity < 1)
        return -1;
    requested_ = request->frequency;
    capacity_ = capacity;
    span_ = wavemath::SpanOfAmplitude(request->amplitude);
    field1_ = request->polarity;
    const int32_t planned = Plan(*request, clocks, clockCount, evenFlag != 0, single);
    if (planned < 1)
        return planned;
    request->realisedFrequency = realised_;
    if (pointCount != nullptr)
        *pointCount = points_;
    return planned;
}

// Sets the fit target from the mode. FSK centres the carrier at the mean of both frequencies: with
// fc = 1000 and hop = 2000 the plan aims at 1500 Hz.
int32_t ModulationSignal::Plan(const UndulaRequest& request, const double* clocks,
                               int32_t clockCount, bool even, bool singlePlay) {
    const UndulaModulation& m = modulation_;
    const double fc = request.frequency;
    modplan::Target target;
    target.carrier = m.mode == ModulationFsk ? (fc + m.hopFrequency) / 2 : fc;
    target.modulating = m.frequency;
    target.minPoints = MinPoints(m);
    target.room = extplan::BodyRoom(capacity_, even, singlePlay);
    target.even = even && !singlePlay;
    switch (m.mode) {
    case ModulationAm:
        target.highest = fc + m.frequency;
        break;
    case ModulationFm:
        target.highest = fc + m.deviation;
        break;
    case ModulationPm:
        target.highest = fc + m.deviation / 360 * m.frequency * modlaw::LargestSlope(m.shape);
        break;
    case ModulationFsk:
        target.highest = std::max(fc, m.hopFrequency);
        break;
    default:
        target.highest = fc;
        break;
    }
    highestInstantaneous_ = target.highest;
    std::vector<double> candidates = extplan::CandidateClocks(clocks, clockCount, mode_);
    noiseCount_ = 0;
    // For noise the fit looks for blocks of N values as its modulating periods. With a room of
    // 1,000,000 points, a rate of 1000 Hz and a slowest usable clock of 1 MHz, N = 1000.
    if (m.shape == ShapeNoise && m.mode != ModulationFsk) {
        // Every value lasts two points at least: the clocks below twice the rate
        // of new values are not candidates (an FM's highest frequency does not
        // include that rate).
        std::erase_if(candidates, [&](double c) { return c < 2 * m.frequency; });
        // N values fill one buffer at the slowest usable clock (the longest
        // buffer); the fit then takes blocks of N values as its modulating periods.
        double slowest = 0;
        for (const double c : candidates)
            if (c / target.highest >= target.minPoints)
                slowest = c; // highest first: the last usable is the slowest
        const double fill =
            slowest > 0 ? static_cast<double>(target.room) * m.frequency / slowest : 0;
        noiseCount_ = static_cast<int64_t>(std::min(fill, static_cast<double>(NoiseValuesMax)));
        if (noiseCount_ < 2) {
            // One value made zero-mean is silent: two values at least, which need
            // a modulating frequency of 2 x the slowest usable clock / the room.
            highestLimit_ = candidates.empty() ? 0 : candidates.front() / target.minPoints;
            lowestLimit_ = slowest > 0 ? 2 * slowest / static_cast<double>(target.room) : 0;
            noiseCount_ = 0;
            return -2;
        }
        // One modulating period of the fit is N values, so its target frequency is the rate
        // divided by N.
        target.modulating = m.frequency / static_cast<double>(noiseCount_);
    }
    const modplan::Fit fit = modplan::FindFit(candidates, target);
    highestLimit_ = fit.highestFrequency;
    lowestLimit_ = fit.lowestFrequency;
    if (!fit.found)
        return -2;

    clock_ = fit.clock;
    length_ = fit.length;
    carrierCycles_ = fit.carrier;
    // Multiplying by N makes M count single noise values, so M n / L in the kernel indexes a value
    // rather than a block.
    modulatingCycles_ = fit.modulating * std::max<int64_t>(noiseCount_, 1);
    if (modulatingCycles_ >= length_)
        return -2; // noise values shorter than a point
    const auto l = static_cast<double>(length_);
    // The realised frequencies follow from whole cycles in L points: K clock / L and M clock / L.
    carrierFrequency_ = static_cast<double>(carrierCycles_) * clock_ / l;
    modulatingFrequency_ = static_cast<double>(modulatingCycles_) * clock_ / l;
    realised_ = carrierFrequency_;
    switch (m.mode) {
    case ModulationFm:
    case ModulationPm:
        deviation_ = m.deviation;
        break;
    case ModulationFsk:
        deviation_ = (m.hopFrequency - fc) / 2;
        // Rounding moved the centre, so the carrier and hop are both derived from it, each half a
        // hop step away. A result that is not positive fails the plan.
        realised_ = carrierFrequency_ - deviation_;
        if (!(realised_ > 0) || !(carrierFrequency_ + deviation_ > 0))
            return -2;
        break;
    case ModulationPwm: {
        // The realised carrier period can differ from the requested one, so the width is checked
        // against it again. With a 1 ms period, 0.3 ms width and 50 % duty deviation, 0.5 ms is
        // cut to min(0.5, 0.3, 0.7) = 0.3 ms.
        const double period = 1 / carrierFrequency_;
        width_ = request.duration;
        if (!(width_ < period))
            return -2;
        deviation_ = m.dutyDeviation > 0 ? m.dutyDeviation / 100 * period : m.deviation;
        deviation_ = std::min({deviation_, width_, period - width_});
        break;
    }
    default:
        break;
    }

    const extplan::Layout layout = extplan::PlaceBody(
        length_, clock_, request.delay > 0 ? request.delay : 0, capacity_, singlePlay);
    points_ = layout.points;
    leading_ = layout.leading;
    periods_ = static_cast<int32_t>(carrierCycles_);
    // L / K points per carrier period, so clock divided by this value gives the realised carrier.
    perPeriod_ = l / static_cast<double>(carrierCycles_);
    prepared_ = 1;
    return 1;
}

void ModulationSignal::MakeNoise() {
    const auto count = static_cast<size_t>(noiseCount_);
    // The values depend only on N, so tables already built for this N are reused.
    if (noiseValues_.size() == count && noiseSums_.size() == count)
        return; // the values of this N are already made (they never change)
    std::vector<double> values(count);
    std::vector<double> sums(count);
    // SplitMix64 from a fixed seed: the same values at every Start.
    uint64_t state = 0x6E6F697365ULL;
    double sum = 0;
    for (double& v : values) {
        state += 0x9E3779B97F4A7C15ULL;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        // The top 53 bits give a double in [0, 1), which is then mapped to [-1, 1).
        v = 2 * (static_cast<double>(z >> 11) * 0x1.0p-53) - 1;
        sum += v;
    }
    const double mean = sum / static_cast<double>(count);
    double largest = 0;
    for (double& v : values) {
        v -= mean;
        largest = std::max(largest, std::fabs(v));
    }
    // sums[j] is the sum of the values before j. Values 0.5, -1, 0.5 give sums 0, 0.5, -0.5, and
    // the full sum returns to 0.
    double before = 0;
    for (size_t j = 0; j < count; ++j) {
        if (largest > 0)
            values[j] /= largest;
        sums[j] = before;
        before += values[j];
    }
    // Both tables are swapped in only after they are complete, so they always share one N.
    noiseValues_.swap(values);
    noiseSums_.swap(sums);
}

// Builds the per-call law; length is at least 1 so the reciprocal never divides by zero. The start
// phase is stored in cycles.
ModulationLaw ModulationSignal::Law(double phase) const {
    const UndulaModulation& m = modulation_;
    ModulationLaw law;
    law.mode = m.mode;
    law.shape = m.mode == ModulationFsk ? static_cast<int32_t>(ShapeSquare) : m.shape;
    if (noiseCount_ > 0 && noiseValues_.size() == static_cast<size_t>(noiseCount_) &&
        noiseSums_.size() == noiseValues_.size()) {
        law.noiseValues = noiseValues_.data();
        law.noiseSums = noiseSums_.data();
        law.noiseCount = noiseCount_;
    }
    law.carrier = carrier_;
    law.length = std::max<int64_t>(length_, 1);
    law.carrierCycles = carrierCycles_;
    law.modulatingCycles = modulatingCycles_;
    law.reciprocal = 1 / static_cast<double>(law.length);
    law.phase = wavemath::NormalisedPhase(phase) / wavemath::TwoPi;
    switch (m.mode) {
    case ModulationAm: {
        // (1 + m s) / max(2, 1 + m), or with the carrier suppressed m s / max(1, m).
        const double depth = m.depth / 100;
        const bool suppressed = m.carrierSuppressed != 0;
        // Depth 100 % gives divisor 2, base 0.5 and slope 0.5, an envelope from 0 to 1. Depth 50 %
        // gives base 0.5 and slope 0.25, from 0.25 to 0.75. DSSC at 50 % gives base 0 and slope
        // 0.5.
        const double divisor = suppressed ? std::max(1.0, depth) : std::max(2.0, 1 + depth);
        law.envelopeBase = suppressed ? 0 : 1 / divisor;
        law.envelopeSlope = depth / divisor;
        break;
    }
    case ModulationFm:
        law.phaseDeviation = deviation_ / modulatingFrequency_;
        break;
    case ModulationFsk:
        // The minus sign makes the square's first half (s = 1) land on centre - deviation, the
        // requested carrier, and its second half on the hop frequency.
        law.phaseDeviation = -deviation_ / modulatingFrequency_;
        break;
    case ModulationPm:
        law.phaseDeviation = deviation_ / 360;
        break;
    case ModulationPwm:
        // The width and its deviation are converted to fractions of a carrier cycle: 0.3 ms at 1
        // kHz gives 0.3.
        law.width = width_ * carrierFrequency_;
        law.widthDeviation = deviation_ * carrierFrequency_;
        break;
    default:
        break;
    }
    wavemath::SineScaling(span_, field1_, law.scale, law.offset);
    return law;
}

// Writes points [from, to) in chunks of at most StopCheck. Each chunk's counters are recomputed
// from n, so the two threads can start anywhere; it returns false once the stop flag is seen.
bool ModulationSignal::WriteBody(const ModulationLaw& law, const codes::LevelCoder& coder,
                                 int64_t from, int64_t to, int16_t* out,
                                 codes::Extremes& extremes) const {
    const int64_t l = law.length;
    for (int64_t n = from; n < to;) {
        if (Stopped())
            return false;
        const int64_t count = std::min(to - n, StopCheck);
        modkernel::WriteCodes(law, coder, law.carrierCycles * n % l, law.modulatingCycles * n % l,
                              law.modulatingCycles * n / l, count, out, extremes);
        out += count;
        n += count;
    }
    return true;
}

int32_t ModulationSignal::Generate(int16_t* buffer, int32_t base, int32_t bits, double phase) {
    if (!prepared_ || buffer == nullptr)
        return 0;
    SetAllowedRange(bits);
    if (noiseCount_ > 0)
        MakeNoise();
    const ModulationLaw law = Law(phase);
    const codes::LevelCoder coder(base, lowestAllowed_, highestAllowed_);
    // The level at n = 0 is the first code of the body and also fills the lead, leading and pad
    // points.
    const int32_t first = coder(law.LevelAt(0, 0, 0));
    const int64_t lead = int64_t{leading_} + (singlePlay_ != 0 ? 2 : 0);
    int16_t* body = buffer + lead;
    codes::Extremes extremes{first, first};
    bool done = true;
    // Each thread writes its own half and keeps its own extremes, which are merged after both
    // finish.
    if (length_ >= ParallelLength && generation::SecondThread()) {
        const int64_t half = length_ / 2;
        codes::Extremes second{first, first};
        bool secondDone = true;
        generation::OnTwoThreads(
            [&] { done = WriteBody(law, coder, 0, half, body, extremes); },
            [&] { secondDone = WriteBody(law, coder, half, length_, body + half, second); });
        done = done && secondDone;
        extremes.Add(second.lowest);
        extremes.Add(second.highest);
    } else {
        done = WriteBody(law, coder, 0, length_, body, extremes);
    }
    // The lead and pad points are filled only when the body completed. Extremes are reported
    // either way, and a stop returns -1.
    if (done) {
        codes::Fill(buffer, lead, static_cast<int16_t>(first));
        codes::Fill(body + length_, points_ - lead - length_, static_cast<int16_t>(first));
    }
    StartWritten(extremes.lowest, extremes.highest);
    return done ? 1 : -1;
}

std::unique_ptr<__MSignal> ModulationSignal::Clone() const {
    return std::make_unique<ModulationSignal>(*this);
}

// The limits and the highest instantaneous frequency are copied even after a failed Prepare; the
// plan fields are copied only after a successful one.
void ModulationSignal::Report(UndulaModulationResult& result) const {
    result.highestFrequency = highestLimit_;
    result.lowestFrequency = lowestLimit_;
    result.highestInstantaneous = highestInstantaneous_;
    if (!prepared_)
        return;
    const UndulaModulation& m = modulation_;
    result.clock = clock_;
    result.carrierFrequency = realised_;
    result.modulatingFrequency = modulatingFrequency_;
    result.bodyPoints = static_cast<int32_t>(length_);
    result.carrierCycles = static_cast<int32_t>(carrierCycles_);
    result.modulatingCycles = static_cast<int32_t>(modulatingCycles_);
    result.leadingPoints = leading_ + (singlePlay_ != 0 ? 2 : 0);
    switch (m.mode) {
    case ModulationAm:
        result.depth = m.depth;
        break;
    case ModulationFsk:
        result.deviation = deviation_;
        result.hopFrequency = carrierFrequency_ + deviation_;
        break;
    case ModulationPwm:
        result.deviation = deviation_;
        result.width = width_;
        // Width deviation times the carrier frequency, as a percentage: 0.3 ms at 1 kHz reports 30
        // %.
        result.dutyDeviation = deviation_ * carrierFrequency_ * 100;
        break;
    default:
        result.deviation = deviation_;
        break;
    }
}
