// The SCPI interpreter alone (no network, an instrument that does nothing): framing,
// parsing and dispatching of simple commands, and a 1M-sample DATA:DAC block.
//
// Counters:
//   commands_s  commands parsed and dispatched per second
//   MB_s        megabytes of input per second

#include "app/remote/scpi/session.h"
#include "app/remote/scpi/status.h"
#include "bench/summary_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Answers queries with fixed data and stores nothing.
class NullInstrument : public scpi::Instrument {
public:
    // Identification queries get four text fields, every other query gets the number 1000.0, and a
    // DataDac command adds the code count of its first argument to `samples`; every command ends
    // as Done.
    scpi::Outcome Execute(const scpi::Command& command, scpi::Reply& reply) override {
        if (command.id == scpi::CommandId::Idn) {
            reply.Text("Maker");
            reply.Text("KORD77PCI");
            reply.Text("1234");
            reply.Text("2.0");
        } else if (command.query) {
            reply.Number(1000.0);
        } else if (command.id == scpi::CommandId::DataDac) {
            samples += command.CodesAt(0).size();
        }
        return scpi::Outcome::Done;
    }
    bool OperationPending() const override { return false; }

    // A running total over every iteration and benchmark run on this instrument, never reset.
    std::size_t samples = 0;
};

// Runs `line` through one session per iteration, fed in pieces of `piece` bytes.
void RunLine(benchmark::State& state, const std::string& line, int commands, std::size_t piece) {
    NullInstrument instrument;
    scpi::Status status;
    std::size_t replyBytes = 0;
    scpi::SessionLimits limits;
    // 4u << 20 is 4,194,304, twice the 2,097,152 data bytes of the 1M-sample upload.
    limits.maxBlock = 4u << 20;
    // One session serves every iteration, so each pass feeds the line into a session already used
    // by the previous passes; replies are only counted in bytes.
    scpi::Session session(
        instrument, status, [&](std::string_view reply) { replyBytes += reply.size(); }, limits);
    for (auto _ : state) {
        // substr clamps at the end, so the last piece may be short: the 2,097,171-byte upload in
        // 64 KiB pieces takes 33 Receive calls, the last of 19 bytes.
        for (std::size_t at = 0; at < line.size(); at += piece) {
            session.Receive(std::string_view(line).substr(at, piece));
        }
    }
    // Errors are checked once, after all iterations, so one failing pass marks the whole
    // benchmark.
    if (status.ErrorCount() != 0) {
        state.SkipWithError("the line gave an error");
    }
    benchmark::DoNotOptimize(replyBytes);
    const auto iterations = static_cast<double>(state.iterations());
    // kIsRate divides by the elapsed time, turning iterations times commands per line into
    // commands per second.
    state.counters["commands_s"] =
        benchmark::Counter(iterations * commands, benchmark::Counter::kIsRate);
    state.counters["MB_s"] = benchmark::Counter(iterations * static_cast<double>(line.size()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

std::string DacUpload(std::size_t samples) {
    std::string bytes(2 * samples, '\0');
    for (std::size_t i = 0; i < samples; ++i) {
        // Codes run from -8192 to 8191 and repeat every 16384 samples; each is stored low byte
        // first.
        const auto code = static_cast<uint16_t>(static_cast<int16_t>(i % 16384) - 8192);
        bytes[2 * i] = static_cast<char>(code & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(code >> 8);
    }
    const std::string length = std::to_string(bytes.size());
    // A definite-length block header: for 1M samples the length is 2097152, seven digits, giving
    // "#72097152" before the bytes.
    return "DATA:DAC #" + std::to_string(length.size()) + length + bytes + "\n";
}

} // namespace

int main(int argc, char** argv) {
    // Statics let the capture-less lambdas below use these lines, and the upload is built once,
    // before any benchmark runs.
    static const std::string idn = "*IDN?\n";
    static const std::string setAndQuery = "FREQ 1000;:FREQ?\n";
    static const std::string longForm = ":SOURce1:FREQuency:CW 1.5 KHZ;:SOURce1:VOLTage 100 MV\n";
    static const std::string upload = DacUpload(1 << 20);
    benchmark::RegisterBenchmark(
        "scpi/idn", [](benchmark::State& state) { RunLine(state, idn, 1, idn.size()); });
    benchmark::RegisterBenchmark("scpi/set_and_query", [](benchmark::State& state) {
        RunLine(state, setAndQuery, 2, setAndQuery.size());
    });
    benchmark::RegisterBenchmark("scpi/long_forms_with_units", [](benchmark::State& state) {
        RunLine(state, longForm, 2, longForm.size());
    });
    benchmark::RegisterBenchmark("scpi/set_and_query_byte_by_byte", [](benchmark::State& state) {
        RunLine(state, setAndQuery, 2, 1);
    });
    benchmark::RegisterBenchmark("scpi/dac_upload_1M_in_64KiB", [](benchmark::State& state) {
        RunLine(state, upload, 1, 64 * 1024);
    })->Unit(benchmark::kMillisecond);
    bench::SummaryReporter reporter("SCPI interpreter without network",
                                    {{"commands_s", "commands/s", 0}, {"MB_s", "MB/s", 1}});
    return bench::RunAll(argc, argv, reporter, "scpi_bench");
}
