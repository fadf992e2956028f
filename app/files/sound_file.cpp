#include "app/files/sound_file.h"

#include <sndfile.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>

namespace {

constexpr double kCodeScale = 8192; // 2^13: half the 14-bit code range
constexpr long kLowestCode = -8192;
constexpr long kHighestCode = 8191;
constexpr sf_count_t kChunkFrames = 4096;
constexpr std::size_t kChunkSamples = 1 << 16; // 16-bit samples read at once

// The word of a 16-bit sample s: x = s / 32768 exactly, so x * 8192 = s / 4, and
// the word is 4 times s / 4 rounded half away from zero: s + 2 (s + 1 below zero)
// with the two low bits cleared; at 32766 and 32767 the code 8192 is clamped to
// 8191 (uncounted: x lies inside the range). The same word as SoundWord(s / 32768.0).
int16_t SixteenBitWord(int32_t sample) {
    const int32_t up = std::min(sample + (sample < 0 ? 1 : 2), 32767);
    return static_cast<int16_t>(up & ~3);
}

#if defined(__x86_64__)
// SixteenBitWords sixteen at a time, where the processor has AVX2; the words done.
__attribute__((target("avx2"))) std::size_t SixteenBitWordsAvx2(int16_t* words, std::size_t count) {
    const __m256i two = _mm256_set1_epi16(2);
    const __m256i clear = _mm256_set1_epi16(static_cast<int16_t>(~3));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        auto* at = reinterpret_cast<__m256i*>(words + i);
        const __m256i s = _mm256_loadu_si256(at);
        const __m256i up = _mm256_adds_epi16(s, _mm256_add_epi16(two, _mm256_srai_epi16(s, 15)));
        _mm256_storeu_si256(at, _mm256_and_si256(up, clear));
    }
    return i;
}

bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

// Closes the file when it goes out of scope.
class SoundHandle {
public:
    explicit SoundHandle(SNDFILE* file) : file_(file) {}
    ~SoundHandle() {
        if (file_ != nullptr) {
            sf_close(file_);
        }
    }
    SoundHandle(const SoundHandle&) = delete;
    SoundHandle& operator=(const SoundHandle&) = delete;
    SNDFILE* get() const { return file_; }

private:
    SNDFILE* file_;
};

// The sample rate an AIFF or AIFF-C file states in its COMM chunk (an 80-bit extended
// float), which libsndfile turns into an integer without saying whether it was a
// number at all (infinity reads as 67108864 Hz). Nothing when the file has no such
// chunk within its first 64 KiB.
std::optional<double> AiffStatedRate(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(65536, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(head[at]); };
    const auto big32 = [&](std::size_t at) {
        return (uint32_t{byte(at)} << 24) | (uint32_t{byte(at + 1)} << 16) |
               (uint32_t{byte(at + 2)} << 8) | uint32_t{byte(at + 3)};
    };
    if (head.size() < 12 || head.compare(0, 4, "FORM") != 0 ||
        (head.compare(8, 4, "AIFF") != 0 && head.compare(8, 4, "AIFC") != 0)) {
        return std::nullopt;
    }
    for (std::size_t at = 12; at + 8 <= head.size();) {
        const uint32_t size = big32(at + 4);
        if (head.compare(at, 4, "COMM") == 0) {
            const std::size_t rate = at + 16; // after channels, frames and bits
            if (size < 18 || rate + 10 > head.size()) {
                return std::nullopt;
            }
            const int exponent = ((byte(rate) & 0x7F) << 8) | byte(rate + 1);
            uint64_t mantissa = 0;
            for (std::size_t i = 0; i < 8; ++i) {
                mantissa = (mantissa << 8) | byte(rate + 2 + i);
            }
            if (exponent == 0x7FFF) {
                return std::numeric_limits<double>::quiet_NaN(); // infinity or not a number
            }
            const double value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
            return (byte(rate) & 0x80) != 0 ? -value : value;
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace

void SixteenBitWords(int16_t* words, std::size_t count, bool portable) {
    std::size_t i = 0;
#if defined(__x86_64__)
    static const bool avx2 = HasAvx2();
    if (avx2 && !portable) {
        i = SixteenBitWordsAvx2(words, count);
    }
#endif
#if defined(__SSE2__)
    const __m128i two = _mm_set1_epi16(2);
    const __m128i clear = _mm_set1_epi16(static_cast<int16_t>(~3));
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m128i*>(words + i);
        const __m128i s = _mm_loadu_si128(at);
        const __m128i up = _mm_adds_epi16(s, _mm_add_epi16(two, _mm_srai_epi16(s, 15)));
        _mm_storeu_si128(at, _mm_and_si128(up, clear));
    }
#endif
    for (; i < count; ++i) {
        words[i] = SixteenBitWord(words[i]);
    }
}

int16_t SoundWord(double x, bool& limited) {
    limited = false;
    if (std::isnan(x)) {
        limited = true;
        return 0;
    }
    if (x < -1 || x > 1) {
        limited = true;
        x = std::clamp(x, -1.0, 1.0);
    }
    const long code = std::clamp(std::lround(x * kCodeScale), kLowestCode, kHighestCode);
    return static_cast<int16_t>(code * 4);
}

SoundRead ReadSoundFile(const std::string& path, int channel, int64_t maxFrames) {
    SoundRead result;
    SF_INFO info{};
    SoundHandle sound(sf_open(path.c_str(), SFM_READ, &info));
    if (sound.get() == nullptr) {
        result.error = sf_strerror(nullptr);
        return result;
    }
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF) {
        const std::optional<double> stated = AiffStatedRate(path);
        if (stated && !(std::isfinite(*stated) && *stated > 0 && *stated <= INT_MAX)) {
            result.error = "the sample rate in its header is not a usable number of hertz";
            return result;
        }
    }
    result.channels = info.channels;
    result.sampleRate = info.samplerate;
    result.fileFrames = std::max<sf_count_t>(info.frames, 0);
    if (channel < 1 || channel > info.channels) {
        result.noSuchChannel = true;
        return result;
    }
    const auto wanted =
        static_cast<std::size_t>(std::max<int64_t>(std::min(result.fileFrames, maxFrames), 0));
    result.words.resize(wanted);
    const auto channels = static_cast<std::size_t>(info.channels);
    const auto index = static_cast<std::size_t>(channel - 1);
    std::size_t taken = 0;
    if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
        // 16-bit samples as they are stored (see SixteenBitWord). One channel is read
        // straight into the words and converted in place; of several, the chosen one
        // is taken from chunks of frames.
        if (channels == 1) {
            const sf_count_t got =
                sf_readf_short(sound.get(), result.words.data(), static_cast<sf_count_t>(wanted));
            taken = got > 0 ? static_cast<std::size_t>(got) : 0;
            SixteenBitWords(result.words.data(), taken);
        } else {
            const std::size_t chunkFrames = std::max<std::size_t>(kChunkSamples / channels, 1);
            std::vector<short> frames(chunkFrames * channels);
            while (taken < wanted) {
                const auto ask =
                    static_cast<sf_count_t>(std::min<std::size_t>(chunkFrames, wanted - taken));
                const sf_count_t got = sf_readf_short(sound.get(), frames.data(), ask);
                if (got <= 0) {
                    break;
                }
                int16_t* out = result.words.data() + taken;
                for (sf_count_t f = 0; f < got; ++f) {
                    out[f] = SixteenBitWord(frames[static_cast<std::size_t>(f) * channels + index]);
                }
                taken += static_cast<std::size_t>(got);
            }
        }
    } else {
        // As doubles: integer formats come normalised to -1 .. 1, float formats as
        // they are stored.
        sf_command(sound.get(), SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
        std::vector<double> frames(static_cast<std::size_t>(kChunkFrames) * channels);
        while (taken < wanted) {
            const auto ask = static_cast<sf_count_t>(
                std::min<std::size_t>(static_cast<std::size_t>(kChunkFrames), wanted - taken));
            const sf_count_t got = sf_readf_double(sound.get(), frames.data(), ask);
            if (got <= 0) {
                break;
            }
            for (sf_count_t f = 0; f < got; ++f) {
                bool limited = false;
                result.words[taken + static_cast<std::size_t>(f)] =
                    SoundWord(frames[static_cast<std::size_t>(f) * channels + index], limited);
                result.limited += limited ? 1 : 0;
            }
            taken += static_cast<std::size_t>(got);
        }
    }
    result.words.resize(taken);
    if (sf_error(sound.get()) != SF_ERR_NO_ERROR) {
        result.error = sf_strerror(sound.get());
        result.words.clear();
        return result;
    }
    // A file whose header promises more frames than it holds ends early.
    if (result.words.size() < wanted) {
        result.fileFrames = static_cast<int64_t>(result.words.size());
    }
    return result;
}
