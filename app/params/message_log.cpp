#include "app/params/message_log.h"

#include <ctime>

namespace params {

namespace {

// `text` cut to at most `bytes` bytes without splitting a UTF-8 character, with
// "…" when it was cut.
std::string Bounded(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return std::string(text);
    }
    const std::string_view ellipsis = "\xE2\x80\xA6";
    std::size_t end = bytes - ellipsis.size();
    // Back to the first byte of a character (continuation bytes are 10xxxxxx).
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end)) + std::string(ellipsis);
}

} // namespace

void MessageLog::Add(std::string_view text, std::chrono::system_clock::time_point when) {
    if (text.empty()) {
        return;
    }
    if (messages_.size() == kMaxMessages) {
        messages_.pop_front();
        ++dropped_;
    }
    messages_.push_back({when, Bounded(text, kMaxTextBytes)});
    if (changed) {
        changed();
    }
}

std::string MessageLog::Line(const LoggedMessage& message) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(message.when);
    std::tm local{};
    char time[16] = "--:--:--";
    if (localtime_r(&seconds, &local) != nullptr) {
        std::strftime(time, sizeof time, "%H:%M:%S", &local);
    }
    return std::string(time) + "  " + message.text;
}

} // namespace params
