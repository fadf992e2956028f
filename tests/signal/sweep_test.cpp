// Sweeps: the codes follow the linear or logarithmic law with a continuous phase
// (over the buffer and across the wrap of repeated play), the plan's realised
// values are what the buffer holds, limits when nothing fits, single play,
// stopping, and the kernel's instruction paths.

#include "signal/chirp.h"
#include "signal/sweep.h"
#include "tests/signal/sweep_support.h"
#include "tests/signal/waveform_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t FullAmplitude = 8191;

UndulaExtension Sweep(double start, double stop, double seconds, int32_t spacing) {
    UndulaExtension e{};
    e.size = sizeof(UndulaExtension);
    e.mode = ExtensionSweep;
    e.startFrequency = start;
    e.stopFrequency = stop;
    e.sweepTime = seconds;
    e.spacing = spacing;
    return e;
}

struct Swept {
    int32_t result = 0;
    int32_t points = 0;
    UndulaExtensionResult report{};
    std::vector<int16_t> codes;
};

struct SweepRun {
    TestBoard board = StandardBoard();
    PrepareArgs args;
    int32_t mode = ModeMostPoints;
    int32_t amplitude = FullAmplitude;
    int32_t polarity = PolarityBipolar;
    int32_t base = 0;
    double delay = 0;
    bool generate = true;
};

Swept RunSweep(const UndulaExtension& e, const SweepRun& run) {
    SweepSignal sweep;
    sweep.SetExtension(e);
    sweep.SetMode(run.mode);
    UndulaRequest request = MakeRequest(KindSine, 0, run.amplitude, run.polarity);
    request.delay = run.delay;
    Swept out;
    out.result = PrepareOn(sweep, request, run.board, run.args, &out.points);
    out.report.size = sizeof(UndulaExtensionResult);
    sweep.Report(out.report);
    if (out.result == 1 && run.generate)
        out.codes = GenerateGuarded(sweep, run.base);
    return out;
}

// Levels of the sweep part of a buffer, relative to the centre code.
std::vector<int32_t> SweepLevels(const Swept& s, int32_t centre) {
    std::vector<int32_t> levels;
    const auto first = static_cast<size_t>(s.report.leadingPoints);
    for (size_t i = first; i < first + static_cast<size_t>(s.report.sweepPoints); ++i)
        levels.push_back(s.codes[i] - centre);
    return levels;
}

// The law's phase at sample n in cycles, computed forwards in long double.
long double LawCycles(const SweepLaw& law, int64_t n) {
    const long double a = static_cast<long double>(law.start) / law.clock;
    const auto x = static_cast<long double>(n);
    const auto l = static_cast<long double>(law.length);
    if (law.logarithmic && law.start != law.stop) {
        const long double rate = std::log(static_cast<long double>(law.stop) / law.start);
        return a * l * std::expm1(rate * x / l) / rate;
    }
    const long double b = (static_cast<long double>(law.stop) - law.start) / (2 * law.clock * l);
    return a * x + b * x * x;
}

// ------------------------------------------------------------ the law

struct LawCase {
    const char* name;
    int32_t spacing;
    double start;
    double stop;
    double seconds;
    int32_t capacity;
    bool even;
    bool wrapContinuous; // expected
};

const LawCase kLaws[] = {
    // 5500 cycles exactly: nothing is scaled.
    {"LinearUp1kTo10kOver1s", SpacingLinear, 1000, 10000, 1, 1 << 20, false, true},
    // 3908.65 cycles, scaled to 3909 (by 9e-5).
    {"LogUp1kTo10kOver1s", SpacingLogarithmic, 1000, 10000, 1, 1 << 20, false, true},
    // An octave over a second bends slowly enough for the cubic recurrence.
    {"LogSlowOctave", SpacingLogarithmic, 500, 1000, 1, 1 << 20, false, true},
    {"LinearDown5kTo500Hz", SpacingLinear, 5000, 500, 0.25, 65536, false, true},
    // 211.4 cycles: a whole number would move the frequencies by 2e-3.
    {"LogDown8kTo200HzEven", SpacingLogarithmic, 8000, 200, 0.1, 65536, true, false},
    // A ratio of 1000 over 6250 points bends too fast for the blocks: every sample
    // is evaluated directly.
    {"LogFast1kTo1MHz", SpacingLogarithmic, 1000, 1e6, 0.0005, 8192, false, false},
    {"ConstantTone", SpacingLogarithmic, 1000, 1000, 0.01, 65536, false, true},
    {"OddMemory", SpacingLinear, 300, 3000, 0.02, 4097, true, true},
    // The largest memory.
    {"Linear16M", SpacingLinear, 1000, 10000, 1, 1 << 24, false, true},
    {"Log16M", SpacingLogarithmic, 100, 20000, 1.3, 1 << 24, false, true},
};

class SweepLaw_ : public ::testing::TestWithParam<LawCase> {};

TEST_P(SweepLaw_, CodesFollowTheLawWithAContinuousPhase) {
    const LawCase& c = GetParam();
    SweepRun run;
    run.args = {c.capacity, c.even, false};
    const Swept s = RunSweep(Sweep(c.start, c.stop, c.seconds, c.spacing), run);
    ASSERT_EQ(s.result, 1);
    const UndulaExtensionResult& r = s.report;
    const int64_t length = r.sweepPoints;
    ASSERT_EQ(s.points, length);
    ASSERT_EQ(static_cast<int64_t>(s.codes.size()), length);
    EXPECT_LE(length, c.capacity);
    if (c.even) {
        EXPECT_EQ(length % 2, 0);
    }
    EXPECT_DOUBLE_EQ(r.sweepTime, static_cast<double>(length) / r.clock);
    EXPECT_NEAR(r.sweepTime, c.seconds, 1.5 / r.clock); // rounded, then even
    EXPECT_GE(r.clock / std::max(r.startFrequency, r.stopFrequency), DefaultMinPointsPerPeriod);
    EXPECT_EQ(r.wrapContinuous, c.wrapContinuous ? 1 : 0);

    const SweepLaw law = SweepLaw::Of(r, c.spacing == SpacingLogarithmic);
    EXPECT_NEAR(r.sweepCycles, law.Cycles(), 1e-9 * law.Cycles());
    if (c.wrapContinuous) {
        EXPECT_NEAR(r.sweepCycles, std::round(r.sweepCycles), 1e-6);
        EXPECT_LE(std::fabs(r.startFrequency / c.start - 1), SweepSignal::WrapTolerance);
        EXPECT_NEAR(r.stopFrequency / r.startFrequency, c.stop / c.start, 1e-12);
    } else {
        // The frequencies stay as asked; the wrap steps the phase.
        EXPECT_DOUBLE_EQ(r.startFrequency, c.start);
        EXPECT_DOUBLE_EQ(r.stopFrequency, c.stop);
        EXPECT_GT(std::fabs(r.sweepCycles - std::round(r.sweepCycles)), 1e-3);
    }

    // Every centre crossing where the law puts it, within one sample clock period;
    // none missing, none added.
    const std::vector<int32_t> levels = SweepLevels(s, 0);
    const std::vector<double> expected = law.Crossings();
    const std::vector<double> found = MeasuredCrossings(levels, FullAmplitude / 8);
    EXPECT_LE(WorstMismatch(expected, found, 2, static_cast<double>(length) - 3), 1.0);

    // Every code within one of the law's exact code (a larger buffer by a stride).
    const int64_t stride = std::max<int64_t>(1, length / 400000);
    int64_t worst = 0;
    int64_t worstAt = 0;
    for (int64_t n = 0; n < length; n += stride) {
        const double angle =
            2 * std::numbers::pi * static_cast<double>(std::fmod(LawCycles(law, n), 1.0L));
        const auto exact = static_cast<int64_t>(std::lround(FullAmplitude * std::sin(angle)));
        const int64_t difference = std::llabs(levels[static_cast<size_t>(n)] - exact);
        if (difference > worst) {
            worst = difference;
            worstAt = n;
        }
    }
    EXPECT_LE(worst, 1) << "at sample " << worstAt;

    // Repeated play: the end of the buffer followed by its start. With a whole number
    // of cycles the phase runs on: the crossings continue the law, one of them at
    // the wrap itself.
    if (c.wrapContinuous) {
        const int64_t w = std::min<int64_t>(length / 2, 4096);
        std::vector<int32_t> wrapped(levels.end() - w, levels.end());
        wrapped.insert(wrapped.end(), levels.begin(), levels.begin() + w);
        std::vector<double> across;
        for (const double x : expected) {
            if (x >= static_cast<double>(length - w))
                across.push_back(x - static_cast<double>(length - w));
        }
        across.push_back(static_cast<double>(w)); // the wrap: cycles whole
        for (const double x : expected) {
            if (x < static_cast<double>(w))
                across.push_back(x + static_cast<double>(w));
        }
        const std::vector<double> measured = MeasuredCrossings(wrapped, FullAmplitude / 8);
        EXPECT_LE(WorstMismatch(across, measured, 2, static_cast<double>(2 * w) - 3), 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Laws, SweepLaw_, ::testing::ValuesIn(kLaws), CaseName());

// ------------------------------------------------------------ the plan

struct PlanCase {
    const char* name;
    UndulaExtension extension;
    SweepRun run;
    // expected
    int32_t result;
    double clock;        // 0: not checked
    int32_t sweepPoints; // 0: not checked
    double longestTime;  // the limit; < 0: not checked
    double highestFrequency;
};

SweepRun WithMemory(int32_t capacity, bool even = false, int32_t mode = ModeMostPoints) {
    SweepRun run;
    run.args = {capacity, even, false};
    run.mode = mode;
    run.generate = false;
    return run;
}

UndulaExtension WithMinPoints(UndulaExtension e, int32_t points) {
    e.minPointsPerPeriod = points;
    return e;
}

const PlanCase kPlans[] = {
    // The highest table clock at which one second fits into 1M points.
    {"HighestClockThatFits", Sweep(1000, 10000, 1, SpacingLinear), WithMemory(1 << 20), 1, 781250,
     781250, (1 << 20) / 195312.5, 1e7},
    // 10065.1 points at 1e8, odd: one more.
    {"EvenFlagTakesAPointMore", Sweep(1000, 10000, 1.00651e-4, SpacingLinear),
     WithMemory(1 << 20, true), 1, 1e8, 10066, -1, 1e7},
    // Mode 3: the highest synthesiser clock s / 2^k at which 0.1 s fits into 1M:
    // 83.75 MHz / 8.
    {"SynthesiserClock", Sweep(1000, 10000, 0.1, SpacingLinear),
     WithMemory(1 << 20, false, ModeSynthesiser), 1, 83.75e6 / 8, 1046875, -1, 1e7},
    // 100 points per period at 10 kHz need at least 1 MHz, where 0.1 s do not fit
    // (with 10 points 390625 Hz would do).
    {"MinPointsLimitTheSweep", WithMinPoints(Sweep(1000, 10000, 0.1, SpacingLinear), 100),
     WithMemory(65536), -2, 0, 0, 65536 / 1562500.0, 1e6},
    {"DefaultMinPoints", Sweep(1000, 10000, 0.1, SpacingLinear), WithMemory(65536), 1, 390625,
     39063, 65536 / 195312.5, 1e7},
    // Ten seconds do not fit: the slowest clock with 10 points at 10 kHz (195312.5
    // Hz) takes 0.3355 s.
    {"TooLongForTheMemory", Sweep(1000, 10000, 10, SpacingLogarithmic), WithMemory(65536), -2, 0, 0,
     65536 / 195312.5, 1e7},
    // 20 MHz needs 200 MHz for ten points.
    {"FrequencyTooHigh", Sweep(1000, 2e7, 0.001, SpacingLinear), WithMemory(65536), -2, 0, 0, 0,
     1e7},
    // Not two points even at the highest clock.
    {"TooShort", Sweep(1000, 10000, 1e-9, SpacingLinear), WithMemory(65536), -1, 0, 0, -1, 1e7},
};

class SweepPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(SweepPlan, ChoosesTheClockAndReportsTheLimits) {
    const PlanCase& c = GetParam();
    const Swept s = RunSweep(c.extension, c.run);
    ASSERT_EQ(s.result, c.result);
    const UndulaExtensionResult& r = s.report;
    if (c.clock > 0) {
        EXPECT_DOUBLE_EQ(r.clock, c.clock);
    }
    if (c.sweepPoints > 0) {
        EXPECT_EQ(r.sweepPoints, c.sweepPoints);
        EXPECT_EQ(s.points, c.sweepPoints);
    }
    if (c.longestTime >= 0) {
        EXPECT_DOUBLE_EQ(r.longestTime, c.longestTime);
    }
    EXPECT_DOUBLE_EQ(r.highestFrequency, c.highestFrequency);
    if (c.result < 1) {
        EXPECT_EQ(r.sweepPoints, 0);
        EXPECT_EQ(s.points, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, SweepPlan, ::testing::ValuesIn(kPlans), CaseName());

// The longest sweep time reported when nothing fits is one that fits, and a little
// more is not.
TEST(SweepLimits, TheLongestTimeFitsAndNoMore) {
    for (const int32_t capacity : {4096, 65536, 1 << 20, 1 << 24}) {
        SweepRun run = WithMemory(capacity);
        const Swept failed = RunSweep(Sweep(50, 20000, 1000, SpacingLogarithmic), run);
        ASSERT_EQ(failed.result, -2) << capacity;
        const double longest = failed.report.longestTime;
        ASSERT_GT(longest, 0) << capacity;
        const Swept fits = RunSweep(Sweep(50, 20000, longest, SpacingLogarithmic), run);
        EXPECT_EQ(fits.result, 1) << capacity;
        EXPECT_EQ(fits.report.sweepPoints, capacity) << capacity;
        const Swept over = RunSweep(Sweep(50, 20000, longest * 1.001, SpacingLogarithmic), run);
        EXPECT_EQ(over.result, -2) << capacity;
    }
}

TEST(SweepPlan, InvalidParametersFail) {
    struct Bad {
        const char* name;
        UndulaExtension extension;
        int32_t kind;
        int32_t amplitude;
    };
    const UndulaExtension good = Sweep(1000, 2000, 0.01, SpacingLinear);
    auto with = [&](auto change) {
        UndulaExtension e = good;
        change(e);
        return e;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Bad bad[] = {
        {"Size", with([](UndulaExtension& e) { e.size = 48; }), KindSine, 100},
        {"ZeroStart", with([](UndulaExtension& e) { e.startFrequency = 0; }), KindSine, 100},
        {"NaNStop", with([&](UndulaExtension& e) { e.stopFrequency = nan; }), KindSine, 100},
        {"InfiniteStop", with([](UndulaExtension& e) {
             e.stopFrequency = std::numeric_limits<double>::infinity();
         }),
         KindSine, 100},
        {"NegativeTime", with([](UndulaExtension& e) { e.sweepTime = -1; }), KindSine, 100},
        {"Spacing", with([](UndulaExtension& e) { e.spacing = 2; }), KindSine, 100},
        {"OnePointPerPeriod", with([](UndulaExtension& e) { e.minPointsPerPeriod = 1; }), KindSine,
         100},
        {"NegativePoints", with([](UndulaExtension& e) { e.minPointsPerPeriod = -3; }), KindSine,
         100},
        {"NotASine", good, KindTriangle, 100},
        {"NoAmplitude", good, KindSine, 0},
    };
    for (const Bad& b : bad) {
        SweepSignal sweep;
        sweep.SetExtension(b.extension);
        UndulaRequest request = MakeRequest(b.kind, 0, b.amplitude, PolarityBipolar);
        int32_t points = -7;
        EXPECT_EQ(PrepareOn(sweep, request, StandardBoard(), {}, &points), -1) << b.name;
        EXPECT_FALSE(sweep.IsPrepared()) << b.name;
    }
    SweepSignal sweep;
    sweep.SetExtension(good);
    int32_t points = 0;
    const auto clocks = StandardClocks();
    EXPECT_EQ(sweep.Prepare(nullptr, 1, 1e8f, clocks.data(), 15, 1000, 0, &points, 0), 0);
    UndulaRequest request = MakeRequest(KindSine, 0, 100);
    EXPECT_EQ(sweep.Prepare(&request, 1, 1e8f, nullptr, 15, 1000, 0, &points, 0), -1);
    EXPECT_EQ(sweep.Prepare(&request, 1, 1e8f, clocks.data(), 15, 0, 0, &points, 0), -1);
}

// ------------------------------------------------------------ levels and layout

struct PolarityCase {
    const char* name;
    int32_t polarity;
    int32_t base;
    int32_t lowest; // written
    int32_t highest;
    int32_t first; // the code at phase 0
};

const PolarityCase kPolarities[] = {
    {"Positive", PolarityPositive, 0, 0, 1000, 500},
    {"Negative", PolarityNegative, 0, -1000, 0, -500},
    {"Bipolar", PolarityBipolar, 0, -1000, 1000, 0},
    {"BipolarOnABase", PolarityBipolar, 100, -900, 1100, 100},
    // The crest clamped into the 14-bit range.
    {"ClampedCrest", PolarityBipolar, 7700, 6700, 8191, 7700},
};

class SweepLevels_ : public ::testing::TestWithParam<PolarityCase> {};

TEST_P(SweepLevels_, ScaleAsTheSineDoes) {
    const PolarityCase& c = GetParam();
    SweepRun run;
    run.args = {65536, false, false};
    run.amplitude = 1000;
    run.polarity = c.polarity;
    run.base = c.base;
    SweepSignal sweep;
    sweep.SetExtension(Sweep(1000, 3000, 0.01, SpacingLinear));
    UndulaRequest request = MakeRequest(KindSine, 0, run.amplitude, c.polarity);
    ASSERT_EQ(PrepareOn(sweep, request, run.board, run.args), 1);
    const std::vector<int16_t> codes = GenerateGuarded(sweep, c.base);
    EXPECT_EQ(codes.front(), c.first);
    EXPECT_EQ(*std::min_element(codes.begin(), codes.end()), c.lowest);
    EXPECT_EQ(*std::max_element(codes.begin(), codes.end()), c.highest);
    EXPECT_EQ(sweep.LowestWritten(), c.lowest);
    EXPECT_EQ(sweep.HighestWritten(), c.highest);
}

INSTANTIATE_TEST_SUITE_P(Polarities, SweepLevels_, ::testing::ValuesIn(kPolarities), CaseName());

// Single play: the delay's points, two lead points, one sweep, a pad point to an
// even count; nothing is scaled, and the body keeps room for the extra points.
TEST(SweepSinglePlay, LaysOutLeadSweepAndPad) {
    struct Case {
        double seconds;
        double delay;
        int32_t capacity;
    };
    for (const Case c :
         {Case{0.01, 0, 65536}, Case{0.01000032, 1e-4, 65536}, Case{0.01000032, 0, 65536},
          Case{1, 1, 100001}, Case{0.99999, 1, 100000}}) {
        SweepRun run;
        run.args = {c.capacity, true, true};
        run.delay = c.delay;
        const Swept s = RunSweep(Sweep(1000, 3000, c.seconds, SpacingLogarithmic), run);
        ASSERT_EQ(s.result, 1) << c.seconds;
        const UndulaExtensionResult& r = s.report;
        EXPECT_EQ(r.wrapContinuous, 0);
        EXPECT_DOUBLE_EQ(r.startFrequency, 1000);
        EXPECT_DOUBLE_EQ(r.stopFrequency, 3000);
        EXPECT_EQ(s.points % 2, 0);
        EXPECT_LE(s.points, c.capacity);
        // The delay as far as the memory allows (one point less where the pad needs it).
        const int32_t leading = r.leadingPoints - 2;
        const double wanted = std::min(std::trunc(r.clock * c.delay),
                                       static_cast<double>(c.capacity - 2 - r.sweepPoints));
        EXPECT_LE(leading, wanted);
        EXPECT_GE(leading, wanted - 1);
        const int32_t pad = s.points - r.leadingPoints - r.sweepPoints;
        EXPECT_TRUE(pad == 0 || pad == 1) << pad;
        EXPECT_EQ(pad == 1, (leading + 2 + r.sweepPoints) % 2 != 0);
        // Lead, delay and pad points hold the sweep's first code (0: phase 0).
        for (int32_t i = 0; i < r.leadingPoints; ++i)
            ASSERT_EQ(s.codes[static_cast<size_t>(i)], 0) << i;
        for (int32_t i = s.points - pad; i < s.points; ++i)
            ASSERT_EQ(s.codes[static_cast<size_t>(i)], 0) << i;
        const SweepLaw law = SweepLaw::Of(r, true);
        const std::vector<double> found = MeasuredCrossings(SweepLevels(s, 0), FullAmplitude / 8);
        EXPECT_LE(WorstMismatch(law.Crossings(), found, 2, r.sweepPoints - 3.0), 1.0);
    }
}

// ------------------------------------------------------------ stopping and paths

// A stop flag set before (or while) the sweep is generated ends it after the block
// in progress, on both threads of a long sweep.
TEST(SweepStop, AStopEndsTheGenerationWithinABlock) {
    SweepSignal sweep;
    sweep.SetExtension(Sweep(1000, 10000, 1, SpacingLinear));
    UndulaRequest request = MakeRequest(KindSine, 0, FullAmplitude, PolarityBipolar);
    ASSERT_EQ(PrepareOn(sweep, request, StandardBoard(), {1 << 23, false, false}), 1);
    std::vector<int16_t> buffer(static_cast<size_t>(sweep.Points()), Untouched);
    sweep.RequestStop();
    EXPECT_EQ(sweep.Generate(buffer.data(), 0, 14, 0), -1);
    const auto written =
        std::count_if(buffer.begin(), buffer.end(), [](int16_t c) { return c != Untouched; });
    EXPECT_GT(written, 0);
    EXPECT_LE(written, 2 * chirp::QuadraticBlock); // a block on each thread
    sweep.ClearStop();
    EXPECT_EQ(sweep.Generate(buffer.data(), 0, 14, 0), 1);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), Untouched), 0);
}

// Every instruction path writes the same codes and extremes, for stretches that
// start and end inside blocks.
TEST(SweepKernel, EveryPathWritesTheSameCodes) {
    struct Law {
        bool logarithmic;
        double start;
        double stop;
        int64_t length;
        chirp::Recurrence kind;
    };
    const chirp::Coding coding{3000.5, -2.25, codes::LevelCoder(17, -8192, 8191)};
    for (const Law law : {Law{false, 0.001, 0.3, 200000, chirp::Recurrence::Quadratic},
                          Law{true, 0.001, 0.002, 10000000, chirp::Recurrence::Cubic},
                          Law{true, 0.0004, 0.2, 200000, chirp::Recurrence::Geometric},
                          Law{true, 1e-5, 0.1, 3000, chirp::Recurrence::Direct}}) {
        const chirp::PhaseLaw phase(law.logarithmic, law.start, law.stop, law.length, 0.125);
        ASSERT_EQ(phase.Kind(), law.kind); // so that every recurrence is covered
        const int64_t from = 37;
        const int64_t to = std::min<int64_t>(law.length, 200000) - 5;
        std::vector<int16_t> plain(static_cast<size_t>(to - from));
        codes::Extremes plainExtremes{8191, -8192};
        ASSERT_TRUE(chirp::Write(phase, coding, from, to, plain.data(), plainExtremes, {},
                                 chirp::Path::Plain));
        for (const chirp::Path path :
             {chirp::Path::Sse2, chirp::Path::Avx2, chirp::Path::Avx512, chirp::Path::Best}) {
            if (!chirp::PathAvailable(path))
                continue;
            std::vector<int16_t> codes(plain.size());
            codes::Extremes extremes{8191, -8192};
            ASSERT_TRUE(chirp::Write(phase, coding, from, to, codes.data(), extremes, {}, path));
            EXPECT_EQ(codes, plain) << static_cast<int>(path);
            EXPECT_EQ(extremes.lowest, plainExtremes.lowest);
            EXPECT_EQ(extremes.highest, plainExtremes.highest);
        }
        // And the codes are the law's, sample by sample, within one.
        for (int64_t n = from; n < to; n += 97) {
            const auto exact = coding.coder(
                coding.scale * std::sin(2 * std::numbers::pi *
                                        static_cast<double>(std::fmod(phase.Cycles(n), 1.0L))) +
                coding.offset);
            EXPECT_LE(std::abs(plain[static_cast<size_t>(n - from)] - exact), 1) << n;
        }
    }
}

} // namespace
