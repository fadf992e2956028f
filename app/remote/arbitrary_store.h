#pragma once
// The waveform memory of remote control: uploads kept under a name for the session
// (DATA:ARBitrary <name>, DATA:ARBitrary:DAC), played by FUNCtion:ARBitrary <name>.
// Bounded so that a client cannot take the program's memory: at most kMaxWaveforms
// waveforms and kMaxSamples samples in all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace remote {

inline constexpr std::size_t kMaxWaveforms = 32;
inline constexpr std::size_t kMaxSamples = std::size_t{1} << 25; // 33554432

// 16-bit codes as DATA:DAC takes them, or samples of -1 to 1 of the amplitude.
using Waveform = std::variant<std::vector<int16_t>, std::vector<float>>;

class ArbitraryStore {
public:
    // Keeps `waveform` under `name` (in capitals), replacing one of that name. False,
    // and nothing changes, when the count or the total would pass the limits.
    bool Keep(const std::string& name, Waveform waveform);
    // The waveform of `name`, or null.
    const Waveform* Find(const std::string& name) const;
    void Clear() { entries_.clear(); }
    // The names in the order they were first kept.
    std::vector<std::string> Names() const;
    // Samples that can still be kept.
    std::size_t Free() const;

private:
    struct Entry {
        std::string name;
        Waveform waveform;
    };
    static std::size_t SizeOf(const Waveform& waveform);

    std::vector<Entry> entries_;
};

} // namespace remote
