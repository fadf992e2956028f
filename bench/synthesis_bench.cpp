// Synthesis of every waveform kind through Undula (Prepare, Start, wait for the
// worker, copy into the client's buffer), against memset of the same buffer and a
// straightforward one-sample-at-a-time reference of the same kind. Each iteration
// runs all of them in turn, so the ratios hold on a noisy machine. The generation
// alone (the kind's Generate into a buffer, no thread and no copy) is timed in the
// same iterations as well.
//
// Counters (ratios are speed-ups: above 1 means faster than the baseline; each is
// the median over the iterations of the times measured in that iteration, so that
// a burst of load from other programs moves it little):
//   Msamples_s     samples per second of the Undula path, in millions
//   x_memset       memset time / Undula time
//   x_reference    reference time / Undula time
//   gen_x_memset   memset time / Generate time
//   gen_x_reference reference time / Generate time
//   mismatches     codes of the Undula path that differ from the reference
//
// Sweeps (sweep_vs_sine/...): a sweep of the whole memory and the sine of the same
// size above (whole memory, 4096 points per period), both through Undula and both
// generated alone, in the same iterations:
//   x_sine         sine time / sweep time through Undula (above 1: the sweep is faster)
//   gen_x_sine     the same for the generation alone
//   sweep_ms, sine_ms  median times through Undula
//
// Floors (lower is better: the library's time over the anchor's, medians):
//   sine_lanes/N          the library's sine generated on one thread (its second
//                         thread turned off) against eight interleaved AVX2 rotation
//                         chains that are never restarted (x_lanes), and the same
//                         with the portable SSE2 path (x_lanes_sse2)
//   gaussian_tables/N     Gaussian noise through Undula against a loop over exact
//                         lookup tables of the same codes (x_tables); table_mismatches
//                         checks the anchor against the plain loop once

#include "bench/summary_reporter.h"
#include "bench/synthesis_reference.h"
#include "signal/generation_options.h"
#include "signal/iundula_ext.h"
#include "signal/noise.h"
#include "signal/sweep.h"
#include "signal/undula.h"
#include "signal/waveforms.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::ReferencePlan;
using Clock = std::chrono::steady_clock;

constexpr int32_t Amplitude = 8191;
constexpr double TopClock = 1e8;
constexpr float MinClock = 6103.515625f;
constexpr float MaxClock = 1e8f;
constexpr int32_t SinePeriod = 4096; // points per sine period; divides every size

std::vector<double> BoardClocks() {
    std::vector<double> clocks;
    for (int k = 0; k < 15; ++k)
        clocks.push_back(TopClock / std::pow(2.0, k));
    return clocks;
}

struct KindCase {
    const char* name;
    int32_t kind;
    int32_t variant = 0; // noise variant
    bool falling = false;
};

const KindCase kCases[] = {
    {"sine", KindSine},
    {"triangle", KindTriangle},
    {"saw", KindSaw},
    {"saw_falling", KindSaw, 0, true},
    {"meander", KindMeander},
    {"pulse", KindPulse},
    {"constant", KindConstant},
    {"noise_sequence", KindNoise, 0},
    {"noise_uniform", KindNoise, NoiseUniform},
    {"noise_gaussian", KindNoise, NoiseGaussian},
    {"sample_block", KindSampleBlock},
};

// The request of a case at `size` points: one period of `size` points for the
// ramps and the two-level kinds, whole periods of SinePeriod points for the sine,
// the whole memory for the noise and the block.
UndulaRequest CaseRequest(const KindCase& c, int64_t size, int16_t* samples) {
    UndulaRequest request{};
    request.kind = c.kind;
    request.amplitude = Amplitude;
    request.polarity = PolarityBipolar;
    request.sawDirection = c.falling ? 1 : 0;
    request.noiseVariant = c.variant;
    request.frequency = TopClock / static_cast<double>(c.kind == KindSine ? SinePeriod : size);
    request.sampleRate = TopClock;
    request.duration = static_cast<double>(size / 4) / TopClock;
    request.samples = samples;
    request.sampleCount = static_cast<int32_t>(size);
    return request;
}

int32_t CaseMode(const KindCase& c) {
    return c.kind == KindSine ? ModeWholeMemoryAlways : ModeMostPoints;
}

// The reference of a case, writing `plan.points` codes.
std::function<void(std::span<int16_t>)> CaseReference(const KindCase& c, const ReferencePlan& plan,
                                                      const int16_t* data, uint32_t seed) {
    switch (c.kind) {
    case KindSine:
        return [plan](std::span<int16_t> out) { bench::ReferenceSine(plan, out); };
    case KindTriangle:
        return [plan](std::span<int16_t> out) { bench::ReferenceTriangle(plan, out); };
    case KindSaw:
        return [plan](std::span<int16_t> out) { bench::ReferenceSaw(plan, out); };
    case KindMeander:
    case KindPulse:
        return [plan](std::span<int16_t> out) { bench::ReferenceTwoLevel(plan, out); };
    case KindConstant:
        return [plan](std::span<int16_t> out) { bench::ReferenceConstant(plan, out); };
    case KindNoise:
        if (c.variant == NoiseUniform)
            return [plan, seed](std::span<int16_t> out) {
                bench::ReferenceUniformNoise(plan, seed, out);
            };
        if (c.variant == NoiseGaussian)
            return [plan, seed](std::span<int16_t> out) {
                bench::ReferenceGaussianNoise(plan, seed, out);
            };
        return [plan](std::span<int16_t> out) { bench::ReferenceSequenceNoise(plan, out); };
    default:
        return [plan, data](std::span<int16_t> out) {
            bench::ReferenceSampleBlock(
                plan, std::span<const int16_t>(data, static_cast<size_t>(plan.points)), out);
        };
    }
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void Synthesis(benchmark::State& state, const KindCase& c, int64_t size) {
    const std::vector<double> clocks = BoardClocks();
    const auto clockCount = static_cast<int32_t>(clocks.size());
    const auto capacity = static_cast<int32_t>(size);

    // The client's buffer; the sample block plays it, so it holds a bipolar ramp
    // pattern inside the code range (copied back unchanged every time).
    std::vector<int16_t> client(static_cast<size_t>(size));
    for (size_t i = 0; i < client.size(); ++i)
        client[i] = static_cast<int16_t>(static_cast<int64_t>(i * 7919 % 16383) - 8191);
    const std::vector<int16_t> blockData = client;

    const UndulaRequest pattern = CaseRequest(c, size, client.data());
    int32_t mode = CaseMode(c);

    Undula undula;
    UndulaRequest request = pattern;
    undula.Query(QuerySetRequest, &request);
    undula.Query(QuerySetMode, &mode);
    auto runUndula = [&] {
        request = pattern;
        int32_t points = 0;
        if (undula.Prepare(&request, MinClock, MaxClock, clocks.data(), clockCount, capacity, 0,
                           &points, 0) < 1)
            return -1;
        request.sampleCount = points;
        if (undula.Start(&request, 0, bench::Bits, 0.0, nullptr, nullptr, 0) != 1)
            return -1;
        undula.Query(QueryWait, nullptr);
        int32_t result = 0;
        undula.Query(QueryResult, &result);
        return result == 1 ? points : -1;
    };

    const int32_t points = runUndula();
    if (points < 1) {
        state.SkipWithError("Undula did not generate the case");
        return;
    }
    double perPeriod = 0;
    int32_t periods = 0;
    undula.Query(QueryPointsPerPeriod, &perPeriod);
    undula.Query(QueryPeriods, &periods);

    // The same plan on a waveform object of its own, for the generation alone.
    std::unique_ptr<__MSignal> wave = MakeWaveform(c.kind);
    wave->SetMode(mode);
    UndulaRequest waveRequest = pattern;
    int32_t wavePoints = 0;
    wave->Prepare(&waveRequest, MinClock, MaxClock, clocks.data(), clockCount, capacity, 0,
                  &wavePoints, 0);
    std::vector<int16_t> generated(static_cast<size_t>(wavePoints) + 2);

    ReferencePlan plan;
    plan.points = points;
    plan.periods = periods;
    plan.highPoints =
        c.kind == KindMeander
            ? points / 2
            : static_cast<int64_t>(std::trunc(undula.Query(QuerySampleClock, &perPeriod) == 1
                                                  ? perPeriod * pattern.duration
                                                  : 0));
    plan.amplitude = Amplitude;
    plan.falling = c.falling;
    const uint32_t seed = 12345;
    const auto reference = CaseReference(c, plan, blockData.data(), seed);
    std::vector<int16_t> referenceOut(static_cast<size_t>(points));
    reference(referenceOut);

    // Random noise is seeded from the clock: only the deterministic kinds compare.
    const bool comparable = !(c.kind == KindNoise && c.variant != 0);
    int64_t mismatches = 0;
    for (size_t i = 0; i < referenceOut.size(); ++i)
        mismatches += client[i] != referenceOut[i] ? 1 : 0;

    const size_t bytes = static_cast<size_t>(points) * sizeof(int16_t);
    double undulaTime = 0;
    std::vector<double> xMemset;
    std::vector<double> xReference;
    std::vector<double> genXMemset;
    std::vector<double> genXReference;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::memset(client.data(), 0x11, bytes);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        reference(referenceOut);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        wave->Generate(generated.data(), 0, bench::Bits, 0.0);
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        if (c.kind == KindSampleBlock)
            std::memcpy(client.data(), blockData.data(), bytes); // the block reads it
        const auto t4 = Clock::now();
        if (runUndula() != points) {
            state.SkipWithError("Undula failed during the run");
            return;
        }
        const auto t5 = Clock::now();
        const double memsetTime = Seconds(t0, t1);
        const double referenceTime = Seconds(t1, t2);
        const double generateTime = Seconds(t2, t3);
        undulaTime += Seconds(t4, t5);
        xMemset.push_back(memsetTime / Seconds(t4, t5));
        xReference.push_back(referenceTime / Seconds(t4, t5));
        genXMemset.push_back(memsetTime / generateTime);
        genXReference.push_back(referenceTime / generateTime);
        state.SetIterationTime(Seconds(t4, t5));
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * points);
    state.counters["points"] = points;
    state.counters["Msamples_s"] = iterations * points / undulaTime / 1e6;
    state.counters["x_memset"] = Median(xMemset);
    state.counters["x_reference"] = Median(xReference);
    state.counters["gen_x_memset"] = Median(genXMemset);
    state.counters["gen_x_reference"] = Median(genXReference);
    if (comparable)
        state.counters["mismatches"] = static_cast<double>(mismatches);
}

struct SweepCase {
    const char* name;
    int32_t spacing;
    double start; // Hz
    double stop;
};

const SweepCase kSweeps[] = {
    {"linear_20Hz_20kHz", SpacingLinear, 20, 20000},
    {"log_20Hz_20kHz", SpacingLogarithmic, 20, 20000},
    {"log_100Hz_1MHz", SpacingLogarithmic, 100, 1e6},
};

// One computation through Undula with an optional extension; the points, or -1.
int32_t ThroughUndula(Undula& undula, const UndulaRequest& pattern, UndulaRequest& request,
                      const std::vector<double>& clocks, int32_t capacity) {
    request = pattern;
    int32_t points = 0;
    if (undula.Prepare(&request, MinClock, MaxClock, clocks.data(),
                       static_cast<int32_t>(clocks.size()), capacity, 0, &points, 0) < 1)
        return -1;
    request.sampleCount = points;
    if (undula.Start(&request, 0, bench::Bits, 0.0, nullptr, nullptr, 0) != 1)
        return -1;
    undula.Query(QueryWait, nullptr);
    int32_t result = 0;
    undula.Query(QueryResult, &result);
    return result == 1 ? points : -1;
}

// A sweep that fills the memory (the sweep time is the memory at the clock one
// below the highest, so that the planner takes that clock) against the sine case
// of the same size, side by side in every iteration.
void SweepVsSine(benchmark::State& state, const SweepCase& c, int64_t size) {
    const std::vector<double> clocks = BoardClocks();
    const auto capacity = static_cast<int32_t>(size);
    std::vector<int16_t> client(static_cast<size_t>(size) + 2);

    const UndulaRequest sinePattern = CaseRequest(kCases[0], size, client.data());
    Undula sine;
    int32_t sineMode = ModeWholeMemoryAlways;
    UndulaRequest sineRequest = sinePattern;
    sine.Query(QuerySetRequest, &sineRequest);
    sine.Query(QuerySetMode, &sineMode);

    UndulaExtension extension{};
    extension.size = sizeof extension;
    extension.mode = ExtensionSweep;
    extension.spacing = c.spacing;
    extension.startFrequency = c.start;
    extension.stopFrequency = c.stop;
    extension.sweepTime = static_cast<double>(size) / (TopClock / 2);
    UndulaRequest sweepPattern = sinePattern;
    sweepPattern.frequency = 0;
    Undula sweep;
    UndulaRequest sweepRequest = sweepPattern;
    sweep.Query(QuerySetExtension, &extension);

    const int32_t sinePoints = ThroughUndula(sine, sinePattern, sineRequest, clocks, capacity);
    const int32_t sweepPoints = ThroughUndula(sweep, sweepPattern, sweepRequest, clocks, capacity);
    if (sinePoints != capacity || sweepPoints != capacity) {
        state.SkipWithError("the sine or the sweep does not fill the memory");
        return;
    }

    // The generation alone, on waveform objects of their own.
    std::unique_ptr<__MSignal> sineWave = MakeWaveform(KindSine);
    sineWave->SetMode(sineMode);
    SweepSignal sweepWave;
    sweepWave.SetExtension(extension);
    UndulaRequest waveRequest = sinePattern;
    int32_t points = 0;
    sineWave->Prepare(&waveRequest, MinClock, MaxClock, clocks.data(),
                      static_cast<int32_t>(clocks.size()), capacity, 0, &points, 0);
    waveRequest = sweepPattern;
    sweepWave.Prepare(&waveRequest, MinClock, MaxClock, clocks.data(),
                      static_cast<int32_t>(clocks.size()), capacity, 0, &points, 0);
    std::vector<int16_t> generated(static_cast<size_t>(size) + 2);

    std::vector<double> sineTimes;
    std::vector<double> sweepTimes;
    std::vector<double> xSine;
    std::vector<double> genXSine;
    double sweepTotal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int32_t a = ThroughUndula(sine, sinePattern, sineRequest, clocks, capacity);
        const auto t1 = Clock::now();
        const int32_t b = ThroughUndula(sweep, sweepPattern, sweepRequest, clocks, capacity);
        const auto t2 = Clock::now();
        sineWave->Generate(generated.data(), 0, bench::Bits, 0.0);
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        sweepWave.Generate(generated.data(), 0, bench::Bits, 0.0);
        benchmark::ClobberMemory();
        const auto t4 = Clock::now();
        if (a != capacity || b != capacity) {
            state.SkipWithError("Undula failed during the run");
            return;
        }
        sineTimes.push_back(Seconds(t0, t1));
        sweepTimes.push_back(Seconds(t1, t2));
        sweepTotal += Seconds(t1, t2);
        xSine.push_back(Seconds(t0, t1) / Seconds(t1, t2));
        genXSine.push_back(Seconds(t2, t3) / Seconds(t3, t4));
        state.SetIterationTime(Seconds(t1, t2));
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(size);
    state.counters["Msamples_s"] = iterations * static_cast<double>(size) / sweepTotal / 1e6;
    state.counters["x_sine"] = Median(xSine);
    state.counters["gen_x_sine"] = Median(genXSine);
    state.counters["sweep_ms"] = Median(sweepTimes) * 1e3;
    state.counters["sine_ms"] = Median(sineTimes) * 1e3;
}

// The whole-memory sine of `size` points generated on one thread by the library
// against the eight-lane AVX2 recurrence.
void SineLanes(benchmark::State& state, int64_t size) {
    const std::vector<double> clocks = BoardClocks();
    std::vector<int16_t> client(static_cast<size_t>(size) + 2);
    const UndulaRequest pattern = CaseRequest(kCases[0], size, client.data());
    std::unique_ptr<__MSignal> wave = MakeWaveform(KindSine);
    wave->SetMode(ModeWholeMemoryAlways);
    UndulaRequest request = pattern;
    int32_t points = 0;
    if (wave->Prepare(&request, MinClock, MaxClock, clocks.data(),
                      static_cast<int32_t>(clocks.size()), static_cast<int32_t>(size), 0, &points,
                      0) < 1) {
        state.SkipWithError("the sine was not planned");
        return;
    }
    ReferencePlan plan;
    plan.points = points;
    plan.periods = wave->Periods();
    plan.amplitude = Amplitude;
    std::vector<int16_t> anchor(static_cast<size_t>(points));
    if (!bench::ReferenceSineLanesAvx2(plan, anchor)) {
        state.SkipWithError("the processor lacks AVX2: no anchor");
        return;
    }
    generation::SetSecondThread(false);
    std::vector<double> xLanes;
    std::vector<double> xSse2;
    std::vector<double> libraryMs;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bench::ReferenceSineLanesAvx2(plan, anchor);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        wave->Generate(client.data(), 0, bench::Bits, 0.0);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        generation::SetVectors(generation::Vectors::Portable);
        wave->Generate(client.data(), 0, bench::Bits, 0.0);
        benchmark::ClobberMemory();
        generation::SetVectors(generation::Vectors::Best);
        const auto t3 = Clock::now();
        xLanes.push_back(Seconds(t1, t2) / Seconds(t0, t1));
        xSse2.push_back(Seconds(t2, t3) / Seconds(t0, t1));
        libraryMs.push_back(Seconds(t1, t2) * 1e3);
        state.SetIterationTime(Seconds(t1, t2));
    }
    generation::SetSecondThread(true);
    state.counters["points"] = points;
    state.counters["x_lanes"] = Median(xLanes);
    state.counters["x_lanes_sse2"] = Median(xSse2);
    state.counters["library_ms"] = Median(libraryMs);
}

// Gaussian noise of `size` points through Undula against the table loop.
void GaussianTables(benchmark::State& state, int64_t size) {
    const KindCase& c = kCases[9];
    const std::vector<double> clocks = BoardClocks();
    std::vector<int16_t> client(static_cast<size_t>(size));
    const UndulaRequest pattern = CaseRequest(c, size, client.data());
    int32_t mode = CaseMode(c);
    Undula undula;
    UndulaRequest request = pattern;
    undula.Query(QuerySetRequest, &request);
    undula.Query(QuerySetMode, &mode);
    const auto runUndula = [&] {
        return ThroughUndula(undula, pattern, request, clocks, static_cast<int32_t>(size));
    };
    const int32_t points = runUndula();
    if (points < 1) {
        state.SkipWithError("Undula did not generate the noise");
        return;
    }
    ReferencePlan plan;
    plan.points = points;
    plan.amplitude = Amplitude;
    std::vector<int16_t> anchor(static_cast<size_t>(points));
    // The anchor writes the plain loop's codes.
    {
        ReferencePlan small = plan;
        small.points = std::min<int64_t>(points, 1 << 16);
        std::vector<int16_t> plain(static_cast<size_t>(small.points));
        int64_t mismatches = 0;
        for (const uint32_t seed : {7u, 8u}) {
            bench::ReferenceGaussianNoise(small, seed, plain);
            bench::ReferenceGaussianTables(small, seed, anchor);
            for (size_t i = 0; i < plain.size(); ++i)
                mismatches += plain[i] != anchor[i] ? 1 : 0;
        }
        state.counters["table_mismatches"] = static_cast<double>(mismatches);
    }
    std::vector<double> xTables;
    std::vector<double> undulaMs;
    uint32_t seed = 1;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bench::ReferenceGaussianTables(plan, ++seed, anchor);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        if (runUndula() != points) {
            state.SkipWithError("Undula failed during the run");
            return;
        }
        const auto t2 = Clock::now();
        xTables.push_back(Seconds(t1, t2) / Seconds(t0, t1));
        undulaMs.push_back(Seconds(t1, t2) * 1e3);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["points"] = points;
    state.counters["x_tables"] = Median(xTables);
    state.counters["undula_ms"] = Median(undulaMs);
}

int64_t IterationsFor(int64_t size) {
    if (size <= 65536)
        return 200;
    if (size <= 1048576)
        return 20;
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    for (const KindCase& c : kCases) {
        for (const int64_t size : {int64_t{65536}, int64_t{1048576}, int64_t{16777216}}) {
            const std::string name =
                std::string("synthesis/") + c.name + "/" + std::to_string(size);
            benchmark::RegisterBenchmark(
                name.c_str(), [&c, size](benchmark::State& state) { Synthesis(state, c, size); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(IterationsFor(size));
        }
    }
    for (const SweepCase& c : kSweeps) {
        for (const int64_t size : {int64_t{1048576}, int64_t{16777216}}) {
            const std::string name =
                std::string("sweep_vs_sine/") + c.name + "/" + std::to_string(size);
            benchmark::RegisterBenchmark(
                name.c_str(), [&c, size](benchmark::State& state) { SweepVsSine(state, c, size); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(size > 1048576 ? 7 : 30);
        }
    }
    for (const int64_t size : {int64_t{1048576}, int64_t{16777216}}) {
        benchmark::RegisterBenchmark(("sine_lanes/" + std::to_string(size)).c_str(),
                                     [size](benchmark::State& state) { SineLanes(state, size); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(size > 1048576 ? 7 : 30);
        benchmark::RegisterBenchmark(
            ("gaussian_tables/" + std::to_string(size)).c_str(),
            [size](benchmark::State& state) { GaussianTables(state, size); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(size > 1048576 ? 5 : 20);
    }
    bench::SummaryReporter reporter(
        "Synthesis through Undula: speed-ups over memset and the plain reference",
        {{"points", "points", 0},
         {"Msamples_s", "Msamples/s", 1},
         {"x_memset", "x memset", 3},
         {"x_reference", "x reference", 2},
         {"gen_x_memset", "gen x memset", 3},
         {"gen_x_reference", "gen x ref", 2},
         {"mismatches", "mismatches", 0},
         {"x_sine", "x sine", 2},
         {"gen_x_sine", "gen x sine", 2},
         {"sweep_ms", "sweep ms", 1},
         {"sine_ms", "sine ms", 1},
         {"x_lanes", "x lanes", 2},
         {"x_lanes_sse2", "x lanes sse2", 2},
         {"x_tables", "x tables", 2},
         {"table_mismatches", "tbl mismatch", 0}},
        {{"sine through the library, 1M points, speed-up over the single-chain reference",
          "synthesis/sine/1048576", "x_reference", 4, false},
         {"sine through the library, 16M points, speed-up over the single-chain reference",
          "synthesis/sine/16777216", "x_reference", 4, false},
         {"sine generated on one thread, 1M, time over the 8-chain AVX2 recurrence",
          "sine_lanes/1048576", "x_lanes", 1.5, true},
         {"sine generated on one thread, 16M, time over the 8-chain AVX2 recurrence",
          "sine_lanes/16777216", "x_lanes", 1.5, true},
         {"uniform noise through the library, 16M, speed-up over the plain loop",
          "synthesis/noise_uniform/16777216", "x_reference", 1, false},
         {"Gaussian noise through the library, 16M, time over exact lookup tables",
          "gaussian_tables/16777216", "x_tables", 1.5, true}});
    return bench::RunAll(argc, argv, reporter, "synthesis_bench");
}
