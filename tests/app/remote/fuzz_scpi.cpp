// Fuzz target of the SCPI interpreter: any bytes from a client must be framed,
// parsed and answered without a crash, with the bytes it holds bounded, and with the
// same result however they are split: the input runs once whole and once in pieces
// (cut by a rule taken from the input), each against its own recording instrument,
// and the replies, the commands run and the error queues must be equal.
//
// The instrument starts background work (OUTPut ON) and has a command that waits
// (MEMory:FLASh:WRITe), so *OPC?, *WAI and Resume are exercised; the harness
// completes the work whenever the session waits at the end of a piece. The split
// run gives each command a turn of its own (a slice of no time), so that a message
// run in many turns must end as one run at once.
//
// Built two ways (tests/CMakeLists.txt, add_fuzz_target): as a libFuzzer program in
// a fuzzing tree, and as a replay program that runs the seed corpus in
// tests/fuzz/fuzz_scpi/ and fixed mutations of it as a test.

#include "app/remote/scpi/session.h"
#include "app/remote/scpi/status.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Small limits, so that inputs of a few KiB reach them; the held limit is above any
// input, so that it does not depend on the split.
constexpr scpi::SessionLimits kLimits{512, 1024, 8u << 20, 256};

class Instrument : public scpi::Instrument {
public:
    scpi::Outcome Execute(const scpi::Command& command, scpi::Reply& reply) override {
        record += command.header;
        record += '\n';
        using scpi::CommandId;
        switch (command.id) {
        case CommandId::Output:
            if (command.query) {
                reply.Boolean(busy);
            } else {
                busy = command.BooleanAt(0);
            }
            break;
        case CommandId::FlashWrite:
            flashWritten = false;
            return scpi::Outcome::Pending;
        case CommandId::Function:
            if (command.query) {
                reply.Option(function);
            } else {
                function = command.ChoiceAt(0);
            }
            break;
        case CommandId::Amplitude:
            if (command.query) {
                reply.Number(amplitude);
            } else if (command.NumberAt(0).value > 5) {
                reply.Error(scpi::error::DataOutOfRange, "clamped");
            } else {
                amplitude = command.NumberAt(0).value;
            }
            break;
        case CommandId::DataDac:
            record += std::to_string(command.CodesAt(1).size());
            break;
        case CommandId::DataArbitrary:
            record += std::to_string(command.SamplesAt(1).size());
            break;
        default:
            if (command.query) {
                reply.Text(command.header);
                reply.Option(7); // an error for most commands
            }
            break;
        }
        return scpi::Outcome::Done;
    }

    scpi::Outcome Continue(const scpi::Command&, scpi::Reply&) override {
        return flashWritten ? scpi::Outcome::Done : scpi::Outcome::Pending;
    }

    bool OperationPending() const override { return busy; }

    // Completes every background operation.
    void Complete() {
        busy = false;
        flashWritten = true;
    }

    std::string record;
    bool busy = false;
    bool flashWritten = true;
    std::size_t function = 0;
    double amplitude = 1;
};

struct Run {
    std::string output;
    std::string record;
    std::vector<scpi::ErrorEntry> errors;
};

Run Feed(std::string_view input, std::size_t seed) {
    Instrument instrument;
    scpi::Status status;
    Run run;
    scpi::SessionLimits limits = kLimits;
    if (seed != 0) {
        limits.slice = std::chrono::microseconds(0);
    }
    scpi::Session session(
        instrument, status, [&](std::string_view line) { run.output += line; }, limits);
    const std::size_t bound = 2 * (kLimits.maxLine + kLimits.maxBlock) * 2 + 2 * kLimits.maxHeld;
    std::size_t state = seed;
    while (!input.empty()) {
        std::size_t piece = input.size();
        if (seed != 0) {
            state = state * 1103515245 + 12345;
            piece = 1 + (state >> 8) % 61;
        }
        piece = piece < input.size() ? piece : input.size();
        session.Receive(input.substr(0, piece));
        input.remove_prefix(piece);
        if (session.BufferedBytes() > bound) {
            __builtin_trap();
        }
        while (session.Waiting() || session.HasWork()) {
            if (session.Waiting()) {
                instrument.Complete();
                session.Resume();
            } else {
                session.Work();
            }
        }
    }
    run.record = instrument.record;
    while (status.ErrorCount() > 0) {
        run.errors.push_back(status.Pop());
    }
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t seed = size == 0 ? 1 : 1 + static_cast<std::size_t>(data[0]);
    const Run whole = Feed(input, 0);
    const Run split = Feed(input, seed);
    if (whole.output != split.output || whole.record != split.record ||
        !(whole.errors == split.errors)) {
        __builtin_trap();
    }
    return 0;
}
