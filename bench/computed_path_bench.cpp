// Starts of a full-memory sine on the simulated PCI board with 16,777,216 samples
// of memory, as the window runs them: the Start action on the main thread, the
// library's wait, LoadSamples and StartOutput on the transfer thread, and the
// collection of the ended job on the main thread again. The signal object and the
// driver are wrapped to time their calls; the generation of the same plan by a
// waveform object of its own, in the same iteration, splits the worker's time into
// generation and copies.
//
// computed_path/sine_16M, milliseconds, medians over the iterations:
//   stall_ms       the longest time the main thread was busy for the start: the
//                  Start action or the collection of the ended job
//   action_ms      the Start action alone (plan, board settings, computation begun)
//   collect_ms     the collection (realised values shown, watch set)
//   to_start_ms    from the click to the beginning of StartOutput
//   generation_ms  the waveform's Generate of the same plan alone
//   copies_ms      the rest of the library's work: its copy into the program's
//                  buffer, the completion's copy, the thread's start
//   completion_ms  of which the completion's copy
//   load_ms        LoadSamples of the buffer into the board
//   start_ms       StartOutput
//   floor_ms       the floor of click to StartOutput: the generation alone and one
//                  copy of the codes (memcpy into memory already written), timed in
//                  the same iteration
//   x_floor        to_start_ms / floor_ms of the same iteration (target: at most 2)
// realised_values/sine_16M: a parameter changed and the realised values planned
//   and shown (latency_ms, the whole on the main thread).
// typing/sine_16M_autostart: 20 digits typed with auto start while the board
//   plays, each restarting the output at once (the worst case; the window waits
//   160 ms for more digits): longest_stall_ms, the longest main-thread call of all.
// preview/sine_16M: the preview window shown, 10 changes in a row, each planned at
//   once (cancelling the preview's computation of the one before), then the picture
//   of the last one: preview_ms from the last change to the picture collected,
//   preview_stall_ms the longest main-thread call meanwhile.

#include "bench/summary_reporter.h"
#include "signal/sine.h"
#include "tests/app/board/generation_rig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The signal object with its Start and completion timed.
class TimedSignal final : public IUndula {
public:
    explicit TimedSignal(IUndula* inner) : inner_(inner) {}

    int32_t Prepare(UndulaRequest* request, float minClock, float maxClock, const double* clocks,
                    int32_t clockCount, int32_t capacity, uint8_t evenFlag, int32_t* pointCount,
                    uint8_t singlePlay) override {
        return inner_->Prepare(request, minClock, maxClock, clocks, clockCount, capacity, evenFlag,
                               pointCount, singlePlay);
    }
    int32_t Start(UndulaRequest* request, int32_t base, int32_t bits, double phase,
                  UndulaCompletion completion, void* context, int32_t reserved) override {
        started = Clock::now();
        completion_ = completion;
        context_ = context;
        return inner_->Start(request, base, bits, phase, &Completion, this, reserved);
    }
    int32_t Query(int32_t code, void* data) override {
        const int32_t result = inner_->Query(code, data);
        if (code == QueryWait)
            waited = Clock::now();
        return result;
    }
    int32_t Cancel() override { return inner_->Cancel(); }

    Clock::time_point started;
    Clock::time_point completionBegun;
    Clock::time_point completionEnded;
    Clock::time_point waited;

private:
    static int32_t Completion(void* context, int16_t* samples, int32_t count,
                              const std::atomic<uint8_t>* cancel) {
        auto* self = static_cast<TimedSignal*>(context);
        self->completionBegun = Clock::now();
        int32_t result = 1;
        if (self->completion_ != nullptr)
            result = self->completion_(self->context_, samples, count, cancel);
        self->completionEnded = Clock::now();
        return result;
    }

    IUndula* inner_;
    UndulaCompletion completion_ = nullptr;
    void* context_ = nullptr;
};

// The driver with LoadSamples and StartOutput timed.
class TimedDevice final : public IADCDevice {
public:
    explicit TimedDevice(IADCDevice* inner) : inner_(inner) {}

    int32_t Reserved0() override { return inner_->Reserved0(); }
    int32_t Release() override { return 0; } // the rig releases the real one
    int32_t OpenBoard(int32_t id, int32_t a, int32_t b, int32_t c) override {
        return inner_->OpenBoard(id, a, b, c);
    }
    int32_t Reserved3() override { return inner_->Reserved3(); }
    int32_t ApplySettings(int32_t what, BoardSettings* settings, float* clock) override {
        return inner_->ApplySettings(what, settings, clock);
    }
    int32_t StartOutput() override {
        startBegun = Clock::now();
        const int32_t result = inner_->StartOutput();
        startEnded = Clock::now();
        return result;
    }
    int32_t StopOutput() override { return inner_->StopOutput(); }
    int32_t LoadSamples(int32_t format, const int16_t* samples, int32_t count,
                        int32_t reserved) override {
        loadBegun = Clock::now();
        const int32_t result = inner_->LoadSamples(format, samples, count, reserved);
        loadEnded = Clock::now();
        loadedCount = count;
        return result;
    }
    int32_t Reserved8() override { return inner_->Reserved8(); }
    int32_t Control(int32_t code, void* data) override { return inner_->Control(code, data); }

    Clock::time_point loadBegun;
    Clock::time_point loadEnded;
    Clock::time_point startBegun;
    Clock::time_point startEnded;
    int32_t loadedCount = 0;

private:
    IADCDevice* inner_;
};

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// A rig on the 16M board whose generation control is timed here, not settled.
struct BigBoard {
    BigBoard()
        : rig(gentest::Driver("KORD77PCI", "memory = 16777216\n")), device(rig.board.device),
          signal(rig.signal.get()) {
        rig.board.device = &device;
        GenerationContext context = rig.Context();
        context.signal = &signal;
        control = std::make_unique<GenerationControl>(context);
        control->AllocateBuffer(rig.board.limits.memory);
        rig.model.restartIfRunning = [this] { control->RestartIfRunning(); };
        rig.model.Params().quality = QualityWholeMemory;
        rig.Synthesised(signal_type::Sine, 1000, 4.0, 0.0, polarity::Bipolar);
    }
    ~BigBoard() { control->Shutdown(); }

    bool Usable() const { return rig.board.limits.memory == 16777216; }
    // Waits for the job on the transfer thread, then collects it as the window does;
    // the collection's time on the main thread.
    double Collect() {
        while (control->TransferRunning() && !control->TransferDone()) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const auto begin = Clock::now();
        control->FollowTransfer();
        return Ms(Clock::now() - begin);
    }

    gentest::Rig rig;
    TimedDevice device;
    TimedSignal signal;
    std::unique_ptr<GenerationControl> control;
};

void ComputedPath(benchmark::State& state) {
    BigBoard board;
    if (!board.Usable()) {
        state.SkipWithError("the simulated board did not take 16M samples of memory");
        return;
    }
    GenerationControl& control = *board.control;
    TimedDevice& device = board.device;
    TimedSignal& signal = board.signal;
    gentest::Rig& rig = board.rig;

    std::vector<double> stall, action, collect, toStart, generation, copies, completion, load,
        start, floor, xFloor;
    std::vector<int16_t> generated;
    std::vector<int16_t> copied;
    int32_t loaded = 0;
    for (auto _ : state) {
        rig.model.Params().recomputeNeeded = true;
        device.loadedCount = 0;
        const auto begin = Clock::now();
        control.StartStop();
        const double actionMs = Ms(Clock::now() - begin);
        const double collectMs = board.Collect();
        // The whole-memory plan holds whole periods: nearly all of the memory.
        if (control.BoardStopped() || device.loadedCount < rig.board.limits.memory / 2) {
            std::fprintf(stderr, "running %d, loaded %d samples, boxes shown: %zu\n",
                         control.BoardStopped() ? 0 : 1, device.loadedCount, rig.Shown().size());
            for (const std::string& text : rig.Shown())
                std::fprintf(stderr, "  %s\n", text.c_str());
            state.SkipWithError("the start did not load the memory and start the output");
            break;
        }
        loaded = device.loadedCount;

        // The same plan generated alone.
        __MSine2 sine;
        sine.SetMode(QualityWholeMemory);
        UndulaRequest request = control.Request();
        const auto tables = rig.board.Tables();
        int32_t points = 0;
        sine.Prepare(&request, tables.minClock, tables.maxClock, tables.clocks,
                     tables.clockCount - 1, tables.memory, tables.evenLength ? 1 : 0, &points,
                     request.singlePlay);
        generated.resize(static_cast<size_t>(points) + 2);
        const auto generateBegin = Clock::now();
        sine.Generate(generated.data(), control.OffsetCode(), rig.model.Scale().codeBits, 0.0);
        const double generateMs = Ms(Clock::now() - generateBegin);
        copied.resize(generated.size(), 1); // written: no page is faulted in below
        const auto copyBegin = Clock::now();
        std::memcpy(copied.data(), generated.data(), static_cast<size_t>(points) * 2);
        benchmark::ClobberMemory();
        const double floorMs = generateMs + Ms(Clock::now() - copyBegin);

        stall.push_back(std::max(actionMs, collectMs));
        action.push_back(actionMs);
        collect.push_back(collectMs);
        toStart.push_back(Ms(device.startBegun - begin));
        generation.push_back(generateMs);
        copies.push_back(Ms(signal.waited - signal.started) - generateMs);
        completion.push_back(Ms(signal.completionEnded - signal.completionBegun));
        load.push_back(Ms(device.loadEnded - device.loadBegun));
        start.push_back(Ms(device.startEnded - device.startBegun));
        floor.push_back(floorMs);
        xFloor.push_back(Ms(device.startBegun - begin) / floorMs);
        state.SetIterationTime(std::max(actionMs, collectMs) / 1000);
        control.StartStop(); // Stop
        board.Collect();
    }
    state.counters["points"] = loaded;
    state.counters["stall_ms"] = Median(stall);
    state.counters["action_ms"] = Median(action);
    state.counters["collect_ms"] = Median(collect);
    state.counters["to_start_ms"] = Median(toStart);
    state.counters["generation_ms"] = Median(generation);
    state.counters["copies_ms"] = Median(copies);
    state.counters["completion_ms"] = Median(completion);
    state.counters["load_ms"] = Median(load);
    state.counters["start_ms"] = Median(start);
    state.counters["floor_ms"] = Median(floor);
    state.counters["x_floor"] = Median(xFloor);
}

void RealisedValues(benchmark::State& state) {
    BigBoard board;
    if (!board.Usable()) {
        state.SkipWithError("the simulated board did not take 16M samples of memory");
        return;
    }
    std::vector<double> latency;
    double frequency = 1000;
    for (auto _ : state) {
        frequency = frequency < 9e6 ? frequency * 1.37 : 1000;
        const auto begin = Clock::now();
        board.rig.model.SetFrequency(frequency);
        board.control->Planner().Replan();
        const double ms = Ms(Clock::now() - begin);
        if (board.rig.labels.Label(ParameterLabel::FreqRez) == "<unset>") {
            state.SkipWithError("no realised frequency shown");
            break;
        }
        latency.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["latency_ms"] = Median(latency);
    state.counters["longest_ms"] =
        latency.empty() ? 0 : *std::max_element(latency.begin(), latency.end());
}

void Typing(benchmark::State& state) {
    BigBoard board;
    if (!board.Usable()) {
        state.SkipWithError("the simulated board did not take 16M samples of memory");
        return;
    }
    board.rig.settings.autoStart = true;
    GenerationControl& control = *board.control;
    std::vector<double> longest;
    for (auto _ : state) {
        control.StartStop();
        board.Collect();
        double worst = 0;
        const auto timed = [&worst](const auto& call) {
            const auto begin = Clock::now();
            call();
            worst = std::max(worst, Ms(Clock::now() - begin));
        };
        double frequency = 1000;
        for (int digit = 0; digit < 20; ++digit) {
            frequency += 1 + digit;
            timed([&] { board.rig.model.SetFrequency(frequency); });
            timed([&] { control.Planner().Replan(); });
            timed([&] { control.Restart(); });
            if (control.TransferDone()) {
                timed([&] { control.FollowTransfer(); });
            }
        }
        while (control.TransferRunning()) {
            const double collectMs = board.Collect();
            worst = std::max(worst, collectMs);
        }
        if (!control.Running() || control.BoardStopped()) {
            state.SkipWithError("the board does not play after the typing");
            break;
        }
        longest.push_back(worst);
        state.SetIterationTime(worst / 1000);
        control.StartStop(); // Stop
        board.Collect();
    }
    state.counters["longest_stall_ms"] = Median(longest);
}

void Preview(benchmark::State& state) {
    BigBoard board;
    if (!board.Usable()) {
        state.SkipWithError("the simulated board did not take 16M samples of memory");
        return;
    }
    GenerationControl& control = *board.control;
    control.Planner().SetPreviewWanted(true);
    std::vector<double> latency;
    std::vector<double> longest;
    double frequency = 1000;
    for (auto _ : state) {
        double worst = 0;
        const auto timed = [&worst](const auto& call) {
            const auto begin = Clock::now();
            call();
            worst = std::max(worst, Ms(Clock::now() - begin));
        };
        int seen = board.rig.timers.wakes.load();
        Clock::time_point lastChange;
        for (int change = 0; change < 10; ++change) {
            frequency = frequency < 9e6 ? frequency * 1.37 : 1000;
            lastChange = Clock::now();
            timed([&] { board.rig.model.SetFrequency(frequency); });
            timed([&] { control.Planner().Replan(); });
        }
        // The window is told by a posted call: it collects at its next turn.
        while (control.Planner().Preview().Computing()) {
            if (board.rig.timers.wakes.load() != seen) {
                seen = board.rig.timers.wakes.load();
                timed([&] { control.Planner().CollectPreview(); });
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        const PreviewPicture* picture = control.Planner().Preview().Picture();
        if (control.Planner().PreviewStatus() != PreviewState::Ready || picture == nullptr ||
            picture->facts.points != control.Planner().LastPlan().points) {
            state.SkipWithError("no picture of the last plan");
            break;
        }
        latency.push_back(Ms(Clock::now() - lastChange));
        longest.push_back(worst);
        state.counters["points"] = picture->facts.points;
        state.SetIterationTime(latency.back() / 1000);
    }
    state.counters["preview_ms"] = Median(latency);
    state.counters["preview_stall_ms"] = Median(longest);
}

} // namespace

int main(int argc, char** argv) {
    bench::RegisterTimed("computed_path/sine_16M", ComputedPath, 5);
    bench::RegisterTimed("realised_values/sine_16M", RealisedValues, 20);
    bench::RegisterTimed("typing/sine_16M_autostart", Typing, 3);
    bench::RegisterTimed("preview/sine_16M", Preview, 5);
    bench::SummaryReporter reporter(
        "Starts on a 16M-sample simulated board: the main thread's longest stall per start "
        "(target 20 ms), click to StartOutput, realised values after a change (target 20 ms), "
        "typing 20 digits with auto start (target 50 ms), the preview's picture after changes "
        "(target 500 ms) and its longest main-thread call (target 20 ms)",
        {{"points", "points", 0},
         {"stall_ms", "stall ms", 1},
         {"action_ms", "action", 1},
         {"collect_ms", "collect", 1},
         {"to_start_ms", "click to start", 1},
         {"generation_ms", "generation", 1},
         {"copies_ms", "copies", 1},
         {"load_ms", "load", 1},
         {"start_ms", "StartOutput", 1},
         {"latency_ms", "realised ms", 3},
         {"longest_ms", "realised max", 3},
         {"longest_stall_ms", "typing stall ms", 1},
         {"preview_ms", "preview ms", 1},
         {"preview_stall_ms", "preview stall ms", 1},
         {"floor_ms", "floor ms", 1},
         {"x_floor", "x floor", 2}},
        {{"click to StartOutput, 16M board, time over the floor (generation + one 32 MB copy)",
          "computed_path/sine_16M", "x_floor", 2, true}});
    return bench::RunAll(argc, argv, reporter, "computed_path_bench");
}
