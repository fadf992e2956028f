#pragma once
// A small instrument for the SCPI tests: it records every command it is given,
// keeps a few settings so that queries answer what was set, clamps the amplitude
// like the front panel (-222 with a detail), and models background work:
// OUTPut ON starts an operation that stays pending until the test completes it, and
// MEMory:FLASh:WRITe is a command that itself returns Pending until the flash is
// written.

#include "app/remote/scpi/instrument.h"
#include "app/remote/scpi/session.h"
#include "app/remote/scpi/status.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scpi_test {

class FakeInstrument : public scpi::Instrument {
public:
    scpi::Outcome Execute(const scpi::Command& command, scpi::Reply& reply) override {
        executed.push_back(command);
        using scpi::CommandId;
        scpi::Outcome outcome = scpi::Outcome::Done;
        switch (command.id) {
        case CommandId::Idn:
            reply.Text("Maker");
            reply.Text("KORD77PCI");
            reply.Text("1234");
            reply.Text("2.0");
            break;
        case CommandId::Frequency:
            if (command.query) {
                reply.Number(frequency);
            } else {
                frequency = command.NumberAt(0).value;
            }
            break;
        case CommandId::Amplitude:
            if (command.query) {
                reply.Number(amplitude);
            } else if (command.NumberAt(0).value > 5.0) {
                amplitude = 5.0;
                reply.Error(scpi::error::DataOutOfRange, "amplitude clamped to 5.00000 V");
            } else {
                amplitude = command.NumberAt(0).value;
            }
            break;
        case CommandId::Function:
            if (command.query) {
                reply.Option(function);
            } else {
                function = command.ChoiceAt(0);
            }
            break;
        case CommandId::Output:
            if (command.query) {
                reply.Boolean(output);
            } else {
                output = command.BooleanAt(0);
                busy = output; // the start computes and transfers in the background
            }
            break;
        case CommandId::StateCatalog:
            for (const std::string& name : names) {
                reply.String(name);
            }
            break;
        case CommandId::FlashWrite:
            outcome = flashWritten ? scpi::Outcome::Done : scpi::Outcome::Pending;
            break;
        default:
            break;
        }
        if (onExecute) {
            onExecute(command); // e.g. a program that completes and resumes at once
        }
        return outcome;
    }

    scpi::Outcome Continue(const scpi::Command& command, scpi::Reply& reply) override {
        continued.push_back(command);
        if (!flashWritten) {
            return scpi::Outcome::Pending;
        }
        if (flashError != 0) {
            reply.Error(flashError, "flash");
        }
        return scpi::Outcome::Done;
    }

    bool OperationPending() const override { return busy; }

    // Ids of the commands executed, in order.
    std::vector<scpi::CommandId> Ids() const {
        std::vector<scpi::CommandId> ids;
        for (const scpi::Command& command : executed) {
            ids.push_back(command.id);
        }
        return ids;
    }

    std::vector<scpi::Command> executed;
    std::vector<scpi::Command> continued;
    double frequency = 1000;
    double amplitude = 1;
    std::size_t function = 0;
    bool output = false;
    bool busy = false;
    bool flashWritten = false;
    int flashError = 0;
    std::vector<std::string> names;
    std::function<void(const scpi::Command&)> onExecute;
};

// One client: a session whose replies are collected in `output`.
// Runs every message in one turn (a slice far longer than any test), so that what a
// test sends has run when Send returns; a test of turns gives its own slice
// (`Turns`).
inline scpi::SessionLimits WholeMessages(scpi::SessionLimits limits = {}) {
    limits.slice = std::chrono::hours(1);
    return limits;
}

struct Client {
    Client(scpi::Instrument& instrument, scpi::Status& status,
           scpi::SessionLimits limits = WholeMessages())
        : session(
              instrument, status, [this](std::string_view line) { output += line; }, limits) {}

    // Sends `text` (add the line feed yourself) and returns what came back.
    std::string Send(std::string_view text) {
        output.clear();
        session.Receive(text);
        return output;
    }

    std::string output;
    scpi::Session session;
};

// Every entry of the error queue, taken.
inline std::vector<scpi::ErrorEntry> TakeErrors(scpi::Status& status) {
    std::vector<scpi::ErrorEntry> errors;
    while (status.ErrorCount() > 0) {
        errors.push_back(status.Pop());
    }
    return errors;
}

} // namespace scpi_test
