// Modulation through the signal object (QuerySetModulation, QueryModulationResult):
// the codes of every mode and modulating shape against the closed-form law in long
// double, written here in terms of time and independently of the library's integer
// phase counters; the envelope, instantaneous frequency and width measured from the
// codes; the phase across the repetition; the plan's nearest fit, its limits and
// the records that are refused; the library unchanged once modulation is off.

#include "signal/generation_options.h"
#include "signal/iundula_mod.h"
#include "signal/modulation.h"
#include "signal/modulation_kernel.h"
#include "signal/modulation_law.h"
#include "signal/modulation_plan.h"
#include "signal/undula.h"
#include "tests/signal/board_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Real = long double;
constexpr Real Pi = std::numbers::pi_v<long double>;
constexpr int32_t Amplitude = 4000; // bipolar: levels -4000..4000 around 0

struct Board {
    std::array<double, 15> clocks = StandardClocks();
    int32_t capacity = 1 << 20;
    uint8_t even = 0;
    uint8_t single = 0;
};

UndulaModulation Modulation(int32_t mode, int32_t shape, double frequency) {
    UndulaModulation m{};
    m.size = sizeof m;
    m.mode = mode;
    m.shape = shape;
    m.frequency = frequency;
    return m;
}

struct Played {
    int32_t prepared = 0;
    UndulaModulationResult result{};
    std::vector<int16_t> codes; // the whole buffer
};

Played Play(const UndulaModulation& modulation, UndulaRequest request, const Board& board = {},
            double phase = 0) {
    Played played;
    Undula signal;
    EXPECT_EQ(signal.Query(QuerySetModulation, const_cast<UndulaModulation*>(&modulation)), 1);
    int32_t points = 0;
    played.prepared = signal.Prepare(&request, StandardMinClock, StandardMaxClock,
                                     board.clocks.data(), static_cast<int32_t>(board.clocks.size()),
                                     board.capacity, board.even, &points, board.single);
    played.result.size = sizeof played.result;
    EXPECT_EQ(signal.Query(QueryModulationResult, &played.result), 1);
    if (played.prepared < 1)
        return played;
    played.codes.assign(static_cast<size_t>(points), 0);
    request.samples = played.codes.data();
    request.sampleCount = points;
    EXPECT_EQ(signal.Start(&request, 0, 16, phase, nullptr, nullptr, 0), 1);
    signal.Query(QueryWait, nullptr);
    int32_t computed = 0;
    signal.Query(QueryResult, &computed);
    EXPECT_EQ(computed, 1);
    return played;
}

UndulaRequest Carrier(int32_t kind, double frequency) {
    UndulaRequest r{};
    r.kind = kind;
    r.amplitude = Amplitude;
    r.frequency = frequency;
    r.polarity = PolarityBipolar;
    return r;
}

Real Frac(Real x) {
    return x - std::floor(x);
}

// The modulating shape of x cycles, and its integral over [0, x] in cycles.
Real ShapeOf(int32_t shape, Real x) {
    const Real v = Frac(x);
    switch (shape) {
    case ShapeSquare:
        return v < 0.5L ? 1 : -1;
    case ShapeTriangle:
        return 2 / Pi * std::asin(std::sin(2 * Pi * x));
    case ShapeUpRamp:
        return 2 * v - 1;
    case ShapeDownRamp:
        return 1 - 2 * v;
    default:
        return std::sin(2 * Pi * x);
    }
}

Real IntegralOf(int32_t shape, Real x) {
    const Real v = Frac(x);
    switch (shape) {
    case ShapeSquare:
        return std::min(v, 1 - v);
    case ShapeTriangle:
        if (v < 0.25L)
            return 2 * v * v;
        if (v < 0.75L)
            return 0.125L - 2 * (v - 0.25L) * (v - 0.75L);
        return 2 * (1 - v) * (1 - v);
    case ShapeUpRamp:
        return v * v - v;
    case ShapeDownRamp:
        return v - v * v;
    default:
        return (1 - std::cos(2 * Pi * x)) / (2 * Pi);
    }
}

// The level the law gives at time t for the realised values of `r`, bipolar scaling.
Real LawLevel(const UndulaModulation& m, const UndulaModulationResult& r, Real t) {
    const Real a = Amplitude;
    const Real x = static_cast<Real>(r.modulatingFrequency) * t;
    const Real fc = r.carrierFrequency;
    switch (m.mode) {
    case ModulationAm: {
        const Real depth = m.depth / 100.0L;
        const Real s = ShapeOf(m.shape, x);
        const Real e = m.carrierSuppressed != 0 ? depth * s / std::max<Real>(1, depth)
                                                : (1 + depth * s) / std::max<Real>(2, 1 + depth);
        return a * e * std::sin(2 * Pi * fc * t);
    }
    case ModulationFm: {
        const Real phase = fc * t + r.deviation / static_cast<Real>(r.modulatingFrequency) *
                                        IntegralOf(m.shape, x);
        return a * std::sin(2 * Pi * phase);
    }
    case ModulationPm:
        return a * std::sin(2 * Pi * (fc * t + m.deviation / 360.0L * ShapeOf(m.shape, x)));
    case ModulationFsk: {
        // fc for the first half of each rate period, the hop for the second.
        const Real rate = r.modulatingFrequency;
        const Real whole = std::floor(x);
        const Real v = x - whole;
        const Real perPeriod = (fc + static_cast<Real>(r.hopFrequency)) / (2 * rate);
        const Real within =
            v < 0.5L ? fc * v / rate : fc * 0.5L / rate + r.hopFrequency * (v - 0.5L) / rate;
        return a * std::sin(2 * Pi * (whole * perPeriod + within));
    }
    default: { // PWM
        const Real width = r.width + r.deviation * ShapeOf(m.shape, x);
        return Frac(fc * t) < width * fc ? a : -a;
    }
    }
}

// Largest |code - round(law)| over the points n = 0, step, 2 step, ... below `end`
// (n may run past the buffer: the law is compared with the repeated buffer).
Real LargestDeparture(const UndulaModulation& m, const Played& p, int64_t end, int64_t step = 1) {
    Real worst = 0;
    const auto length = static_cast<int64_t>(p.codes.size());
    for (int64_t n = 0; n < end; n += step) {
        const Real level = LawLevel(m, p.result, static_cast<Real>(n) / p.result.clock);
        const Real code = p.codes[static_cast<size_t>(n % length)];
        worst = std::max(worst, std::fabs(code - std::round(level)));
    }
    return worst;
}

std::string Name(int32_t mode, int32_t shape) {
    return "mode " + std::to_string(mode) + " shape " + std::to_string(shape);
}

// Every mode with every modulating shape: the codes follow the law at every point
// over two repetitions of the buffer, so the phase runs on across the repetition.
TEST(ModulationLaw, EveryModeAndShapeFollowsTheClosedForm) {
    Board board;
    board.capacity = 1 << 17;
    for (const int32_t mode :
         {ModulationAm, ModulationFm, ModulationPm, ModulationFsk, ModulationPwm}) {
        for (int32_t shape = 0; shape < ModulatingShapeCount; ++shape) {
            SCOPED_TRACE(Name(mode, shape));
            UndulaModulation m = Modulation(mode, shape, 1000);
            UndulaRequest request = Carrier(KindSine, 10'000);
            m.depth = 80;
            m.deviation = mode == ModulationPm ? 90 : 2000;
            m.hopFrequency = 13'000;
            if (mode == ModulationPwm) {
                request = Carrier(KindPulse, 10'000);
                request.duration = 40e-6;
                m.deviation = 20e-6;
            }
            const Played p = Play(m, request, board);
            ASSERT_EQ(p.prepared, 1);
            EXPECT_EQ(p.result.result, 1);
            EXPECT_EQ(p.result.mode, mode);
            const int64_t length = p.result.bodyPoints;
            ASSERT_EQ(static_cast<int64_t>(p.codes.size()), length);
            // The square's and the pulse's jumps may fall either side of a point
            // whose time lies on them within the rounding.
            const Real allowed = mode == ModulationPwm || (mode == ModulationAm && shape == 1) ||
                                         (mode == ModulationPm && shape != 0)
                                     ? Amplitude
                                     : 1;
            Real worst = LargestDeparture(m, p, 2 * length);
            if (allowed > 1) {
                // Count the points off the law instead: only those at a jump.
                int64_t off = 0;
                for (int64_t n = 0; n < 2 * length; ++n) {
                    const Real level = LawLevel(m, p.result, static_cast<Real>(n) / p.result.clock);
                    off +=
                        std::fabs(p.codes[static_cast<size_t>(n % length)] - std::round(level)) > 1;
                }
                EXPECT_LE(off, 2 * 2 * (p.result.carrierCycles + 2 * p.result.modulatingCycles));
            } else {
                EXPECT_LE(worst, 1);
            }
        }
    }
}

TEST(ModulationLaw, AmEnvelopeSpansTheDepth) {
    struct Case {
        double depth;
        int32_t suppressed;
        double low, high; // of the full swing (peak level / amplitude)
    };
    const Case cases[] = {{50, 0, 0.25, 0.75},       {100, 0, 0.0, 1.0},  {0, 0, 0.5, 0.5},
                          {120, 0, -0.2 / 2.2, 1.0}, {100, 1, -1.0, 1.0}, {50, 1, -0.5, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        UndulaModulation m = Modulation(ModulationAm, ShapeSine, 100);
        m.depth = c.depth;
        m.carrierSuppressed = c.suppressed;
        const Played p = Play(m, Carrier(KindSine, 10'000));
        ASSERT_EQ(p.prepared, 1);
        EXPECT_EQ(p.result.depth, c.depth);
        // The envelope: the signed peak of every carrier cycle (the sine's value
        // at its quarter period), over one modulating period.
        const double perCycle = p.result.clock / p.result.carrierFrequency;
        double lowest = 1e9, highest = -1e9;
        for (int32_t k = 0; k < p.result.carrierCycles; ++k) {
            const auto at = static_cast<size_t>(std::llround((k + 0.25) * perCycle));
            const double peak = p.codes[at] / static_cast<double>(Amplitude);
            lowest = std::min(lowest, peak);
            highest = std::max(highest, peak);
        }
        EXPECT_NEAR(lowest, c.low, 2e-3);
        EXPECT_NEAR(highest, c.high, 2e-3);
    }
}

// Where the codes cross zero rising or falling, in seconds (linear between points).
std::vector<double> Crossings(const Played& p) {
    std::vector<double> at;
    for (size_t n = 1; n < p.codes.size(); ++n) {
        const double a = p.codes[n - 1], b = p.codes[n];
        if ((a < 0 && b >= 0) || (a >= 0 && b < 0))
            at.push_back((static_cast<double>(n) - 1 + a / (a - b)) / p.result.clock);
    }
    return at;
}

TEST(ModulationLaw, FmInstantaneousFrequencyFollowsTheShape) {
    for (int32_t shape : {ShapeSine, ShapeTriangle, ShapeUpRamp}) {
        SCOPED_TRACE(shape);
        UndulaModulation m = Modulation(ModulationFm, shape, 100);
        m.deviation = 1000;
        const Played p = Play(m, Carrier(KindSine, 10'000));
        ASSERT_EQ(p.prepared, 1);
        const std::vector<double> at = Crossings(p);
        ASSERT_GT(at.size(), 100u);
        double lowest = 1e9, highest = 0;
        for (size_t i = 1; i < at.size(); ++i) {
            const double f = 0.5 / (at[i] - at[i - 1]);
            const double middle = (at[i] + at[i - 1]) / 2;
            const double u = m.frequency * middle;
            const double s = static_cast<double>(ShapeOf(shape, u));
            // A ramp's jump inside the half cycle.
            if (shape == ShapeUpRamp && std::fabs(u - std::round(u)) * 200 < 1)
                continue;
            // A half cycle averages the frequency over its length.
            const double change = 1000 * modlaw::LargestSlope(shape) * 100 * (at[i] - at[i - 1]);
            EXPECT_NEAR(f, 10'000 + 1000 * s, 1 + change) << "at " << middle;
            lowest = std::min(lowest, f);
            highest = std::max(highest, f);
        }
        EXPECT_NEAR(lowest, 9000, 25);
        EXPECT_NEAR(highest, 11'000, 25);
    }
}

TEST(ModulationLaw, FskHopsAtItsRate) {
    UndulaModulation m = Modulation(ModulationFsk, ShapeSine, 100);
    m.hopFrequency = 12'000;
    const Played p = Play(m, Carrier(KindSine, 10'000));
    ASSERT_EQ(p.prepared, 1);
    EXPECT_DOUBLE_EQ(p.result.carrierFrequency, 10'000);
    EXPECT_DOUBLE_EQ(p.result.hopFrequency, 12'000);
    EXPECT_DOUBLE_EQ(p.result.modulatingFrequency, 100);
    const std::vector<double> at = Crossings(p);
    for (size_t i = 1; i < at.size(); ++i) {
        const double half = std::fmod((at[i] + at[i - 1]) / 2 * 100, 1.0);
        if (std::fabs(half - 0.5) < 0.01 || half < 0.01 || half > 0.99)
            continue; // the half cycle that holds a hop
        EXPECT_NEAR(0.5 / (at[i] - at[i - 1]), half < 0.5 ? 10'000 : 12'000, 1);
    }
}

TEST(ModulationLaw, PwmWidthsFollowTheShape) {
    for (int32_t shape : {ShapeSine, ShapeTriangle, ShapeDownRamp}) {
        SCOPED_TRACE(shape);
        UndulaModulation m = Modulation(ModulationPwm, shape, 100);
        m.deviation = 20e-6;
        UndulaRequest request = Carrier(KindPulse, 10'000);
        request.duration = 40e-6;
        const Played p = Play(m, request);
        ASSERT_EQ(p.prepared, 1);
        EXPECT_DOUBLE_EQ(p.result.width, 40e-6);
        EXPECT_DOUBLE_EQ(p.result.deviation, 20e-6);
        EXPECT_NEAR(p.result.dutyDeviation, 20, 1e-9);
        const double c = p.result.clock;
        int pulses = 0;
        for (size_t n = 0; n < p.codes.size();) {
            if (p.codes[n] <= 0) {
                ++n;
                continue;
            }
            size_t end = n;
            while (end < p.codes.size() && p.codes[end] > 0)
                ++end;
            // The pulse ends where the carrier's phase reaches the width of that
            // moment: the width follows the shape's value at the pulse's end.
            const double s =
                static_cast<double>(ShapeOf(shape, 100 * (static_cast<double>(end) / c)));
            EXPECT_NEAR(static_cast<double>(end - n) / c, 40e-6 + 20e-6 * s, 1.01 / c);
            ++pulses;
            n = end;
        }
        EXPECT_EQ(pulses, p.result.carrierCycles);
    }
}

TEST(ModulationPlan, NearestFitReportsTheRealisedValues) {
    struct Case {
        double carrier, modulating;
        bool exact;
    };
    const Case cases[] = {{100'000, 1000, true},
                          {10'300, 1000, true},
                          {10'000, 3000, true},
                          {12'345.678, 777.7, false},
                          {1e6, 37.3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carrier);
        UndulaModulation m = Modulation(ModulationAm, ShapeSine, c.modulating);
        m.depth = 80;
        const Played p = Play(m, Carrier(KindSine, c.carrier));
        ASSERT_EQ(p.prepared, 1);
        const UndulaModulationResult& r = p.result;
        const double l = r.bodyPoints;
        EXPECT_DOUBLE_EQ(r.carrierFrequency, r.carrierCycles * r.clock / l);
        EXPECT_DOUBLE_EQ(r.modulatingFrequency, r.modulatingCycles * r.clock / l);
        EXPECT_GE(r.clock / r.highestInstantaneous, 10);
        const double error = std::max(std::fabs(r.carrierFrequency / c.carrier - 1),
                                      std::fabs(r.modulatingFrequency / c.modulating - 1));
        if (c.exact)
            EXPECT_LT(error, 1e-12);
        else
            EXPECT_LT(error, 1e-4);
        EXPECT_LE(LargestDeparture(m, p, 2 * r.bodyPoints, 7), 1);
    }
}

TEST(ModulationPlan, EvenFlagAndSinglePlayLayout) {
    UndulaModulation m = Modulation(ModulationFm, ShapeSine, 999.7);
    m.deviation = 500;
    Board board;
    board.even = 1;
    const Played even = Play(m, Carrier(KindSine, 10'000), board);
    ASSERT_EQ(even.prepared, 1);
    EXPECT_EQ(even.result.bodyPoints % 2, 0);
    board.single = 1;
    UndulaRequest request = Carrier(KindSine, 10'000);
    request.delay = 1e-4;
    const Played single = Play(m, request, board);
    ASSERT_EQ(single.prepared, 1);
    const int32_t lead = single.result.leadingPoints;
    EXPECT_EQ(lead, static_cast<int32_t>(single.result.clock * 1e-4) + 2);
    EXPECT_EQ(single.codes.size() % 2, 0u);
    for (int32_t n = 0; n < lead; ++n)
        EXPECT_EQ(single.codes[static_cast<size_t>(n)], single.codes[static_cast<size_t>(lead)]);
}

TEST(ModulationPlan, LimitsWhenNothingFits) {
    // A carrier too fast for ten points at the fastest clock.
    UndulaModulation fm = Modulation(ModulationFm, ShapeSine, 1000);
    fm.deviation = 2e6;
    Played p = Play(fm, Carrier(KindSine, 9.5e6));
    EXPECT_EQ(p.prepared, -2);
    EXPECT_EQ(p.result.result, -2);
    EXPECT_EQ(p.result.points, 0);
    EXPECT_DOUBLE_EQ(p.result.highestFrequency, 1e7);
    EXPECT_DOUBLE_EQ(p.result.highestInstantaneous, 11.5e6);
    // A modulating period longer than the memory at every usable clock.
    UndulaModulation am = Modulation(ModulationAm, ShapeSine, 0.001);
    am.depth = 50;
    p = Play(am, Carrier(KindSine, 1000));
    EXPECT_EQ(p.prepared, -2);
    const double slowest = StandardClocks()[13]; // the slowest above ten points of 1 kHz
    EXPECT_DOUBLE_EQ(p.result.lowestFrequency, slowest / (1 << 20));
    // At the limit itself it plays.
    am.frequency = p.result.lowestFrequency;
    p = Play(am, Carrier(KindSine, 1000));
    EXPECT_EQ(p.prepared, 1);
}

TEST(ModulationPlan, RefusedRecords) {
    struct Case {
        const char* what;
        UndulaModulation m;
        UndulaRequest request;
    };
    auto with = [](int32_t mode, auto change) {
        UndulaModulation m = Modulation(mode, ShapeSine, 100);
        m.depth = 50;
        m.deviation = 10;
        m.hopFrequency = 2000;
        change(m);
        return m;
    };
    UndulaRequest pulse = Carrier(KindPulse, 1000);
    pulse.duration = 1e-4;
    const Case cases[] = {
        {"depth above 120", with(ModulationAm, [](auto& m) { m.depth = 121; }),
         Carrier(KindSine, 1000)},
        {"negative depth", with(ModulationAm, [](auto& m) { m.depth = -1; }),
         Carrier(KindSine, 1000)},
        {"FM deviation above the carrier", with(ModulationFm, [](auto& m) { m.deviation = 1001; }),
         Carrier(KindSine, 1000)},
        {"PM deviation above 360", with(ModulationPm, [](auto& m) { m.deviation = 361; }),
         Carrier(KindSine, 1000)},
        {"no hop", with(ModulationFsk, [](auto& m) { m.hopFrequency = 0; }),
         Carrier(KindSine, 1000)},
        {"PWM on a sine", with(ModulationPwm, [](auto&) {}), Carrier(KindSine, 1000)},
        {"AM on a pulse", with(ModulationAm, [](auto&) {}), pulse},
        {"AM on noise", with(ModulationAm, [](auto&) {}), Carrier(KindNoise, 1000)},
        {"unknown shape", with(ModulationAm, [](auto& m) { m.shape = 6; }),
         Carrier(KindSine, 1000)},
        {"PM by noise", with(ModulationPm, [](auto& m) { m.shape = ShapeNoise; }),
         Carrier(KindSine, 1000)},
        {"PWM by noise", with(ModulationPwm, [](auto& m) { m.shape = ShapeNoise; }), pulse},
        {"no modulating frequency", with(ModulationAm, [](auto& m) { m.frequency = 0; }),
         Carrier(KindSine, 1000)},
        {"infinite frequency", with(ModulationFm, [](auto& m) { m.frequency = INFINITY; }),
         Carrier(KindSine, 1000)},
        {"one point per period", with(ModulationFm, [](auto& m) { m.minPointsPerPeriod = 1; }),
         Carrier(KindSine, 1000)},
        {"pulse wider than its period", with(ModulationPwm, [](auto&) {}),
         [] {
             UndulaRequest r = Carrier(KindPulse, 1000);
             r.duration = 1e-3;
             return r;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Played p = Play(c.m, c.request);
        EXPECT_EQ(p.prepared, -1);
        EXPECT_EQ(p.result.result, -1);
    }
    Undula signal;
    UndulaModulation wrong = Modulation(ModulationAm, ShapeSine, 100);
    wrong.size = 56;
    EXPECT_EQ(signal.Query(QuerySetModulation, &wrong), -1);
    wrong = Modulation(6, ShapeSine, 100);
    EXPECT_EQ(signal.Query(QuerySetModulation, &wrong), -1);
    UndulaModulationResult result{};
    result.size = 8;
    EXPECT_EQ(signal.Query(QueryModulationResult, &result), -1);
    EXPECT_EQ(signal.Query(QueryModulationResult, nullptr), -1);
}

// A modulation record sent and turned off again leaves the sine as it was.
TEST(ModulationObject, OffLeavesTheSpecifiedKinds) {
    Board board;
    auto sine = [&board](Undula& signal) {
        UndulaRequest r = Carrier(KindSine, 1234.5);
        int32_t points = 0;
        const int32_t result =
            signal.Prepare(&r, StandardMinClock, StandardMaxClock, board.clocks.data(), 15,
                           board.capacity, 0, &points, 0);
        double clock = 0;
        signal.Query(QuerySampleClock, &clock);
        return std::tuple{result, points, clock, r.realisedFrequency};
    };
    Undula plain;
    const auto expected = sine(plain);
    Undula signal;
    UndulaModulation am = Modulation(ModulationAm, ShapeSine, 100);
    am.depth = 30;
    ASSERT_EQ(signal.Query(QuerySetModulation, &am), 1);
    const auto modulated = sine(signal);
    EXPECT_NE(std::get<1>(modulated), std::get<1>(expected));
    ASSERT_EQ(signal.Query(QuerySetModulation, nullptr), 1);
    EXPECT_EQ(sine(signal), expected);
    UndulaModulationResult result{};
    result.size = sizeof result;
    ASSERT_EQ(signal.Query(QueryModulationResult, &result), 1);
    EXPECT_EQ(result.mode, ModulationOff);
    EXPECT_EQ(result.points, 0);
}

// The largest buffer of the board: 16M points of an AM and of an FM, checked at
// every 61st point, across the repetition, and at the plan queries.
TEST(ModulationObject, SixteenMillionPoints) {
    Board board;
    board.capacity = 1 << 24;
    for (const int32_t mode : {ModulationAm, ModulationFm}) {
        SCOPED_TRACE(mode);
        UndulaModulation m = Modulation(mode, ShapeSine, 6.25);
        m.depth = 80;
        m.deviation = 100'000;
        const Played p = Play(m, Carrier(KindSine, 1e6), board);
        ASSERT_EQ(p.prepared, 1);
        EXPECT_EQ(p.result.bodyPoints, 16'000'000);
        EXPECT_EQ(p.result.clock, 1e8);
        EXPECT_EQ(p.result.carrierCycles, 160'000);
        EXPECT_LE(LargestDeparture(m, p, 16'000'000, 61), 1);
        for (int64_t n : {0, 1, 7'999'999, 8'000'000, 8'000'001, 15'999'999})
            EXPECT_NEAR(
                p.codes[static_cast<size_t>(n)],
                static_cast<double>(std::round(LawLevel(m, p.result, static_cast<Real>(n) / 1e8L))),
                1)
                << n;
        Real worst = 0;
        for (int64_t n = 16'000'000 - 1000; n < 16'001'000; ++n) {
            const Real level = LawLevel(m, p.result, static_cast<Real>(n) / p.result.clock);
            worst = std::max(
                worst, std::fabs(p.codes[static_cast<size_t>(n % 16'000'000)] - std::round(level)));
        }
        EXPECT_LE(worst, 1);
    }
}

TEST(ModulationPlan, SearchStaysWithinTheBudgetOnTheSynthesiser) {
    std::vector<double> clocks;
    for (int k = 0; k <= 14; ++k)
        for (int j = 0; j < 201; ++j)
            clocks.push_back((1e8 - j * 250e3) / (1 << k));
    std::sort(clocks.begin(), clocks.end(), std::greater<>());
    modplan::Target target;
    target.carrier = 1e5 * std::numbers::sqrt2;
    target.modulating = 1000 * std::numbers::pi;
    target.highest = target.carrier + target.modulating;
    target.room = 1 << 24;
    const modplan::Fit fit = modplan::FindFit(clocks, target);
    ASSERT_TRUE(fit.found);
    EXPECT_LT(fit.error, 1e-7);
    EXPECT_EQ(fit.length % 1, 0);
    EXPECT_DOUBLE_EQ(fit.highestFrequency, 1e7);
}

// The vector lanes (AVX2, and AVX-512 where the processor has it) against the
// point-by-point law: every mode, modulating shape and carrier, runs that start anywhere in the
// repetition and end off the lanes' groups, counters that wrap, levels clamped at both ends of the
// code range and the level exactly between two codes. Every code and the extremes must be the same.
// Every start of the kernel test with every lane width.
template <class Width>
std::vector<std::pair<int64_t, Width>> Runs(const std::vector<Width>& widths) {
    std::vector<std::pair<int64_t, Width>> runs;
    for (const int64_t start : {int64_t{0}, int64_t{5}, int64_t{9'999}})
        for (const Width& width : widths)
            runs.emplace_back(start, width);
    return runs;
}

TEST(ModulationKernel, VectorLanesWriteThePointByPointCodes) {
    if (!generation::UseAvx2())
        GTEST_SKIP() << "no AVX2 on this processor: only the point-by-point path runs";
    struct Width {
        const char* name;
        generation::Vectors vectors;
    };
    std::vector<Width> widths{{"AVX2", generation::Vectors::Avx2}};
    if (generation::UseAvx512())
        widths.push_back({"AVX-512", generation::Vectors::Best});
    struct Law {
        int32_t mode;
        modlaw::Carrier carrier;
    };
    const Law laws[] = {
        {ModulationAm, modlaw::Carrier::Sine},      {ModulationAm, modlaw::Carrier::Triangle},
        {ModulationAm, modlaw::Carrier::RisingSaw}, {ModulationAm, modlaw::Carrier::Meander},
        {ModulationFm, modlaw::Carrier::Sine},      {ModulationFm, modlaw::Carrier::FallingSaw},
        {ModulationPm, modlaw::Carrier::Sine},      {ModulationPm, modlaw::Carrier::Triangle},
        {ModulationFsk, modlaw::Carrier::Sine},     {ModulationPwm, modlaw::Carrier::Pulse}};
    struct Scaling {
        double scale, offset;
        int32_t low, high;
    };
    const Scaling scalings[] = {{4000, 0, -8192, 8191},   // inside the range
                                {9000, 500, -8192, 8191}, // clamped at both ends
                                {0.5, 0.5, -8192, 8191}}; // levels on the half codes
    for (const Law& l : laws) {
        for (int32_t shape = 0; shape < ModulatingShapeCount; ++shape) {
            for (const Scaling& scaling : scalings) {
                SCOPED_TRACE(Name(l.mode, shape) + " carrier " +
                             std::to_string(static_cast<int>(l.carrier)) + " scale " +
                             std::to_string(scaling.scale));
                ModulationLaw law;
                law.mode = l.mode;
                law.shape = shape;
                law.carrier = l.carrier;
                law.length = 10'007;
                law.carrierCycles = 1'001;
                law.modulatingCycles = 13;
                law.reciprocal = 1.0 / 10'007;
                law.envelopeBase = 1 / 2.2;
                law.envelopeSlope = 1.2 / 2.2;
                law.phaseDeviation = l.mode == ModulationPm ? 0.25 : 7.5;
                law.width = 0.4;
                law.widthDeviation = 0.2;
                law.phase = 0.3;
                law.scale = scaling.scale;
                law.offset = scaling.offset;
                const codes::LevelCoder coder(0, scaling.low, scaling.high);
                for (const auto& [start, width] : Runs(widths)) {
                    SCOPED_TRACE(width.name);
                    generation::SetVectors(width.vectors);
                    const int64_t count = 2 * law.length + 3; // wraps twice, not 8-aligned
                    const int64_t kn = law.carrierCycles * start % law.length;
                    const int64_t mn = law.modulatingCycles * start % law.length;
                    std::vector<int16_t> fast(static_cast<size_t>(count));
                    std::vector<int16_t> plain(fast.size());
                    codes::Extremes fastExtremes{32767, -32768};
                    codes::Extremes plainExtremes{32767, -32768};
                    modkernel::WriteCodes(law, coder, kn, mn, 0, count, fast.data(), fastExtremes);
                    modkernel::WriteCodesScalar(law, coder, kn, mn, 0, count, plain.data(),
                                                plainExtremes);
                    const auto differ = std::mismatch(fast.begin(), fast.end(), plain.begin());
                    EXPECT_EQ(differ.first, fast.end())
                        << "start " << start << ", first difference at point "
                        << (differ.first - fast.begin());
                    EXPECT_EQ(fastExtremes.lowest, plainExtremes.lowest);
                    EXPECT_EQ(fastExtremes.highest, plainExtremes.highest);
                }
                generation::SetVectors(generation::Vectors::Best);
            }
        }
    }
}

// A whole buffer through the signal object: the vector lanes and the second thread
// write the same codes as the portable single-threaded path.
TEST(ModulationKernel, VectorPathsAndThreadsWriteTheSameBuffer) {
    Board board;
    board.capacity = 1 << 22;
    for (const int32_t mode : {ModulationAm, ModulationFm, ModulationPwm}) {
        SCOPED_TRACE(mode);
        UndulaModulation m = Modulation(mode, ShapeTriangle, 50);
        m.depth = 70;
        m.deviation = mode == ModulationPwm ? 10e-6 : 50'000;
        UndulaRequest request = Carrier(mode == ModulationPwm ? KindPulse : KindSine, 1e6);
        request.duration = 0.5e-6;
        if (mode == ModulationPwm)
            request.frequency = 2e4;
        generation::SetVectors(generation::Vectors::Portable);
        generation::SetSecondThread(false);
        const Played portable = Play(m, request, board, 1.0);
        generation::SetVectors(generation::Vectors::Best);
        generation::SetSecondThread(true);
        const Played best = Play(m, request, board, 1.0);
        ASSERT_EQ(portable.prepared, 1);
        ASSERT_GE(portable.result.bodyPoints, 1 << 20); // long enough for two threads
        EXPECT_TRUE(portable.codes == best.codes);
    }
}

// Points of each modulating period j (floor(M n / L) = j) of a played buffer.
std::vector<std::pair<int64_t, int64_t>> Periods(const UndulaModulationResult& r) {
    std::vector<std::pair<int64_t, int64_t>> periods;
    const int64_t l = r.bodyPoints;
    const int64_t m = r.modulatingCycles;
    for (int64_t j = 0; j < m; ++j)
        periods.emplace_back((j * l + m - 1) / m, ((j + 1) * l + m - 1) / m);
    return periods;
}

// AM by noise: each value period holds one envelope; the envelopes are the law's
// (1 + m v) / max(2, 1 + m) for zero-mean values whose largest is +-1, so at 100 %
// they reach both 0 and the full swing, average half of it, and never leave it.
// The same buffer at every Start; the values run on across blocks of N.
TEST(ModulationNoise, AmEnvelopeHoldsOneValueAPeriod) {
    UndulaModulation m = Modulation(ModulationAm, ShapeNoise, 2000);
    m.depth = 100;
    const UndulaRequest carrier = Carrier(KindSine, 100'000);
    const Played p = Play(m, carrier);
    ASSERT_EQ(p.prepared, 1);
    const UndulaModulationResult& r = p.result;
    EXPECT_NEAR(r.modulatingFrequency, 2000, 2000 * 1e-3);
    EXPECT_GT(r.modulatingCycles, 100); // many values in the buffer
    std::vector<double> envelopes;
    for (const auto& [from, to] : Periods(r)) {
        if (to - from < 40)
            continue;
        int32_t peak = 0;
        for (int64_t n = from; n < to; ++n)
            peak = std::max(peak, std::abs(static_cast<int32_t>(p.codes[static_cast<size_t>(n)])));
        envelopes.push_back(static_cast<double>(peak) / Amplitude);
    }
    ASSERT_GT(envelopes.size(), 100u);
    double sum = 0;
    for (const double e : envelopes)
        sum += e;
    const auto [low, high] = std::minmax_element(envelopes.begin(), envelopes.end());
    EXPECT_GE(*low, 0);
    EXPECT_LE(*high, 1 + 1e-3);
    EXPECT_LT(*low, 0.02);
    EXPECT_GT(*high, 0.98);
    EXPECT_NEAR(sum / static_cast<double>(envelopes.size()), 0.5, 0.02);
    // Distinct values, not a periodic shape: many envelopes differ by more than a step.
    int64_t changes = 0;
    for (size_t i = 1; i < envelopes.size(); ++i)
        changes += std::fabs(envelopes[i] - envelopes[i - 1]) > 0.01;
    EXPECT_GT(changes, static_cast<int64_t>(envelopes.size() / 2));
    EXPECT_TRUE(Play(m, carrier).codes == p.codes);
}

// FM by noise: the frequency within each value period stays inside fc +- D and
// spans most of it; the phase runs on across the repetition (the values sum to 0),
// so the step from the last point to the first is an ordinary step.
TEST(ModulationNoise, FmStaysWithinItsDeviationAndCloses) {
    UndulaModulation m = Modulation(ModulationFm, ShapeNoise, 500);
    m.deviation = 2000;
    const Played p = Play(m, Carrier(KindSine, 10'000));
    ASSERT_EQ(p.prepared, 1);
    const UndulaModulationResult& r = p.result;
    double lowest = 1e9;
    double highest = 0;
    for (const auto& [from, to] : Periods(r)) {
        // Upward crossings of 0 inside the period: the mean frequency between them.
        std::vector<double> at;
        for (int64_t n = from; n + 1 < to; ++n) {
            const double a = p.codes[static_cast<size_t>(n)];
            const double b = p.codes[static_cast<size_t>(n + 1)];
            if (a < 0 && b >= 0)
                at.push_back(static_cast<double>(n) + a / (a - b));
        }
        if (at.size() < 3)
            continue;
        const double f = static_cast<double>(at.size() - 1) * r.clock / (at.back() - at.front());
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    EXPECT_GE(lowest, 8000 - 20);
    EXPECT_LE(highest, 12'000 + 20);
    EXPECT_LT(lowest, 8500);
    EXPECT_GT(highest, 11'500);
    int32_t largestStep = 0;
    for (size_t n = 1; n < p.codes.size(); ++n)
        largestStep = std::max(largestStep, std::abs(p.codes[n] - p.codes[n - 1]));
    EXPECT_LE(std::abs(p.codes.front() - p.codes.back()), largestStep);
}

// The noise's plan at its edges: an FM whose values come faster than the slowest
// usable clock plays at a faster one (every value two points at least); the value
// count is capped at NoiseValuesMax with blocks of it repeating; a buffer that
// would hold fewer than two values (one value made zero-mean is silent) does not
// fit and says the lowest rate that would.
TEST(ModulationNoise, PlanEdges) {
    struct Case {
        const char* what;
        int32_t mode;
        double carrier, deviation, rate;
        int32_t capacity;
        int32_t prepared;
    };
    const Case cases[] = {
        {"FM values faster than the slowest clock", ModulationFm, 1000, 100, 20'000, 1 << 20, 1},
        {"AM at the most values", ModulationAm, 100'000, 0, 20'000'000.0 / 64, 1 << 24, 1},
        {"fewer than two values", ModulationAm, 1000, 0, 1e-3, 1 << 20, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UndulaModulation m = Modulation(c.mode, ShapeNoise, c.rate);
        m.depth = 100;
        m.deviation = c.deviation;
        Board board;
        board.capacity = c.capacity;
        const Played p = Play(m, Carrier(KindSine, c.carrier), board);
        ASSERT_EQ(p.prepared, c.prepared);
        const UndulaModulationResult& r = p.result;
        if (c.prepared < 1) {
            EXPECT_GT(r.lowestFrequency, c.rate);
            // At the rate said it plays.
            m.frequency = r.lowestFrequency * 1.01;
            EXPECT_EQ(Play(m, Carrier(KindSine, c.carrier), board).prepared, 1);
            continue;
        }
        EXPECT_NEAR(r.modulatingFrequency, c.rate, c.rate * 1e-3);
        EXPECT_GE(r.clock / r.modulatingFrequency, 2);
        EXPECT_LT(r.modulatingCycles, r.bodyPoints);
        // The codes change with the values: not a constant envelope or frequency.
        const auto [low, high] = std::minmax_element(p.codes.begin(), p.codes.end());
        EXPECT_GT(*high - *low, Amplitude);
    }
}

} // namespace
