/*
 * Keeps the shared error queue and event register. Push maps a code to its event bit, tells the
 * listener, then appends the entry or marks an overflow. Pop and TakeEvents read and clear.
 * StatusByte combines the queue, the event register and the two enable masks.
 */
#include "app/remote/scpi/status.h"

#include "app/remote/scpi/ascii_text.h"

#include <utility>

namespace scpi {

// The ranges end toward zero: -100 to -199 is a command error, -200 to -299 an execution error,
// -400 to -499 a query error. Anything else, such as -350, -500 or a positive 7, counts as a
// device error.
uint8_t EventBitOf(int code) {
    if (code == 0) {
        return 0;
    }
    if (code <= -100 && code > -200) {
        return event::CommandError;
    }
    if (code <= -200 && code > -300) {
        return event::ExecutionError;
    }
    if (code <= -400 && code > -500) {
        return event::QueryError;
    }
    return event::DeviceError;
}

// At least one entry, so Push can use errors_.back() once the queue is full.
Status::Status(std::size_t queueLength) : queueLength_(queueLength < 1 ? 1 : queueLength) {}

void Status::Push(int code, std::string detail) {
    if (code == error::NoError) {
        return;
    }
    events_ |= EventBitOf(code);
    // A reply holds at most kMaxErrorText characters of text: the detail is kept to
    // that (a client's 4 MiB header named in an error costs no more), in ASCII.
    ErrorEntry entry{code, AsciiText(detail, kMaxErrorText)};
    if (listener_) {
        listener_(entry);
    }
    if (errors_.size() < queueLength_) {
        errors_.push_back(std::move(entry));
    } else if (errors_.back().code != error::QueueOverflow) {
        errors_.back() = ErrorEntry{error::QueueOverflow, {}};
    }
}

ErrorEntry Status::Pop() {
    if (errors_.empty()) {
        return {};
    }
    ErrorEntry entry = std::move(errors_.front());
    errors_.pop_front();
    return entry;
}

uint8_t Status::TakeEvents() {
    const uint8_t events = events_;
    events_ = 0;
    return events;
}

uint8_t Status::StatusByte(bool messageAvailable) const {
    uint8_t byte = 0;
    if (!errors_.empty()) {
        byte |= stb::ErrorQueue;
    }
    if (messageAvailable) {
        byte |= stb::MessageAvailable;
    }
    if ((events_ & eventEnable_) != 0) {
        byte |= stb::EventSummary;
    }
    // Tested before MSS is added, with bit 6 already masked out of the enable mask, so MSS depends
    // only on the other bits.
    if ((byte & serviceRequestEnable_) != 0) {
        byte |= stb::MasterSummary;
    }
    return byte;
}

void Status::Clear() {
    errors_.clear();
    events_ = 0;
}

} // namespace scpi
