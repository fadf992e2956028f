// The building blocks of the fast generation loops against the plain per-sample
// rules: the runs of a running sum against the sums themselves, the conversion of
// a progression of levels and the clamping of shifted samples against the
// rounding and clamping of __MSignal, the fill, and the noise loops (seeded)
// against the plain noise loops, also when a buffer is filled in stretches.

#include "signal/accumulation.h"
#include "signal/code_kernels.h"
#include "signal/noise_fill.h"
#include "signal/stream_copy.h"
#include "signal/two_threads.h"
#include "tests/signal/plain_generation.h"
#include "tests/signal/waveform_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The values the runs describe, one per index.
std::vector<double> Expand(const std::vector<Progression>& runs) {
    // The runs are laid end to end, and value k of a run is computed as start + k * step rather
    // than by adding step k times. For example, the run {first 0, start 1, step 0.5, count 3}
    // gives 1, 1.5 and 2.
    std::vector<double> values;
    for (const Progression& run : runs) {
        // Each run must begin at the index where the values so far end. A gap or an overlap is
        // reported, but expansion still goes on so the size check afterwards also fails.
        EXPECT_EQ(run.first, static_cast<int64_t>(values.size())) << "runs leave a gap";
        for (int64_t k = 0; k < run.count; ++k)
            values.push_back(run.start + static_cast<double>(k) * run.step);
    }
    return values;
}

// Bit for bit, with -0 and +0 taken as equal (no level tells them apart).
bool SameValue(double a, double b) {
    // The == test makes -0 and +0 equal. NaN never equals itself, so two NaNs are matched with
    // isnan instead.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// One parameter set for AppendAccumulation: count values of the running sum start, start + step,
// start + 2 * step, and so on, plus a bound on how many runs may describe them.
struct SumCase {
    std::string name;
    double start;
    double step;
    int64_t count;
    size_t maxRuns; // a long sum must stay a handful of runs, or the fast path is lost
    // This lets gtest print a failing case by its name instead of dumping the struct's bytes.
    friend void PrintTo(const SumCase& c, std::ostream* os) { *os << c.name; }
};

class AccumulationRuns : public ::testing::TestWithParam<SumCase> {};

// The reference is the plain loop v += step, so every rounding of every addition is something the
// runs have to reproduce exactly.
TEST_P(AccumulationRuns, ReproduceTheRunningSum) {
    const SumCase& c = GetParam();
    std::vector<Progression> runs;
    // The runs begin at index 0. The returned value is the sum after count additions, and it is
    // checked against the plain loop's next value.
    const double after = AppendAccumulation(runs, 0, c.start, c.step, c.count);
    const std::vector<double> values = Expand(runs);
    ASSERT_EQ(static_cast<int64_t>(values.size()), c.count);
    double v = c.start;
    for (int64_t i = 0; i < c.count; ++i) {
        ASSERT_TRUE(SameValue(values[static_cast<size_t>(i)], v))
            << "value " << i << " is " << values[static_cast<size_t>(i)] << ", the sum is " << v;
        v += c.step;
    }
    EXPECT_TRUE(SameValue(after, v));
    // Matching values is not enough: the sum must also be described compactly, in at most maxRuns
    // runs.
    EXPECT_LE(runs.size(), c.maxRuns);
}

// In RisingSawOfAMillionPoints, index 999999 is nominally 16382, and 200 runs are allowed. Near
// 1e17 doubles are 16 apart, so adding 1 always rounds back and the value never moves. ZeroStep
// needs one run and NoValue needs none; infinity and NaN are carried through as they are.
const SumCase kSums[] = {
    {"RisingSawOfAMillionPoints", 0, 16382.0 / 999999, 1000000, 200},
    {"FallingSawOfAMillionPoints", 16382, -16382.0 / 999999, 1000000, 200},
    {"CrossesZeroDownwards", 1, -0.0001234, 300000, 400},
    {"CrossesZeroUpwards", -3.7, 1.0 / 3, 100, 100},
    // A step of exactly half the spacing: round to even alternates the increment.
    {"TiesAtTwoToThe53", 0x1p53, 1.0, 1000, 1000},
    {"TiesAtTwoToThe52", 0x1p52, 0.5, 1000, 1000},
    {"TiesOfThreeHalves", 0x1p52, 1.5, 1000, 1000},
    {"StepBelowHalfASpacingNeverMoves", 1e17, 1.0, 100000, 2},
    {"StartsOnABinadeEdgeGoingDown", 1024, -0x1p-40, 100000, 4},
    {"EndsJustBelowABinadeEdge", 1024 - 0x1p-30, 0x1p-42, 100000, 4},
    {"TinyValues", 0x1p-1060, 0x1p-1070, 1000, 1000},
    {"ZeroStep", 5, 0, 100000, 1},
    {"ZeroStepFromZero", 0, 0, 1000, 1},
    {"InfiniteStart", std::numeric_limits<double>::infinity(), 1, 50, 50},
    {"NotANumberStep", 1, std::numeric_limits<double>::quiet_NaN(), 50, 50},
    {"SingleValue", 7, 1, 1, 1},
    {"NoValue", 7, 1, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Sums, AccumulationRuns, ::testing::ValuesIn(kSums), CaseName());

// Unlike the named cases, these random sums only check the values, not the number of runs.
TEST(AccumulationRuns, SeededSumsReproduceTheRunningSum) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 300; ++round) {
        // The magnitude is 2 to the power of -20 through 39. The step is a further 2^0 to 2^29
        // times smaller than that, and counts run from 0 to 19999.
        const double magnitude = std::ldexp(1.0, static_cast<int>(random() % 60) - 20);
        const double start = (unit(random) - 0.5) * magnitude;
        const double step =
            (unit(random) - 0.5) * magnitude / std::ldexp(1.0, static_cast<int>(random() % 30));
        const auto count = static_cast<int64_t>(random() % 20000);
        std::vector<Progression> runs;
        AppendAccumulation(runs, 0, start, step, count);
        const std::vector<double> values = Expand(runs);
        ASSERT_EQ(static_cast<int64_t>(values.size()), count);
        double v = start;
        for (int64_t i = 0; i < count; ++i) {
            ASSERT_TRUE(SameValue(values[static_cast<size_t>(i)], v))
                << "start " << start << " step " << step << " value " << i;
            v += step;
        }
    }
}

// Per-sample codes of levels bottom + v with __MSignal's rounding and clamping.
std::vector<int16_t> PlainCodes(const std::vector<double>& values, double bottom, int32_t base,
                                int32_t bits) {
    // The writer is built for the given bits and sample count. Each value is shifted by bottom and
    // coded one at a time through Code, which gives the reference the kernel must match.
    plain::Writer writer(bits, values.size());
    std::vector<int16_t> codes;
    for (const double v : values)
        codes.push_back(static_cast<int16_t>(writer.Code(base, bottom + v)));
    return codes;
}

// The test covers ramps of random direction and slope, over random bases and widths of 1 to 16
// bits, converted run by run. It compares the codes and the extremes the kernel tracks against the
// per-sample writer.
TEST(ConvertProgression, SeededRampsMatchThePerSampleCodes) {
    std::mt19937_64 random(77);
    std::uniform_real_distribution<double> unit(0, 1);
    const int32_t bases[] = {0,
                             100,
                             -8191,
                             8191,
                             40000,
                             -40000,
                             1 << 30,
                             (1 << 30) + 1,
                             std::numeric_limits<int32_t>::max(),
                             std::numeric_limits<int32_t>::min()};
    for (int round = 0; round < 400; ++round) {
        // One round in three takes its base from the list, whose entries include the int32 limits
        // and values past the code range. The other rounds use a base from -10000 to 10000.
        const int32_t base = round % 3 == 0 ? bases[random() % std::size(bases)]
                                            : static_cast<int32_t>(random() % 20001) - 10000;
        const int32_t bits = 1 + static_cast<int32_t>(random() % 16);
        // The height is below 2^20. Bottom falls within ±1.5 heights, so some ramps sit partly or
        // wholly outside the code range and get clamped.
        const double height = std::ldexp(unit(random), static_cast<int>(random() % 20));
        const double bottom = (unit(random) - 0.5) * 3 * height;
        // From a code every few points to a code every few thousand points.
        const auto count = static_cast<int64_t>(1 + random() % 30000);
        const double step =
            (random() % 2 == 0 ? 1 : -1) * height / static_cast<double>(1 + random() % 200000);
        std::vector<Progression> runs;
        // Starting at 0 or at the height, with a step of either sign, gives rising and falling
        // ramps from both ends.
        AppendAccumulation(runs, 0, random() % 2 == 0 ? 0 : height, step, count);
        const std::vector<double> values = Expand(runs);
        const std::vector<int16_t> expected = PlainCodes(values, bottom, base, bits);

        const int32_t lowest = __MSignal::LowestCode(bits);
        const int32_t highest = __MSignal::HighestCode(bits);
        const codes::LevelCoder coder(base, lowest, highest);
        // The fill value 0x5555 makes any index the runs leave unwritten show up as a mismatch.
        std::vector<int16_t> codes(values.size(), 0x5555);
        codes::Extremes extremes{highest, lowest};
        // Each run writes at its own first index, and one Extremes value is carried through all
        // the runs. It must therefore end as the minimum and maximum of the whole expected vector.
        for (const Progression& run : runs)
            codes::ConvertProgression(coder, bottom, run.start, run.step, run.count,
                                      codes.data() + run.first, extremes);
        ASSERT_EQ(codes, expected)
            << "base " << base << " bits " << bits << " bottom " << bottom << " step " << step;
        EXPECT_EQ(extremes.lowest, *std::min_element(expected.begin(), expected.end()));
        EXPECT_EQ(extremes.highest, *std::max_element(expected.begin(), expected.end()));
    }
}

// Levels exactly on the half-way points between codes round away from zero.
TEST(ConvertProgression, HalfWayLevelsRoundAwayFromZero) {
    // Base 0 with a code range of -8192 to 8191, so the levels -4 to 4 stay far from clamping.
    const codes::LevelCoder coder(0, -8192, 8191);
    for (const double step : {0.5, 0.25, 1.0 / 64, -1.0 / 64, -0.5}) {
        // For step 0.5 this gives count 17 and values -4, -3.5, …, 4. Negative steps start at +4
        // and walk down, so half-way points are also met from above.
        const int64_t count = static_cast<int64_t>(8 / std::fabs(step)) + 1;
        std::vector<double> values;
        for (int64_t k = 0; k < count; ++k)
            values.push_back(-4 * (step > 0 ? 1 : -1) + static_cast<double>(k) * step);
        std::vector<int16_t> codes(values.size());
        codes::Extremes extremes{8191, -8192};
        // The whole sequence goes to ConvertProgression as a single run starting at
        // values.front().
        codes::ConvertProgression(coder, 0, values.front(), step, count, codes.data(), extremes);
        EXPECT_EQ(codes, PlainCodes(values, 0, 0, 14)) << "step " << step;
    }
}

// Random int16 samples are shifted by a base and clamped to the writer's range. The kernel is
// checked against the writer's own Clamp, including at bases next to the int16 and int32 limits.
TEST(ClampShifted, MatchesThePerSampleClamp) {
    std::mt19937_64 random(5);
    const int32_t bases[] = {0,
                             1,
                             -1,
                             32767,
                             -32768,
                             32768,
                             -32769,
                             70000,
                             -70000,
                             std::numeric_limits<int32_t>::max(),
                             std::numeric_limits<int32_t>::min()};
    for (int round = 0; round < 300; ++round) {
        // Counts run from 0 to 99, so the empty input is covered.
        const auto count = static_cast<int64_t>(random() % 100);
        std::vector<int16_t> data(static_cast<size_t>(count));
        for (int16_t& sample : data)
            sample = static_cast<int16_t>(random());
        const int32_t base = round % 2 == 0 ? bases[random() % std::size(bases)]
                                            : static_cast<int32_t>(random() % 20001) - 10000;
        const int32_t bits = 1 + static_cast<int32_t>(random() % 16);
        plain::Writer writer(bits, data.size());
        // The polarity setting, drawn from 0 to 2, can change the writer's range, which is why the
        // range is read back from the writer rather than taken from the bit count.
        writer.PolarityRange(static_cast<int32_t>(random() % 3));
        // The writer's range after the polarity, read back through Clamp.
        const int32_t lowest = writer.Clamp(-1e9);
        const int32_t highest = writer.Clamp(1e9);
        std::vector<int16_t> expected;
        for (const int16_t sample : data)
            expected.push_back(
                static_cast<int16_t>(writer.Clamp(static_cast<double>(base) + sample)));
        std::vector<int16_t> codes(data.size());
        codes::Extremes extremes{highest, lowest};
        codes::ClampShifted(data.data(), count, base, lowest, highest, codes.data(), extremes);
        ASSERT_EQ(codes, expected) << "base " << base << " bits " << bits;
        // With no samples, min_element returns end(), which must not be dereferenced.
        if (count > 0) {
            EXPECT_EQ(extremes.lowest, *std::min_element(expected.begin(), expected.end()));
            EXPECT_EQ(extremes.highest, *std::max_element(expected.begin(), expected.end()));
        }
    }
}

// Small fills, block-copied ones and fills that bypass the caches (asked for, or
// from 4,194,304 codes), from aligned and unaligned starts.
TEST(Fill, WritesExactlyTheCount) {
    // The counts sit on either side of 8, 2048 and 1 << 22 (4,194,304), plus lengths with odd
    // tails.
    for (const int64_t count :
         {0, 1, 7, 8, 9, 2047, 2048, 2049, 4096, 5000, 100001, 1 << 22, (1 << 22) + 13}) {
        for (const auto& [start, bypass] :
             {std::pair{size_t{0}, false}, std::pair{size_t{3}, false}, std::pair{size_t{0}, true},
              std::pair{size_t{5}, true}}) {
            // Sixteen spare codes after the range, all holding 0x5555, reveal any write past the
            // count or before the start.
            std::vector<int16_t> buffer(static_cast<size_t>(count) + 16, 0x5555);
            codes::Fill(buffer.data() + start, count, -1234, bypass);
            const auto end = start + static_cast<size_t>(count);
            for (size_t i = 0; i < buffer.size(); ++i) {
                const int16_t expected = i >= start && i < end ? -1234 : 0x5555;
                ASSERT_EQ(buffer[i], expected)
                    << i << " of " << count << " from " << start << " bypass " << bypass;
            }
        }
    }
}

// The copy around the caches writes exactly the samples of a plain copy, whatever
// the length and however the source and the destination lie against 16-byte lines
// (a head and a tail are copied plainly), on one thread or split between two.
TEST(CopyAroundCaches, CopiesExactlyTheCount) {
    // The source has room for the largest count plus the largest source offset, 5. Neighbouring
    // values differ (i * 7919 + 3), so a copy shifted by even one sample cannot pass.
    std::vector<int16_t> source(samplecopy::kTwoThreadsFrom + 32);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<int16_t>(i * 7919 + 3);
    for (const size_t count :
         {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{15}, size_t{16}, size_t{17},
          size_t{1001}, size_t{1} << 21, samplecopy::kTwoThreadsFrom + 3}) {
        for (const auto& [from, to] :
             {std::pair{size_t{0}, size_t{0}}, std::pair{size_t{1}, size_t{0}},
              std::pair{size_t{0}, size_t{3}}, std::pair{size_t{5}, size_t{7}}}) {
            std::vector<int16_t> buffer(count + 16, 0x5555);
            samplecopy::CopyAroundCaches(buffer.data() + to, source.data() + from, count);
            for (size_t i = 0; i < buffer.size(); ++i) {
                const int16_t expected =
                    i >= to && i < to + count ? source[from + i - to] : int16_t{0x5555};
                ASSERT_EQ(buffer[i], expected)
                    << i << " of " << count << " from +" << from << " to +" << to;
            }
        }
    }
}

// The split of a long computation between two threads: both parts run, and when
// this thread's part throws, the exception comes out only once the second thread's
// part has ended (it writes into memory the caller is about to give up).
TEST(OnTwoThreads, RunsBothAndWaitsForTheSecondWhenTheFirstThrows) {
    int here = 0;
    int there = 0;
    // The sum is 3 only when both parts ran.
    generation::OnTwoThreads([&] { here = 1; }, [&] { there = 2; });
    EXPECT_EQ(here + there, 3);

    std::atomic<bool> thrown{false};
    std::atomic<bool> secondEnded{false};
    // thrown is set before the throw so the other part can see that the first has started.
    const auto throwing = [&] {
        thrown = true;
        throw std::runtime_error("first part failed");
    };
    // This part spins until the first has started, so it ends after the throw. secondEnded can
    // then only be true after the catch if OnTwoThreads waited for this part.
    const auto waiting = [&] {
        while (!thrown)
            std::this_thread::yield();
        secondEnded = true;
    };
    EXPECT_THROW(generation::OnTwoThreads(throwing, waiting), std::runtime_error);
    EXPECT_TRUE(secondEnded);
}

// Fills `count` points in stretches of drawn lengths through `stretch`.
template <class Stretch>
std::vector<int16_t> InStretches(std::mt19937_64& random, int64_t count, Stretch stretch) {
    // Stretch lengths are drawn from 1 to 5000, and the last one is cut to what remains. Each call
    // gets the pointer at the current offset, so any state the kernel keeps between calls is
    // exercised.
    std::vector<int16_t> codes(static_cast<size_t>(count));
    for (int64_t i = 0; i < count;) {
        const int64_t take =
            std::min<int64_t>(count - i, 1 + static_cast<int64_t>(random() % 5000));
        stretch(codes.data() + i, take);
        i += take;
    }
    return codes;
}

// Shift-register noise filled in stretches must match a per-point register loop. The register ends
// in the same state, and the extremes are exactly the two output levels.
TEST(NoiseFill, SequenceInStretchesMatchesThePlainRegister) {
    std::mt19937_64 random(3);
    const int64_t count = 100000;
    uint32_t reg = __MNoise::SequenceStart;
    codes::Extremes extremes{8191, -8192};
    const auto codes = InStretches(random, count, [&](int16_t* out, int64_t take) {
        // The register is passed by reference, so each stretch continues from where the previous
        // one left it.
        noisefill::Sequence(reg, out, take, -7, 9, extremes);
    });
    uint32_t plainReg = __MNoise::SequenceStart;
    for (int64_t i = 0; i < count; ++i) {
        // Each step shifts the register left and feeds in the XOR of bits 30 and 27. A set top bit
        // then selects -7, otherwise 9.
        plainReg = (plainReg << 1) | (((plainReg >> 30) ^ (plainReg >> 27)) & 1u);
        ASSERT_EQ(codes[static_cast<size_t>(i)], (plainReg & 0x80000000u) != 0 ? -7 : 9) << i;
    }
    EXPECT_EQ(reg, plainReg);
    EXPECT_EQ(extremes.lowest, -7);
    EXPECT_EQ(extremes.highest, 9);
}

// One noise setup: the base added to every draw, an amplitude, and the code range the results are
// clamped to.
struct NoiseCase {
    std::string name;
    int32_t base;
    int64_t a;
    int32_t lowest;
    int32_t highest;
    friend void PrintTo(const NoiseCase& c, std::ostream* os) { *os << c.name; }
};

class SeededNoise : public ::testing::TestWithParam<NoiseCase> {};

// Computed per point and looked up in tables of every draw (the path of long
// fills), the codes are the plain loop's.
TEST_P(SeededNoise, UniformMatchesThePlainLoop) {
    const NoiseCase& c = GetParam();
    // Wide cases get no table, and both passes use the per-point path. Otherwise the second pass
    // looks codes up in the table built by UniformCodes.
    const bool wide = 2 * c.a > NoiseRandom::Max + 1;
    const std::vector<int16_t> table =
        wide ? std::vector<int16_t>() : noisefill::UniformCodes(c.base, c.a, c.lowest, c.highest);
    for (const bool tabled : {false, true}) {
        // Both passes reseed the stretch lengths and the generator, so both consume the same
        // draws.
        std::mt19937_64 random(11);
        NoiseRandom generator;
        generator.Seed(987654);
        codes::Extremes extremes{c.highest, c.lowest};
        const int16_t* codes = tabled && !wide ? table.data() : nullptr;
        const auto written = InStretches(random, 60000, [&](int16_t* out, int64_t take) {
            noisefill::Uniform(generator, out, take, c.base, c.a, wide, c.lowest, c.highest,
                               extremes, codes);
        });
        NoiseRandom plainGenerator;
        plainGenerator.Seed(987654);
        const auto expected =
            plain::UniformNoise(plainGenerator, 60000, c.base, c.a, c.lowest, c.highest);
        ASSERT_EQ(written, expected) << "tables " << tabled;
        EXPECT_EQ(extremes.lowest, *std::min_element(expected.begin(), expected.end()));
        EXPECT_EQ(extremes.highest, *std::max_element(expected.begin(), expected.end()));
        // Comparing the next draw checks that the kernel used exactly as many draws as the plain
        // loop.
        EXPECT_EQ(generator.Next(), plainGenerator.Next()) << "the generator state runs on";
    }
}

TEST_P(SeededNoise, GaussianMatchesThePlainLoop) {
    const NoiseCase& c = GetParam();
    // The Gaussian kernel runs once without tables (null) and once with the shared tables.
    for (const noisefill::GaussianTables* tables :
         {static_cast<const noisefill::GaussianTables*>(nullptr),
          &noisefill::SharedGaussianTables()}) {
        // The stretch generator is made once per table choice, so the two selector passes cut
        // their stretches differently.
        std::mt19937_64 random(12);
        for (const uint8_t startSelector : {uint8_t{0}, uint8_t{1}}) {
            NoiseRandom generator;
            generator.Seed(4242);
            // The selector is passed by reference and carried across stretches. Both starting
            // values are tried, and it must end equal to the plain loop's selector.
            uint8_t selector = startSelector;
            codes::Extremes extremes{c.highest, c.lowest};
            const auto codes = InStretches(random, 40000, [&](int16_t* out, int64_t take) {
                noisefill::Gaussian(generator, selector, out, take, c.base,
                                    static_cast<double>(c.a), c.lowest, c.highest, extremes,
                                    tables);
            });
            NoiseRandom plainGenerator;
            plainGenerator.Seed(4242);
            uint8_t plainSelector = startSelector;
            const auto expected =
                plain::GaussianNoise(plainGenerator, plainSelector, 40000, c.base,
                                     static_cast<double>(c.a), c.lowest, c.highest);
            ASSERT_EQ(codes, expected) << "tables " << (tables != nullptr);
            EXPECT_EQ(selector, plainSelector);
            EXPECT_EQ(extremes.lowest, *std::min_element(expected.begin(), expected.end()));
            EXPECT_EQ(extremes.highest, *std::max_element(expected.begin(), expected.end()));
            EXPECT_EQ(generator.Next(), plainGenerator.Next()) << "the generator state runs on";
        }
    }
}

// A zero first draw of the Gaussian variant is drawn again; with two draws taken at
// once the second becomes the first. Seeds whose sequence holds zeros show it.
TEST(NoiseFill, GaussianRedrawsAZeroFirstDrawWithAndWithoutTables) {
    // Seeds whose first 40000 draws hold a zero at an even and at an odd position.
    std::vector<uint32_t> seeds;
    // Only the first zero of each seed counts (break), and a seed is kept only if it gives a
    // parity not seen yet. So at most one seed is kept for each parity.
    bool even = false;
    bool odd = false;
    for (uint32_t seed = 1; seed < 100000 && !(even && odd); ++seed) {
        NoiseRandom probe;
        probe.Seed(seed);
        for (int i = 0; i < 40000; ++i) {
            if (probe.Next() == 0) {
                const bool isEven = i % 2 == 0;
                if (isEven ? !even : !odd) {
                    seeds.push_back(seed);
                    (isEven ? even : odd) = true;
                }
                break;
            }
        }
    }
    // Without both seeds the redraw could not be shown at both positions of a pair of draws.
    ASSERT_TRUE(even && odd);
    for (const uint32_t seed : seeds) {
        NoiseRandom generator;
        generator.Seed(seed);
        uint8_t selector = 0;
        codes::Extremes extremes{8191, -8192};
        std::vector<int16_t> codes(40000);
        // The whole 40000 points are filled in a single call with the shared tables: base 0,
        // amplitude 8000 and the range -8192 to 8191.
        noisefill::Gaussian(generator, selector, codes.data(), 40000, 0, 8000, -8192, 8191,
                            extremes, &noisefill::SharedGaussianTables());
        NoiseRandom plainGenerator;
        plainGenerator.Seed(seed);
        uint8_t plainSelector = 0;
        EXPECT_EQ(codes,
                  plain::GaussianNoise(plainGenerator, plainSelector, 40000, 0, 8000, -8192, 8191))
            << "seed " << seed;
        EXPECT_EQ(generator.Next(), plainGenerator.Next()) << "seed " << seed;
    }
}

// Two draws at once are the two next draws.
TEST(NoiseFill, TwoDrawsAtOnceAreTheNextTwo) {
    // Two generators with the same seed: one steps with NextTwo, the other with Next. One hundred
    // thousand pairs must agree, in order.
    NoiseRandom one;
    NoiseRandom two;
    one.Seed(31337);
    two.Seed(31337);
    for (int i = 0; i < 100000; ++i) {
        int32_t first = 0;
        int32_t second = 0;
        two.NextTwo(first, second);
        ASSERT_EQ(first, one.Next()) << i;
        ASSERT_EQ(second, one.Next()) << i;
    }
}

// The cases include amplitude 1, ranges clipped to one sign, a base that pushes draws into the
// clamp, and the int32 limits as bases. The two cases on the full int16 range with amplitudes
// 20000 and 1 << 30 are the ones meant to take two draws per point.
const NoiseCase kNoises[] = {
    {"AmplitudeOne", 0, 1, -8192, 8191},
    {"Bipolar", 0, 8000, -8192, 8191},
    {"ClampedByABase", 5000, 8000, -8192, 8191},
    {"PositiveRange", -100, 300, 0, 8191},
    {"NegativeRange", 100, 300, -8191, 0},
    {"WideRangeTakesTwoDraws", 0, 20000, -32768, 32767},
    {"WidestAmplitude", 3, 1 << 30, -32768, 32767},
    {"HugeBase", std::numeric_limits<int32_t>::max(), 100, -8192, 8191},
    {"HugeNegativeBase", std::numeric_limits<int32_t>::min(), 100, -8192, 8191},
};

INSTANTIATE_TEST_SUITE_P(Noises, SeededNoise, ::testing::ValuesIn(kNoises), CaseName());

} // namespace
