// The headless program (--headless --remote 0 on the simulated PCI board) as a lab
// server runs it: how soon it listens, how much memory it keeps when idle, and
// what an upload costs it afterwards. Every figure has its anchor in the same
// iteration.
//
// program/start_and_idle: in every iteration a bare Qt program with a TCP server
//   (listen_probe), the program on a board of 1M samples and the program on a
//   board of 16M samples are spawned in turn:
//     x_bare_1M, x_bare_16M  spawn to "remote: listening" over the bare program's
//     bytes_per_sample       idle resident memory of the 16M program less that of
//                            the 1M program, over the 15M samples between them
//     rss_1M_MB, rss_16M_MB  idle resident memory (once the processor time stops
//                            growing)
// program/upload_then_changes: on the 16M board, a sine and 10 frequency changes,
//   then a 1M-sample DATA:DAC upload and the same sine and 10 changes again:
//     extra_cpu_s            processor time of the changes after the upload less
//                            before it (the program's own, all threads)
//     extra_MB               resident memory the changes added after the upload less
//                            before it

#include "bench/instrument.h"
#include "bench/summary_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using bench::Instrument;

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Spawns the bare probe; seconds to its listening line, or a negative number.
double BareSecondsToListening() {
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(LISTEN_PROBE), nullptr};
    const auto begun = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    double seconds = -1;
    if (spawned == 0) {
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        if (line.rfind("remote: listening on ", 0) == 0)
            seconds = std::chrono::duration<double>(Clock::now() - begun).count();
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    ::close(out[0]);
    return seconds;
}

// Waits until the program's processor time stops growing (three looks 100 ms apart
// the same; at most 10 s): what it does in the background after a reply is done.
void Settle(const Instrument& instrument) {
    double last = -1;
    int same = 0;
    for (int look = 0; look < 100 && same < 3; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double now = instrument.CpuSeconds();
        same = now == last ? same + 1 : 0;
        last = now;
    }
}

constexpr int64_t kSmallBoard = int64_t{1} << 20;
constexpr int64_t kLargeBoard = int64_t{1} << 24;

void StartAndIdle(benchmark::State& state) {
    // One start of each first, so that no iteration pays for a cold disk cache.
    if (BareSecondsToListening() < 0) {
        state.SkipWithError("the bare probe did not listen");
        return;
    }
    { Instrument warm(kLargeBoard); }
    std::vector<double> x1, x16, perSample, rss1, rss16, bare;
    for (auto _ : state) {
        const double bareSeconds = BareSecondsToListening();
        if (bareSeconds <= 0) {
            state.SkipWithError("the bare probe did not listen");
            return;
        }
        Instrument small(kSmallBoard);
        const double smallSeconds = small.SecondsToListening();
        small.Query("*OPC?");
        Settle(small);
        const auto smallBytes = static_cast<double>(small.ResidentBytes());

        Instrument large(kLargeBoard);
        const double largeSeconds = large.SecondsToListening();
        large.Query("*OPC?");
        Settle(large);
        const auto largeBytes = static_cast<double>(large.ResidentBytes());

        bare.push_back(bareSeconds * 1e3);
        x1.push_back(smallSeconds / bareSeconds);
        x16.push_back(largeSeconds / bareSeconds);
        rss1.push_back(smallBytes / (1 << 20));
        rss16.push_back(largeBytes / (1 << 20));
        perSample.push_back((largeBytes - smallBytes) /
                            static_cast<double>(kLargeBoard - kSmallBoard));
        state.SetIterationTime(largeSeconds);
    }
    state.counters["bare_ms"] = Median(bare);
    state.counters["x_bare_1M"] = Median(x1);
    state.counters["x_bare_16M"] = Median(x16);
    state.counters["rss_1M_MB"] = Median(rss1);
    state.counters["rss_16M_MB"] = Median(rss16);
    state.counters["bytes_per_sample"] = Median(perSample);
}

// A DATA:DAC block of 1M 16-bit samples (a ramp).
std::string DacBlock() {
    constexpr std::size_t kSamples = 1 << 20;
    const std::string length = std::to_string(kSamples * 2);
    std::string block = "DATA:DAC #" + std::to_string(length.size()) + length;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const auto word = static_cast<uint16_t>(static_cast<int16_t>((i % 16384) * 4 - 32768));
        block.push_back(static_cast<char>(word & 0xFF));
        block.push_back(static_cast<char>(word >> 8));
    }
    return block;
}

struct Cost {
    double cpu = 0;   // seconds
    double bytes = 0; // resident memory added
};

// A sine and 10 frequency changes, each answered, then settled.
Cost TenChanges(Instrument& instrument, double& frequency) {
    Settle(instrument);
    const double cpu = instrument.CpuSeconds();
    const auto bytes = static_cast<double>(instrument.ResidentBytes());
    instrument.Query("FUNC SIN;*OPC?");
    for (int change = 0; change < 10; ++change) {
        frequency = frequency < 9e5 ? frequency * 1.37 : 1000;
        instrument.Query("FREQ " + std::to_string(frequency) + ";*OPC?");
    }
    Settle(instrument);
    return {instrument.CpuSeconds() - cpu, static_cast<double>(instrument.ResidentBytes()) - bytes};
}

void UploadThenChanges(benchmark::State& state) {
    const std::string block = DacBlock();
    std::vector<double> extraCpu, extraBytes;
    double frequency = 1000;
    for (auto _ : state) {
        Instrument instrument(kLargeBoard);
        instrument.Query("*RST;*CLS;FUNC SQU;*OPC?");
        const Cost before = TenChanges(instrument, frequency);
        if (instrument.Query(block + ";*OPC?") != "1") {
            state.SkipWithError("the upload was not taken");
            return;
        }
        const Cost after = TenChanges(instrument, frequency);
        if (instrument.Query("SYST:ERR?").rfind("0,", 0) != 0) {
            state.SkipWithError("the program queued an error");
            return;
        }
        extraCpu.push_back(after.cpu - before.cpu);
        extraBytes.push_back((after.bytes - before.bytes) / (1 << 20));
        state.SetIterationTime(after.cpu);
    }
    state.counters["extra_cpu_s"] = Median(extraCpu);
    state.counters["extra_MB"] = Median(extraBytes);
}

} // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1); // the bare program, as the headless one
    ::unsetenv("DISPLAY");
    bench::RegisterTimed("program/start_and_idle", StartAndIdle, 7);
    bench::RegisterTimed("program/upload_then_changes", UploadThenChanges, 3);
    bench::SummaryReporter reporter(
        "The headless program: start to listening against a bare Qt program with a TCP "
        "server, idle memory, an upload's cost to later changes",
        {{"bare_ms", "bare ms", 1},
         {"x_bare_1M", "x bare 1M", 2},
         {"x_bare_16M", "x bare 16M", 2},
         {"rss_1M_MB", "RSS 1M MB", 1},
         {"rss_16M_MB", "RSS 16M MB", 1},
         {"bytes_per_sample", "bytes/sample", 2},
         {"extra_cpu_s", "extra CPU s", 3},
         {"extra_MB", "extra MB", 1}},
        {{"start to remote: listening, 16M board, time over a bare Qt program with a TCP "
          "server",
          "program/start_and_idle", "x_bare_16M", 2, true},
         {"start to remote: listening, 1M board, time over a bare Qt program with a TCP server",
          "program/start_and_idle", "x_bare_1M", 2, true},
         {"idle resident memory, 16M board over 1M board, bytes per sample between",
          "program/start_and_idle", "bytes_per_sample", 2.5, true},
         {"headless program after an upload, extra CPU seconds per 10 changes of a 16M sine",
          "program/upload_then_changes", "extra_cpu_s", 0.02, true},
         {"headless program after an upload, extra resident MB after 10 changes",
          "program/upload_then_changes", "extra_MB", 2, true}});
    return bench::RunAll(argc, argv, reporter, "program_bench");
}
