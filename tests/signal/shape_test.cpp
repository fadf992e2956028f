// Shapes through the signal object: a ramp of any symmetry, a square of any duty
// cycle, a pulse with edge times, a PRBS, and the start phase. Each is measured
// from the codes the object copies into the client's buffer, against what the
// shape result record reports and what was asked.

#include "signal/prbs.h"
#include "signal/undula.h"
#include "tests/signal/board_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Default memory size in points for every Play and the limit in the PRBS nearest-rate check; an
// order-20 sequence of 2^20 - 1 points is the largest that fits it at one point per bit.
constexpr int32_t kCapacity = 1 << 20;

// The outcome of one plan and run. prepared is Prepare's result, and a value below 1 leaves codes
// empty and periodPoints 0. shape is the result record read right after Prepare, even on refusal.
// codes holds the first `points` codes written.
struct Played {
    int32_t prepared = 0;
    UndulaShapeResult shape{};
    std::vector<int16_t> codes;
    double periodPoints = 0;
};

// The size field carries the record's own sizeof because QuerySetShape checks it; a record whose
// size is 8 is refused.
UndulaShape Shape(int32_t mode) {
    UndulaShape s{};
    s.size = sizeof s;
    s.mode = mode;
    return s;
}

// Plans and computes `kind` at `frequency` with `shape` on the standard board.
Played Play(const UndulaShape& shape, int32_t kind, double frequency, double phase = 0,
            double duration = 0, int32_t capacity = kCapacity, uint8_t single = 0,
            int32_t generationMode = 1) {
    Undula u;
    // The buffer is two codes longer than the capacity; only the first `points` codes are copied
    // out afterwards.
    std::vector<int16_t> buffer(static_cast<size_t>(capacity) + 2);
    UndulaRequest r{};
    r.kind = kind;
    r.amplitude = 4000;
    r.frequency = frequency;
    r.duration = duration;
    r.polarity = PolarityBipolar;
    r.samples = buffer.data();
    // Query takes a non-const pointer, so a local copy of the caller's shape is passed.
    UndulaShape copy = shape;
    // The shape, request and generation mode are all set before Prepare, so the plan is built with
    // the shape applied.
    EXPECT_EQ(u.Query(QuerySetShape, &copy), 1);
    EXPECT_EQ(u.Query(QuerySetRequest, &r), 1);
    EXPECT_EQ(u.Query(QuerySetMode, &generationMode), 1);
    const auto clocks = StandardClocks();
    int32_t points = 0;
    Played played;
    // Prepare gets the 15-entry standard clock table and the even flag 0, and writes the planned
    // point count into points.
    played.prepared = u.Prepare(&r, StandardMinClock, StandardMaxClock, clocks.data(), 15, capacity,
                                0, &points, single);
    // The size is set before QueryShapeResult because a record that is too small (size 4) is
    // refused with -1.
    played.shape.size = sizeof played.shape;
    EXPECT_EQ(u.Query(QueryShapeResult, &played.shape), 1);
    // A refused plan still returns its shape record, so tests can read result and largestOrder
    // from it.
    if (played.prepared < 1)
        return played;
    u.Query(QueryPointsPerPeriod, &played.periodPoints);
    r.sampleCount = points;
    // Start is given base 0, 14 bits and the asked start phase. QueryWait blocks until generation
    // ends, so the buffer is complete before it is copied.
    EXPECT_EQ(u.Start(&r, 0, 14, phase, nullptr, nullptr, 0), 1);
    EXPECT_EQ(u.Query(QueryWait, nullptr), 1);
    played.codes.assign(buffer.begin(), buffer.begin() + points);
    return played;
}

// The first whole period of a repeated plan (every period of a whole number of
// points per period is the same).
std::vector<int16_t> FirstPeriod(const Played& played) {
    // The fractional points per period is truncated to a whole count. The codes must hold at least
    // that many points.
    const auto length = static_cast<size_t>(played.shape.periodPoints);
    return {played.codes.begin(), played.codes.begin() + static_cast<std::ptrdiff_t>(length)};
}

// ------------------------------------------------------------------- ramp

class RampSymmetry : public ::testing::TestWithParam<double> {};

TEST_P(RampSymmetry, RisesOverTheAskedShareOfThePeriodAndFallsOverTheRest) {
    const double symmetry = GetParam();
    UndulaShape shape = Shape(ShapeRamp);
    shape.symmetry = symmetry;
    const Played played = Play(shape, KindTriangle, 1000);
    ASSERT_GE(played.prepared, 1);
    ASSERT_EQ(played.shape.mode, ShapeRamp);
    const std::vector<int16_t> period = FirstPeriod(played);
    const auto length = static_cast<double>(period.size());
    ASSERT_GT(length, 100);
    // A tolerance of 100 / length is one point of the period in percent; for a 1000-point period
    // that is 0.1 %.
    EXPECT_NEAR(played.shape.symmetry, symmetry, 100 / length);
    // The reported frequency must equal clock divided by the whole period length exactly, not
    // merely be close to the asked 1000 Hz.
    EXPECT_DOUBLE_EQ(played.shape.frequency, played.shape.clock / length);

    // The crest lies at the realised share (within the run of points that round to
    // the top code); the codes rise up to it and fall after.
    const auto top = std::max_element(period.begin(), period.end());
    const auto first = static_cast<double>(top - period.begin());
    // The reverse search finds the last top code, and rend minus that iterator minus 1 turns it
    // into a forward index.
    const auto last =
        static_cast<double>(period.rend() - std::max_element(period.rbegin(), period.rend()) - 1);
    const auto crest = static_cast<size_t>(first);
    // The middle of the run of top codes, in percent, must match the reported symmetry within half
    // that run plus two points. For example, a run from index 299 to 301 in 1000 points has its
    // middle at 30 % and a tolerance of 0.3 %.
    EXPECT_NEAR(100 * (first + last) / 2 / length, played.shape.symmetry,
                100 * ((last - first) / 2 + 2) / length);
    // The rise is checked up to and including the first top code, and the fall from the last top
    // code to the end. At symmetry 0 the crest is index 0, so the rising range is a single code.
    EXPECT_TRUE(std::is_sorted(period.begin(), period.begin() + static_cast<long>(crest) + 1));
    EXPECT_TRUE(
        std::is_sorted(period.begin() + static_cast<long>(last), period.end(), std::greater<>()));
    // From -A to +A (bipolar), as the triangle.
    EXPECT_EQ(*std::min_element(period.begin(), period.end()), -4000);
    EXPECT_EQ(*std::max_element(period.begin(), period.end()), 4000);
    // Every later period is the first.
    for (size_t i = 0; i < played.codes.size(); i += period.size())
        ASSERT_EQ(played.codes[i], period[0]) << i;
}

// The shares include both ends, 0 and 100, where the ramp has only a fall or only a rise.
INSTANTIATE_TEST_SUITE_P(Shares, RampSymmetry,
                         ::testing::Values(0.0, 12.5, 25.0, 50.0, 90.0, 100.0));

// ------------------------------------------------------------------ square

class SquareDuty : public ::testing::TestWithParam<double> {};

TEST_P(SquareDuty, IsHighForTheAskedShareOfEveryPeriod) {
    UndulaShape shape = Shape(ShapeSquareDuty);
    shape.dutyCycle = GetParam();
    const Played played = Play(shape, KindMeander, 10000);
    ASSERT_GE(played.prepared, 1);
    const std::vector<int16_t> period = FirstPeriod(played);
    const auto length = static_cast<double>(period.size());
    // Every code must be exactly +4000 or -4000, so the square has no intermediate levels.
    const auto high = std::count(period.begin(), period.end(), int16_t{4000});
    EXPECT_EQ(high + std::count(period.begin(), period.end(), int16_t{-4000}),
              static_cast<long>(period.size()));
    // The reported duty is exactly the share of high codes in the period, and it must lie within
    // one point of the asked duty.
    EXPECT_DOUBLE_EQ(played.shape.dutyCycle, 100 * static_cast<double>(high) / length);
    EXPECT_NEAR(played.shape.dutyCycle, GetParam(), 100 / length);
    // High first, then low.
    EXPECT_EQ(period.front(), 4000);
    EXPECT_EQ(period.back(), -4000);
}

// The shares 1 and 99 sit near the refused limits, and 75.5 is not a whole percentage.
INSTANTIATE_TEST_SUITE_P(Shares, SquareDuty, ::testing::Values(1.0, 20.0, 50.0, 75.5, 99.0));

// ------------------------------------------------------------------- pulse

// Time in points from the level crossing `from` to `to` (fractions of the step from
// low to high) on the edge that starts at index `start`, interpolated linearly.
double Crossing(const std::vector<int16_t>& period, double fraction, bool rising) {
    // A fraction maps onto the step from -4000 to +4000: 0.1 gives -3200, 0.5 gives 0 and 0.9
    // gives 3200.
    const double low = -4000;
    const double level = low + fraction * 8000;
    for (size_t i = 1; i < period.size(); ++i) {
        const double a = period[i - 1];
        const double b = period[i];
        // The result is the first crossing in the asked direction, placed linearly between the two
        // points. For a = -4000, b = 0 and level -3200, it lands 0.2 past i - 1.
        if (rising ? (a < level && b >= level) : (a > level && b <= level))
            return static_cast<double>(i - 1) + (level - a) / (b - a);
    }
    // -1 means no crossing in that direction was found in the period.
    return -1;
}

TEST(PulseEdges, TakeTheAskedTimeFromTenToNinetyPercentAndKeepTheWidth) {
    struct Case {
        double leading;
        double trailing;
    };
    // The last case has no leading edge, so its rise is not timed. The rising mid crossing may
    // then be missing (-1), which std::max turns into 0.
    for (const Case c : {Case{1e-6, 1e-6}, Case{2e-6, 5e-7}, Case{0, 3e-6}}) {
        SCOPED_TRACE(c.leading);
        UndulaShape shape = Shape(ShapePulseEdges);
        shape.leadingEdge = c.leading;
        shape.trailingEdge = c.trailing;
        // A 10 kHz pulse with a 20 µs width, given as the duration.
        const Played played = Play(shape, KindPulse, 10000, 0, 2e-5);
        ASSERT_GE(played.prepared, 1);
        const std::vector<int16_t> period = FirstPeriod(played);
        const double clock = played.shape.clock;
        // The reported edges and width may differ from the asked ones by at most one clock period.
        EXPECT_NEAR(played.shape.leadingEdge, c.leading, 1 / clock);
        EXPECT_NEAR(played.shape.trailingEdge, c.trailing, 1 / clock);
        EXPECT_NEAR(played.shape.width, 2e-5, 1 / clock);
        if (c.leading > 0) {
            const double rise = Crossing(period, 0.9, true) - Crossing(period, 0.1, true);
            // The rise in points divided by the clock gives seconds. The tolerance is slightly
            // above one clock period to absorb interpolation.
            EXPECT_NEAR(rise / clock, played.shape.leadingEdge, 1.01 / clock);
        }
        const double fall = Crossing(period, 0.1, false) - Crossing(period, 0.9, false);
        EXPECT_NEAR(fall / clock, played.shape.trailingEdge, 1.01 / clock);
        const double width =
            Crossing(period, 0.5, false) - std::max(0.0, Crossing(period, 0.5, true));
        EXPECT_NEAR(width / clock, played.shape.width, 1.01 / clock);
    }
}

TEST(PulseEdges, ThatDoNotFitTheWidthAreShortenedAndSaySo) {
    UndulaShape shape = Shape(ShapePulseEdges);
    shape.leadingEdge = 1e-4;
    shape.trailingEdge = 1e-4;
    // Edges of 100 µs each on a 100 µs pulse at 1 kHz cannot fit together with the width.
    const Played played = Play(shape, KindPulse, 1000, 0, 1e-4);
    ASSERT_GE(played.prepared, 1);
    EXPECT_LT(played.shape.leadingEdge, 1e-4);
    // The shortened edges together take at most 1.6 times the width, with 1e-12 of slack for
    // rounding, and the leading edge is not cut to zero.
    EXPECT_LE(played.shape.leadingEdge + played.shape.trailingEdge,
              2 * 0.8 * played.shape.width + 1e-12);
    EXPECT_GT(played.shape.leadingEdge, 0);
}

// -------------------------------------------------------------- start phase

TEST(StartPhase, StartsEveryShapedPeriodAtThatPhase) {
    UndulaShape shape = Shape(ShapeRamp);
    shape.symmetry = 30;
    const Played plain = Play(shape, KindTriangle, 1000);
    // Both plays use the same request, so their periods have the same length; a phase of pi/2 is a
    // quarter of it.
    const Played quarter = Play(shape, KindTriangle, 1000, std::numbers::pi / 2);
    ASSERT_GE(quarter.prepared, 1);
    const std::vector<int16_t> period = FirstPeriod(plain);
    const size_t length = period.size();
    const size_t shift = length / 4;
    for (size_t i = 0; i < length; ++i)
        ASSERT_EQ(quarter.codes[i], period[(i + shift) % length]) << i;
}

// -------------------------------------------------------------------- PRBS

TEST(PrbsSequence, EveryOrderIsMaximalLength) {
    // An m-sequence of order n holds every non-zero window of n bits exactly once
    // per period of 2^n - 1 bits.
    for (int32_t order = ShapeLowestOrder; order <= ShapeHighestOrder; ++order) {
        SCOPED_TRACE(order);
        // 2^n - 1 is n one-bits, so it also serves as the mask for an n-bit window; for order 3 it
        // is 0b111.
        const int64_t length = (int64_t{1} << order) - 1;
        const std::vector<uint8_t> bits = prbs::Bits(order, length);
        ASSERT_EQ(static_cast<int64_t>(bits.size()), length);
        std::vector<uint8_t> seen(static_cast<size_t>(length) + 1, 0);
        uint32_t window = 0;
        // Running length + order - 1 steps and wrapping with j % length gives windows at all
        // length cyclic starts. Windows are counted only from j = order - 1, once the window is
        // full.
        for (int64_t j = 0; j < length + order - 1; ++j) {
            window = ((window << 1) | bits[static_cast<size_t>(j % length)]) &
                     static_cast<uint32_t>(length);
            if (j >= order - 1) {
                ASSERT_NE(window, 0u);
                ASSERT_EQ(seen[window], 0) << "window repeats at " << j;
                seen[window] = 1;
            }
        }
    }
    // Taps yields nothing for orders 6 and 24; 24 is also the order QuerySetShape refuses.
    EXPECT_TRUE(prbs::Taps(6).empty());
    EXPECT_TRUE(prbs::Taps(24).empty());
}

TEST(PrbsSequence, PlaysEachBitForTheSameNumberOfPointsAtTheNearestBitRate) {
    struct Case {
        int32_t order;
        double rate;
    };
    for (const Case c : {Case{7, 1e6}, Case{9, 333e3}, Case{15, 2e6}}) {
        SCOPED_TRACE(c.order);
        UndulaShape shape = Shape(ShapePrbs);
        shape.prbsOrder = c.order;
        const Played played = Play(shape, KindNoise, c.rate);
        ASSERT_EQ(played.prepared, 1);
        const int64_t bits = (int64_t{1} << c.order) - 1;
        // For a PRBS the reported period is the points per bit k, so the reported frequency clock
        // / k is the bit rate.
        const int32_t k = played.shape.periodPoints;
        ASSERT_GE(k, 1);
        EXPECT_EQ(played.shape.prbsBits, bits);
        EXPECT_EQ(static_cast<int64_t>(played.codes.size()), bits * k);
        EXPECT_DOUBLE_EQ(played.shape.frequency, played.shape.clock / k);
        EXPECT_DOUBLE_EQ(played.periodPoints, k);
        // No clock of the table comes nearer the asked rate.
        for (const double clock : StandardClocks()) {
            // For each clock, the nearest whole number of points per bit (at least 1) is checked
            // where the whole sequence fits the capacity. For example, 1e8 / 333e3 rounds to 300
            // points, a rate of 333333.3, which is 333.3 from the asked rate; 300 × 511 points
            // fit.
            const double whole = std::max(1.0, std::round(clock / c.rate));
            if (whole * static_cast<double>(bits) <= kCapacity) {
                EXPECT_LE(std::fabs(played.shape.frequency - c.rate),
                          std::fabs(clock / whole - c.rate) + 1e-9);
            }
        }
        const std::vector<uint8_t> expected = prbs::Bits(c.order, bits);
        for (int64_t j = 0; j < bits; ++j) {
            // A 1 bit plays high and a 0 bit plays low, for all k points of the bit.
            const int16_t level = expected[static_cast<size_t>(j)] != 0 ? 4000 : -4000;
            for (int32_t p = 0; p < k; ++p)
                ASSERT_EQ(played.codes[static_cast<size_t>(j * k + p)], level) << j;
        }
    }
}

TEST(PrbsSequence, ThatDoesNotFitSaysTheLargestOrderThatWould) {
    UndulaShape shape = Shape(ShapePrbs);
    shape.prbsOrder = 23;
    // Order 21 would already need 2^21 - 1 points, more than the capacity of 2^20.
    const Played played = Play(shape, KindNoise, 1e6);
    EXPECT_EQ(played.prepared, -2);
    EXPECT_EQ(played.shape.result, -2);
    EXPECT_EQ(played.shape.largestOrder, 20); // 2^20 - 1 points fit 2^20
}

TEST(PrbsSequence, SinglePlayLeadsInAndPadsAtTheLowLevel) {
    UndulaShape shape = Shape(ShapePrbs);
    shape.prbsOrder = 7;
    // Single play (1) with a capacity of 65536.
    const Played played = Play(shape, KindNoise, 1e6, 0, 0, 65536, 1);
    ASSERT_EQ(played.prepared, 1);
    const int32_t k = played.shape.periodPoints;
    ASSERT_EQ(played.codes.size() % 2, 0u);
    EXPECT_EQ(played.codes[0], -4000);
    EXPECT_EQ(played.codes[1], -4000);
    // The count is two lead points plus 127 × k bit points, plus one pad when that product is odd.
    // For k = 3 this gives 2 + 381 + 1 = 384.
    EXPECT_EQ(played.codes.size(), static_cast<size_t>(2 + 127 * k + (127 * k % 2)));
}

// ----------------------------------------------------- what a shape leaves alone

TEST(ShapeRecord, LeavesOtherKindsAsTheyWereAndRefusesWhatIsOutOfRange) {
    UndulaShape square = Shape(ShapeSquareDuty);
    square.dutyCycle = 20;
    const Played shaped = Play(square, KindSine, 1000);
    const Played plain = Play(Shape(ShapeOff), KindSine, 1000);
    // A square-duty shape set before a sine request changes no code, and the record then reports
    // ShapeOff.
    EXPECT_EQ(shaped.codes, plain.codes);
    EXPECT_EQ(shaped.shape.mode, ShapeOff);

    struct Bad {
        const char* what;
        UndulaShape shape;
    };
    // Each bad record differs from a valid one in one field: size 8, symmetry above 100, duty of
    // exactly 100, a NaN edge, order 24 and mode 9. One Undula refuses each with -1.
    UndulaShape wrongSize = Shape(ShapeRamp);
    wrongSize.size = 8;
    UndulaShape symmetry = Shape(ShapeRamp);
    symmetry.symmetry = 100.5;
    UndulaShape duty = Shape(ShapeSquareDuty);
    duty.dutyCycle = 100;
    UndulaShape edge = Shape(ShapePulseEdges);
    edge.leadingEdge = std::nan("");
    UndulaShape order = Shape(ShapePrbs);
    order.prbsOrder = 24;
    UndulaShape mode = Shape(9);
    Undula u;
    for (Bad bad : {Bad{"size", wrongSize}, Bad{"symmetry", symmetry}, Bad{"duty", duty},
                    Bad{"edge", edge}, Bad{"order", order}, Bad{"mode", mode}}) {
        EXPECT_EQ(u.Query(QuerySetShape, &bad.shape), -1) << bad.what;
    }
    UndulaShapeResult small{};
    small.size = 4;
    EXPECT_EQ(u.Query(QueryShapeResult, &small), -1);
}

TEST(ShapeRecord, ABurstTakesTheShapeForItsPeriods) {
    Undula u;
    std::vector<int16_t> buffer(kCapacity + 2);
    UndulaRequest r{};
    r.kind = KindMeander;
    r.amplitude = 4000;
    r.frequency = 10000;
    r.polarity = PolarityBipolar;
    r.samples = buffer.data();
    UndulaShape shape = Shape(ShapeSquareDuty);
    shape.dutyCycle = 25;
    // The burst plays 3 cycles every 1 ms. The shape, extension and request are all set before
    // Prepare, and the realised period in points is read from the extension result.
    UndulaExtension burst{};
    burst.size = sizeof burst;
    burst.mode = ExtensionBurst;
    burst.cycles = 3;
    burst.burstPeriod = 1e-3;
    ASSERT_EQ(u.Query(QuerySetShape, &shape), 1);
    ASSERT_EQ(u.Query(QuerySetExtension, &burst), 1);
    ASSERT_EQ(u.Query(QuerySetRequest, &r), 1);
    const auto clocks = StandardClocks();
    int32_t points = 0;
    ASSERT_EQ(u.Prepare(&r, StandardMinClock, StandardMaxClock, clocks.data(), 15, kCapacity, 0,
                        &points, 0),
              1);
    UndulaExtensionResult realised{};
    realised.size = sizeof realised;
    ASSERT_EQ(u.Query(QueryExtensionResult, &realised), 1);
    r.sampleCount = points;
    ASSERT_EQ(u.Start(&r, 0, 14, 0, nullptr, nullptr, 0), 1);
    ASSERT_EQ(u.Query(QueryWait, nullptr), 1);
    const int32_t p = realised.periodPoints;
    for (int32_t cycle = 0; cycle < 3; ++cycle) {
        const auto* start = buffer.data() + static_cast<ptrdiff_t>(cycle) * p;
        // Each of the three cycles, at offset cycle × p, holds round(p × 0.25) high codes; for p =
        // 1000 that is 250.
        EXPECT_EQ(std::count(start, start + p, int16_t{4000}), std::lround(p * 0.25)) << cycle;
    }
}

} // namespace
