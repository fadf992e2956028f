#pragma once
// Signal types of the main window's source list, the parameter kinds of the numeric
// entry, the quality modes handed to the synthesis library, and the limit record
// that every waveform keeps.
//
// Every signal type is one record of one list (signal_types.cpp): its names, its
// FUNCtion option for remote control, the library kind that makes it, the
// parameters it offers and the modes it plays. The source list, remote control's
// FUNCtion and every "does this type ..." check read the list; a new type is one
// record there (and its texts).

#include <array>
#include <span>
#include <string_view>

// The parameter the numeric entry edits. Kinds 6 and above are additional
// parameters owned by the extended parameters window; 6 is the offset.
using ParameterKind = int;
namespace kind {
inline constexpr ParameterKind Amplitude = 0;
inline constexpr ParameterKind Frequency = 1; // the sample clock for the file type
inline constexpr ParameterKind Period = 2;
inline constexpr ParameterKind Duration = 3;
inline constexpr ParameterKind BlockStart = 4;
inline constexpr ParameterKind BlockSize = 5;
inline constexpr ParameterKind Offset = 6; // the first (and only) additional parameter
} // namespace kind

// Signal types in the order of the source list.
namespace signal_type {
inline constexpr int Constant = 0;
inline constexpr int Sine = 1;
inline constexpr int Pulse = 2;
inline constexpr int Meander = 3;
inline constexpr int Triangle = 4;
inline constexpr int RisingSaw = 5;
inline constexpr int FallingSaw = 6;
inline constexpr int File = 7;  // samples loaded from a data file
inline constexpr int Noise = 8; // Gaussian noise; its frequency is the rate of new values
inline constexpr int Prbs = 9;  // pseudo-random bit sequence; its frequency is the bit rate
inline constexpr int Count = 10;
} // namespace signal_type

// How the synthesis library plans the sample clock (its generation mode).
enum QualityMode : int {
    QualityNearest = 0,       // minimum frequency error
    QualityMaxPoints = 1,     // most points in a period
    QualitySynthesiser = 3,   // the board's frequency synthesiser
    QualityWholeMemory = 100, // use the whole memory
};
inline constexpr bool IsQualityMode(int v) {
    return v == QualityNearest || v == QualityMaxPoints || v == QualitySynthesiser ||
           v == QualityWholeMemory;
}

// Output polarity of a synthesised waveform.
namespace polarity {
inline constexpr int Positive = 0;
inline constexpr int Negative = 1;
inline constexpr int Bipolar = 2;
} // namespace polarity

// One limit record per waveform; the two saws share one.
enum class WaveformRecord : int { Constant, Sine, Pulse, Meander, Triangle, Saw, File, Count };
inline constexpr int kWaveformRecordCount = static_cast<int>(WaveformRecord::Count);

// Bits of SignalTypeInfo::enabled: which parameter choices a type offers.
inline constexpr unsigned KindBit(ParameterKind k) {
    return 1u << k;
}

// Bits of SignalTypeInfo::modes: the modes of the sweep-and-burst window a type plays.
namespace plays {
inline constexpr unsigned Sweep = 1;
inline constexpr unsigned Burst = 2;
} // namespace plays

struct SignalTypeInfo {
    int type = 0;                  // its number in the source list (signal_type::)
    std::string_view scpiName{};   // FUNCtion's option: "SINusoid" (short form in capitals)
    std::string_view scpiAlias{};  // an older spelling FUNCtion also takes ("USER"), or none
    int scpiOrder = 0;             // its place among FUNCtion's options
    int nameId = 0;                // text shown in the list's edit field
    int listTextId = 0;            // text of the list item
    unsigned enabled = 0;          // KindBit of every parameter the type offers
    int waveformCode = 0;          // kind number of the synthesis library
    int sawDirection = 0;          // for waveform code 2: 1 falling, 0 rising
    std::string_view qualityKey{}; // settings key of its QualityMode; empty for none
    WaveformRecord record = WaveformRecord::Constant;
    unsigned modes = 0; // plays:: bits
};

inline constexpr unsigned kPeriodicKinds =
    KindBit(kind::Amplitude) | KindBit(kind::Frequency) | KindBit(kind::Period);

// clang-format off
// The list (in the header, so that remote control's command table is made from it
// without more than this header).
inline constexpr std::array<SignalTypeInfo, signal_type::Count> kSignalTypes{{
    {.type = signal_type::Constant, .scpiName = "DC", .scpiOrder = 6, .nameId = 151, .listTextId = 151,
     .enabled = KindBit(kind::Amplitude), .waveformCode = 4,
     .record = WaveformRecord::Constant},
    {.type = signal_type::Sine, .scpiName = "SINusoid", .scpiOrder = 0, .nameId = 152, .listTextId = 152,
     .enabled = kPeriodicKinds, .waveformCode = 0, .qualityKey = "SinQuality",
     .record = WaveformRecord::Sine, .modes = plays::Sweep | plays::Burst},
    {.type = signal_type::Pulse, .scpiName = "PULSe", .scpiOrder = 2, .nameId = 153, .listTextId = 153,
     .enabled = kPeriodicKinds | KindBit(kind::Duration), .waveformCode = 5,
     .qualityKey = "ImpulseQuality", .record = WaveformRecord::Pulse, .modes = plays::Burst},
    {.type = signal_type::Meander, .scpiName = "SQUare", .scpiOrder = 1, .nameId = 154, .listTextId = 154,
     .enabled = kPeriodicKinds, .waveformCode = 3, .qualityKey = "MeandrQuality",
     .record = WaveformRecord::Meander, .modes = plays::Burst},
    {.type = signal_type::Triangle, .scpiName = "TRIangle", .scpiOrder = 3, .nameId = 155, .listTextId = 155,
     .enabled = kPeriodicKinds, .waveformCode = 1, .qualityKey = "TriangleQuality",
     .record = WaveformRecord::Triangle, .modes = plays::Burst},
    {.type = signal_type::RisingSaw, .scpiName = "RAMP", .scpiOrder = 4, .nameId = 156, .listTextId = 156,
     .enabled = kPeriodicKinds, .waveformCode = 2, .sawDirection = 0, .qualityKey = "SawQuality",
     .record = WaveformRecord::Saw, .modes = plays::Burst},
    {.type = signal_type::FallingSaw, .scpiName = "NRAMp", .scpiOrder = 5, .nameId = 157, .listTextId = 157,
     .enabled = kPeriodicKinds, .waveformCode = 2, .sawDirection = 1, .qualityKey = "SawQuality",
     .record = WaveformRecord::Saw, .modes = plays::Burst},
    {.type = signal_type::File, .scpiName = "ARBitrary", .scpiAlias = "USER", .scpiOrder = 7, .nameId = 184, .listTextId = 221,
     .enabled = KindBit(kind::Amplitude) | KindBit(kind::Frequency) |
                KindBit(kind::BlockStart) | KindBit(kind::BlockSize),
     .waveformCode = 6, .record = WaveformRecord::File},
    {.type = signal_type::Noise, .scpiName = "NOISe", .scpiOrder = 8, .nameId = 345, .listTextId = 345,
     .enabled = KindBit(kind::Amplitude) | KindBit(kind::Frequency), .waveformCode = 6,
     .record = WaveformRecord::Sine},
    {.type = signal_type::Prbs, .scpiName = "PRBS", .scpiOrder = 9, .nameId = 346, .listTextId = 346,
     .enabled = KindBit(kind::Amplitude) | KindBit(kind::Frequency), .waveformCode = 6,
     .record = WaveformRecord::Sine},
}};
// clang-format on

// Each record stands at its number.
constexpr bool SignalTypesInOrder() {
    for (std::size_t i = 0; i < kSignalTypes.size(); ++i) {
        if (kSignalTypes[i].type != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(SignalTypesInOrder());

constexpr bool IsSignalType(int type) {
    return type >= 0 && type < signal_type::Count;
}
// Every type, in the order of their numbers.
constexpr std::span<const SignalTypeInfo> SignalTypes() {
    return kSignalTypes;
}
// The row of `type`; a type outside the list gets the constant signal's row.
constexpr const SignalTypeInfo& SignalTypeOf(int type) {
    return kSignalTypes[IsSignalType(type) ? static_cast<std::size_t>(type) : 0];
}
// The type whose FUNCtion option is `scpiName` (its long form as written in the
// list), or null.
constexpr const SignalTypeInfo* SignalTypeOfScpiName(std::string_view scpiName) {
    for (const SignalTypeInfo& info : kSignalTypes) {
        if (info.scpiName == scpiName || (!info.scpiAlias.empty() && info.scpiAlias == scpiName)) {
            return &info;
        }
    }
    return nullptr;
}
// Whether the saved signal sets can hold a set of `type`: their 88-byte records hold
// the classic synthesised types (the constant level to the falling saw), not the data
// file, the noise or the PRBS.
constexpr bool SavableType(int type) {
    return type >= signal_type::Constant && type <= signal_type::FallingSaw;
}
inline bool KindEnabled(int type, ParameterKind k) {
    return k >= 0 && k < 32 && (SignalTypeOf(type).enabled & KindBit(k)) != 0;
}

// Limits of the entered values, in this order. Volts, hertz, seconds.
struct LimitSet {
    double amplitudeMax = 5;
    double amplitudeMin = -5;
    double frequencyMax = 1e7;
    double frequencyMin = 0.025;
    double periodMax = 40;   // 1 / frequencyMin
    double periodMin = 1e-7; // 1 / frequencyMax
    double durationMax = 40;
    double durationMin = 0;
};

// Sample clock limits of the file type without a board: 1e8 Hz and 1e8 / 2^14 Hz.
inline constexpr double kDefaultMaxSampleClock = 1e8;
inline constexpr double kDefaultMinSampleClock = 6103.515625;

struct WaveformLimits {
    LimitSet limits;
    int quality = QualitySynthesiser;
};
