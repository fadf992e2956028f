// The error queue and the IEEE 488.2 registers: overflow, event bits by error
// class, the status byte, *ESE/*SRE/*CLS, and the texts SYSTem:ERRor? answers.

#include "tests/app/remote/scpi_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scpi::Status;

// With a queue of 20, the first 19 pushes are kept and the 20th slot holds the overflow entry
// instead of the 20th error. Pushes 21 to 25 are dropped without adding a second overflow entry,
// so Pop yields 19 originals, one -350 and then the empty entry.
TEST(ScpiStatus, QueueOverflowReplacesTheNewestEntryOnce) {
    Status status(20);
    for (int i = 1; i <= 25; ++i) {
        status.Push(-200 - i, "n" + std::to_string(i));
    }
    ASSERT_EQ(status.ErrorCount(), 20u);
    for (int i = 1; i <= 19; ++i) {
        EXPECT_EQ(status.Pop(), (scpi::ErrorEntry{-200 - i, "n" + std::to_string(i)}));
    }
    EXPECT_EQ(status.Pop().code, scpi::error::QueueOverflow);
    EXPECT_EQ(status.Pop(), scpi::ErrorEntry{}); // 0, "No error"
    // With room again, errors queue normally.
    status.Push(-113);
    EXPECT_EQ(status.Pop().code, -113);
}

// Each unknown header FOO0 to FOO29 pushes one error into the default queue. The count stops at
// 20, and the twentieth NEXT? read returns the overflow entry that took the last slot. The long
// form SYSTEM:ERROR? then finds the queue empty.
TEST(ScpiStatus, OverflowThroughTheCommandsIsReadBack) {
    scpi_test::FakeInstrument instrument;
    Status status;
    scpi_test::Client client(instrument, status);
    for (int i = 0; i < 30; ++i) {
        client.Send("FOO" + std::to_string(i) + "\n");
    }
    EXPECT_EQ(client.Send("SYST:ERR:COUN?\n"), "20\n");
    std::string last;
    for (int i = 0; i < 20; ++i) {
        last = client.Send("SYST:ERR:NEXT?\n");
    }
    EXPECT_EQ(last, "-350,\"Queue overflow\"\n");
    EXPECT_EQ(client.Send("SYSTEM:ERROR?\n"), "0,\"No error\"\n");
}

// Pairs an error code with the single event-status bit it must raise.
struct ClassCase {
    int code;
    uint8_t bit;
};

TEST(ScpiStatus, ErrorsSetTheEventBitOfTheirClass) {
    const ClassCase cases[] = {
        {-100, scpi::event::CommandError},   {-113, scpi::event::CommandError},
        {-161, scpi::event::CommandError},   {-200, scpi::event::ExecutionError},
        {-222, scpi::event::ExecutionError}, {-241, scpi::event::ExecutionError},
        {-300, scpi::event::DeviceError},    {-363, scpi::event::DeviceError},
        {7, scpi::event::DeviceError},       {-410, scpi::event::QueryError},
        {-420, scpi::event::QueryError},
    };
    // A fresh Status is used per case so that no bit from an earlier case leaks in.
    for (const ClassCase& c : cases) {
        Status status;
        // A fresh status reports the power-on bit (the registers test reads 128 first). Clear
        // drops it, so TakeEvents shows only the bit of the pushed code.
        status.Clear();
        status.Push(c.code);
        EXPECT_EQ(status.TakeEvents(), c.bit) << c.code;
        EXPECT_EQ(status.TakeEvents(), 0) << "*ESR? clears";
    }
    // A queue of one: -100 fills it and TakeEvents empties the event register, so the next bit
    // seen comes only from -222.
    Status full(1);
    full.Push(-100);
    full.TakeEvents();
    full.Push(-222); // lost to the overflow, but its bit is set
    EXPECT_EQ(full.TakeEvents(), scpi::event::ExecutionError);
}

TEST(ScpiStatus, RegistersThroughTheCommands) {
    scpi_test::FakeInstrument instrument;
    Status status;
    scpi_test::Client client(instrument, status);
    EXPECT_EQ(client.Send("*ESR?\n"), "128\n"); // power on
    EXPECT_EQ(client.Send("*ESR?\n"), "0\n");

    // 36 is 4 + 32, enabling event bits 2 and 5. #H20 is hex for 32, so both masks read back in
    // decimal.
    EXPECT_EQ(client.Send("*ESE 36;*ESE?;*SRE #H20;*SRE?\n"), "36;32\n");
    // 255 minus bit 6 (64) reads back as 191.
    EXPECT_EQ(client.Send("*SRE 255;*SRE?\n"), "191\n"); // bit 6 cannot be enabled
    client.Send("*SRE 32\n");
    EXPECT_EQ(client.Send("*STB?\n"), "0\n");

    client.Send("FOO\n"); // command error: ESR bit 5, enabled by the mask 36
    // 4 is the error-queue bit, 32 the event summary (bit 5 passes the mask 36), and 64 the
    // request bit because *SRE 32 enables that summary.
    EXPECT_EQ(client.Send("*STB?\n"), std::to_string(4 + 32 + 64) + "\n");
    client.Send("*CLS\n");
    EXPECT_EQ(client.Send("*STB?;*ESE?\n"), "0;36\n"); // *CLS keeps the masks

    client.Send("VOLT 9\n"); // execution error: bit 4, not enabled
    // Bit 4 is outside the mask 36, so only the error-queue bit 4 shows.
    EXPECT_EQ(client.Send("*STB?\n"), "4\n");
    // *ESR? returns 16 and clears the register. Its reply is still unsent when *STB? runs, so the
    // message bit 16 is added to the error-queue bit 4, giving 20.
    EXPECT_EQ(client.Send("*ESR?;*STB?\n"), "16;20\n"); // MAV: the *ESR? reply waits

    // 256 is out of range: an error is queued after the one from VOLT 9, and the mask keeps 36.
    client.Send("*ESE 256\n");
    EXPECT_EQ(client.Send("SYST:ERR?;:SYST:ERR?;*ESE?\n"),
              "-222,\"Data out of range;amplitude clamped to 5.00000 V\";"
              "-222,\"Data out of range;the mask lies in 0 to 255\";36\n");
}

// The listener gets each error even when the one-entry queue overflows. A push of code 0 is not
// reported.
TEST(ScpiStatus, ListenerSeesEveryError) {
    Status status(1);
    std::vector<int> seen;
    status.SetListener([&](const scpi::ErrorEntry& entry) { seen.push_back(entry.code); });
    status.Push(-113);
    status.Push(-222);
    status.Push(0);
    EXPECT_EQ(seen, (std::vector<int>{-113, -222}));
}

// An entry and the exact text SYSTem:ERRor? answers for it.
struct TextCase {
    scpi::ErrorEntry entry;
    const char* text;
};

TEST(ScpiStatus, ErrorEntriesAsSystErrAnswersThem) {
    const TextCase cases[] = {
        {{0, ""}, "0,\"No error\""},
        {{-113, ""}, "-113,\"Undefined header\""},
        {{-222, "amplitude clamped to 5.00000 V"},
         "-222,\"Data out of range;amplitude clamped to 5.00000 V\""},
        {{-224, ""}, "-224,\"Illegal parameter value\""},
        {{-350, ""}, "-350,\"Queue overflow\""},
        {{-363, ""}, "-363,\"Input buffer overrun\""},
        {{-410, ""}, "-410,\"Query INTERRUPTED\""},
        {{-420, ""}, "-420,\"Query UNTERMINATED\""},
        {{-151, "say \"hi\"\n"}, "-151,\"Invalid string data;say \"\"hi\"\" \""},
        {{-199, ""}, "-199,\"Command error\""}, // no own text: the class text
        {{-299, ""}, "-299,\"Execution error\""},
        {{42, "board busy"}, "42,\"Device-specific error;board busy\""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(scpi::FormatErrorEntry(c.entry), c.text) << c.entry.code;
    }
    // A 400-character message is cut so that the quoted part holds 255 characters in all: the
    // class text, the separator and as many x as fit.
    const std::string long_text = scpi::FormatErrorEntry({-200, std::string(400, 'x')});
    EXPECT_EQ(long_text.size(), std::string("-200,\"\"").size() + 255);
}

} // namespace
