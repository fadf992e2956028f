// The simulator's parts without a driver object: its key = value text and
// numbers, the settings and state entries, and the synthesiser's clock rule.

#include "plugins/board-sim/board_config.h"
#include "plugins/board-sim/clock_rules.h"
#include "plugins/board-sim/key_value.h"
#include "plugins/board-sim/run_state.h"
#include "plugins/board-sim/sample_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

using namespace boardsim;

namespace {

TEST(KeyValueTextTest, ReadsEntriesCommentsAndErrors) {
    const KeyValueText text = ParseKeyValueText("# comment\n"
                                                "\n"
                                                "  clock  =  1e6  \r\n"
                                                "name = two words\n"
                                                "clock = 2e6\n"
                                                "no equals\n"
                                                " = value\n"
                                                "empty =\n"
                                                "last = no newline");
    EXPECT_EQ(text.values.at("clock"), "2e6");
    EXPECT_EQ(text.lines.at("clock"), 5);
    EXPECT_EQ(text.values.at("name"), "two words");
    EXPECT_EQ(text.values.at("empty"), "");
    EXPECT_EQ(text.values.at("last"), "no newline");
    ASSERT_EQ(text.errors.size(), 2u);
    EXPECT_EQ(text.errors[0].substr(0, 7), "line 6:");
    EXPECT_EQ(text.errors[1].substr(0, 7), "line 7:");
}

TEST(KeyValueTextTest, IntegersAreDecimalOrHexadecimal) {
    EXPECT_EQ(ParseInteger("768"), 768);
    EXPECT_EQ(ParseInteger(" -12 "), -12);
    EXPECT_EQ(ParseInteger("0x300"), 0x300);
    // ParseInt32 takes hexadecimal up to 32 bits as a bit pattern, so 0x80004005 reads as a
    // negative value, while decimal must fit the signed range.
    EXPECT_EQ(ParseInt32("0x7A5A0020"), 0x7A5A0020);
    EXPECT_EQ(ParseInt32("0x80004005"), static_cast<int32_t>(0x80004005u));
    EXPECT_EQ(ParseInt32("-2147483648"), INT32_MIN);
    for (const char* bad : {"", "0x", "12a", "1.5", "--3", "0x100000000", "99999999999999999999"})
        EXPECT_FALSE(ParseInt32(bad)) << bad;
}

TEST(KeyValueTextTest, NumbersIgnoreTheProcessLocale) {
    // The name is copied into a string because the pointer setlocale returns can be overwritten by
    // the next setlocale call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A locale whose decimal mark is a comma shows that reading and writing numbers do not follow
    // LC_NUMERIC; where it is missing, the test is skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(ParseNumber("6103.515625"), 6103.515625);
    EXPECT_FALSE(ParseNumber("6103,515625"));
    EXPECT_EQ(FormatNumber(6103.515625), "6103.515625");
    // 1e6 is written as 1000000, with no exponent.
    EXPECT_EQ(FormatNumber(1e6), "1000000");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(KeyValueTextTest, NumbersReadBackExactly) {
    // Each value needs every significant digit to come back with the same bits, such as 0.1 or a
    // float widened to double; the extremes test the range.
    for (const double value :
         {0.1, 1e8 / 16384, 10.0 / 8192 * static_cast<double>(0.1f), 79e6 / 64, 1e-300, 3e300})
        EXPECT_EQ(ParseNumber(FormatNumber(value)), value) << FormatNumber(value);
    // Not-a-number, infinity, an overflowing 1e999, trailing text and a comma decimal are all
    // refused.
    for (const char* bad : {"", "nan", "inf", "1e999", "1.5x", "1,5"})
        EXPECT_FALSE(ParseNumber(bad)) << bad;
    // Items may be split by commas, spaces or both, and a trailing comma is allowed; empty text is
    // an empty list rather than a failure, while one bad item fails the whole list.
    EXPECT_EQ(ParseNumberList("1e8, 5e7  2.5e7,"), (std::vector<double>{1e8, 5e7, 2.5e7}));
    EXPECT_EQ(ParseNumberList(""), std::vector<double>{});
    EXPECT_FALSE(ParseNumberList("1, two"));
}

TEST(BoardConfigTest, DriverKeysWinOverPlainKeysWhateverTheOrder) {
    BoardConfig usb = DefaultConfig(BoardKind::Usb);
    BoardConfig pci = DefaultConfig(BoardKind::Pci);
    // The USB-prefixed memory wins although the plain entry comes after it, and the PCI-prefixed
    // bits reach only the PCI board, so USB keeps its default of 14.
    const KeyValueText text = ParseKeyValueText("KORD77USB.memory = 100\n"
                                                "memory = 200\n"
                                                "KORD77PCI.bits = 12\n");
    EXPECT_TRUE(ApplyConfig(usb, text).empty());
    EXPECT_TRUE(ApplyConfig(pci, text).empty());
    EXPECT_EQ(usb.memory, 100);
    EXPECT_EQ(pci.memory, 200);
    EXPECT_EQ(pci.bits, 12);
    EXPECT_EQ(usb.bits, 14);
}

TEST(BoardConfigTest, RefusedEntriesAreNamedAndLeaveTheValue) {
    BoardConfig config = DefaultConfig(BoardKind::Isa);
    // Four entries are refused; the one under a driver name that is not known is reported as an
    // unknown key, and each refused value stays as it was.
    const auto messages =
        ApplyConfig(config, ParseKeyValueText("bits = 7\nversion = 1.2.3\ngains = 1, 0\n"
                                              "KORD77XYZ.memory = 5\n"));
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) {
                                return m.find("unknown key \"KORD77XYZ.memory\"") !=
                                       std::string::npos;
                            }),
              1);
    EXPECT_EQ(config.bits, 14);
    EXPECT_EQ(config.version, (std::array<int32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(config.gains.size(), 4u);
}

TEST(RunStateTest, ReadsEveryKey) {
    RunState state;
    // The driver name is passed so that prefixed entries apply only to it: the ISA OpenBoard entry
    // of 2 applies and the PCI one of 3 is ignored.
    const auto messages = ApplyRunState(state,
                                        ParseKeyValueText("connected = 0\n"
                                                          "power_normal = 0\n"
                                                          "no_answer = 1\n"
                                                          "answering = 1, 0x310\n"
                                                          "fail.StopOutput = -9\n"
                                                          "fail.Control = 0\n"
                                                          "fail.Control.0x7A5A0050 = 4\n"
                                                          "KORD77ISA.fail.OpenBoard = 2\n"
                                                          "KORD77PCI.fail.OpenBoard = 3\n"),
                                        "KORD77ISA");
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(state.connected);
    EXPECT_FALSE(state.powerNormal);
    EXPECT_TRUE(state.noAnswer);
    EXPECT_EQ(state.answering, (std::vector<int32_t>{1, 0x310}));
    EXPECT_EQ(state.Forced(Operation::StopOutput), -9);
    EXPECT_EQ(state.Forced(Operation::OpenBoard), 2);
    // Forced gives no value for an operation without an entry; a Control code with its own entry
    // gets that entry, and any other code gets the general one, here 0 for code 17.
    EXPECT_EQ(state.Forced(Operation::StartOutput), std::nullopt);
    EXPECT_EQ(state.Forced(Operation::Control, 0x7A5A0050), 4);
    EXPECT_EQ(state.Forced(Operation::Control, 17), 0);
}

// The synthesiser rule against a plain search of every s / 2^k.
TEST(ClockRulesTest, SynthesiserClockIsTheNearestOfAll) {
    const SynthesiserRange range;
    for (double wanted = 1.0; wanted < 3e8; wanted *= 1.0173) {
        double best = 0.0;
        // The plain search tries each of the 201 steps from range.low by range.step, divided by
        // every power of two up to range.maxShift.
        for (int k = 0; k <= range.maxShift; ++k)
            for (int i = 0; i <= 200; ++i) {
                const double clock = (range.low + i * range.step) / std::ldexp(1.0, k);
                if (best == 0.0 || std::abs(clock - wanted) < std::abs(best - wanted))
                    best = clock;
            }
        const auto found = NearestSynthesiserClock(range, wanted);
        ASSERT_TRUE(found);
        // Distances are compared rather than clocks, since two clocks can lie equally near the
        // wanted one.
        EXPECT_EQ(std::abs(*found - wanted), std::abs(best - wanted)) << wanted;
    }
    EXPECT_FALSE(NearestSynthesiserClock(range, 0.0));
    EXPECT_FALSE(NearestSynthesiserClock(range, std::nan("")));
}

TEST(ClockRulesTest, TableRulesOnAnUnevenTable) {
    const std::vector<double> table{1000.0, 600.0, 500.0};
    // 550 is 50 from both 600 and 500, and the tie goes to 600, which comes first; 549 is nearer
    // to 500.
    EXPECT_EQ(NearestTableClock(table, 550.0), 600.0) << "a tie goes to the earlier entry";
    EXPECT_EQ(NearestTableClock(table, 549.0), 500.0);
    // AtOrBelow takes the highest clock not above the wanted one; when every clock is higher it
    // gives the lowest, and a negative wanted clock gives none.
    EXPECT_EQ(TableClockAtOrBelow(table, 599.0), 500.0);
    EXPECT_EQ(TableClockAtOrBelow(table, 600.0), 600.0);
    EXPECT_EQ(TableClockAtOrBelow(table, 10.0), 500.0) << "below every clock: the lowest";
    EXPECT_FALSE(NearestTableClock({}, 500.0));
    EXPECT_FALSE(TableClockAtOrBelow(table, -1.0));
}

// The board's reading of each data format, word by word as its README gives it,
// against the decoder: chunks long enough for every path (eight at a time, around
// the caches, split between two threads) and odd lengths and offsets for the rest;
// the words are kept as received and clipped words counted.
TEST(SampleFormatTest, DecoderGivesTheCodesOfEveryWordInEveryFormat) {
    // A fixed seed repeats the same words on every run; 2^22 + 13 words leave an odd tail after
    // any whole chunks of eight.
    std::mt19937 random(77);
    std::vector<int16_t> words((1 << 22) + 13);
    for (int16_t& word : words) {
        word = static_cast<int16_t>(random());
    }
    for (const int32_t bits : {8, 12, 14, 16}) {
        for (const int32_t format : {1, 2, 4, 8}) {
            // Format 2 words mostly inside the range, some beyond it.
            std::vector<int16_t> sent = words;
            if (format == 2) {
                for (std::size_t i = 0; i < sent.size(); ++i) {
                    if (i % 7 != 0) {
                        sent[i] = static_cast<int16_t>(sent[i] >> (16 - bits));
                    }
                }
            }
            std::vector<int16_t> expected;
            int64_t expectedClipped = 0;
            const int32_t lowest = -(1 << (bits - 1));
            const int32_t highest = (1 << (bits - 1)) - 1;
            for (const int16_t word : sent) {
                const int32_t w = word;
                switch (format) {
                // Format 1 is left-aligned two's complement: at 12 bits, 0x7FF0 shifts down by 4
                // to 2047.
                case 1:
                    expected.push_back(static_cast<int16_t>(w >> (16 - bits)));
                    break;
                case 2:
                    // Format 2 words are right-aligned codes; those outside the range are clamped
                    // and counted, which at 12 bits means outside -2048 to 2047.
                    expectedClipped += w < lowest || w > highest ? 1 : 0;
                    expected.push_back(static_cast<int16_t>(std::clamp(w, lowest, highest)));
                    break;
                case 4:
                    // Format 4 is offset binary: the xor flips bit 15 and the sign-extended bits
                    // above it, so word 0 becomes the lowest code and 0x8000 becomes 0.
                    expected.push_back(static_cast<int16_t>((w ^ -0x8000) >> (16 - bits)));
                    break;
                default:
                    // Format 8 packs two unsigned bytes per word, low byte first, each centred on
                    // 128 and scaled to the depth: at 12 bits, byte 0xFF gives 127 × 16 = 2032.
                    expected.push_back(
                        static_cast<int16_t>(((w & 0xFF) - 128) * (1 << (bits - 8))));
                    expected.push_back(
                        static_cast<int16_t>((((w >> 8) & 0xFF) - 128) * (1 << (bits - 8))));
                    break;
                }
            }
            for (const std::size_t from : {std::size_t{0}, std::size_t{3}}) {
                const auto count = static_cast<int32_t>(sent.size() - from);
                // Both outputs are one element longer and filled with 0x55, so a write past the
                // counted end shows in the last element.
                std::vector<int16_t> codes(
                    static_cast<std::size_t>(boardsim::SamplesPerWords(format, count)) + 1, 0x55);
                std::vector<int16_t> copy(static_cast<std::size_t>(count) + 1, 0x55);
                int64_t clipped = 0;
                boardsim::DecodeSamplesInto(format, sent.data() + from, count, bits, codes.data(),
                                            clipped, copy.data());
                // Format 8 gives two codes per word, so skipping 3 words skips 6 expected codes.
                const std::size_t per = format == 8 ? 2 : 1;
                ASSERT_TRUE(std::equal(codes.begin(), codes.end() - 1,
                                       expected.begin() + static_cast<long>(from * per)))
                    << "format " << format << " bits " << bits << " from " << from;
                EXPECT_EQ(codes.back(), 0x55);
                ASSERT_TRUE(std::equal(copy.begin(), copy.end() - 1,
                                       sent.begin() + static_cast<long>(from)));
                EXPECT_EQ(copy.back(), 0x55);
                // expectedClipped counts every word, so it is compared only when decoding starts
                // at the first word.
                if (from == 0) {
                    EXPECT_EQ(clipped, expectedClipped) << "bits " << bits;
                }
            }
        }
    }
}

} // namespace
