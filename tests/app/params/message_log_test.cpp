// The message log: every note kept whole with its time, bounded in count and size.

#include "app/params/message_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using params::MessageLog;

TEST(MessageLog, KeepsEveryNoteWholeWithItsTime) {
    // Setting TZ to UTC and calling tzset makes the point 13 h 5 min 9 s after the epoch read as
    // 13:05:09 on any machine, in any time zone.
    setenv("TZ", "UTC", 1);
    tzset();
    MessageLog log;
    int changes = 0;
    // The counter shows which Adds notify. Three Adds with only two changes means the empty text
    // is neither kept nor announced.
    log.changed = [&] { ++changes; };
    const std::string longNote = "1.00000 GHz is above the maximum: 10.0000 MHz applied, and the "
                                 "status bar shows only its first words";
    const auto at =
        std::chrono::system_clock::time_point(std::chrono::seconds(13 * 3600 + 5 * 60 + 9));
    log.Add(longNote, at);
    log.Add("", at); // not a note
    log.Add("Expected a number", at + std::chrono::seconds(1));
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(log.Messages()[0].text, longNote);
    // The line is the time as hours, minutes and seconds, two spaces, then the whole text, uncut
    // although it is longer than the status bar shows.
    EXPECT_EQ(MessageLog::Line(log.Messages()[0]), "13:05:09  " + longNote);
    EXPECT_EQ(MessageLog::Line(log.Messages()[1]), "13:05:10  Expected a number");
}

TEST(MessageLog, TheOldestGoFirstAndALongNoteIsCutAtACharacter) {
    MessageLog log;
    // Adding three more than the limit drops notes 0, 1 and 2, oldest first. So the front is "note
    // 3" and Dropped counts 3.
    for (std::size_t i = 0; i < MessageLog::kMaxMessages + 3; ++i) {
        log.Add("note " + std::to_string(i));
    }
    EXPECT_EQ(log.Messages().size(), MessageLog::kMaxMessages);
    EXPECT_EQ(log.Messages().front().text, "note 3");
    EXPECT_EQ(log.Dropped(), 3u);

    // Two-byte letters across the bound: cut before a whole letter, with "…".
    std::string cyrillic;
    while (cyrillic.size() < MessageLog::kMaxTextBytes + 10) {
        cyrillic += "\xD0\x96"; // Ж
    }
    log.Add(cyrillic);
    const std::string& kept = log.Messages().back().text;
    EXPECT_LE(kept.size(), MessageLog::kMaxTextBytes);
    // These three bytes are the UTF-8 of the ellipsis; they are stripped below to leave the kept
    // letters.
    ASSERT_TRUE(kept.ends_with("\xE2\x80\xA6"));
    const std::string body = kept.substr(0, kept.size() - 3);
    // An even byte count means the cut fell between two-byte letters, not inside one. The body
    // must also be an exact prefix of the input.
    EXPECT_EQ(body.size() % 2, 0u);
    EXPECT_EQ(body, cyrillic.substr(0, body.size()));
}

} // namespace
