#pragma once
// The status of one instrument: the error queue and the IEEE 488.2 status registers.
//
// One Status belongs to the instrument and is shared by all its client sessions, as
// bench instruments do: an error caused by any client, or reported by the program
// itself, is in the one queue, and *ESR?, *STB? and SYSTem:ERRor? from any client
// read the same registers. (Input, path and waiting state are per client, in the
// Session.) Not thread-safe: the sessions and the program use it from one thread.

#include "app/remote/scpi/errors.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace scpi {

// Bits of the standard event status register (*ESR?, *ESE).
namespace event {
inline constexpr uint8_t OperationComplete = 0x01;
inline constexpr uint8_t RequestControl = 0x02;
inline constexpr uint8_t QueryError = 0x04;
inline constexpr uint8_t DeviceError = 0x08;
inline constexpr uint8_t ExecutionError = 0x10;
inline constexpr uint8_t CommandError = 0x20;
inline constexpr uint8_t UserRequest = 0x40;
inline constexpr uint8_t PowerOn = 0x80;
} // namespace event

// Bits of the status byte (*STB?, *SRE).
namespace stb {
inline constexpr uint8_t ErrorQueue = 0x04;       // the error queue is not empty
inline constexpr uint8_t MessageAvailable = 0x10; // MAV: a reply is being assembled
inline constexpr uint8_t EventSummary = 0x20;     // ESB: ESR AND ESE is not 0
inline constexpr uint8_t MasterSummary = 0x40;    // MSS: (STB AND SRE) without bit 6
} // namespace stb

// The event status bit that an error of `code` sets: command, execution, query or
// device-specific error (positive codes are device-specific); 0 for code 0.
uint8_t EventBitOf(int code);

class Status {
public:
    static constexpr std::size_t kDefaultQueueLength = 20;

    // The power-on bit is set, as after switching an instrument on.
    explicit Status(std::size_t queueLength = kDefaultQueueLength);

    // Queues an error and sets its event bit. When the queue is full, the newest
    // entry is replaced by -350 "Queue overflow" (once); the event bit of the lost
    // error is still set. The listener (if any) sees every error pushed, lost or not.
    void Push(int code, std::string detail = {});
    void Push(const ErrorEntry& entry) { Push(entry.code, entry.detail); }

    // The oldest entry, removed; {0, ""} ("No error") when the queue is empty.
    ErrorEntry Pop();
    std::size_t ErrorCount() const { return errors_.size(); }
    const std::deque<ErrorEntry>& Errors() const { return errors_; }

    void SetEvents(uint8_t bits) { events_ |= bits; }
    uint8_t Events() const { return events_; }
    // *ESR?: the register, which is then cleared.
    uint8_t TakeEvents();

    void SetEventEnable(uint8_t mask) { eventEnable_ = mask; }
    uint8_t EventEnable() const { return eventEnable_; }
    // Bit 6 of the service request enable mask is ignored, as IEEE 488.2 asks.
    void SetServiceRequestEnable(uint8_t mask) {
        serviceRequestEnable_ = static_cast<uint8_t>(mask & ~stb::MasterSummary);
    }
    uint8_t ServiceRequestEnable() const { return serviceRequestEnable_; }

    // *STB?: error queue, MAV (of the asking client), event summary and master summary.
    uint8_t StatusByte(bool messageAvailable) const;

    // *CLS: empties the error queue and clears the event register (the enable masks
    // stay).
    void Clear();

    // Called with every error pushed, e.g. for the front panel's status bar.
    void SetListener(std::function<void(const ErrorEntry&)> listener) {
        listener_ = std::move(listener);
    }

private:
    std::size_t queueLength_;
    std::deque<ErrorEntry> errors_;
    uint8_t events_ = event::PowerOn;
    uint8_t eventEnable_ = 0;
    uint8_t serviceRequestEnable_ = 0;
    std::function<void(const ErrorEntry&)> listener_;
};

} // namespace scpi
