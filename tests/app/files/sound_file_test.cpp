// One channel of a sound file as the words of a data block: 16-bit WAV, FLAC and
// AIFF keep the 14 high bits of each sample (rounded), a float WAV maps -1 .. 1 onto
// the code range and limits what lies beyond, a stereo file gives the chosen
// channel, the rate is the file's, a corrupt file is refused with libsndfile's
// reason, and a long file is cut at the limit with its length told.

#include "app/files/sound_file.h"
#include "tests/app/files/sound_maker.h"
#include "tests/app/params/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace {

using soundtest::ExpectedWord;

// Samples where the rounding and the ends of the range show.
const std::vector<int16_t> kEdgeSamples = {-32768, -32767, -6, -5,   -2,    0,     1,
                                           2,      5,      6,  1000, 32764, 32766, 32767};

struct IntegerCase {
    const char* name;
    const char* file;
    int format;
};

class IntegerSoundFile : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerSoundFile, KeepsTheFourteenHighBitsOfEverySample) {
    TempFolder folder;
    const std::string path = folder.File(GetParam().file);
    ASSERT_TRUE(soundtest::WriteShorts(path, GetParam().format, 44100, 1, kEdgeSamples));

    const SoundRead read = ReadSoundFile(path, 1);
    ASSERT_TRUE(read.Read()) << read.error;
    EXPECT_EQ(read.channels, 1);
    EXPECT_EQ(read.sampleRate, 44100);
    EXPECT_EQ(read.fileFrames, static_cast<int64_t>(kEdgeSamples.size()));
    EXPECT_EQ(read.limited, 0);
    ASSERT_EQ(read.words.size(), kEdgeSamples.size());
    for (std::size_t i = 0; i < kEdgeSamples.size(); ++i) {
        EXPECT_EQ(read.words[i], ExpectedWord(kEdgeSamples[i])) << "sample " << kEdgeSamples[i];
        EXPECT_EQ(read.words[i] & 3, 0) << "the synchronisation bits are clear";
    }
    // The ends of the file's range are the ends of the code range.
    EXPECT_EQ(read.words.front(), -32768);
    EXPECT_EQ(read.words.back(), 8191 * 4);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, IntegerSoundFile,
    ::testing::Values(IntegerCase{"Wav16", "pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                      IntegerCase{"Flac16", "pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                      IntegerCase{"Aiff16", "pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}),
    [](const auto& c) { return std::string(c.param.name); });

// 16-bit files are read as they are stored, not as normalised doubles: every value
// must give the word of its normalised value x = s / 32768, in every channel.
TEST(SoundFile, EverySixteenBitValueGivesTheWordOfItsNormalisedValue) {
    TempFolder folder;
    const std::string path = folder.File("all.wav");
    std::vector<int16_t> frames; // channel 1 rises through every value, channel 2 falls
    for (int32_t s = -32768; s <= 32767; ++s) {
        frames.push_back(static_cast<int16_t>(s));
        frames.push_back(static_cast<int16_t>(-1 - s));
    }
    ASSERT_TRUE(soundtest::WriteShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, frames));
    for (const int channel : {1, 2}) {
        const SoundRead read = ReadSoundFile(path, channel, 1 << 20);
        ASSERT_TRUE(read.Read()) << read.error;
        ASSERT_EQ(read.words.size(), 65536u);
        EXPECT_EQ(read.limited, 0);
        for (std::size_t i = 0; i < read.words.size(); ++i) {
            const int16_t sample = frames[i * 2 + static_cast<std::size_t>(channel - 1)];
            bool limited = false;
            ASSERT_EQ(read.words[i], SoundWord(sample / 32768.0, limited)) << "sample " << sample;
        }
    }
}

// The conversion of 16-bit samples, on the widest vectors and on the portable path,
// over every value and lengths that leave every kind of tail.
TEST(SoundFile, SixteenBitWordsAreTheSameOnEveryPath) {
    std::vector<int16_t> every;
    for (int32_t s = -32768; s <= 32767; ++s) {
        every.push_back(static_cast<int16_t>(s));
    }
    std::vector<int16_t> expected;
    for (const int16_t s : every) {
        bool limited = false;
        expected.push_back(SoundWord(s / 32768.0, limited));
    }
    for (const bool portable : {false, true}) {
        for (const std::size_t length : {every.size(), every.size() - 1, std::size_t{23}}) {
            std::vector<int16_t> words(every.end() - static_cast<long>(length), every.end());
            SixteenBitWords(words.data(), words.size(), portable);
            EXPECT_TRUE(
                std::equal(words.begin(), words.end(), expected.end() - static_cast<long>(length)))
                << "portable " << portable << " length " << length;
        }
    }
}

TEST(SoundFile, FloatSamplesMapOntoTheCodeRangeAndWhatLiesBeyondIsLimited) {
    TempFolder folder;
    const std::string path = folder.File("float.wav");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> samples = {-1.0f, -0.5f, 0.0f,  0.25f, 0.5f,
                                        1.0f,  1.5f,  -2.0f, nan,   0.00006103515625f};
    ASSERT_TRUE(soundtest::WriteFloats(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 1, samples));

    const SoundRead read = ReadSoundFile(path, 1);
    ASSERT_TRUE(read.Read()) << read.error;
    EXPECT_EQ(read.sampleRate, 8000);
    const std::vector<int16_t> expected = {-32768, -16384, 0,      8192, 16384,
                                           32764,  32764,  -32768, 0,    4};
    EXPECT_EQ(read.words, expected);
    EXPECT_EQ(read.limited, 3) << "1.5, -2 and the NaN";
}

TEST(SoundFile, TheChosenChannelOfAStereoFile) {
    TempFolder folder;
    const std::string path = folder.File("stereo.wav");
    // Left a rising ramp, right a falling one.
    std::vector<int16_t> frames;
    for (int i = 0; i < 100; ++i) {
        frames.push_back(static_cast<int16_t>(i * 300));
        frames.push_back(static_cast<int16_t>(-i * 200));
    }
    ASSERT_TRUE(soundtest::WriteShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, frames));

    for (const int channel : {1, 2}) {
        const SoundRead read = ReadSoundFile(path, channel);
        ASSERT_TRUE(read.Read()) << read.error;
        EXPECT_EQ(read.channels, 2);
        ASSERT_EQ(read.words.size(), 100u);
        for (std::size_t i = 0; i < read.words.size(); ++i) {
            ASSERT_EQ(read.words[i],
                      ExpectedWord(frames[i * 2 + static_cast<std::size_t>(channel - 1)]))
                << "channel " << channel << " frame " << i;
        }
    }
    for (const int missing : {0, 3}) {
        const SoundRead read = ReadSoundFile(path, missing);
        EXPECT_FALSE(read.Read());
        EXPECT_TRUE(read.noSuchChannel) << "channel " << missing;
        EXPECT_EQ(read.channels, 2);
        EXPECT_TRUE(read.words.empty());
    }
}

TEST(SoundFile, ACorruptFileIsRefusedWithLibsndfilesReason) {
    TempFolder folder;
    struct Corrupt {
        const char* name;
        std::string bytes;
    };
    // A WAV header that breaks off, and text under a sound file's name.
    const std::vector<Corrupt> files = {
        {"cut.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00", 22)},
        {"text.flac", "time,volts\n0,1\n"},
        {"empty.aiff", ""},
    };
    for (const Corrupt& corrupt : files) {
        const std::string path = folder.File(corrupt.name);
        std::ofstream(path, std::ios::binary) << corrupt.bytes;
        const std::string reason = soundtest::OpenFailure(path);
        ASSERT_FALSE(reason.empty()) << corrupt.name << " opened";
        const SoundRead read = ReadSoundFile(path, 1);
        EXPECT_FALSE(read.Read()) << corrupt.name;
        EXPECT_EQ(read.error, reason) << corrupt.name;
        EXPECT_TRUE(read.words.empty());
    }
    const SoundRead missing = ReadSoundFile(folder.File("none.wav"), 1);
    EXPECT_FALSE(missing.Read());
    EXPECT_FALSE(missing.error.empty());
}

TEST(SoundFile, ALongFileIsCutAtTheLimitAndItsLengthIsTold) {
    TempFolder folder;
    const std::string path = folder.File("long.wav");
    std::vector<int16_t> samples(10000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(i);
    }
    ASSERT_TRUE(soundtest::WriteShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000, 1, samples));

    const SoundRead read = ReadSoundFile(path, 1, 4097);
    ASSERT_TRUE(read.Read()) << read.error;
    EXPECT_EQ(read.fileFrames, 10000);
    ASSERT_EQ(read.words.size(), 4097u) << "one chunk and one frame more";
    EXPECT_TRUE(read.Cut());
    EXPECT_EQ(read.words[4096], ExpectedWord(4096));
}

} // namespace
