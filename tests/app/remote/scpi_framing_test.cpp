// Input framing: messages end at line feeds but not inside definite-length blocks;
// strings and blocks keep ";" and "#"; the result does not depend on how the bytes
// are split; oversized lines and blocks are refused without being stored.

#include "app/remote/scpi/framer.h"
#include "tests/app/remote/scpi_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using scpi::Framed;
using scpi::Framer;
using scpi::FramerLimits;

// What the framer hands out, as text: messages as they are, refusals as "!code".
struct Framing {
    std::vector<std::string> items;
    std::size_t maxBuffered = 0;
};

void FeedInto(Framer& framer, std::string_view bytes, Framing& framing) {
    while (!bytes.empty()) {
        std::optional<Framed> framed;
        bytes.remove_prefix(framer.Feed(bytes, framed));
        framing.maxBuffered = std::max(framing.maxBuffered, framer.BufferedBytes());
        if (framed) {
            framing.items.push_back(framed->error.code != 0
                                        ? "!" + std::to_string(framed->error.code)
                                        : framed->message);
        }
    }
}

// Feeds `bytes` in pieces cut at the given lengths (the last piece takes the rest).
Framing FeedPieces(std::string_view bytes, const std::vector<std::size_t>& cuts,
                   FramerLimits limits = {}) {
    Framer framer(limits);
    Framing framing;
    std::size_t at = 0;
    for (const std::size_t length : cuts) {
        const std::size_t take = std::min(length, bytes.size() - at);
        FeedInto(framer, bytes.substr(at, take), framing);
        at += take;
    }
    FeedInto(framer, bytes.substr(at), framing);
    return framing;
}

std::vector<std::size_t> ByteByByte(std::size_t size) {
    return std::vector<std::size_t>(size, 1);
}

std::vector<std::size_t> RandomCuts(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::size_t> cuts;
    for (std::size_t total = 0; total < size;) {
        const std::size_t piece = 1 + random() % 13;
        cuts.push_back(piece);
        total += piece;
    }
    return cuts;
}

// A transcript with every framing case, and the messages it must give.
const std::string kTranscript = std::string("FREQ 1E3\r\n") +
                                "DATA:DAC #210ab\ncd;e\"f#\n" + // LF, ";", quote, "#" in a block
                                "MEM:STAT:SAVE \"a;b#1\n\";*IDN?\n" + // LF ends an open string
                                "X 'it''s;#9'\n" +                    // doubled quote
                                "\n" +                                // empty message
                                "DATA #0raw;\"bytes\r\n" +            // indefinite block
                                "DATA:DAC #14\r\n\r\n\n" +            // CR LF inside a block
                                "#H1F;#3ab\n" +                       // not blocks
                                "*RST;*CLS\n";
const std::vector<std::string> kMessages = {
    "FREQ 1E3", "DATA:DAC #210ab\ncd;e\"f#", "MEM:STAT:SAVE \"a;b#1", "\";*IDN?",  "X 'it''s;#9'",
    "",         "DATA #0raw;\"bytes",        "DATA:DAC #14\r\n\r\n",  "#H1F;#3ab", "*RST;*CLS",
};

TEST(ScpiFraming, TranscriptGivesTheSameMessagesHoweverItIsSplit) {
    EXPECT_EQ(FeedPieces(kTranscript, {}).items, kMessages);
    EXPECT_EQ(FeedPieces(kTranscript, ByteByByte(kTranscript.size())).items, kMessages);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        EXPECT_EQ(FeedPieces(kTranscript, RandomCuts(kTranscript.size(), seed)).items, kMessages)
            << "seed " << seed;
    }
}

TEST(ScpiFraming, BlockHeaderPromisingMoreWaitsForTheRest) {
    Framer framer;
    Framing framing;
    FeedInto(framer, "DATA:DAC #41000", framing);
    FeedInto(framer, std::string(999, '\n'), framing); // line feeds are block bytes
    EXPECT_TRUE(framing.items.empty());
    FeedInto(framer, "\n\n", framing); // the last block byte, then the terminator
    ASSERT_EQ(framing.items.size(), 1u);
    EXPECT_EQ(framing.items[0], "DATA:DAC #41000" + std::string(1000, '\n'));
}

// An upload of a board memory, as the network hands it over, with commands after
// the block: the message comes out whole, and the framer never holds more than the
// block and a little text (the text after the block must not make it copy the
// block into a buffer twice as large).
TEST(ScpiFraming, LargeBlockWithTextAfterItIsHeldOnce) {
    std::string block(12 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>(i * 131 % 251);
    }
    const std::string header = "DATA:DAC #8" + std::to_string(block.size());
    const std::string message = header + block + ";:OUTP ON;*OPC?";
    Framer framer(FramerLimits{});
    Framing framing;
    // The block in the pieces a socket gives, then the text as it trickles in.
    const std::string_view upToText(message.data(), header.size() + block.size());
    for (std::size_t at = 0; at < upToText.size(); at += 65536) {
        FeedInto(framer, upToText.substr(at, 65536), framing);
    }
    for (const char c : message.substr(upToText.size()) + "\n") {
        FeedInto(framer, std::string_view(&c, 1), framing);
    }
    ASSERT_EQ(framing.items.size(), 1u);
    EXPECT_TRUE(framing.items[0] == message);
    EXPECT_LE(framing.maxBuffered, message.size() + 4096);
}

TEST(ScpiFraming, HundredMebibyteLineIsRefusedWithoutBeingStored) {
    const FramerLimits limits{64 * 1024, 1024 * 1024};
    Framer framer(limits);
    Framing framing;
    const std::string chunk(1 << 20, 'A');
    for (int i = 0; i < 100; ++i) {
        FeedInto(framer, chunk, framing);
    }
    FeedInto(framer, "\nFREQ 1\n", framing);
    EXPECT_EQ(framing.items, (std::vector<std::string>{"!-363", "FREQ 1"}));
    EXPECT_LE(framing.maxBuffered, 2 * limits.maxLine);
}

TEST(ScpiFraming, OversizedBlockIsSkippedByItsLengthAndRefused) {
    const FramerLimits limits{1024, 1000};
    // The block's bytes hold line feeds and a whole command: they must be skipped,
    // not read as messages; the rest of that message goes too.
    std::string block(2000, '\n');
    block.replace(100, 7, "*RST;\n\n");
    const std::string bytes = "DATA:DAC #42000" + block + ";*IDN?\nFREQ 1\n";
    for (const auto& cuts : {std::vector<std::size_t>{}, ByteByByte(bytes.size())}) {
        const Framing framing = FeedPieces(bytes, cuts, limits);
        EXPECT_EQ(framing.items, (std::vector<std::string>{"!-223", "FREQ 1"}));
        EXPECT_LE(framing.maxBuffered, 2 * limits.maxLine);
    }
}

TEST(ScpiFraming, BlocksOfOneMessageShareTheBlockLimit) {
    const FramerLimits limits{1024, 1000};
    const std::string bytes = "A #3600" + std::string(600, 'x') + ",#3600" + std::string(600, 'y') +
                              "\nB #3600" + std::string(600, 'z') + "\n";
    const Framing framing = FeedPieces(bytes, {}, limits);
    ASSERT_EQ(framing.items.size(), 2u);
    EXPECT_EQ(framing.items[0], "!-223");
    EXPECT_EQ(framing.items[1], "B #3600" + std::string(600, 'z'));
}

TEST(ScpiFraming, OversizedIndefiniteBlockIsRefused) {
    const FramerLimits limits{1024, 1000};
    const std::string bytes = "DATA #0" + std::string(5000, 'x') + "\nFREQ 1\n";
    const Framing framing = FeedPieces(bytes, RandomCuts(bytes.size(), 7), limits);
    EXPECT_EQ(framing.items, (std::vector<std::string>{"!-223", "FREQ 1"}));
    EXPECT_LE(framing.maxBuffered, 2 * limits.maxLine);
}

// The whole interpreter on a transcript: byte by byte and in random pieces it
// executes the same commands and answers the same, with the same error queue.
TEST(ScpiFraming, SessionResultDoesNotDependOnTheSplit) {
    const std::string transcript = std::string("*CLS;FREQ 1.5 KHZ;:FREQ?\r\n") + "DATA:DAC #18" +
                                   std::string("\x01\x00\n\x00;\x00\"\x00", 8) + ";:FUNC?\n" +
                                   "FOO;FREQ 3\n" + "VOLT 9;VOLT?;SYST:ERR?\n" +
                                   "MEM:STAT:CAT?;*IDN?\n" + "SYST:ERR?;:SYST:ERR?\n";
    struct Result {
        std::string output;
        std::vector<scpi::CommandId> ids;
        std::vector<scpi::ErrorEntry> errors;
    };
    const auto run = [&](const std::vector<std::size_t>& cuts) {
        scpi_test::FakeInstrument instrument;
        instrument.names = {"one", "two"};
        scpi::Status status;
        scpi_test::Client client(instrument, status);
        std::size_t at = 0;
        for (const std::size_t length : cuts) {
            client.session.Receive(std::string_view(transcript).substr(at, length));
            at += length;
        }
        client.session.Receive(
            std::string_view(transcript).substr(std::min(at, transcript.size())));
        return Result{client.output, instrument.Ids(), scpi_test::TakeErrors(status)};
    };
    const Result whole = run({});
    EXPECT_EQ(whole.output, "1.5E+03\n"
                            "SIN\n"
                            "5.0E+00;-113,\"Undefined header;FOO\"\n"
                            "\"one\",\"two\";Maker,KORD77PCI,1234,2.0\n"
                            "-222,\"Data out of range;amplitude clamped to 5.00000 V\";0,\"No "
                            "error\"\n");
    EXPECT_TRUE(whole.errors.empty());
    for (const auto& cuts : {ByteByByte(transcript.size()), RandomCuts(transcript.size(), 3),
                             RandomCuts(transcript.size(), 4)}) {
        const Result split = run(cuts);
        EXPECT_EQ(split.output, whole.output);
        EXPECT_EQ(split.ids, whole.ids);
        EXPECT_EQ(split.errors, whole.errors);
    }
}

TEST(ScpiFraming, SessionHoldsItsInputWithinTheLimits) {
    scpi_test::FakeInstrument instrument;
    scpi::Status status;
    scpi::SessionLimits limits;
    limits.maxLine = 64 * 1024;
    limits.maxBlock = 256 * 1024;
    scpi_test::Client client(instrument, status, limits);
    const std::string chunk(1 << 20, 'F');
    std::size_t maxBuffered = 0;
    for (int i = 0; i < 100; ++i) {
        client.session.Receive(chunk);
        maxBuffered = std::max(maxBuffered, client.session.BufferedBytes());
    }
    client.session.Receive("\n*IDN?\n");
    EXPECT_LE(maxBuffered, 2 * limits.maxLine);
    EXPECT_EQ(client.output, "Maker,KORD77PCI,1234,2.0\n");
    ASSERT_EQ(status.ErrorCount(), 1u);
    EXPECT_EQ(status.Pop().code, scpi::error::InputBufferOverrun);
}

TEST(ScpiFraming, ClientLeavingInTheMiddleOfABlockAppliesNothing) {
    scpi_test::FakeInstrument instrument;
    scpi::Status status;
    {
        scpi_test::Client client(instrument, status);
        client.session.Receive("FREQ 5;DATA:DAC #42000");
        client.session.Receive(std::string(100, '\0'));
    }
    EXPECT_TRUE(instrument.executed.empty());
    EXPECT_EQ(status.ErrorCount(), 0u);
}

} // namespace
