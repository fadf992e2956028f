#pragma once
// Sound files made by the tests themselves with libsndfile: 16-bit samples written
// exactly as given, float samples as stored.

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

inline sf_count_t WriteFrames(SNDFILE* sound, const int16_t* data, sf_count_t frames) {
    return sf_writef_short(sound, data, frames);
}
inline sf_count_t WriteFrames(SNDFILE* sound, const float* data, sf_count_t frames) {
    return sf_writef_float(sound, data, frames);
}

// Writes interleaved frames of `channels` channels; `format` is libsndfile's
// (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...). False when libsndfile refused.
template <typename Sample>
bool WriteSamples(const std::string& path, int format, int rate, int channels,
                  const std::vector<Sample>& interleaved) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (sound == nullptr) {
        return false;
    }
    const auto frames = static_cast<sf_count_t>(interleaved.size()) / channels;
    const bool written = WriteFrames(sound, interleaved.data(), frames) == frames;
    return sf_close(sound) == 0 && written;
}

inline bool WriteShorts(const std::string& path, int format, int rate, int channels,
                        const std::vector<int16_t>& interleaved) {
    return WriteSamples(path, format, rate, channels, interleaved);
}
inline bool WriteFloats(const std::string& path, int format, int rate, int channels,
                        const std::vector<float>& interleaved) {
    return WriteSamples(path, format, rate, channels, interleaved);
}

// The word a 16-bit sample becomes: its 14 high bits, rounded to the nearest code
// (halves away from zero), the full code range kept.
inline int16_t ExpectedWord(int16_t sample) {
    const double code = sample / 4.0;
    long rounded = code < 0 ? -static_cast<long>(-code + 0.5) : static_cast<long>(code + 0.5);
    rounded = rounded > 8191 ? 8191 : rounded;
    return static_cast<int16_t>(rounded * 4);
}

// What libsndfile says of a file it cannot open.
inline std::string OpenFailure(const std::string& path) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (sound != nullptr) {
        sf_close(sound);
        return {};
    }
    return sf_strerror(nullptr);
}

} // namespace soundtest
