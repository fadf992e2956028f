// The exact 16-bit words a loaded file block becomes on the board, for every file
// layout: the words and the data format word of LoadSamples (the play record of the
// simulated board) and the words written to the flash (its flash record). The
// expected words are worked out here from the file's bytes, one small function per
// conversion rule, so that each can be checked against the rules by reading it; the
// conversion code of the program is not used to make them.
//
// Notation of the rules: w = file word (little-endian), s = w as signed 16-bit,
// u = w as unsigned, b = file byte, q(v) = v / 4 toward zero, c = the offset code
// 4 x trunc(8192 x offset / range), range = full scale x gain of the file's stage.
// Limits apply to the full-width sum; every result is stored as 16 bits (or 8).

#include "tests/app/board/generation_rig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

namespace gentest {
namespace {

// ---- Reading the file ----

int32_t Signed(uint16_t w) {
    return static_cast<int16_t>(w);
}

int32_t Unsigned(uint16_t w) {
    return w;
}

int32_t SignedByte(uint8_t b) {
    return static_cast<int8_t>(b);
}

// An unsigned (offset-binary) word as a signed value: u - 0x8000 (always within 16 bits).
int32_t SignedFromUnsigned(uint16_t w) {
    return Unsigned(w) - 0x8000;
}

// An unsigned byte as a signed value: b - 0x80 (always within a signed byte).
int32_t SignedFromUnsignedByte(uint8_t b) {
    return b - 0x80;
}

// q(v): v / 4 rounded toward zero (C++ integer division truncates).
int32_t Quarter(int32_t v) {
    return v / 4;
}

constexpr int32_t kWordLimit = 0x7FFC;
constexpr int32_t kByteLimit = 0x7F00;

int32_t Limited(int32_t v, int32_t limit) {
    return std::clamp(v, -limit, limit);
}

// Words with sync bits: a sum above 0x7FFC becomes (w AND 3) + 0x7FFC, a sum below
// -0x7FFC becomes (w AND 3) - 0x7FFC; the sync bits of the file word are kept.
int32_t SyncLimited(int32_t v, uint16_t w) {
    const int32_t sync = w & 3;
    if (v > kWordLimit) {
        return sync + kWordLimit;
    }
    if (v < -kWordLimit) {
        return sync - kWordLimit;
    }
    return v;
}

// The high byte of a 16-bit value (arithmetic: -1 gives -1), turned to offset binary.
int32_t HighByteOffsetBinary(int32_t v) {
    return (v >> 8) + 0x80;
}

// ---- Output (LoadSamples), offset exactly 0 ----

// 16-bit, NullBits off, NonSigned off: format 1, s (sync bits kept).
int32_t OutSigned(uint16_t w) {
    return Signed(w);
}

// 16-bit, NullBits off, NonSigned on: format 4, u unchanged.
int32_t OutUnsigned(uint16_t w) {
    return Unsigned(w);
}

// 16-bit, NullBits on, NonSigned off: format 2, q(s).
int32_t OutSignedNullBits(uint16_t w) {
    return Quarter(Signed(w));
}

// 16-bit, NullBits on, NonSigned on: format 2, q(u - 0x8000). The board takes
// right-justified codes only as signed words, so unsigned words are made signed
// before their two unused bits are dropped.
int32_t OutUnsignedNullBits(uint16_t w) {
    return Quarter(SignedFromUnsigned(w));
}

// 8-bit, NonSigned off: format 8, offset-binary bytes: b - 0x80.
int32_t OutSignedByte(uint8_t b) {
    return b - 0x80;
}

// 8-bit, NonSigned on: format 8, b unchanged.
int32_t OutUnsignedByte(uint8_t b) {
    return b;
}

// ---- Output with an offset (any offset but exactly 0, also one whose c is 0) ----

// 16-bit, NullBits on, NonSigned off: format 2, q(clamp(s + c, +-0x7FFC)).
int32_t OutSignedNullBitsOffset(uint16_t w, int32_t c) {
    return Quarter(Limited(Signed(w) + c, kWordLimit));
}

// 16-bit, NullBits off, NonSigned off: format 1, s + c limited keeping the sync bits.
int32_t OutSignedOffset(uint16_t w, int32_t c) {
    return SyncLimited(Signed(w) + c, w);
}

// 16-bit, NullBits on, NonSigned on: format 2 (signed, as without offset),
// q(clamp((u - 0x8000) + c, +-0x7FFC)).
int32_t OutUnsignedNullBitsOffset(uint16_t w, int32_t c) {
    return Quarter(Limited(SignedFromUnsigned(w) + c, kWordLimit));
}

// 16-bit, NullBits off, NonSigned on: format 4, v = (u - 0x8000) + c limited keeping
// the sync bits of u, then back to offset binary: v - 0x8000 (stored as 16 bits).
int32_t OutUnsignedOffset(uint16_t w, int32_t c) {
    return SyncLimited(SignedFromUnsigned(w) + c, w) - 0x8000;
}

// 8-bit, NonSigned off: format 8, w = b(signed) x 256 + c, clamp +-0x7F00; the high
// byte of w + 0x80.
int32_t OutSignedByteOffset(uint8_t b, int32_t c) {
    return HighByteOffsetBinary(Limited(SignedByte(b) * 256 + c, kByteLimit));
}

// 8-bit, NonSigned on: format 8, as above from (b - 0x80) x 256: the board takes
// offset-binary bytes, as without offset.
int32_t OutUnsignedByteOffset(uint8_t b, int32_t c) {
    return HighByteOffsetBinary(Limited(SignedFromUnsignedByte(b) * 256 + c, kByteLimit));
}

// ---- Flash ----
// The flash has no format word: every layout is written as signed left-justified
// words (as format 1), the form the board plays its flash in. 8-bit data give one
// word per byte, so a block gives its first 250 words (500 flash samples).

// 16-bit, NonSigned off, NullBits either, offset 0: s, sync bits kept.
int32_t FlashSigned(uint16_t w) {
    return Signed(w);
}

// 16-bit, NonSigned on, NullBits either, offset 0: u - 0x8000, made signed.
int32_t FlashUnsigned(uint16_t w) {
    return SignedFromUnsigned(w);
}

// 8-bit, offset 0: b(signed) x 256, or (b - 0x80) x 256 for unsigned bytes.
int32_t FlashByte(uint8_t b, bool nonSigned) {
    return (nonSigned ? SignedFromUnsignedByte(b) : SignedByte(b)) * 256;
}

// 16-bit, NullBits on, with an offset: v = clamp(s' + c, +-0x7FFC), s' = s or
// u - 0x8000; v AND NOT 3: the two unused bits cleared, the sign kept.
int32_t FlashNullBitsOffset(uint16_t w, bool nonSigned, int32_t c) {
    const int32_t value = nonSigned ? SignedFromUnsigned(w) : Signed(w);
    return Limited(value + c, kWordLimit) & ~3;
}

// 16-bit, NullBits off, with an offset: s' + c limited keeping the sync bits; signed
// also for unsigned data.
int32_t FlashSyncOffset(uint16_t w, bool nonSigned, int32_t c) {
    const int32_t value = nonSigned ? SignedFromUnsigned(w) : Signed(w);
    return SyncLimited(value + c, w);
}

// 8-bit, with an offset: clamp(byte value x 256 + c, +-0x7F00).
int32_t FlashByteOffset(uint8_t b, bool nonSigned, int32_t c) {
    return Limited(FlashByte(b, nonSigned) + c, kByteLimit);
}

// ---- The expected blocks ----

struct Layout {
    const char* name;
    bool data16;
    bool nonSigned;
    bool nullBits;
    int32_t format; // the data format word of LoadSamples
};

// Stored as 16 bits, wrapping.
int16_t Word(int32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

uint16_t FileWord(const std::vector<uint8_t>& file, size_t index) {
    return static_cast<uint16_t>(file[2 * index] | (file[2 * index + 1] << 8));
}

int32_t OutputWord(const Layout& layout, bool offsetZero, int32_t c, uint16_t w) {
    if (offsetZero) {
        if (layout.nullBits) {
            return layout.nonSigned ? OutUnsignedNullBits(w) : OutSignedNullBits(w);
        }
        return layout.nonSigned ? OutUnsigned(w) : OutSigned(w);
    }
    if (layout.nullBits) {
        return layout.nonSigned ? OutUnsignedNullBitsOffset(w, c) : OutSignedNullBitsOffset(w, c);
    }
    return layout.nonSigned ? OutUnsignedOffset(w, c) : OutSignedOffset(w, c);
}

int32_t OutputByte(const Layout& layout, bool offsetZero, int32_t c, uint8_t b) {
    if (offsetZero) {
        return layout.nonSigned ? OutUnsignedByte(b) : OutSignedByte(b);
    }
    return layout.nonSigned ? OutUnsignedByteOffset(b, c) : OutSignedByteOffset(b, c);
}

// The words of LoadSamples for `count` file words from `start`: one word per file
// word; for 8-bit data the two converted bytes of a file word in one word, the
// first byte low.
std::vector<int16_t> ExpectedOutput(const std::vector<uint8_t>& file, size_t start, size_t count,
                                    const Layout& layout, bool offsetZero, int32_t c) {
    std::vector<int16_t> words;
    for (size_t i = start; i < start + count; ++i) {
        if (layout.data16) {
            words.push_back(Word(OutputWord(layout, offsetZero, c, FileWord(file, i))));
        } else {
            const int32_t low = OutputByte(layout, offsetZero, c, file[2 * i]) & 0xFF;
            const int32_t high = OutputByte(layout, offsetZero, c, file[2 * i + 1]) & 0xFF;
            words.push_back(Word(low | (high << 8)));
        }
    }
    return words;
}

// The flash words for `count` file words from `start`: one per file word, or one per
// byte of 8-bit data.
std::vector<int16_t> ExpectedFlash(const std::vector<uint8_t>& file, size_t start, size_t count,
                                   const Layout& layout, bool offsetZero, int32_t c) {
    std::vector<int16_t> words;
    for (size_t i = start; i < start + count; ++i) {
        if (layout.data16) {
            const uint16_t w = FileWord(file, i);
            int32_t v = 0;
            if (offsetZero) {
                v = layout.nonSigned ? FlashUnsigned(w) : FlashSigned(w);
            } else if (layout.nullBits) {
                v = FlashNullBitsOffset(w, layout.nonSigned, c);
            } else {
                v = FlashSyncOffset(w, layout.nonSigned, c);
            }
            words.push_back(Word(v));
        } else {
            for (const uint8_t b : {file[2 * i], file[2 * i + 1]}) {
                words.push_back(Word(offsetZero ? FlashByte(b, layout.nonSigned)
                                                : FlashByteOffset(b, layout.nonSigned, c)));
            }
        }
    }
    return words;
}

// Lists the words that differ, in hex.
testing::AssertionResult SameWords(const std::vector<int16_t>& actual,
                                   const std::vector<int16_t>& expected) {
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    auto result = testing::AssertionFailure();
    result << actual.size() << " words, expected " << expected.size() << ":";
    char text[64];
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i]) {
            std::snprintf(text, sizeof text, " [%zu] 0x%04X not 0x%04X", i,
                          static_cast<unsigned>(static_cast<uint16_t>(actual[i])),
                          static_cast<unsigned>(static_cast<uint16_t>(expected[i])));
            result << text;
        }
    }
    return result;
}

// ---- The cases ----

const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts{
        {"Signed16", true, false, false, 1},
        {"Unsigned16", true, true, false, 4},
        {"Signed16NullBits", true, false, true, 2},
        {"Unsigned16NullBits", true, true, true, 2},
        {"Signed8", false, false, false, 8},
        {"Unsigned8", false, true, false, 8},
        // NullBits concerns 16-bit data only.
        {"Signed8NullBits", false, false, true, 8},
    };
    return layouts;
}

struct Offset {
    const char* name;
    double volts;
    double amplitude; // with the offset, selects the file's attenuator stage
    int32_t stage;
    int32_t code; // 4 x trunc(8192 x volts / (5 V x gain[stage])), 5 V full scale at 50 ohm
};

const std::vector<Offset>& Offsets() {
    static const std::vector<Offset> offsets{
        {"Zero", 0.0, 4.0, 0, 0},
        // Below one step: c is 0, but the offset rules (with their limits) apply.
        {"Tiny", 1e-4, 4.0, 0, 0},
        // Stage 1 (gain 0.1, range 0.5 V): 8192 x 0.15 / 0.5 = 2457.6.
        {"PositiveAttenuated", 0.15, 0.3, 1, 4 * 2457},
        // 8192 x -4.1 / 5 = -6717.44: the lowest samples reach the limit.
        {"NegativeLimited", -4.1, 0.5, 0, 4 * -6717},
    };
    return offsets;
}

// Two words before the block and one after it, so that a block taken from the
// wrong place shows; the block holds both sync-bit patterns, the extremes and their
// neighbours, and as 8-bit data the bytes 0x00, 0x01, 0x03, 0x12, 0x35, 0x7F, 0x80,
// 0xFE and 0xFF.
constexpr size_t kBlockStart = 2;
constexpr size_t kBlockSize = 8;

std::vector<uint8_t> SmallFile() {
    return Bytes({0x5555, static_cast<int16_t>(0xAAAA), 0x0000, 0x0001, 0x0003, 0x7FFF,
                  static_cast<int16_t>(0x8000), static_cast<int16_t>(0x8003), 0x1235,
                  static_cast<int16_t>(0xFFFE), 0x2222});
}

// The file loaded with its layout and the offset; returns the offset code that the
// model's state gives (full scale and the gain of the file's stage).
int32_t Load(Rig& rig, const Layout& layout, const Offset& offset, const std::vector<uint8_t>& file,
             size_t start, size_t size) {
    rig.settings.data16 = layout.data16;
    rig.settings.nonSigned = layout.nonSigned;
    rig.settings.nullBits = layout.nullBits;
    rig.model.SetAdditional(kind::Offset, offset.volts);
    rig.LoadFile(file, static_cast<int32_t>(start), static_cast<int32_t>(size), 1e6,
                 offset.amplitude);
    const SignalParameters& p = rig.model.Params();
    EXPECT_EQ(p.blockStart, static_cast<int32_t>(start));
    EXPECT_EQ(p.blockSize, static_cast<int32_t>(size));
    EXPECT_EQ(rig.model.Offset(), offset.volts);
    EXPECT_EQ(p.fileAttenuator, offset.stage);
    const double range = rig.model.FullScale() * rig.model.Scale().Gain(p.fileAttenuator);
    return 4 * static_cast<int32_t>(std::trunc(8192.0 * rig.model.Offset() / range));
}

void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

void PrintTo(const Offset& offset, std::ostream* out) {
    *out << offset.name << " (" << offset.volts << " V, code " << offset.code << ")";
}

using WordsCase = std::tuple<Layout, Offset>;

class FileWords : public testing::TestWithParam<WordsCase> {};

TEST_P(FileWords, LoadSamplesGetsTheConvertedWordsInTheirFormat) {
    const auto& [layout, offset] = GetParam();
    Rig rig;
    const std::vector<uint8_t> file = SmallFile();
    const int32_t c = Load(rig, layout, offset, file, kBlockStart, kBlockSize);
    ASSERT_EQ(c, offset.code);

    rig.control->StartStop();
    ASSERT_TRUE(rig.FinishTransfer());
    ASSERT_EQ(rig.dialogs.ShownCount(), 0u) << rig.Shown().front();
    const auto loads = rig.Calls("LoadSamples");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].Arg("format"), std::to_string(layout.format));
    EXPECT_EQ(loads[0].Arg("count"), std::to_string(kBlockSize));
    const auto read = rig.Latest();
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(read.record->dataFormat, layout.format);
    EXPECT_TRUE(SameWords(read.record->words, ExpectedOutput(file, kBlockStart, kBlockSize, layout,
                                                             offset.volts == 0, offset.code)));
}

TEST_P(FileWords, FlashGetsSignedLeftJustifiedWords) {
    const auto& [layout, offset] = GetParam();
    Rig rig(Driver("KORD77USB"));
    const std::vector<uint8_t> file = SmallFile();
    const int32_t c = Load(rig, layout, offset, file, kBlockStart, kBlockSize);
    ASSERT_EQ(c, offset.code);
    rig.dialogs.ScriptAnswer(params::DialogAnswer::Yes);

    rig.flash->Write();
    ASSERT_EQ(rig.dialogs.ShownCount(), 2u);
    EXPECT_EQ(rig.dialogs.Shown()[1].text, "Write succesful.");
    const auto read = boardsim::ReadFlashRecord(rig.SimFolder());
    ASSERT_TRUE(read.record) << read.error;
    const std::vector<int16_t> expected =
        ExpectedFlash(file, kBlockStart, kBlockSize, layout, offset.volts == 0, offset.code);
    EXPECT_EQ(rig.flash->LastImage().count, static_cast<int32_t>(expected.size()));
    EXPECT_TRUE(SameWords(read.record->words, expected));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FileWords,
                         testing::Combine(testing::ValuesIn(Layouts()),
                                          testing::ValuesIn(Offsets())),
                         [](const testing::TestParamInfo<WordsCase>& words) {
                             return std::string(std::get<0>(words.param).name) + "_" +
                                    std::get<1>(words.param).name;
                         });

// Words spread over the whole 16-bit range in a scrambled order, every sync-bit
// pattern among them.
std::vector<int16_t> SpreadWords(size_t count) {
    std::vector<int16_t> words(count);
    for (size_t i = 0; i < count; ++i) {
        words[i] = static_cast<int16_t>(static_cast<uint16_t>((i * 0x9E37 + 0x1234) & 0xFFFF));
    }
    return words;
}

// Long blocks: the flash takes at most 500 samples, the first 500 words of 16-bit
// data or the first 250 words (500 bytes) of 8-bit data, from the block's start.
struct LongCase {
    const char* name;
    Layout layout;
    Offset offset;
    size_t blockSize;
    size_t fileWords; // file words written
};

class FlashLongBlock : public testing::TestWithParam<LongCase> {};

TEST_P(FlashLongBlock, WritesThe500SamplesFromTheBlockStart) {
    const LongCase& l = GetParam();
    Rig rig(Driver("KORD77USB"));
    const std::vector<uint8_t> file = Bytes(SpreadWords(3000));
    const size_t start = 100;
    ASSERT_EQ(Load(rig, l.layout, l.offset, file, start, l.blockSize), l.offset.code);
    rig.dialogs.ScriptAnswer(params::DialogAnswer::Yes);

    rig.flash->Write();
    ASSERT_EQ(rig.dialogs.ShownCount(), 2u);
    EXPECT_EQ(rig.dialogs.Shown()[1].text, "Write succesful.");
    const auto read = boardsim::ReadFlashRecord(rig.SimFolder());
    ASSERT_TRUE(read.record) << read.error;
    ASSERT_EQ(read.record->words.size(), 500u);
    EXPECT_TRUE(SameWords(read.record->words, ExpectedFlash(file, start, l.fileWords, l.layout,
                                                            l.offset.volts == 0, l.offset.code)));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, FlashLongBlock,
    testing::Values(LongCase{"Signed16Block2000", Layouts()[0], Offsets()[3], 2000, 500},
                    LongCase{"Unsigned16NullBitsBlock2000", Layouts()[3], Offsets()[2], 2000, 500},
                    LongCase{"Unsigned16Block2000", Layouts()[1], Offsets()[0], 2000, 500},
                    LongCase{"Signed8Block400", Layouts()[4], Offsets()[3], 400, 250},
                    LongCase{"Unsigned8Block400", Layouts()[5], Offsets()[0], 400, 250}),
    [](const testing::TestParamInfo<LongCase>& block) { return std::string(block.param.name); });

} // namespace
} // namespace gentest
