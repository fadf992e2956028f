#pragma once
// One client's interpreter: its input framing, the path of its current message,
// its waiting state and its replies. Each client connection has its own Session;
// all sessions of the instrument share its Instrument and its Status (one error
// queue and one set of status registers per instrument, as bench instruments have).
//
// Replies: the replies to the queries of one message are joined with ";" and sent
// as one line ending with a line feed once the message is done; a message without
// a query sends nothing. A command error (-1xx) skips the rest of its message;
// replies already made are still sent.
//
// Turns: a session runs commands for at most `slice` at a time. A message that
// takes longer (a 4 MiB line of queries) stops after the command that used up the
// slice, and HasWork() tells the front to call Work() again after it has served
// the others (other clients, the windows, signals). Its replies are kept to
// `maxReply` bytes besides the first one: a message whose replies grow beyond that
// runs no further, queues -430 "Query DEADLOCKED", and the replies made so far are
// sent.
//
// Waiting: *WAI and *OPC? while the instrument reports an operation pending, and a
// command whose Execute returns Pending, stop this session after that command: its
// following commands (the rest of the line and later lines) are held until the
// program calls Resume and the wait is over. Other sessions go on. While waiting,
// complete messages are held up to `maxHeld` bytes (more is refused with -363); a
// front should stop reading the client's socket while ReadyForInput() is false, so
// that TCP flow control holds the client back instead.
//
// Not thread-safe: every call comes from one thread (the program's main thread).
// Callbacks (Send, the Instrument's functions) must not destroy the session.
//
// Use by a network front, one Session per connection:
//   scpi::Status status;              // one per instrument, beside the Instrument
//   scpi::Session session(instrument, status,
//                         [socket](std::string_view line) { socket->write(...); },
//                         {.maxBlock = boardMemorySamples * 4});
//   on bytes from the client:        if (session.ReadyForInput()) session.Receive(bytes);
//   when an operation completes:     session.Resume() on every session, then read what
//                                    the sockets of the ready ones hold
//   while session.HasWork():         session.Work() once per turn of the event loop
//   on disconnect:                   destroy the session (a partial message is dropped
//                                    unapplied)

#include "app/remote/scpi/command.h"
#include "app/remote/scpi/framer.h"
#include "app/remote/scpi/instrument.h"
#include "app/remote/scpi/parser.h"
#include "app/remote/scpi/status.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scpi {

struct SessionLimits {
    std::size_t maxLine = 4u << 20;        // bytes of a message outside its blocks (-363)
    std::size_t maxBlock = 64u << 20;      // bytes of the blocks of one message (-223), e.g.
                                           // the board memory in samples x 4
    std::size_t maxHeld = 0;               // bytes held while waiting; 0: maxLine + maxBlock
    std::size_t maxReply = 1u << 20;       // bytes of one message's replies after its first
    std::chrono::microseconds slice{4000}; // time one turn may run commands
};

// The commands a session carries out itself (status, error queue, waiting): *CLS,
// *ESE, *ESR?, *OPC, *SRE, *STB?, *WAI and SYSTem:ERRor?, :COUNt?, :VERSion?. Every
// other command goes to the instrument.
bool IsSessionCommand(CommandId id);

class Session {
public:
    // `send` gets each reply line, with its line feed.
    using Send = std::function<void(std::string_view line)>;

    Session(Instrument& instrument, Status& status, Send send, SessionLimits limits = {});

    // Bytes from the client, in pieces of any size; complete messages run at once
    // unless the session waits.
    void Receive(std::string_view bytes);

    // Tells the session that an operation of the instrument has completed: a wait
    // that is over ends and the held commands run; an armed *OPC sets its bit. Call
    // it on every session whenever an operation completes; it does nothing when
    // nothing waits.
    void Resume();

    // Runs held commands for one more slice (see Turns above).
    void Work();

    bool Waiting() const { return wait_ != Wait::None; }
    // Commands are left to run in a later turn (and the session does not wait).
    bool HasWork() const { return !Waiting() && (current_.has_value() || !queue_.empty()); }
    // False while the session waits, holds messages or has a message unfinished: read
    // no more input now.
    bool ReadyForInput() const { return !Waiting() && queue_.empty() && !current_; }

    // Bytes held for this client: the message being received, the messages held
    // while waiting and the message being run.
    std::size_t BufferedBytes() const;

private:
    enum class Wait { None, Operations, OperationQuery, Command };

    void Enqueue(Framed framed);
    void Process();
    void Step();
    void Run(Command command);
    bool FinishWait();
    void Collect(const Reply& reply);
    // Adds a reply of the current message, unless the message's replies would outgrow
    // maxReply: then the rest of the message is skipped with -430.
    void AddReply(std::string data);
    void FinishMessage();
    void CheckArmedOpc();

    Instrument& instrument_;
    Status& status_;
    Send send_;
    std::size_t maxHeld_;
    std::size_t maxReply_;
    std::chrono::microseconds slice_;
    Framer framer_;
    std::deque<Framed> queue_; // complete messages (or refusals) not yet run
    std::size_t heldBytes_ = 0;
    std::optional<std::string> current_; // the message being run
    std::size_t position_ = 0;
    Path path_;
    std::vector<std::string> replies_; // of the current message
    std::size_t replyBytes_ = 0;       // their bytes
    bool repliesCut_ = false;          // -430 queued for the current message
    Wait wait_ = Wait::None;
    Command pending_; // the command whose Execute returned Pending
    bool resumed_ = false;
    bool processing_ = false;
    bool opcArmed_ = false;
    // FORMat:BORDer of this connection: blocks as PyVISA sends them until a client
    // says otherwise.
    ByteOrder byteOrder_ = ByteOrder::Swapped;
};

} // namespace scpi
