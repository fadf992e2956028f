/*
 * Keeps one constant table of waveform kinds, each record pairing a kind number with a factory
 * that default-constructs its waveform class and a periodic flag. Lookups scan that table, and
 * MakeWaveform builds through the found record or returns null for an unknown kind.
 */
#include "signal/waveforms.h"

#include "signal/constant_level.h"
#include "signal/meander_pulse.h"
#include "signal/noise.h"
#include "signal/sample_block.h"
#include "signal/saw_triangle.h"
#include "signal/sine.h"

#include <array>

namespace {

template <class Waveform> std::unique_ptr<__MSignal> Make() {
    return std::make_unique<Waveform>();
}

constexpr std::array<WaveformKindInfo, WaveformKindCount> kKinds{{
    {.kind = KindSine, .make = Make<__MSine2>, .periodic = true},
    {.kind = KindTriangle, .make = Make<__MTriangle2>, .periodic = true},
    {.kind = KindSaw, .make = Make<__MSaw2>, .periodic = true},
    {.kind = KindMeander, .make = Make<__MMeandr2>, .periodic = true},
    {.kind = KindConstant, .make = Make<__MImpulse>, .periodic = false},
    {.kind = KindPulse, .make = Make<__MRect>, .periodic = true},
    {.kind = KindNoise, .make = Make<__MNoise>, .periodic = false},
    {.kind = KindSampleBlock, .make = Make<__MBuffer>, .periodic = false},
}};

} // namespace

std::span<const WaveformKindInfo> WaveformKinds() {
    return kKinds;
}

// Returns the first matching record; the table has static storage, so the returned pointer stays
// valid for the whole run.
const WaveformKindInfo* WaveformKindOf(int32_t kind) {
    for (const WaveformKindInfo& info : kKinds) {
        if (info.kind == kind) {
            return &info;
        }
    }
    return nullptr;
}

std::unique_ptr<__MSignal> MakeWaveform(int32_t kind) {
    const WaveformKindInfo* info = WaveformKindOf(kind);
    return info != nullptr ? info->make() : nullptr;
}
