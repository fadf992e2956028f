#pragma once
// A console reporter that also prints, once every benchmark has run, a summary
// table with one row per benchmark and one column per chosen counter. Each bench
// program names the counters that make its table (ratios measured side by side in
// the same iterations), and the goals its ratios are held to: one line each,
//
//   goal: <figure> | <ratio to its anchor> | <goal> | met
//
// which scripts/bench.sh gathers from every program into one table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct SummaryColumn {
    std::string counter; // counter name; a missing counter prints "-"
    std::string title;
    int decimals = 2;
};

// A ratio held to a goal: counter `counter` of benchmark `benchmark` (its name as
// registered), at most (or at least) `goal`.
struct SummaryGoal {
    std::string figure; // what the ratio measures, against what anchor
    std::string benchmark;
    std::string counter;
    double goal = 1;
    bool atMost = true;
};

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter(std::string heading, std::vector<SummaryColumn> columns,
                    std::vector<SummaryGoal> goals = {})
        : ConsoleReporter(OO_Tabular), heading_(std::move(heading)), columns_(std::move(columns)),
          goals_(std::move(goals)) {}

    bool ReportContext(const Context& context) override {
        cpus_ = context.cpu_info.num_cpus;
        mhz_ = context.cpu_info.cycles_per_second / 1e6;
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // The name without the iteration count and the timing suffix.
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/iterations:"));
            Row row{name, {}};
            for (const auto& [counter, value] : run.counters) {
                if (!run.error_occurred)
                    values_[name + "\n" + counter] = value.value;
            }
            for (const SummaryColumn& column : columns_) {
                const auto found = run.counters.find(column.counter);
                row.cells.push_back(run.error_occurred || found == run.counters.end()
                                        ? std::string("-")
                                        : Format(found->second.value, column.decimals));
            }
            rows_.push_back(std::move(row));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        size_t nameWidth = 9;
        for (const Row& row : rows_)
            nameWidth = std::max(nameWidth, row.name.size());
        std::printf("\n== %s (%d CPUs at %.0f MHz) ==\n", heading_.c_str(), cpus_, mhz_);
        std::printf("%-*s", static_cast<int>(nameWidth), "benchmark");
        for (const SummaryColumn& column : columns_)
            std::printf("  %*s", Width(column), column.title.c_str());
        std::printf("\n");
        for (const Row& row : rows_) {
            std::printf("%-*s", static_cast<int>(nameWidth), row.name.c_str());
            for (size_t i = 0; i < columns_.size(); ++i)
                std::printf("  %*s", Width(columns_[i]), row.cells[i].c_str());
            std::printf("\n");
        }
        for (const SummaryGoal& goal : goals_) {
            const auto found = values_.find(goal.benchmark + "\n" + goal.counter);
            const bool measured = found != values_.end();
            const double ratio = measured ? found->second : 0;
            const bool met = measured && (goal.atMost ? ratio <= goal.goal : ratio >= goal.goal);
            std::printf("goal: %s | %s | %s %.2f | %s\n", goal.figure.c_str(),
                        measured ? Format(ratio, 2).c_str() : "-",
                        goal.atMost ? "<=" : ">=", goal.goal,
                        !measured ? "not measured"
                        : met     ? "met"
                                  : "NOT met");
        }
        std::fflush(stdout);
    }

private:
    struct Row {
        std::string name;
        std::vector<std::string> cells;
    };

    static std::string Format(double value, int decimals) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return text;
    }
    static int Width(const SummaryColumn& column) {
        return static_cast<int>(std::max<size_t>(column.title.size(), 10));
    }

    std::string heading_;
    std::vector<SummaryColumn> columns_;
    std::vector<SummaryGoal> goals_;
    std::vector<Row> rows_;
    std::map<std::string, double> values_; // "benchmark\ncounter" -> value
    int cpus_ = 0;
    double mhz_ = 0;
};

// A benchmark that times itself (State::SetIterationTime), in milliseconds, run
// `iterations` times.
template <typename Function>
void RegisterTimed(const char* name, Function function, int iterations) {
    benchmark::RegisterBenchmark(name, function)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
}

// A bench program's run: its options (1 for one it does not know), then every
// registered benchmark with `reporter`; an exception from a run is said on standard
// error under `program` (1).
inline int RunAll(int argc, char** argv, benchmark::BenchmarkReporter& reporter,
                  const char* program) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
