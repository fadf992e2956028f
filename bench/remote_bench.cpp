// Remote control over the loopback: the built program started as a network
// instrument (--headless --remote 0) on the simulated PCI board, driven by one
// client socket. The tuner is left out of the registry: with it every restart of
// the output waits for the tuner's pause (510 ms), which would hide the rest.
//
// Benchmarks and counters (medians and 99th percentiles over the iterations):
//   remote/idn              "*IDN?" round trip
//   remote/freq_pair        "FREQ <f>;:FREQ?" round trip, f alternating 1000 and
//                           1001 Hz so that every set is a real change that is planned
//   remote/dac_1M_accepted  a 1M-sample DATA:DAC block answered by "*OPC?" with the
//                           output off: the server's share (receive, parse, take)
//   remote/dac_1M_playing   the same block, then "OUTP OFF;:OUTP ON;*OPC?": upload to
//                           playing, the simulated board's load and record included
//   median_us, p99_us       round-trip time
//   per_s                   round trips per second (1 / mean)
//   MiB_s                   block bytes per second of the upload

#include "bench/program_folder.h"
#include "bench/summary_reporter.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The program listening on a port of its own, ended with SIGTERM as a lab server is.
class Instrument {
public:
    Instrument() : folder_("remote-bench", bench::ProgramFolder::Tuner::LeftOut) {
        std::filesystem::copy_file(GENERATOR_PROGRAM, folder_.ProgramPath());
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string program = folder_.ProgramPath();
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--headless"),
                                const_cast<char*>("--remote"), const_cast<char*>("0"), nullptr};
        ::unsetenv("DISPLAY");
        const int spawned = posix_spawn(&child_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            throw std::runtime_error("the program did not start");
        }
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        ::close(out[0]);
        std::smatch found;
        const std::regex listening("remote: listening on ([0-9.]+):([0-9]+)");
        if (!std::regex_search(line, found, listening))
            throw std::runtime_error("no listening line: " + line);
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(found[2])));
        ::inet_pton(AF_INET, found[1].str().c_str(), &address.sin_addr);
        if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("no connection to " + line);
    }
    ~Instrument() {
        if (socket_ >= 0)
            ::close(socket_);
        ::kill(child_, SIGTERM);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    void Send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, 0);
            if (n <= 0)
                throw std::runtime_error("send failed");
            sent += static_cast<std::size_t>(n);
        }
    }

    // One reply line without its line feed.
    std::string Line() {
        for (;;) {
            const auto end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            char chunk[4096];
            const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
            if (n <= 0)
                throw std::runtime_error("the program closed the connection");
            pending_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    std::string Query(const std::string& command) {
        Send(command + "\n");
        return Line();
    }

private:
    bench::ProgramFolder folder_;
    pid_t child_ = 0;
    int socket_ = -1;
    std::string pending_;
};

Instrument& TheInstrument() {
    static Instrument instrument;
    return instrument;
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

// Round trips of query lines in turn, each reply checked once so that a refusal is not timed.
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
    std::vector<double> seconds;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(instrument.Query(lines[next]));
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        next = (next + 1) % lines.size();
    }
    if (instrument.Query("SYST:ERR?").rfind("0,", 0) != 0)
        state.SkipWithError("the program queued an error");
    Report(state, std::move(seconds));
}

// A DATA:DAC block of 1M 16-bit samples (a ramp that moves with `shift`).
std::string DacBlock(int shift) {
    constexpr std::size_t kSamples = 1 << 20;
    const std::string length = std::to_string(kSamples * 2);
    std::string block = "DATA:DAC #" + std::to_string(length.size()) + length;
    block.reserve(block.size() + kSamples * 2 + 64);
    for (std::size_t i = 0; i < kSamples; ++i) {
        const auto word =
            static_cast<uint16_t>(static_cast<int16_t>(((i + shift) % 16384) * 4 - 32768));
        block.push_back(static_cast<char>(word & 0xFF));
        block.push_back(static_cast<char>(word >> 8));
    }
    return block;
}

void Upload(benchmark::State& state, bool playing) {
    Instrument& instrument = TheInstrument();
    instrument.Query("*RST;*CLS;FUNC:ARB:SRAT 10 MHZ;*OPC?");
    const std::string blocks[] = {DacBlock(0), DacBlock(1)};
    const std::string tail = playing ? ";:OUTP OFF;:OUTP ON;*OPC?\n" : ";*OPC?\n";
    std::vector<double> seconds;
    int next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        instrument.Send(blocks[next] + tail);
        if (instrument.Line() != "1") {
            state.SkipWithError("*OPC? did not answer 1");
            return;
        }
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        next = 1 - next;
    }
    if (instrument.Query("SYST:ERR?").rfind("0,", 0) != 0)
        state.SkipWithError("the program queued an error");
    if (playing && instrument.Query("OUTP?") != "1")
        state.SkipWithError("the output is not on");
    instrument.Query("OUTP OFF;*OPC?");
    Report(state, seconds);
    state.counters["MiB_s"] = 2.0 * static_cast<double>(seconds.size()) /
                              std::accumulate(seconds.begin(), seconds.end(), 0.0);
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
    benchmark::RegisterBenchmark("remote/dac_1M_accepted",
                                 [](benchmark::State& state) { Upload(state, false); })
        ->UseRealTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("remote/dac_1M_playing",
                                 [](benchmark::State& state) { Upload(state, true); })
        ->UseRealTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::SummaryReporter reporter(
        "Remote control over the loopback (headless program, simulated PCI board)",
        {{"median_us", "median us", 1},
         {"p99_us", "p99 us", 1},
         {"per_s", "per s", 0},
         {"MiB_s", "MiB/s", 1}});
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "remote_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
