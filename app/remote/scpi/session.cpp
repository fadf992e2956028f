/*
 * Runs one client's messages. Receive feeds bytes to the framer and queues each complete message,
 * Process takes messages off the queue, and Step parses them one unit at a time. Run carries out
 * status and waiting commands itself and hands the rest to the instrument through Guarded. A
 * Pending outcome, *WAI, or *OPC? while an operation is pending sets wait_, and Process stops
 * until Resume sets resumed_ and FinishWait ends the wait. Replies collect in replies_, and
 * FinishMessage sends them as one line.
 */
#include "app/remote/scpi/session.h"

#include "app/remote/scpi/number_format.h"

#include <exception>
#include <utility>

namespace scpi {

namespace {

constexpr std::string_view kScpiVersion = "1999.0";
// What a held message costs besides its bytes, so that many empty messages are
// bounded too.
constexpr std::size_t kHeldOverhead = 64;

// Every held message counts its bytes plus kHeldOverhead, so a 10-byte message holds 74.
std::size_t HeldSize(const Framed& framed) {
    return framed.message.size() + kHeldOverhead;
}

// Calls Execute or Continue; an exception from the instrument becomes -200 with its
// text, and the command counts as done, so that no client can stop the program.
template <typename Call> Outcome Guarded(Reply& reply, Call call) {
    try {
        return call();
    } catch (const std::exception& e) {
        reply.Error(error::Execution, e.what());
    } catch (...) {
        reply.Error(error::Execution, "unknown failure");
    }
    // Reached only after a catch; Done keeps the session from waiting on a command that threw.
    return Outcome::Done;
}

} // namespace

bool IsSessionCommand(CommandId id) {
    switch (id) {
    case CommandId::Cls:
    case CommandId::Ese:
    case CommandId::Esr:
    case CommandId::Opc:
    case CommandId::Sre:
    case CommandId::Stb:
    case CommandId::Wai:
    case CommandId::SystemError:
    case CommandId::SystemErrorCount:
    case CommandId::SystemVersion:
    case CommandId::ByteOrder:
        return true;
    default:
        return false;
    }
}

Session::Session(Instrument& instrument, Status& status, Send send, SessionLimits limits)
    : instrument_(instrument), status_(status), send_(std::move(send)),
      maxHeld_(limits.maxHeld != 0 ? limits.maxHeld : limits.maxLine + limits.maxBlock),
      maxReply_(limits.maxReply), slice_(limits.slice),
      framer_(FramerLimits{limits.maxLine, limits.maxBlock}) {}

void Session::Receive(std::string_view bytes) {
    while (!bytes.empty()) {
        std::optional<Framed> framed;
        // Feed returns how many bytes it used and sets framed when a message is complete; the loop
        // goes on until every byte is used, so one call can queue several messages.
        bytes.remove_prefix(framer_.Feed(bytes, framed));
        if (framed) {
            Enqueue(std::move(*framed));
        }
    }
}

void Session::Resume() {
    resumed_ = true;
    // This runs even when nothing waits, so an armed *OPC gets its bit at once.
    CheckArmedOpc();
    Process();
}

void Session::Work() {
    Process();
}

std::size_t Session::BufferedBytes() const {
    std::size_t bytes = framer_.BufferedBytes();
    for (const Framed& framed : queue_) {
        // capacity rather than size counts the memory the strings actually hold.
        bytes += framed.message.capacity();
    }
    if (current_) {
        bytes += current_->capacity();
    }
    return bytes;
}

void Session::Enqueue(Framed framed) {
    // A message is held when it cannot run at once: the session waits, Process is already running
    // (input fed from within a callback), or older messages are still queued. A message that can
    // run at once is never refused.
    const bool held = Waiting() || processing_ || !queue_.empty();
    if (held && heldBytes_ + HeldSize(framed) > maxHeld_) {
        // Refused; one refusal stands for a run of refused messages.
        if (!queue_.empty() && queue_.back().error.code == error::InputBufferOverrun) {
            return;
        }
        // The refusal takes the message's place as an empty message carrying the error, so the
        // error reaches the queue in order when Process gets to it.
        framed =
            Framed{{},
                   {error::InputBufferOverrun, "more than " + std::to_string(maxHeld_) +
                                                   " bytes held while waiting for an operation"}};
    }
    heldBytes_ += HeldSize(framed);
    queue_.push_back(std::move(framed));
    Process();
}

void Session::Process() {
    // A nested call, such as Receive or Resume from within a callback, returns here, and the outer
    // loop picks up what it queued.
    if (processing_) {
        return;
    }
    processing_ = true;
    // The deadline is checked only after a whole Step, so at least one unit runs per turn and one
    // slow command can overrun the slice.
    const auto deadline = std::chrono::steady_clock::now() + slice_;
    for (;;) {
        CheckArmedOpc(); // before the next command reads the register
        if (Waiting()) {
            if (!resumed_) {
                break;
            }
            resumed_ = false;
            if (!FinishWait()) {
                // If the operation is still pending, the next pass breaks on the cleared resumed_,
                // unless a nested Resume has set it again.
                continue; // Resume may have been called again meanwhile
            }
        }
        if (!current_) {
            if (queue_.empty()) {
                break;
            }
            Framed next = std::move(queue_.front());
            queue_.pop_front();
            heldBytes_ -= HeldSize(next);
            // A refusal carries only its error and leaves the message state alone.
            if (next.error.code != 0) {
                status_.Push(next.error);
                continue;
            }
            current_ = std::move(next.message);
            position_ = 0;
            // Each message starts from the root, as the path rule requires.
            path_.clear();
            replies_.clear();
            replyBytes_ = 0;
            repliesCut_ = false;
        }
        Step();
        if (std::chrono::steady_clock::now() >= deadline) {
            break; // the rest in a later turn (HasWork)
        }
    }
    processing_ = false;
}

void Session::Step() {
    Command command;
    ErrorEntry error;
    switch (ParseUnit(*current_, position_, path_, command, error, byteOrder_)) {
    case UnitResult::Command:
        Run(std::move(command));
        break;
    case UnitResult::Empty:
        break;
    // A command error ends the message at once; FinishMessage still sends the replies already
    // collected.
    case UnitResult::Error:
        status_.Push(error);
        FinishMessage();
        break;
    case UnitResult::End:
        FinishMessage();
        break;
    }
}

void Session::Run(Command command) {
    switch (command.id) {
    case CommandId::Cls:
        // Disarming keeps a later completion from setting the bit for an *OPC sent before *CLS.
        status_.Clear();
        opcArmed_ = false;
        return;
    case CommandId::Ese:
    case CommandId::Sre: {
        const bool enable = command.id == CommandId::Ese;
        if (command.query) {
            AddReply(FormatNr1(enable ? status_.EventEnable() : status_.ServiceRequestEnable()));
            return;
        }
        const double mask = command.NumberAt(0).value;
        // The mask is checked as a double before the cast, so 256 or -1 queues DataOutOfRange
        // instead of wrapping, and 3.7 is truncated to 3.
        if (mask < 0 || mask > 255) {
            status_.Push(error::DataOutOfRange, "the mask lies in 0 to 255");
        } else if (enable) {
            status_.SetEventEnable(static_cast<uint8_t>(mask));
        } else {
            status_.SetServiceRequestEnable(static_cast<uint8_t>(mask));
        }
        return;
    }
    case CommandId::Esr:
        AddReply(FormatNr1(status_.TakeEvents()));
        return;
    case CommandId::Stb:
        // The argument tells StatusByte whether this message already has replies waiting to be
        // sent.
        AddReply(FormatNr1(status_.StatusByte(!replies_.empty())));
        return;
    case CommandId::Opc:
        if (command.query) {
            if (instrument_.OperationPending()) {
                wait_ = Wait::OperationQuery;
                // The "1" is added later by FinishWait; clearing resumed_ means only a later
                // Resume can end the wait.
                resumed_ = false;
            } else {
                AddReply("1");
            }
        } else if (instrument_.OperationPending()) {
            // CheckArmedOpc sets the bit once nothing is pending any more.
            opcArmed_ = true;
        } else {
            status_.SetEvents(event::OperationComplete);
        }
        return;
    case CommandId::Wai:
        if (instrument_.OperationPending()) {
            wait_ = Wait::Operations;
            resumed_ = false;
        }
        return;
    case CommandId::SystemError:
        AddReply(FormatErrorEntry(status_.Pop()));
        return;
    case CommandId::SystemErrorCount:
        AddReply(FormatNr1(static_cast<int64_t>(status_.ErrorCount())));
        return;
    case CommandId::SystemVersion:
        AddReply(std::string(kScpiVersion));
        return;
    case CommandId::ByteOrder:
        if (command.query) {
            AddReply(byteOrder_ == ByteOrder::Normal ? "NORM" : "SWAP");
        } else {
            // Option 0 is taken as NORMal and any other option as SWAPped; this affects how later
            // units of this session are parsed.
            byteOrder_ = command.ChoiceAt(0) == 0 ? ByteOrder::Normal : ByteOrder::Swapped;
        }
        return;
    default:
        break; // the instrument's (IsSessionCommand)
    }
    if (command.id == CommandId::Rst) {
        opcArmed_ = false;
    }
    Reply reply(command.entry);
    // Cleared before Execute, so a Resume called from inside Execute is kept and lets the same
    // Process loop try Continue at once.
    resumed_ = false;
    const Outcome outcome = Guarded(reply, [&] { return instrument_.Execute(command, reply); });
    Collect(reply);
    if (outcome == Outcome::Pending) {
        wait_ = Wait::Command;
        // pending_ keeps the command for Continue, which FinishWait calls on each Resume until it
        // no longer returns Pending.
        pending_ = std::move(command);
    }
}

// Returns false while the wait goes on; wait_ is reset only when it ends.
bool Session::FinishWait() {
    switch (wait_) {
    case Wait::Operations:
        if (instrument_.OperationPending()) {
            return false;
        }
        break;
    case Wait::OperationQuery:
        if (instrument_.OperationPending()) {
            return false;
        }
        AddReply("1");
        break;
    case Wait::Command: {
        Reply reply(pending_.entry);
        const Outcome outcome =
            Guarded(reply, [&] { return instrument_.Continue(pending_, reply); });
        Collect(reply);
        if (outcome == Outcome::Pending) {
            return false;
        }
        pending_ = Command{};
        break;
    }
    case Wait::None:
        break;
    }
    wait_ = Wait::None;
    return true;
}

void Session::Collect(const Reply& reply) {
    for (const ErrorEntry& entry : reply.Errors()) {
        status_.Push(entry);
    }
    if (reply.HasData()) {
        AddReply(reply.Data());
    }
}

void Session::AddReply(std::string data) {
    // The first reply is always kept, whatever its size. Each kept reply counts one byte more for
    // its separator: with maxReply_ 10, replies of 4 and 5 bytes count 5 and then 11, so any third
    // reply is dropped.
    if (!replies_.empty() && replyBytes_ + data.size() > maxReply_) {
        if (!repliesCut_) {
            repliesCut_ = true;
            status_.Push(error::QueryDeadlocked, "the replies of one message exceed " +
                                                     std::to_string(maxReply_) +
                                                     " bytes; the rest of the message was not run");
        }
        if (current_) {
            // Moving to the end makes the next ParseUnit report End, so the message finishes and
            // its kept replies are sent.
            position_ = current_->size();
        }
        return;
    }
    replyBytes_ += data.size() + 1;
    replies_.push_back(std::move(data));
}

void Session::FinishMessage() {
    // A message without replies sends nothing. Otherwise the replies are joined by ";" and end in
    // a line feed, so "1" and "SWAP" give "1;SWAP\n".
    if (!replies_.empty()) {
        std::string line;
        for (std::size_t i = 0; i < replies_.size(); ++i) {
            line += i == 0 ? "" : ";";
            line += replies_[i];
        }
        line += '\n';
        replies_.clear();
        replyBytes_ = 0;
        send_(line);
    }
    // With current_ empty, Process takes the next queued message.
    current_.reset();
    path_.clear();
}

void Session::CheckArmedOpc() {
    if (opcArmed_ && !instrument_.OperationPending()) {
        // Disarming first means each armed *OPC sets the bit only once.
        opcArmed_ = false;
        status_.SetEvents(event::OperationComplete);
    }
}

} // namespace scpi
