// Modulated buffers through Undula (Prepare, Start, wait for the worker, copy into
// the client's buffer) against the plain sine of the same size, side by side in
// every iteration: a whole board memory of 16M points (and 1M) of AM and of FM with
// a sine modulating a sine, one modulating period and 4096 points per carrier
// period, as the sine.
//
// Counters (medians over the iterations of the times measured in that iteration):
//   x_sine      modulation time / sine time through Undula (lower is better)
//   mod_ms, sine_ms  median times through Undula
//   Msamples_s  samples per second of the modulation, in millions
//
// Goal: at most 5 times the sine's time. Each modulated point takes two sines in
// closed form (carrier and envelope or phase) in vector lanes, where the sine
// steps one rotation; the existing kinds run between the sine's time (sweeps) and
// about 5 times it (Gaussian noise) in synthesis_bench.

#include "bench/summary_reporter.h"
#include "signal/iundula_mod.h"
#include "signal/undula.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t Amplitude = 8191;
constexpr int32_t Bits = 14;
constexpr double TopClock = 1e8;
constexpr float MinClock = 6103.515625f;
constexpr float MaxClock = 1e8f;
constexpr int32_t SinePeriod = 4096;

std::vector<double> BoardClocks() {
    std::vector<double> clocks;
    for (int k = 0; k < 15; ++k)
        clocks.push_back(TopClock / std::pow(2.0, k));
    return clocks;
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

// One computation through Undula; the points, or -1.
int32_t ThroughUndula(Undula& undula, const UndulaRequest& pattern, UndulaRequest& request,
                      const std::vector<double>& clocks, int32_t capacity) {
    request = pattern;
    int32_t points = 0;
    if (undula.Prepare(&request, MinClock, MaxClock, clocks.data(),
                       static_cast<int32_t>(clocks.size()), capacity, 0, &points, 0) < 1)
        return -1;
    request.sampleCount = points;
    if (undula.Start(&request, 0, Bits, 0.0, nullptr, nullptr, 0) != 1)
        return -1;
    undula.Query(QueryWait, nullptr);
    int32_t result = 0;
    undula.Query(QueryResult, &result);
    return result == 1 ? points : -1;
}

void ModulationVsSine(benchmark::State& state, int32_t mode, int64_t size) {
    const std::vector<double> clocks = BoardClocks();
    const auto capacity = static_cast<int32_t>(size);
    std::vector<int16_t> client(static_cast<size_t>(size) + 2);

    UndulaRequest pattern{};
    pattern.kind = KindSine;
    pattern.amplitude = Amplitude;
    pattern.polarity = PolarityBipolar;
    pattern.frequency = TopClock / SinePeriod;
    pattern.samples = client.data();
    pattern.sampleCount = capacity;

    Undula sine;
    int32_t sineMode = ModeWholeMemoryAlways;
    UndulaRequest sineRequest = pattern;
    sine.Query(QuerySetRequest, &sineRequest);
    sine.Query(QuerySetMode, &sineMode);

    // One modulating period in the whole memory at the top clock.
    UndulaModulation modulation{};
    modulation.size = sizeof modulation;
    modulation.mode = mode;
    modulation.shape = ShapeSine;
    modulation.frequency = TopClock / static_cast<double>(size);
    modulation.depth = 80;
    modulation.deviation = pattern.frequency / 10;
    Undula modulated;
    UndulaRequest modulatedRequest = pattern;
    modulated.Query(QuerySetModulation, &modulation);

    if (ThroughUndula(sine, pattern, sineRequest, clocks, capacity) != capacity ||
        ThroughUndula(modulated, pattern, modulatedRequest, clocks, capacity) != capacity) {
        state.SkipWithError("the sine or the modulation does not fill the memory");
        return;
    }
    std::vector<double> sineTimes;
    std::vector<double> modTimes;
    std::vector<double> xSine;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int32_t a = ThroughUndula(sine, pattern, sineRequest, clocks, capacity);
        const auto t1 = Clock::now();
        const int32_t b = ThroughUndula(modulated, pattern, modulatedRequest, clocks, capacity);
        const auto t2 = Clock::now();
        if (a != capacity || b != capacity) {
            state.SkipWithError("Undula failed during the run");
            return;
        }
        sineTimes.push_back(Seconds(t0, t1));
        modTimes.push_back(Seconds(t1, t2));
        total += Seconds(t1, t2);
        xSine.push_back(Seconds(t1, t2) / Seconds(t0, t1));
        state.SetIterationTime(Seconds(t1, t2));
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(size);
    state.counters["Msamples_s"] = iterations * static_cast<double>(size) / total / 1e6;
    state.counters["x_sine"] = Median(xSine);
    state.counters["mod_ms"] = Median(modTimes) * 1e3;
    state.counters["sine_ms"] = Median(sineTimes) * 1e3;
}

} // namespace

int main(int argc, char** argv) {
    for (const auto& [name, mode] :
         {std::pair{"am", ModulationAm}, std::pair{"fm", ModulationFm}}) {
        for (const int64_t size : {int64_t{1048576}, int64_t{16777216}}) {
            const int32_t m = mode;
            benchmark::RegisterBenchmark(
                (std::string("modulation_vs_sine/") + name + "/" + std::to_string(size)).c_str(),
                [m, size](benchmark::State& state) { ModulationVsSine(state, m, size); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(size > 1048576 ? 5 : 20);
        }
    }
    bench::SummaryReporter reporter("Modulation through Undula against the sine of the same size",
                                    {{"points", "points", 0},
                                     {"Msamples_s", "Msamples/s", 1},
                                     {"x_sine", "x sine", 2},
                                     {"mod_ms", "mod ms", 1},
                                     {"sine_ms", "sine ms", 1}},
                                    {{"AM through the library, 16M points, time over the 16M sine",
                                      "modulation_vs_sine/am/16777216", "x_sine", 5, true},
                                     {"FM through the library, 16M points, time over the 16M sine",
                                      "modulation_vs_sine/fm/16777216", "x_sine", 5, true}});
    return bench::RunAll(argc, argv, reporter, "modulation_bench");
}
