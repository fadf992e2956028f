// Remote control over the loopback: the built program started as a network
// instrument (--headless --remote 0) on the simulated PCI board, driven by one
// client socket, each figure against a plain peer on the loopback driven the same
// way in the same iteration (bench/loopback_peers.h). The tuner is left out of the
// registry: with it every restart of the output waits for the tuner's pause
// (510 ms), which would hide the rest.
//
// Benchmarks and counters (medians and 99th percentiles over the iterations):
//   remote/idn               "*IDN?" round trip; anchor: the same line to an echo server
//                            in a process of its own (x_anchor), and to one on a
//                            thread of the benchmark (x_thread: no other process is
//                            woken, a floor no server process reaches); then, after
//                            the timed loop, the program and the echo process again
//                            with both of them and the benchmark on one core
//                            (x_same_core: no round trip wakes the other core, whose
//                            wake-up alone can cost several plain round trips on a
//                            virtual machine, and which of the two servers the
//                            scheduler moves there varies from run to run)
//   remote/freq_pair         "FREQ <f>;:FREQ?" round trip, f alternating 1000 and
//                            1001 Hz so that every set is a real change that is
//                            planned; anchors: the echo servers
//   remote/dac_1M_accepted   a 1M-sample DATA:DAC block answered by "*OPC?" with the
//                            output off: the server's share (receive, parse, take);
//                            anchor: the same bytes sent to a socket sink that
//                            answers once it has them all
//   remote/dac_16M_accepted  the same with 16M samples, on a board of 16M samples
//   remote/dac_1M_playing    the 1M block, then "OUTP OFF;:OUTP ON;*OPC?": upload to
//                            playing, the simulated board's load and record included
//   median_us, p99_us        round-trip time
//   per_s                    round trips per second (1 / mean)
//   MiB_s                    block bytes per second of the upload
//   x_anchor                 program time / anchor time of the same iteration
//   x_same_core              the same, all on one core (0 where that cannot be set)

#include "bench/instrument.h"
#include "bench/line_socket.h"
#include "bench/loopback_peers.h"
#include "bench/summary_reporter.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using bench::Instrument;

constexpr int64_t kLargeBoard = int64_t{1} << 24;

// One program per board memory, kept for the whole run (0: the default board).
Instrument& TheInstrument(int64_t memory = 0) {
    static std::map<int64_t, std::unique_ptr<Instrument>> instruments;
    auto& instrument = instruments[memory];
    if (!instrument)
        instrument = std::make_unique<Instrument>(memory);
    return *instrument;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void Report(benchmark::State& state, std::vector<double> seconds) {
    if (seconds.empty())
        return;
    std::sort(seconds.begin(), seconds.end());
    const double mean =
        std::accumulate(seconds.begin(), seconds.end(), 0.0) / static_cast<double>(seconds.size());
    state.counters["median_us"] = seconds[seconds.size() / 2] * 1e6;
    state.counters["p99_us"] =
        seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)] * 1e6;
    state.counters["per_s"] = 1 / mean;
}

// The program and the echo process on the benchmark's own core: the median over
// `rounds` of program time / echo time for the same line, or 0 where an affinity
// cannot be set. Every affinity is restored.
double SameCoreRatio(Instrument& instrument, const bench::EchoServer& echo,
                     bench::LineSocket& anchor, const std::vector<std::string>& lines, int rounds) {
    const int core = ::sched_getcpu();
    const pid_t pids[] = {0, instrument.Pid(), echo.Pid()}; // 0: this thread
    cpu_set_t saved[3];
    for (int i = 0; i < 3; ++i) {
        if (core < 0 || pids[i] < 0 ||
            ::sched_getaffinity(pids[i], sizeof saved[i], &saved[i]) != 0)
            return 0;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    bool pinned = true;
    for (const pid_t pid : pids)
        pinned = pinned && ::sched_setaffinity(pid, sizeof one, &one) == 0;
    std::vector<double> ratios;
    for (int round = 0; pinned && round < rounds; ++round) {
        const std::string& line = lines[static_cast<std::size_t>(round) % lines.size()];
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(anchor.Query(line));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(instrument.Query(line));
        const auto t2 = Clock::now();
        ratios.push_back(Seconds(t1, t2) / Seconds(t0, t1));
    }
    for (int i = 0; i < 3; ++i)
        ::sched_setaffinity(pids[i], sizeof saved[i], &saved[i]);
    return pinned ? Median(std::move(ratios)) : 0;
}

// Round trips of query lines in turn, each reply checked once so that a refusal is
// not timed; every one after the same line's round trip to the echo server.
void RoundTrips(benchmark::State& state, const std::vector<std::string>& lines,
                const std::string& replyHolds) {
    Instrument& instrument = TheInstrument();
    instrument.Query("*RST;*CLS;*OPC?");
    for (const std::string& line : lines) {
        if (instrument.Query(line).find(replyHolds) == std::string::npos) {
            state.SkipWithError(("unexpected reply to " + line).c_str());
            return;
        }
    }
    const bench::EchoServer process(bench::EchoServer::Place::Process);
    const bench::EchoServer thread(bench::EchoServer::Place::Thread);
    bench::LineSocket anchor(process.Connect());
    bench::LineSocket threadAnchor(thread.Connect());
    std::vector<double> seconds;
    std::vector<double> ratios;
    std::vector<double> threadRatios;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(anchor.Query(lines[next]));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(instrument.Query(lines[next]));
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(threadAnchor.Query(lines[next]));
        const auto t3 = Clock::now();
        seconds.push_back(Seconds(t1, t2));
        ratios.push_back(Seconds(t1, t2) / Seconds(t0, t1));
        threadRatios.push_back(Seconds(t1, t2) / Seconds(t2, t3));
        next = (next + 1) % lines.size();
    }
    if (instrument.Query("SYST:ERR?").rfind("0,", 0) != 0)
        state.SkipWithError("the program queued an error");
    Report(state, std::move(seconds));
    state.counters["x_anchor"] = Median(ratios);
    state.counters["x_thread"] = Median(threadRatios);
    state.counters["x_same_core"] = SameCoreRatio(instrument, process, anchor, lines, 2000);
}

// A DATA:DAC block of `samples` 16-bit samples (a ramp that moves with `shift`).
std::string DacBlock(std::size_t samples, int shift) {
    const std::string length = std::to_string(samples * 2);
    std::string block = "DATA:DAC #" + std::to_string(length.size()) + length;
    block.reserve(block.size() + samples * 2 + 64);
    for (std::size_t i = 0; i < samples; ++i) {
        const auto word =
            static_cast<uint16_t>(static_cast<int16_t>(((i + shift) % 16384) * 4 - 32768));
        block.push_back(static_cast<char>(word & 0xFF));
        block.push_back(static_cast<char>(word >> 8));
    }
    return block;
}

// Uploads of `samples` samples answered by "*OPC?"; with `playing` the output is
// restarted with each. The anchor is the same bytes sent to the sink.
void Upload(benchmark::State& state, std::size_t samples, int64_t memory, bool playing) {
    Instrument& instrument = TheInstrument(memory);
    instrument.Query("*RST;*CLS;FUNC:ARB:SRAT 10 MHZ;*OPC?");
    const std::string tail = playing ? ";:OUTP OFF;:OUTP ON;*OPC?\n" : ";*OPC?\n";
    const std::string messages[] = {DacBlock(samples, 0) + tail, DacBlock(samples, 1) + tail};
    bench::Sink sink;
    bench::LineSocket anchor(sink.Connect());
    std::vector<double> seconds;
    std::vector<double> ratios;
    int next = 0;
    for (auto _ : state) {
        const std::string& message = messages[next];
        sink.Expect(message.size());
        const auto t0 = Clock::now();
        anchor.Send(message);
        const std::string sunk = anchor.Line();
        const auto t1 = Clock::now();
        instrument.Send(message);
        const std::string answer = instrument.Line();
        const auto t2 = Clock::now();
        if (sunk != "1" || answer != "1") {
            state.SkipWithError("*OPC? did not answer 1");
            return;
        }
        seconds.push_back(Seconds(t1, t2));
        ratios.push_back(Seconds(t1, t2) / Seconds(t0, t1));
        next = 1 - next;
    }
    if (instrument.Query("SYST:ERR?").rfind("0,", 0) != 0)
        state.SkipWithError("the program queued an error");
    if (playing && instrument.Query("OUTP?") != "1")
        state.SkipWithError("the output is not on");
    instrument.Query("OUTP OFF;*OPC?");
    Report(state, seconds);
    state.counters["MiB_s"] = 2.0 * static_cast<double>(samples) / (1 << 20) *
                              static_cast<double>(seconds.size()) /
                              std::accumulate(seconds.begin(), seconds.end(), 0.0);
    state.counters["x_anchor"] = Median(ratios);
}

} // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    benchmark::RegisterBenchmark(
        "remote/idn", [](benchmark::State& state) { RoundTrips(state, {"*IDN?"}, ",KORD77PCI,"); })
        ->UseRealTime()
        ->Iterations(20000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        "remote/freq_pair",
        [](benchmark::State& state) {
            RoundTrips(state, {"FREQ 1000;:FREQ?", "FREQ 1001;:FREQ?"}, "E+03");
        })
        ->UseRealTime()
        ->Iterations(5000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        "remote/dac_1M_accepted",
        [](benchmark::State& state) { Upload(state, std::size_t{1} << 20, 0, false); })
        ->UseRealTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "remote/dac_16M_accepted",
        [](benchmark::State& state) { Upload(state, std::size_t{1} << 24, kLargeBoard, false); })
        ->UseRealTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "remote/dac_1M_playing",
        [](benchmark::State& state) { Upload(state, std::size_t{1} << 20, 0, true); })
        ->UseRealTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    bench::SummaryReporter reporter(
        "Remote control over the loopback (headless program, simulated PCI board) against plain "
        "loopback peers",
        {{"median_us", "median us", 1},
         {"p99_us", "p99 us", 1},
         {"per_s", "per s", 0},
         {"MiB_s", "MiB/s", 1},
         {"x_anchor", "x anchor", 2},
         {"x_thread", "x thread echo", 2},
         {"x_same_core", "x same core", 2}},
        {{"remote *IDN? round trip, time over an echo server process", "remote/idn", "x_anchor",
          2.5, true},
         {"DATA:DAC upload of 1M samples accepted, time over a plain socket sink",
          "remote/dac_1M_accepted", "x_anchor", 3, true},
         {"DATA:DAC upload of 16M samples accepted (16M board), time over a plain socket sink",
          "remote/dac_16M_accepted", "x_anchor", 3, true}});
    return bench::RunAll(argc, argv, reporter, "remote_bench");
}
