#pragma once
// The waveform kinds of the library, one record each in one list: the kind number of
// the request record, what makes its waveform object, and whether it repeats in
// periods (a burst counts them). The signal object's table, the burst's carrier and
// every check of a kind are made from the list: a new kind is one record here and
// the source of its waveform.

#include "signal/msignal.h"
#include "signal/request.h"

#include <memory>
#include <span>

struct WaveformKindInfo {
    int32_t kind = 0;                               // WaveformKind
    std::unique_ptr<__MSignal> (*make)() = nullptr; // a new waveform object
    bool periodic = false;                          // repeats in periods of its frequency
};

// Every kind, in the order of their numbers.
std::span<const WaveformKindInfo> WaveformKinds();

// The record of `kind`, or null for a kind the library does not have.
const WaveformKindInfo* WaveformKindOf(int32_t kind);

// A new waveform object of `kind`, or null for a kind the library does not have.
std::unique_ptr<__MSignal> MakeWaveform(int32_t kind);
