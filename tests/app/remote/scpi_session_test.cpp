// A session's replies, its waiting for operations (*OPC?, *WAI, *OPC, commands
// that return Pending) and the resumption, and several clients on one instrument.

#include "tests/app/remote/scpi_fakes.h"

#include "app/remote/scpi/number_format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using scpi::CommandId;
using scpi_test::Client;
using scpi_test::FakeInstrument;

class ScpiSession : public ::testing::Test {
protected:
    FakeInstrument instrument;
    scpi::Status status;
    Client client{instrument, status};
};

TEST_F(ScpiSession, RepliesOfOneLineAreJoinedAndEndWithOneLineFeed) {
    instrument.names = {"first", "with \"quote\""};
    EXPECT_EQ(client.Send("FREQ 2.5 KHZ;FREQ?;*IDN?;FUNC SQU;FUNC?\n"),
              "2.5E+03;Maker,KORD77PCI,1234,2.0;SQU\n");
    EXPECT_EQ(client.Send("OUTP?;MEM:STAT:CAT?;:SYST:VERS?;ERR:COUN?\n"),
              "0;\"first\",\"with \"\"quote\"\"\";1999.0;0\n");
    // Two lines, two replies; a line without a query answers nothing.
    EXPECT_EQ(client.Send("FREQ?\nFREQ 3\nFREQ?\n"), "2.5E+03\n3.0E+00\n");
    EXPECT_EQ(client.Send("FREQ 4;FUNC SIN\n"), "");
}

TEST_F(ScpiSession, OperationCompleteQueryWaitsForTheStartedOperation) {
    // OUTPut ON starts in the background; *OPC? must answer only when it is done,
    // and the commands after it must wait too.
    EXPECT_EQ(client.Send("OUTP ON;*OPC?;FREQ 5\nFREQ?\n"), "");
    EXPECT_TRUE(client.session.Waiting());
    EXPECT_FALSE(client.session.ReadyForInput());
    EXPECT_EQ(instrument.Ids(), std::vector<CommandId>{CommandId::Output});

    // A resume while the operation still runs changes nothing.
    client.session.Resume();
    EXPECT_TRUE(client.session.Waiting());
    EXPECT_EQ(client.output, "");

    instrument.busy = false;
    client.session.Resume();
    EXPECT_FALSE(client.session.Waiting());
    EXPECT_TRUE(client.session.ReadyForInput());
    EXPECT_EQ(client.output, "1\n5.0E+00\n");
    EXPECT_EQ(instrument.Ids(), (std::vector<CommandId>{CommandId::Output, CommandId::Frequency,
                                                        CommandId::Frequency}));
}

TEST_F(ScpiSession, OperationCompleteQueryAnswersAtOnceWhenIdle) {
    EXPECT_EQ(client.Send("FREQ 5;*OPC?\n"), "1\n");
    EXPECT_FALSE(client.session.Waiting());
}

TEST_F(ScpiSession, WaitHoldsTheFollowingCommands) {
    client.Send("OUTP ON;*WAI;FREQ 7\nFREQ 8\n");
    EXPECT_TRUE(client.session.Waiting());
    EXPECT_EQ(instrument.frequency, 1000);
    client.Send("FREQ 9\n"); // arrives while waiting: held in order
    instrument.busy = false;
    client.session.Resume();
    EXPECT_EQ(instrument.frequency, 9);
    EXPECT_EQ(instrument.Ids(),
              (std::vector<CommandId>{CommandId::Output, CommandId::Frequency, CommandId::Frequency,
                                      CommandId::Frequency}));
}

TEST_F(ScpiSession, OperationCompleteCommandSetsItsBitWhenTheOperationEnds) {
    client.Send("*CLS\n");
    EXPECT_EQ(client.Send("OUTP ON;*OPC;*ESR?\n"), "0\n"); // armed, not waiting
    EXPECT_FALSE(client.session.Waiting());
    instrument.busy = false;
    client.session.Resume();
    EXPECT_EQ(client.Send("*ESR?\n"), "1\n");
    // Idle: the bit is set at once; *CLS disarms a pending *OPC.
    EXPECT_EQ(client.Send("*OPC;*ESR?\n"), "1\n");
    instrument.busy = true;
    client.Send("*OPC;*CLS\n");
    instrument.busy = false;
    client.session.Resume();
    EXPECT_EQ(client.Send("*ESR?\n"), "0\n");

    // The bit is set when the operation completes, before held commands run.
    client.Send("OUTP ON;*OPC;*WAI;*ESR?\n");
    instrument.busy = false;
    client.output.clear();
    client.session.Resume();
    EXPECT_EQ(client.output, "1\n");
    // And between the commands of one line.
    EXPECT_EQ(client.Send("OUTP ON;*OPC;OUTP OFF;*ESR?\n"), "1\n");
}

TEST_F(ScpiSession, PendingCommandContinuesOnResume) {
    EXPECT_EQ(client.Send("MEM:FLAS:WRIT;*IDN?\n"), "");
    EXPECT_TRUE(client.session.Waiting());
    client.session.Resume(); // not written yet: Continue says Pending again
    EXPECT_TRUE(client.session.Waiting());
    EXPECT_EQ(instrument.continued.size(), 1u);

    instrument.flashWritten = true;
    instrument.flashError = scpi::error::HardwareMissing;
    client.session.Resume();
    EXPECT_FALSE(client.session.Waiting());
    EXPECT_EQ(client.output, "Maker,KORD77PCI,1234,2.0\n");
    ASSERT_EQ(instrument.continued.size(), 2u);
    EXPECT_EQ(instrument.continued[1].id, CommandId::FlashWrite);
    ASSERT_EQ(status.ErrorCount(), 1u);
    EXPECT_EQ(status.Pop().code, scpi::error::HardwareMissing);
}

TEST_F(ScpiSession, ResumeDuringExecuteIsNotLost) {
    // The program completes the operation at once and resumes from inside Execute.
    instrument.onExecute = [this](const scpi::Command& command) {
        if (command.id == CommandId::Output) {
            instrument.busy = false;
            client.session.Resume();
        }
        if (command.id == CommandId::FlashWrite) {
            instrument.flashWritten = true; // Execute has already said Pending
            client.session.Resume();
        }
    };
    EXPECT_EQ(client.Send("OUTP ON;*OPC?\n"), "1\n");
    EXPECT_EQ(client.Send("MEM:FLAS:WRIT;*OPC?\n"), "1\n");
    EXPECT_FALSE(client.session.Waiting());
    EXPECT_EQ(instrument.continued.size(), 1u);
}

TEST_F(ScpiSession, FailingInstrumentBecomesAnExecutionError) {
    instrument.onExecute = [](const scpi::Command& command) {
        if (command.id == CommandId::Trg) {
            throw std::runtime_error("no board");
        }
    };
    EXPECT_EQ(client.Send("*TRG;FREQ 6;SYST:ERR?\n"), "-200,\"Execution error;no board\"\n");
    EXPECT_EQ(instrument.frequency, 6);
}

TEST_F(ScpiSession, InputHeldWhileWaitingIsBounded) {
    scpi::SessionLimits limits = scpi_test::WholeMessages();
    limits.maxLine = 1024;
    limits.maxBlock = 1024;
    limits.maxHeld = 4096;
    Client small(instrument, status, limits);
    small.Send("OUTP ON;*WAI\n");
    ASSERT_TRUE(small.session.Waiting());
    std::size_t maxBuffered = 0;
    for (int i = 0; i < 10000; ++i) {
        small.session.Receive("FREQ " + std::to_string(i) + "\n");
        maxBuffered = std::max(maxBuffered, small.session.BufferedBytes());
    }
    EXPECT_LE(maxBuffered, 2 * (limits.maxHeld + limits.maxLine));
    instrument.busy = false;
    small.session.Resume();
    // The held lines ran in order up to the limit; the rest was refused.
    EXPECT_GT(instrument.frequency, 10);
    EXPECT_LT(instrument.frequency, 9999);
    const std::vector<scpi::ErrorEntry> errors = scpi_test::TakeErrors(status);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().code, scpi::error::InputBufferOverrun);
}

// A message runs in turns of its slice: the front serves the others between them.
// Each turn runs at least one command; the replies of the turns make one line, sent
// when the message is done; input waits meanwhile.
TEST_F(ScpiSession, ALongMessageRunsInTurns) {
    scpi::SessionLimits limits;
    limits.slice = std::chrono::microseconds(0); // one command a turn
    Client turns(instrument, status, limits);
    std::string line;
    for (int i = 1; i <= 50; ++i) {
        line += "FREQ " + std::to_string(i) + ";FREQ?;";
    }
    EXPECT_EQ(turns.Send(line + "*IDN?\n"), "");
    EXPECT_EQ(instrument.executed.size(), 1u);
    EXPECT_TRUE(turns.session.HasWork());
    EXPECT_FALSE(turns.session.ReadyForInput());
    // Another client is served between the turns.
    EXPECT_EQ(client.Send("FREQ?\n"), "1.0E+00\n");
    int rounds = 0;
    while (turns.session.HasWork()) {
        turns.session.Work();
        ++rounds;
    }
    EXPECT_GE(rounds, 100);
    EXPECT_TRUE(turns.session.ReadyForInput());
    std::string expected;
    for (int i = 1; i <= 50; ++i) {
        expected += scpi::FormatNr3(i) + ";";
    }
    EXPECT_EQ(turns.output, expected + "Maker,KORD77PCI,1234,2.0\n");
    EXPECT_TRUE(scpi_test::TakeErrors(status).empty());
}

// The replies of one message are bounded (a 4 MiB line of queries would otherwise
// build a reply four times its size): past the bound the message stops with -430
// and what was made is sent; the next message is whole again.
TEST_F(ScpiSession, TheRepliesOfOneMessageAreBounded) {
    scpi::SessionLimits limits = scpi_test::WholeMessages();
    limits.maxReply = 64;
    Client bounded(instrument, status, limits);
    std::string line;
    for (int i = 0; i < 1000; ++i) {
        line += "FREQ?;";
    }
    const std::string reply = bounded.Send(line + "FREQ 5\n");
    EXPECT_LE(reply.size(), 64u + 16u);
    EXPECT_EQ(reply.substr(0, 8), "1.0E+03;");
    EXPECT_EQ(instrument.frequency, 1000); // FREQ 5 did not run
    const std::vector<scpi::ErrorEntry> errors = scpi_test::TakeErrors(status);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, scpi::error::QueryDeadlocked);
    // One reply of any size is always sent whole.
    instrument.names = {std::string(200, 'n')};
    EXPECT_EQ(bounded.Send("MEM:STAT:CAT?\n").size(), 203u);
    EXPECT_EQ(bounded.Send("FREQ 6;FREQ?\n"), "6.0E+00\n");
    EXPECT_TRUE(scpi_test::TakeErrors(status).empty());
}

TEST_F(ScpiSession, ClientsHaveTheirOwnInputButShareTheStatus) {
    Client other(instrument, status);
    // Interleaved partial lines do not mix.
    client.Send("FRE");
    other.Send("FREQ 2\n");
    EXPECT_EQ(instrument.frequency, 2);
    client.Send("Q 3\n");
    EXPECT_EQ(instrument.frequency, 3);

    // One queue for the instrument: an error of one client is read by the other.
    client.Send("FOO\n");
    EXPECT_EQ(other.Send("SYST:ERR?\n"), "-113,\"Undefined header;FOO\"\n");

    // A client waiting for an operation holds only itself.
    client.Send("OUTP ON;*WAI;FREQ 4\n");
    EXPECT_TRUE(client.session.Waiting());
    EXPECT_EQ(other.Send("FREQ 5;FREQ?\n"), "5.0E+00\n");
    EXPECT_FALSE(other.session.Waiting());
    instrument.busy = false;
    client.session.Resume();
    other.session.Resume(); // the front resumes every session; the idle one ignores it
    EXPECT_EQ(instrument.frequency, 4);
}

TEST_F(ScpiSession, MessageAvailableBitFollowsTheClientsPendingReply) {
    EXPECT_EQ(client.Send("*STB?\n"), "0\n");
    const std::string reply = client.Send("*IDN?;*STB?\n");
    EXPECT_EQ(reply.substr(reply.rfind(';') + 1), "16\n");
}

} // namespace
