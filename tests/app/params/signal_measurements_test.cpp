// Scope measurements from the codes that play: levels, mean, RMS, frequency and the
// frequency law of a sweep.

#include "app/params/signal_measurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kClock = 1e6;         // samples a second
constexpr double kVoltsPerCode = 1e-3; // a code is a millivolt

std::vector<int16_t> Sine(double frequency, int amplitude, int offset, std::size_t n,
                          double phase = 0) {
    std::vector<int16_t> codes(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kClock;
        codes[i] = static_cast<int16_t>(std::lround(
            offset + amplitude * std::sin(2 * std::numbers::pi * frequency * t + phase)));
    }
    return codes;
}

struct LevelCase {
    const char* name;
    std::vector<int16_t> codes;
    double high, low, mean, rms, frequency; // volts, hertz (0: none)
    double frequencyTolerance;
};

class Measure : public ::testing::TestWithParam<LevelCase> {};

TEST_P(Measure, LevelsAndFrequency) {
    const LevelCase& c = GetParam();
    const SignalMeasurements m = MeasureCodes(c.codes, kClock, kVoltsPerCode);
    ASSERT_TRUE(m.valid);
    EXPECT_NEAR(m.high, c.high, 1e-9);
    EXPECT_NEAR(m.low, c.low, 1e-9);
    EXPECT_NEAR(m.peakToPeak, c.high - c.low, 1e-9);
    EXPECT_NEAR(m.mean, c.mean, 2e-4);
    EXPECT_NEAR(m.rms, c.rms, 2e-4);
    EXPECT_NEAR(m.frequency, c.frequency, c.frequencyTolerance);
    if (c.frequency > 0) {
        EXPECT_NEAR(m.period * m.frequency, 1, 1e-12);
    } else {
        EXPECT_EQ(m.period, 0);
    }
}

std::vector<int16_t> Pulse() {
    // Three periods of 100 codes: 20 high at 500, 80 low at -100. The buffer starts
    // in a pulse: its first rising edge is where the end runs into the start.
    std::vector<int16_t> codes;
    for (int p = 0; p < 300; ++p) {
        codes.push_back(static_cast<int16_t>(p % 100 < 20 ? 500 : -100));
    }
    return codes;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Measure,
    ::testing::Values(
        // 1 kHz, 1 V, ten periods; RMS of a sine is its amplitude / sqrt 2. The
        // last crossing is where the buffer runs into its start again.
        LevelCase{"Sine", Sine(1000, 1000, 0, 10000), 1.0, -1.0, 0, 1 / std::numbers::sqrt2, 1000,
                  0.01},
        // An offset moves the mean and the middle level the frequency is found at.
        LevelCase{"SineWithOffset", Sine(12500, 500, 200, 4000), 0.7, -0.3, 0.2,
                  std::sqrt(0.2 * 0.2 + 0.5 * 0.5 / 2), 12500, 1},
        // One period in the buffer: it repeats, so the buffer is the period (its
        // crossing and the next one, one buffer later).
        LevelCase{"OnePeriodRepeats", Sine(250, 1000, 0, 4000, -std::numbers::pi / 2), 1.0, -1.0, 0,
                  1 / std::numbers::sqrt2, 250, 1e-9},
        // 60 codes high, 240 low.
        LevelCase{"Pulse", Pulse(), 0.5, -0.1, (60 * 500 - 240 * 100) / 300.0 / 1000,
                  std::sqrt((60 * 500.0 * 500 + 240 * 100.0 * 100) / 300) / 1000, 10000, 1e-6},
        LevelCase{"ConstantHasNoFrequency", std::vector<int16_t>(1000, 300), 0.3, 0.3, 0.3, 0.3, 0,
                  0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MeasureCodes, NothingToMeasure) {
    EXPECT_FALSE(MeasureCodes({}, kClock, kVoltsPerCode).valid);
    const std::vector<int16_t> codes = {1, 2, 3};
    EXPECT_FALSE(MeasureCodes(codes, 0, kVoltsPerCode).valid);
    std::atomic<uint8_t> cancel{1};
    const std::vector<int16_t> many = Sine(1000, 1000, 0, 200000);
    EXPECT_FALSE(MeasureCodes(many, kClock, kVoltsPerCode, &cancel).valid);
    EXPECT_TRUE(FrequencyLaw(many, kClock, 64, &cancel).empty());
}

// A linear sweep from 1 kHz to 10 kHz over 0.1 s: the law rises as a line.
TEST(FrequencyLaw, FollowsALinearSweep) {
    const double f0 = 1000;
    const double f1 = 10000;
    const double time = 0.1;
    const auto n = static_cast<std::size_t>(time * kClock);
    std::vector<int16_t> codes(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kClock;
        const double phase = 2 * std::numbers::pi * (f0 * t + (f1 - f0) / (2 * time) * t * t);
        codes[i] = static_cast<int16_t>(std::lround(1000 * std::sin(phase)));
    }
    const std::vector<FrequencyPoint> law = FrequencyLaw(codes, kClock, 50);
    ASSERT_GE(law.size(), 40u);
    ASSERT_LE(law.size(), 50u);
    for (const FrequencyPoint& p : law) {
        const double expected = f0 + (f1 - f0) * p.time / time;
        EXPECT_NEAR(p.frequency, expected, expected * 0.01) << p.time;
    }
    EXPECT_LT(law.front().frequency, 1300);
    EXPECT_GT(law.back().frequency, 9700);
    // A single tone has a flat law.
    for (const FrequencyPoint& p : FrequencyLaw(Sine(5000, 1000, 0, 100000), kClock, 10)) {
        EXPECT_NEAR(p.frequency, 5000, 5) << p.time;
    }
}

} // namespace
