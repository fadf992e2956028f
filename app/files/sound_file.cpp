#include "app/files/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCodeScale = 8192; // 2^13: half the 14-bit code range
constexpr long kLowestCode = -8192;
constexpr long kHighestCode = 8191;
constexpr sf_count_t kChunkFrames = 4096;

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

} // namespace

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
        // 16-bit samples as they are: x = s / 32768 exactly, so x * 8192 = s / 4 and
        // the word is s / 4 rounded half away from zero (never beyond the range but
        // at 32767, whose code 8192 is clamped to 8191, uncounted: x lies inside), times 4.
        std::vector<short> frames(static_cast<std::size_t>(kChunkFrames) * channels);
        while (taken < wanted) {
            const auto ask = static_cast<sf_count_t>(
                std::min<std::size_t>(static_cast<std::size_t>(kChunkFrames), wanted - taken));
            const sf_count_t got = sf_readf_short(sound.get(), frames.data(), ask);
            if (got <= 0) {
                break;
            }
            int16_t* out = result.words.data() + taken;
            for (sf_count_t f = 0; f < got; ++f) {
                const int32_t sample = frames[static_cast<std::size_t>(f) * channels + index];
                const int32_t magnitude = ((sample < 0 ? -sample : sample) + 2) >> 2;
                const int32_t code = std::min(sample < 0 ? -magnitude : magnitude, 8191);
                out[f] = static_cast<int16_t>(code * 4);
            }
            taken += static_cast<std::size_t>(got);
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
