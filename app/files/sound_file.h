#pragma once
// Reading one channel of a sound file (any format libsndfile reads) as the 16-bit
// words of a data block.
//
// The file's full range maps onto the full 14-bit code range, left-justified in the
// 16-bit word with the two low (synchronisation) bits clear: a sample x, normalised
// by libsndfile to -1 .. 1 (integer formats: the lowest value is -1), becomes
//
//     code = clamp(round(x * 8192), -8192, 8191)   (round: half away from zero)
//     word = code * 4
//
// so a 16-bit file's -32768 is code -8192 and 32767 is code 8191, and 8-bit and 24-bit
// files fill the same range. Float files may hold values beyond -1 .. 1; those are
// limited to the range and counted (a sample that is not a number counts and becomes
// 0). The words are what a signed 16-bit raw data file with synchronisation bits
// clear would hold, so every consumer of data files takes them unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Samples a data block holds at most: the 1 MiB of 16-bit words a raw data file
// gives at most.
inline constexpr int64_t kMaxDataSamples = 0x100000 / 2;

// The word of a normalised sample (see above). `limited` is set when x lay beyond
// -1 .. 1 or was not a number.
int16_t SoundWord(double x, bool& limited);

// The words of 16-bit samples s, in place: SoundWord(s / 32768.0) of each. With
// the processor's widest vectors (AVX2 where it has it) or, with `portable`, the
// SSE2 path every x86-64 processor runs; both give the same words.
void SixteenBitWords(int16_t* samples, std::size_t count, bool portable = false);

struct SoundRead {
    std::string error;          // libsndfile's reason when the file cannot be read
    bool noSuchChannel = false; // the file lacks the channel asked for
    int channels = 0;           // channels of the file
    double sampleRate = 0;      // frames per second
    int64_t fileFrames = 0;     // frames in the file
    std::vector<int16_t> words; // the chosen channel: at most maxFrames words
    int64_t limited = 0;        // samples limited to the range (see above)

    bool Read() const { return error.empty() && !noSuchChannel; }
    bool Cut() const { return fileFrames > static_cast<int64_t>(words.size()); }
};

// Reads channel `channel` (1 = the first) of the sound file at `path`, its first
// `maxFrames` frames at most. A file libsndfile cannot open or read, or a read that
// ends early with an error, gives libsndfile's reason; an AIFF file whose stated
// sample rate is not a positive finite number (libsndfile would read infinity as
// 67 MHz) is refused with a reason of its own; a channel the file lacks sets
// noSuchChannel (`channels` tells how many it has); a file without frames gives no
// words.
SoundRead ReadSoundFile(const std::string& path, int channel, int64_t maxFrames = kMaxDataSamples);
