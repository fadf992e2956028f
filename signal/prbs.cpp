/*
 * Builds maximal-length bit sequences with a shift register and plays one as a two-level
 * PrbsSignal. Prepare picks, among the candidate clocks, the one whose whole number of points per
 * bit comes closest to the requested bit rate. It stores that plan and places the 2^n - 1 bits in
 * the buffer layout. Generate rebuilds the same bits and writes each bit as a run of that many
 * codes. Report copies the plan out, and only the largest order is reported without a successful
 * Prepare.
 */
#include "signal/prbs.h"

#include "signal/code_kernels.h"
#include "signal/extension_plan.h"
#include "signal/waveform_math.h"

#include <algorithm>
#include <cmath>

namespace prbs {

std::vector<int32_t> Taps(int32_t order) {
    switch (order) {
    case 7:
        return {7, 6};
    case 8:
        return {8, 6, 5, 4};
    case 9:
        return {9, 5};
    case 10:
        return {10, 7};
    case 11:
        return {11, 9};
    case 12:
        return {12, 6, 4, 1};
    case 13:
        return {13, 4, 3, 1};
    case 14:
        return {14, 5, 3, 1};
    case 15:
        return {15, 14};
    case 16:
        return {16, 15, 13, 4};
    case 17:
        return {17, 14};
    case 18:
        return {18, 11};
    case 19:
        return {19, 6, 2, 1};
    case 20:
        return {20, 17};
    case 21:
        return {21, 19};
    case 22:
        return {22, 21};
    case 23:
        return {23, 18};
    // Bits treats the empty list as no sequence and returns no bits.
    default:
        return {};
    }
}

std::vector<uint8_t> Bits(int32_t order, int64_t count) {
    const std::vector<int32_t> taps = Taps(order);
    if (taps.empty() || count <= 0)
        return {};
    // Tap t is bit t - 1, since the newest bit sits in bit 0 after each shift; order 7 with taps
    // {7, 6} gives mask 0x60.
    uint32_t mask = 0;
    for (const int32_t tap : taps)
        mask |= 1u << (tap - 1);
    // Starting with every bit set keeps the register out of the all-zero state, which would feed
    // back zeros for ever.
    const uint32_t full = (1u << order) - 1;
    uint32_t state = full;
    std::vector<uint8_t> bits(static_cast<size_t>(count));
    for (auto& bit : bits) {
        // Order 7, first step: state 0x7F with tapped bits 0x60 has parity 0, so the first bit
        // played is 0 and the state becomes 0x7E.
        const auto next = static_cast<uint32_t>(__builtin_parity(state & mask));
        state = ((state << 1) | next) & full;
        bit = static_cast<uint8_t>(next);
    }
    return bits;
}

} // namespace prbs

int32_t PrbsSignal::Prepare(UndulaRequest* request, float /*minClock*/, float /*maxClock*/,
                            const double* clocks, int32_t clockCount, int32_t capacity,
                            uint8_t evenFlag, int32_t* pointCount, uint8_t singlePlay) {
    // Cleared first, so a failed Prepare leaves Generate returning 0.
    prepared_ = 0;
    largestOrder_ = 0;
    if (request == nullptr)
        return 0;
    const int32_t order = shape_.prbsOrder;
    const double rate = request->frequency;
    if (order < ShapeLowestOrder || order > ShapeHighestOrder || !extplan::PositiveFinite(rate) ||
        capacity < 1)
        return -1;
    const bool single = singlePlay != 0;
    const bool even = evenFlag != 0 && !single;
    const int64_t room = extplan::BodyRoom(capacity, evenFlag != 0, single);
    const int64_t bits = (int64_t{1} << order) - 1;
    const std::vector<double> candidates = extplan::CandidateClocks(clocks, clockCount, Mode());
    if (candidates.empty())
        return -1;
    // Example: a room of 100000 gives order 16, since 65535 fits and 131071 does not. This holds
    // even when no clock fits later.
    for (int32_t n = ShapeHighestOrder; n >= ShapeLowestOrder; --n) {
        if (((int64_t{1} << n) - 1) * (even ? 2 : 1) <= room) {
            largestOrder_ = n;
            break;
        }
    }

    double chosen = 0;
    int64_t chosenPoints = 0;
    double bestError = 0;
    for (const double clock : candidates) {
        const double ratio = clock / rate;
        // The negated test also skips NaN and keeps llround in range.
        if (!(ratio < 1e12))
            continue;
        // Example: clock 1 MHz and rate 300 kHz give ratio 3.33, so k 3 and an error of 33333 Hz.
        // With even, k = 2 x llround(1.67) = 4 and the error is 50000 Hz.
        int64_t k = even ? 2 * std::llround(ratio / 2) : std::llround(ratio);
        k = std::max<int64_t>(k, even ? 2 : 1);
        // Integer division: k <= room / bits exactly when k x bits <= room, without forming the
        // product.
        if (k > room / bits)
            continue;
        const double error = std::fabs(clock / static_cast<double>(k) - rate);
        // The strict comparison keeps the earliest of equal errors.
        if (chosen == 0 || error < bestError) {
            chosen = clock;
            chosenPoints = k;
            bestError = error;
        }
    }
    if (chosen == 0) {
        if (pointCount != nullptr)
            *pointCount = 0;
        return -2;
    }
    clock_ = chosen;
    bitPoints_ = chosenPoints;
    bits_ = bits;
    capacity_ = capacity;
    span_ = wavemath::SpanOfAmplitude(request->amplitude);
    field1_ = request->polarity;
    singlePlay_ = single ? 1 : 0;
    const extplan::Layout layout = extplan::PlaceBody(
        bits * chosenPoints, clock_, request->delay > 0 ? request->delay : 0, capacity, single);
    points_ = layout.points;
    leading_ = layout.leading;
    periods_ = static_cast<int32_t>(bits);
    perPeriod_ = static_cast<double>(chosenPoints);
    requested_ = rate;
    realised_ = clock_ / perPeriod_;
    request->realisedFrequency = realised_;
    if (pointCount != nullptr)
        *pointCount = points_;
    prepared_ = 1;
    return 1;
}

int32_t PrbsSignal::Generate(int16_t* buffer, int32_t base, int32_t bits, double /*phase*/) {
    if (!prepared_ || buffer == nullptr)
        return 0;
    SetAllowedRange(bits);
    int32_t low = 0;
    int32_t high = 0;
    TwoLevels(base, field1_, low, high);
    codes::Extremes extremes{highestAllowed_, lowestAllowed_};
    // Single play puts two more low points ahead of the bits.
    const int64_t lead = int64_t{leading_} + (singlePlay_ != 0 ? 2 : 0);
    codes::FillNoted(buffer, lead, low, extremes);
    int16_t* out = buffer + lead;
    const std::vector<uint8_t> sequence = prbs::Bits(shape_.prbsOrder, bits_);
    for (size_t j = 0; j < sequence.size(); ++j) {
        const int32_t code = sequence[j] != 0 ? high : low;
        std::fill_n(out, bitPoints_, static_cast<int16_t>(code));
        extremes.Add(code);
        out += bitPoints_;
        // On a stop, the extremes of the codes already written are still reported.
        if ((j + 1) % 4096 == 0 && Stopped()) {
            StartWritten(extremes.lowest, extremes.highest);
            return -1;
        }
    }
    // The layout's trailing points up to points_ rest at the low code.
    codes::FillNoted(out, buffer + points_ - out, low, extremes);
    StartWritten(extremes.lowest, extremes.highest);
    return 1;
}

std::unique_ptr<__MSignal> PrbsSignal::Clone() const {
    return std::make_unique<PrbsSignal>(*this);
}

void PrbsSignal::Report(UndulaShapeResult& result) const {
    result.largestOrder = largestOrder_;
    if (!prepared_)
        return;
    result.points = points_;
    result.clock = clock_;
    result.frequency = realised_;
    result.periodPoints = static_cast<int32_t>(bitPoints_);
    result.prbsOrder = shape_.prbsOrder;
    result.prbsBits = static_cast<int32_t>(bits_);
}
