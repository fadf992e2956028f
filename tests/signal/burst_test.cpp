// Bursts: exactly N periods of the waveform followed by a rest at the base level,
// the plan's realised values are what the buffer holds, the clock choice of each
// mode, limits when nothing fits, single play and stopping.

#include "signal/burst.h"
#include "tests/signal/waveform_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Zero-initialises the whole extension with {} before setting four fields. minPointsPerPeriod and
// any other field are therefore left at zero unless a test overwrites them, as InvalidRequestsFail
// does.
UndulaExtension Burst(int32_t cycles, double period) {
    UndulaExtension e{};
    e.size = sizeof(UndulaExtension);
    e.mode = ExtensionBurst;
    e.cycles = cycles;
    e.burstPeriod = period;
    return e;
}

// Inputs of one burst run. The defaults are the standard board, most-points mode, 1000 codes of
// amplitude, bipolar polarity, base code 0, a rising saw, no pulse duration or delay, and
// generation of the codes.
struct BurstRun {
    TestBoard board = StandardBoard();
    PrepareArgs args;
    int32_t mode = ModeMostPoints;
    int32_t amplitude = 1000;
    int32_t polarity = PolarityBipolar;
    int32_t base = 0;
    int32_t sawDirection = 0;
    double duration = 0;
    double delay = 0;
    bool generate = true;
};

// Everything one run yields: the Prepare result and point count, the request after Prepare wrote
// its realised values back, the extension report, the burst's period count and points per period,
// and the generated codes.
struct Burst_ {
    int32_t result = 0;
    int32_t points = 0;
    UndulaRequest request{};
    UndulaExtensionResult report{};
    int32_t periods = 0;
    double perPeriod = 0;
    std::vector<int16_t> codes;
};

// Sets the extension and the mode before Prepare, because the plan is made in Prepare. The report,
// periods and points per period are read even when Prepare fails, so the limit tests can see what
// the failure reports. Codes are generated only when Prepare returned 1 and run.generate is set.
Burst_ RunBurst(int32_t kind, double frequency, const UndulaExtension& e, const BurstRun& run) {
    BurstSignal burst;
    burst.SetExtension(e);
    burst.SetMode(run.mode);
    Burst_ out;
    out.request = MakeRequest(kind, frequency, run.amplitude, run.polarity);
    out.request.sawDirection = run.sawDirection;
    out.request.duration = run.duration;
    out.request.delay = run.delay;
    out.result = PrepareOn(burst, out.request, run.board, run.args, &out.points);
    // The report's size field is filled in before Report is called, so Report sees the size of the
    // struct it writes into.
    out.report.size = sizeof(UndulaExtensionResult);
    burst.Report(out.report);
    out.periods = burst.Periods();
    out.perPeriod = burst.PointsPerPeriod();
    if (out.result == 1 && run.generate)
        out.codes = GenerateGuarded(burst, run.base);
    return out;
}

// ------------------------------------------------------------ shape

struct ShapeCase {
    const char* name;
    int32_t kind;
    double frequency;
    int32_t cycles;
    double period; // s
    BurstRun run;
    // expected
    double clock;
    int32_t periodPoints;
    int32_t burstPoints;
};

// Sets the capacity in samples and the even-length flag, leaves the last argument false, and sets
// the polarity, keeping all other defaults.
BurstRun OnMemory(int32_t capacity, int32_t polarity = PolarityBipolar, bool even = false) {
    BurstRun run;
    run.args = {capacity, even, false};
    run.polarity = polarity;
    return run;
}

BurstRun Falling(BurstRun run) {
    run.sawDirection = 1;
    return run;
}

BurstRun Pulse(BurstRun run, double duration) {
    run.duration = duration;
    return run;
}

BurstRun OnBase(BurstRun run, int32_t base) {
    run.base = base;
    return run;
}

// With a clock list, it replaces the standard board with one offering only those clocks. The
// list's last and first entries become the board's two float limits, so the order of the list
// matters.
BurstRun InMode(BurstRun run, int32_t mode, std::vector<double> clocks = {}) {
    run.mode = mode;
    if (!clocks.empty())
        run.board = {clocks, static_cast<float>(clocks.back()), static_cast<float>(clocks.front())};
    return run;
}

// Each expected clock, points per period and burst length follows from clock / frequency and clock
// × burst period. In SinePositiveOnABase, 6.25e6 / 1000 gives 6250 points per period and 0.01 ×
// 6.25e6 gives 62500 points, which fit in 65536. A twice-faster clock would need 125000 points. In
// SawFalling, 2.5e7 / 5000 gives 5000 and 0.002 × 2.5e7 gives 50000.
const ShapeCase kShapes[] = {
    // Five sine periods every 10 ms: 1e8 Hz, 1e6 points, the periods half of them.
    {"Sine5Every10ms", KindSine, 1000, 5, 0.01, OnMemory(1 << 20), 1e8, 100000, 1000000},
    {"SinePositiveOnABase", KindSine, 1000, 3, 0.01, OnBase(OnMemory(65536, PolarityPositive), 300),
     6250000, 6250, 62500},
    {"TriangleBipolar", KindTriangle, 2000, 3, 0.005, OnMemory(65536), 1.25e7, 6250, 62500},
    {"SawFalling", KindSaw, 5000, 7, 0.002, Falling(OnMemory(65536, PolarityPositive)), 2.5e7, 5000,
     50000},
    {"SawRisingNegative", KindSaw, 5000, 2, 0.002, OnMemory(65536, PolarityNegative), 2.5e7, 5000,
     50000},
    // 312.5 points per period round to 313; 3125 burst points, odd, take one more.
    {"MeanderEvenFlag", KindMeander, 10000, 4, 0.001, OnMemory(4097, PolarityPositive, true),
     3125000, 313, 3126},
    // The rest is at the base code, not at the pulse's low level (base - A).
    {"PulseBipolar", KindPulse, 20000, 2, 0.0005, Pulse(OnMemory(65536), 1e-5), 1e8, 5000, 50000},
    // The periods fill the burst period: no rest.
    {"SineWithoutRest", KindSine, 1000, 10, 0.01, OnMemory(1 << 20), 1e8, 100000, 1000000},
    // 16M points: 0.16 s at 1e8 Hz.
    {"Sine16M", KindSine, 100, 3, 0.16, OnMemory(1 << 24), 1e8, 1000000, 16000000},
    {"Meander16M", KindMeander, 100, 3, 0.16, OnMemory(1 << 24), 1e8, 1000000, 16000000},
    // Nearest frequency: 3e7 Hz gives 1.5 MHz exactly in 20 points, 1e8 Hz only
    // 1.4925 MHz in 67; the most points take 1e8 Hz.
    {"NearestFrequency", KindSine, 1.5e6, 2, 1e-5,
     InMode(OnMemory(65536), ModeNearestFrequency, {1e8, 3e7}), 3e7, 20, 300},
    {"MostPoints", KindSine, 1.5e6, 2, 1e-5, InMode(OnMemory(65536), ModeMostPoints, {1e8, 3e7}),
     1e8, 67, 1000},
};

class BurstShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BurstShape, HoldsNPeriodsThenRestsAtTheBase) {
    const ShapeCase& c = GetParam();
    const Burst_ b = RunBurst(c.kind, c.frequency, Burst(c.cycles, c.period), c.run);
    ASSERT_EQ(b.result, 1);
    const UndulaExtensionResult& r = b.report;
    EXPECT_DOUBLE_EQ(r.clock, c.clock);
    EXPECT_EQ(r.periodPoints, c.periodPoints);
    EXPECT_EQ(r.burstPoints, c.burstPoints);
    EXPECT_EQ(r.cycles, c.cycles);
    // The point count Prepare returns is the whole burst, periods plus rest, because no leading
    // points are added outside single play.
    EXPECT_EQ(b.points, c.burstPoints);
    EXPECT_EQ(r.leadingPoints, 0);
    // Realised values are the buffer's.
    EXPECT_DOUBLE_EQ(r.burstFrequency, r.clock / r.periodPoints);
    EXPECT_DOUBLE_EQ(r.burstPeriod, r.burstPoints / r.clock);
    EXPECT_DOUBLE_EQ(b.request.realisedFrequency, r.burstFrequency);
    EXPECT_DOUBLE_EQ(b.request.frequency, c.frequency);
    EXPECT_EQ(b.periods, c.cycles);
    EXPECT_DOUBLE_EQ(b.perPeriod, c.periodPoints);
    ASSERT_EQ(b.codes.size(), static_cast<size_t>(c.burstPoints));

    // The N periods are N copies of one period of P points...
    const auto p = static_cast<size_t>(c.periodPoints);
    // The first period is copied out and every later period must equal it code for code. The burst
    // therefore repeats one stored period rather than recomputing each period's phase.
    const std::vector<int16_t> one(b.codes.begin(), b.codes.begin() + static_cast<long>(p));
    for (size_t j = 1; j < static_cast<size_t>(c.cycles); ++j) {
        ASSERT_TRUE(std::equal(one.begin(), one.end(), b.codes.begin() + static_cast<long>(j * p)))
            << "period " << j;
    }
    // ... followed by the rest at the base code.
    const int16_t rest = static_cast<int16_t>(c.run.base);
    // The rest begins after P × N points. In Sine5Every10ms that is 5 × 100000 = 500000 of the
    // 1000000 points, and every code from there to the end must equal the base.
    const auto active = static_cast<long>(p) * c.cycles;
    EXPECT_TRUE(std::all_of(b.codes.begin() + active, b.codes.end(),
                            [rest](int16_t code) { return code == rest; }));

    // One period, as the kind lays it out (levels: A the amplitude, by polarity).
    const double a = c.run.amplitude;
    const int32_t base = c.run.base;
    // The low level is 0 for positive polarity and −A otherwise. The high level is 0 for negative
    // polarity and A otherwise. Both are offsets added to the base code.
    const double bottom = c.run.polarity == PolarityPositive ? 0 : -a;
    const double top = c.run.polarity == PolarityNegative ? 0 : a;
    switch (c.kind) {
    case KindSine: {
        // A bipolar sine swings ±A around the base. A single-polarity sine swings ±A/2 around the
        // middle of its half range, so it spans 0 to A or −A to 0.
        const double scale = c.run.polarity == PolarityBipolar ? a : a / 2;
        const double centre = (bottom + top) / 2;
        for (size_t n = 0; n < p; ++n) {
            const double exact = base + centre +
                                 scale * std::sin(2 * std::numbers::pi * static_cast<double>(n) /
                                                  static_cast<double>(p));
            // A one-code tolerance allows for rounding differences between this reference and the
            // generator.
            ASSERT_LE(std::fabs(one[n] - std::round(exact)), 1) << n;
        }
        break;
    }
    case KindMeander:
    case KindPulse: {
        // A meander is high for p / 2 points, truncated, so 313 points give 156 high. A pulse is
        // high for trunc(clock × duration) points, so PulseBipolar holds 1e8 × 1e-5 = 1000 high
        // points out of 5000.
        const size_t high = c.kind == KindMeander
                                ? p / 2
                                : static_cast<size_t>(std::trunc(r.clock * c.run.duration));
        for (size_t n = 0; n < p; ++n)
            ASSERT_EQ(one[n], base + (n < high ? top : bottom)) << n;
        break;
    }
    case KindSaw: {
        const bool falling = c.run.sawDirection != 0;
        // The saw starts at one level and ends exactly at the other. It must be monotonic in
        // between, not strictly, so repeated codes are allowed.
        EXPECT_EQ(one.front(), base + (falling ? top : bottom));
        EXPECT_EQ(one.back(), base + (falling ? bottom : top));
        for (size_t n = 1; n < p; ++n)
            ASSERT_TRUE(falling ? one[n] <= one[n - 1] : one[n] >= one[n - 1]) << n;
        break;
    }
    case KindTriangle: {
        // The triangle starts at the bottom, peaks exactly at index p / 2, and rises before that
        // index and falls after it.
        EXPECT_EQ(one.front(), base + bottom);
        EXPECT_EQ(one[p / 2], base + top);
        for (size_t n = 1; n < p; ++n)
            ASSERT_TRUE(n <= p / 2 ? one[n] >= one[n - 1] : one[n] <= one[n - 1]) << n;
        break;
    }
    default:
        FAIL() << "kind " << c.kind;
    }
}

// CaseName turns each case's name field into the instance name shown in test output.
INSTANTIATE_TEST_SUITE_P(Shapes, BurstShape, ::testing::ValuesIn(kShapes), CaseName());

TEST(BurstPlan, PulseDurationIsRealisedAndWrittenBack) {
    // At the 1e8 Hz clock this duration is 1234.56 points. It truncates to 1234 and is written
    // back as 1234 / 1e8 s, so the request holds the duration the buffer really has.
    BurstRun run = Pulse(OnMemory(65536), 1.23456e-5);
    const Burst_ b = RunBurst(KindPulse, 20000, Burst(2, 5e-4), run);
    ASSERT_EQ(b.result, 1);
    EXPECT_DOUBLE_EQ(b.request.duration, 1234 / 1e8);
    // Longer than a period: no pulse at all, as the pulse kind does.
    run.duration = 1e-3;
    const Burst_ wide = RunBurst(KindPulse, 20000, Burst(2, 5e-4), run);
    ASSERT_EQ(wide.result, 1);
    EXPECT_DOUBLE_EQ(wide.request.duration, 0);
    EXPECT_TRUE(std::all_of(wide.codes.begin(), wide.codes.end(),
                            [](int16_t code) { return code == 0 || code == -1000; }));
}

// Mode 3: the synthesiser clock s / 2^k whose whole period comes nearest the
// frequency; nearer than any table clock can.
TEST(BurstPlan, SynthesiserFindsANearerFrequency) {
    BurstRun run = InMode(OnMemory(65536), ModeSynthesiser);
    run.generate = false;
    const Burst_ b = RunBurst(KindSine, 1.3e6, Burst(3, 2e-5), run);
    ASSERT_EQ(b.result, 1);
    const double clock = b.report.clock;
    bool onGrid = false;
    // Searches k from 0 to 14 for a multiplier that brings the chosen clock into the range 5e7 to
    // 1e8 Hz, landing on a multiple of 250000 Hz.
    for (int k = 0; k <= 14 && !onGrid; ++k) {
        const double s = clock * std::pow(2.0, k);
        onGrid = s >= 5e7 && s <= 1e8 && std::fmod(s, 250000) == 0;
    }
    EXPECT_TRUE(onGrid) << clock;
    // The same request in the default most-points mode on the standard table. The synthesiser's
    // realised frequency must be strictly closer to 1.3 MHz.
    const Burst_ table = RunBurst(KindSine, 1.3e6, Burst(3, 2e-5), OnMemory(65536));
    EXPECT_LT(std::fabs(b.report.burstFrequency - 1.3e6),
              std::fabs(table.report.burstFrequency - 1.3e6));
    // The synthesiser result must also come within one part in ten thousand of the requested
    // frequency.
    EXPECT_LT(std::fabs(b.report.burstFrequency / 1.3e6 - 1), 1e-4);
}

// ------------------------------------------------------------ limits

struct LimitCase {
    const char* name;
    int32_t kind;
    double frequency;
    int32_t cycles;
    double period;
    int32_t capacity;
    // expected
    int32_t largestCycles;
    double longestTime;
    double highestFrequency;
};

// In TooManyCycles, 0.01 s × 1000 Hz allows 10 periods. 12207.03125 Hz is 1e8 / 8192, and 65536 /
// 48828.125 uses 1e8 / 2048. TooManyMeanderCycles allows 3000 × 0.01 = 30 periods, so 31 fails. In
// FrequencyTooHigh, 2e7 Hz exceeds the 1e7 Hz limit, so neither a cycle count nor a time fits.
const LimitCase kLimits[] = {
    // 20 ms of periods in 10 ms.
    {"TooManyCycles", KindSine, 1000, 20, 0.01, 1 << 20, 10, (1 << 20) / 12207.03125, 1e7},
    {"TooManyMeanderCycles", KindMeander, 3000, 31, 0.01, 65536, 30, 65536 / 48828.125, 1e7},
    // Ten seconds do not fit at the slowest clock with 10 points per period.
    {"PeriodTooLongForTheMemory", KindSine, 1000, 1, 10, 65536, 0, 65536 / 12207.03125, 1e7},
    {"FrequencyTooHigh", KindSaw, 2e7, 1, 1e-6, 65536, 0, 0, 1e7},
};

class BurstLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(BurstLimits, NothingFitsReportsWhatWould) {
    const LimitCase& c = GetParam();
    BurstRun run = OnMemory(c.capacity);
    run.generate = false;
    const Burst_ b = RunBurst(c.kind, c.frequency, Burst(c.cycles, c.period), run);
    // A result of −2 means the request is valid but does not fit. No points are planned, and the
    // report instead carries the largest cycle count, the longest time and the highest frequency
    // that would fit.
    ASSERT_EQ(b.result, -2);
    EXPECT_EQ(b.points, 0);
    EXPECT_EQ(b.report.largestCycles, c.largestCycles);
    EXPECT_DOUBLE_EQ(b.report.longestTime, c.longestTime);
    EXPECT_DOUBLE_EQ(b.report.highestFrequency, c.highestFrequency);
    EXPECT_EQ(b.report.burstPoints, 0);
    // The limits fit, and one more does not.
    if (c.largestCycles > 0) {
        EXPECT_EQ(RunBurst(c.kind, c.frequency, Burst(c.largestCycles, c.period), run).result, 1);
        EXPECT_EQ(RunBurst(c.kind, c.frequency, Burst(c.largestCycles + 1, c.period), run).result,
                  -2);
    }
    if (c.longestTime > 0) {
        EXPECT_EQ(RunBurst(c.kind, c.frequency, Burst(1, c.longestTime), run).result, 1);
        // The longest time plays as a single period, while 0.1 % more no longer fits.
        EXPECT_EQ(RunBurst(c.kind, c.frequency, Burst(1, c.longestTime * 1.001), run).result, -2);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, BurstLimits, ::testing::ValuesIn(kLimits), CaseName());

TEST(BurstPlan, InvalidRequestsFail) {
    struct Bad {
        const char* name;
        int32_t kind;
        double frequency;
        UndulaExtension extension;
        int32_t amplitude;
    };
    // Each bad extension below differs from this valid one in exactly one field, so each failure
    // is due to that field alone.
    const UndulaExtension good = Burst(2, 0.01);
    UndulaExtension noCycles = good;
    noCycles.cycles = 0;
    UndulaExtension noPeriod = good;
    noPeriod.burstPeriod = 0;
    UndulaExtension nanPeriod = good;
    nanPeriod.burstPeriod = std::numeric_limits<double>::quiet_NaN();
    UndulaExtension size = good;
    size.size = 0;
    UndulaExtension onePoint = good;
    onePoint.minPointsPerPeriod = 1;
    const Bad bad[] = {
        {"ConstantHasNoPeriods", KindConstant, 1000, good, 100},
        {"Noise", KindNoise, 1000, good, 100},
        {"SampleBlock", KindSampleBlock, 1000, good, 100},
        {"NoFrequency", KindSine, 0, good, 100},
        {"NoCycles", KindSine, 1000, noCycles, 100},
        {"NoPeriod", KindSine, 1000, noPeriod, 100},
        {"NaNPeriod", KindSine, 1000, nanPeriod, 100},
        {"Size", KindSine, 1000, size, 100},
        {"OnePointPerPeriod", KindMeander, 1000, onePoint, 100},
        {"NoAmplitude", KindTriangle, 1000, good, 0},
    };
    for (const Bad& c : bad) {
        BurstRun run = OnMemory(65536);
        run.amplitude = c.amplitude;
        // A result of −1 marks an invalid request, which is distinct from the −2 of a valid
        // request that does not fit.
        EXPECT_EQ(RunBurst(c.kind, c.frequency, c.extension, run).result, -1) << c.name;
    }
    // The pulse takes any amplitude, as the pulse kind does.
    BurstRun flat = Pulse(OnMemory(65536), 1e-4);
    flat.amplitude = 0;
    // With a zero amplitude a pulse still prepares, unlike the triangle case above, which fails
    // with −1 at zero amplitude.
    EXPECT_EQ(RunBurst(KindPulse, 1000, good, flat).result, 1);
}

// ------------------------------------------------------------ single play, stop

TEST(BurstSinglePlay, RestsAroundOneBurst) {
    // Single play with the even-length flag on a base of 50. It runs with no delay, a delay of
    // 1e-5 s, and a delay of 1 s, which is far longer than the memory holds.
    BurstRun run = OnBase(OnMemory(65536, PolarityBipolar, true), 50);
    run.args.single = true;
    for (const double delay : {0.0, 1e-5, 1.0}) {
        run.delay = delay;
        const Burst_ b = RunBurst(KindTriangle, 10000, Burst(3, 0.0005), run);
        ASSERT_EQ(b.result, 1) << delay;
        const UndulaExtensionResult& r = b.report;
        EXPECT_EQ(b.points % 2, 0);
        EXPECT_LE(b.points, 65536);
        // leadingPoints counts two base points beyond the delay. The delay part may be shortened
        // to fit, which happens at 1 s, but never lengthened. At 1e-5 s it must be exactly clock ×
        // 1e-5 points.
        const int32_t leading = r.leadingPoints - 2;
        EXPECT_GE(leading, 0);
        EXPECT_LE(leading, std::trunc(r.clock * delay));
        if (delay == 1e-5) {
            EXPECT_EQ(leading, static_cast<int32_t>(r.clock * delay));
        }
        // Whatever follows the lead and the burst is at most one pad point, which is what keeps
        // the total even.
        const int32_t pad = b.points - r.leadingPoints - r.burstPoints;
        EXPECT_TRUE(pad == 0 || pad == 1);
        const auto lead = static_cast<long>(r.leadingPoints);
        EXPECT_TRUE(std::all_of(b.codes.begin(), b.codes.begin() + lead,
                                [](int16_t code) { return code == 50; }));
        // The first period starts at the triangle's bottom, after the lead.
        EXPECT_EQ(b.codes[static_cast<size_t>(lead)], 50 - 1000);
        const long restFrom = lead + static_cast<long>(r.periodPoints) * r.cycles;
        EXPECT_TRUE(std::all_of(b.codes.begin() + restFrom, b.codes.end(),
                                [](int16_t code) { return code == 50; }));
    }
}

// The stop flag ends the periods of every kind, whether the burst writes them
// itself (sine) or through the kind's own generation.
TEST(BurstStop, AStopEndsTheGeneration) {
    // A 10 Hz request against a 0.1 s burst gives one period of 1e8-scale length, so the stop is
    // checked across a long generation for every periodic kind.
    for (const int32_t kind : {KindSine, KindTriangle, KindSaw, KindMeander, KindPulse}) {
        BurstSignal burst;
        burst.SetExtension(Burst(1, 0.1));
        UndulaRequest request = MakeRequest(kind, 10, 1000, PolarityBipolar);
        request.duration = 0.05;
        ASSERT_EQ(PrepareOn(burst, request, StandardBoard(), {1 << 23, false, false}), 1) << kind;
        // The buffer is prefilled with the Untouched marker, so any code Generate did not write
        // can be counted afterwards.
        std::vector<int16_t> buffer(static_cast<size_t>(burst.Points()), Untouched);
        burst.RequestStop();
        // With the stop already requested, Generate returns −1. More than half the buffer must
        // remain untouched, so the stop ends the work early instead of after the last period.
        EXPECT_EQ(burst.Generate(buffer.data(), 0, 14, 0), -1) << kind;
        EXPECT_GT(std::count(buffer.begin(), buffer.end(), Untouched), burst.Points() / 2) << kind;
        burst.ClearStop();
        // Once the flag is cleared, the same burst generates to completion and overwrites every
        // point.
        EXPECT_EQ(burst.Generate(buffer.data(), 0, 14, 0), 1) << kind;
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), Untouched), 0) << kind;
        // A clone stops with its own flag, not the original's.
        auto clone = burst.Clone();
        burst.RequestStop();
        // The stop is requested on the original only after cloning. The clone still generates to
        // completion, which shows that the flag is not shared between them.
        EXPECT_EQ(clone->Generate(buffer.data(), 0, 14, 0), 1) << kind;
    }
}

} // namespace
