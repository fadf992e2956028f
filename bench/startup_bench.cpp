// Start-up: the time from spawning a process to its main window's first paint, for
// the program (startup_probe_generator: the program's start-up on the simulated PCI
// board, offscreen) and for a bare Qt Widgets program with one window
// (startup_probe_bare), spawned in turn in every iteration.
//
// Counters (medians over the iterations):
//   generator_ms   process start to the main window shown
//   bare_ms        the same for the bare Qt program
//   x_bare         generator time / bare time of the same iteration (target: at most 2)

#include "bench/program_folder.h"
#include "bench/summary_reporter.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Spawns the program and returns the seconds until it wrote "shown", or a negative
// number when it ended without it. Waits for the program to end.
double SecondsToShown(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    double seconds = -1;
    if (spawned == 0) {
        std::string output;
        char chunk[256];
        ssize_t got = 0;
        while (output.find("shown\n") == std::string::npos &&
               (got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0) {
            output.append(chunk, static_cast<size_t>(got));
        }
        if (output.find("shown\n") != std::string::npos)
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            seconds = -1;
    }
    ::close(pipeEnds[0]);
    return seconds;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void Startup(benchmark::State& state) {
    const bench::ProgramFolder folder("startup-bench");
    const std::vector<std::string> generator{PROBE_GENERATOR, folder.ProgramPath()};
    const std::vector<std::string> bare{PROBE_BARE};
    // One start of each first, so that no iteration pays for a cold disk cache.
    if (SecondsToShown(bare) < 0 || SecondsToShown(generator) < 0) {
        state.SkipWithError("a probe program did not show its window");
        return;
    }
    std::vector<double> generatorTimes;
    std::vector<double> bareTimes;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double bareTime = SecondsToShown(bare);
        const double generatorTime = SecondsToShown(generator);
        if (bareTime <= 0 || generatorTime <= 0) {
            state.SkipWithError("a probe program did not show its window");
            return;
        }
        bareTimes.push_back(bareTime);
        generatorTimes.push_back(generatorTime);
        ratios.push_back(generatorTime / bareTime);
        state.SetIterationTime(generatorTime);
    }
    state.counters["generator_ms"] = Median(generatorTimes) * 1e3;
    state.counters["bare_ms"] = Median(bareTimes) * 1e3;
    state.counters["x_bare"] = Median(ratios);
}

} // namespace

int main(int argc, char** argv) {
    bench::RegisterTimed("startup/generator_vs_bare_qt", Startup, 15);
    bench::SummaryReporter reporter(
        "Start-up to the main window shown (offscreen, simulated PCI board) against a bare "
        "Qt Widgets window",
        {{"generator_ms", "program ms", 1}, {"bare_ms", "bare Qt ms", 1}, {"x_bare", "x bare", 2}},
        {{"start to the main window shown, time over a bare Qt Widgets window",
          "startup/generator_vs_bare_qt", "x_bare", 2, true}});
    return bench::RunAll(argc, argv, reporter, "startup_bench");
}
