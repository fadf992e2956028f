#pragma once
// What the program implements to be driven by SCPI clients: one Instrument, shared
// by every client's Session.
//
// The sessions handle the status commands themselves (*CLS, *ESE, *ESR?, *OPC,
// *OPC?, *SRE, *STB?, *WAI, SYSTem:ERRor..., SYSTem:VERSion?); every other command
// of the table comes to Execute, already parsed and checked against the table.

#include "app/remote/scpi/command.h"
#include "app/remote/scpi/reply.h"

namespace scpi {

enum class Outcome {
    Done,    // the command is finished (its reply, if a query, is in the Reply)
    Pending, // the command goes on in the background; the session waits for it
};

class Instrument {
public:
    virtual ~Instrument() = default;

    // Carries out one command. A query puts its data into `reply` (a query that
    // answers nothing must report an error, or the client waits for a reply in
    // vain); any failure goes into `reply.Error(code, detail)` (a value outside the
    // limits is clamped and reported with -222, as the front panel would clamp it).
    // Returning Pending stops this client's input right after the command until the
    // program calls Session::Resume; then Continue is called with the same command.
    // An exception thrown here is caught by the session and queued as -200 with its
    // text.
    virtual Outcome Execute(const Command& command, Reply& reply) = 0;

    // Called after Session::Resume for a command whose Execute returned Pending:
    // returns Done once it has finished (with its reply), or Pending to wait for
    // the next Resume. Instruments that never return Pending need not override it.
    virtual Outcome Continue(const Command& command, Reply& reply) {
        (void)command;
        (void)reply;
        return Outcome::Done;
    }

    // True while an operation started earlier has not completed (a start of the
    // output that computes or transfers in the background, a flash write). *OPC?
    // and *WAI hold the client until it is false, *OPC sets its bit then; the
    // program calls Session::Resume on every session when an operation completes.
    virtual bool OperationPending() const = 0;
};

} // namespace scpi
