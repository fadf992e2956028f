#pragma once
// MessageLog: every note the program gave the operator in this session (the status
// bar's notes), with the time it came, so that a note the status bar shows cut
// can be read whole later (View / Messages, or a click on the status bar).
//
// Bounded: at most kMaxMessages notes of at most kMaxTextBytes bytes each are
// kept; the oldest go first, and a longer note is cut at a character boundary
// with "…". `changed` runs after every addition.
//
// Main thread only.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace params {

struct LoggedMessage {
    std::chrono::system_clock::time_point when;
    std::string text; // UTF-8
};

class MessageLog {
public:
    static constexpr std::size_t kMaxMessages = 1000;
    static constexpr std::size_t kMaxTextBytes = 4096;

    // Keeps `text` (an empty one is not a note).
    void Add(std::string_view text,
             std::chrono::system_clock::time_point when = std::chrono::system_clock::now());
    const std::deque<LoggedMessage>& Messages() const { return messages_; }
    // How many of the oldest notes went to keep the bound.
    std::size_t Dropped() const { return dropped_; }

    // "HH:MM:SS  text", the time in the local time zone.
    static std::string Line(const LoggedMessage& message);

    std::function<void()> changed;

private:
    std::deque<LoggedMessage> messages_;
    std::size_t dropped_ = 0;
};

} // namespace params
