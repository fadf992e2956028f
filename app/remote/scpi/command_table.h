#pragma once
// The command tree as data: one entry per command, in one table that feeds the
// parser, the reply formatting, the --help text, the README table and the tests.
//
// A header pattern is written as in instrument manuals: the upper-case letters of a
// mnemonic are its short form (`FREQuency` -> FREQ; either form is accepted, in any
// case), a node in brackets may be left out (`[SOURce[1]:]FREQuency[:CW]`), and a
// digit in brackets after a mnemonic is the highest numeric suffix it accepts, the
// suffix itself being optional (`SOURce[1]` accepts SOUR and SOUR1). Common
// commands are written with their star (`*IDN`).

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace scpi {

enum class CommandId {
    // IEEE 488.2 common commands.
    Cls,
    Ese,
    Esr,
    Idn,
    Opc,
    Rcl,
    Rst,
    Sav,
    Sre,
    Stb,
    Trg,
    Tst,
    Wai,
    // SYSTem.
    SystemError,
    SystemErrorCount,
    SystemVersion,
    Options,
    SystemBeeper,
    DisplayText,
    DisplayTextClear,
    // The signal.
    Function,
    Frequency,
    Period,
    Amplitude,
    Offset,
    VoltageUnit,
    High,
    Low,
    Polarity,
    PulseWidth,
    PulsePeriod,
    PulseDutyCycle,
    PhaseSynchronize,
    Phase,
    RampSymmetry,
    SquareDutyCycle,
    PulseTransition,
    PulseLeadingEdge,
    PulseTrailingEdge,
    PulseHold,
    PrbsSequence,
    PrbsBitRate,
    ByteOrder,
    SampleRate,
    GenerationMode,
    DataDac,
    DataArbitrary,
    DataArbitraryDac,
    FunctionArbitrary,
    FunctionUser,
    VolatileClear,
    VolatileCatalog,
    VolatileFree,
    ArbitraryAdvance,
    ArbitraryFilter,
    LoadData,
    // The remote data folder.
    FileCatalog,
    FileDownloadName,
    FileDownloadData,
    FileDelete,
    // Output, single play and start.
    Output,
    Load,
    Filter,
    BurstState,
    BurstCycles,
    BurstPeriod,
    TriggerSource,
    TriggerSlope,
    BurstMode,
    OutputTrigger,
    // Sweep.
    SweepState,
    FrequencyStart,
    FrequencyStop,
    SweepTime,
    SweepSpacing,
    // Saved signal sets and flash.
    StateName,
    StateSave,
    StateRecall,
    StateCatalog,
    StateDelete,
    FlashWrite,
    FlashErase,
    // Modulation: AM, FM, PM, FSK and PWM.
    AmState,
    AmDepth,
    AmDssc,
    AmSource,
    AmFunction,
    AmFrequency,
    FmState,
    FmDeviation,
    FmSource,
    FmFunction,
    FmFrequency,
    PmState,
    PmDeviation,
    PmSource,
    PmFunction,
    PmFrequency,
    FskState,
    FskFrequency,
    FskRate,
    FskSource,
    PwmState,
    PwmDeviation,
    PwmDutyDeviation,
    PwmSource,
    PwmFunction,
    PwmFrequency,
};

// The unit of a numeric parameter; its suffix with SI multipliers is accepted
// (`1.5 KHZ`, `100 MV`, `2 MOHM`), another unit is an error.
enum class Unit { None, Hertz, Second, Volt, Ohm };

enum class ParameterKind {
    None,    // no parameter in this place
    Number,  // decimal number (or #H, #Q, #B) in the unit; Numeric in base units
    Integer, // whole number, rounded to the nearest; Numeric
    Boolean, // ON, OFF or a number (not 0 = ON); bool
    Choice,  // one of `options`, long or short form; Choice
    String,  // quoted text; std::string
    Codes,   // 16-bit codes: a block of little-endian int16 or a list; std::vector<int16_t>
    Samples, // -1 to 1: a block of little-endian float32 or a list; std::vector<float>
    Bytes,   // a definite-length block of any bytes; std::string
    Name,    // a waveform name: 1 to 12 letters, digits or "_", a letter first,
             // as character data or quoted; std::string in capitals. Optional as the
             // first of two parameters: left out when the first is no name.
};

// Character data a Number or Integer parameter accepts besides numbers.
namespace accept {
inline constexpr unsigned MinMax = 1;   // MINimum, MAXimum
inline constexpr unsigned Default = 2;  // DEFault
inline constexpr unsigned Infinity = 4; // INFinity (also the number 9.9E37 and above)
inline constexpr unsigned Optional = 8; // the parameter may be left out
} // namespace accept

struct ParameterEntry {
    ParameterKind kind = ParameterKind::None;
    std::string_view name; // for the help text: "frequency"
    Unit unit = Unit::None;
    std::string_view options; // Choice: "SINusoid|SQUare|..."
    unsigned flags = 0;       // accept::...
};

enum class Access { Set, Query, SetQuery };

struct CommandEntry {
    CommandId id{};
    std::string_view pattern{};
    Access access = Access::Set;
    std::array<ParameterEntry, 2> parameters{}; // of the set form, in order
    ParameterEntry queryParameter{};            // of the query form
    std::string_view description{};             // what the command does
    std::string_view returns{};                 // what the query answers ("" without query)
    std::string_view panel{};                   // the front-panel place it maps to
};

// Every command, common commands first.
std::span<const CommandEntry> CommandTable();

// The entry of `id`.
const CommandEntry& EntryOf(CommandId id);

// The short form of a mnemonic or option: its upper-case letters and digits
// ("FREQuency" -> "FREQ", "*IDN" -> "*IDN").
std::string ShortForm(std::string_view mnemonic);

// The options of a Choice parameter, in order ("SINusoid|SQUare" -> 2 entries).
std::size_t OptionCount(std::string_view options);
std::string_view OptionAt(std::string_view options, std::size_t index);

// The suffix of a unit without multiplier: "HZ", "S", "V", "OHM"; "" for none.
std::string_view UnitSuffix(Unit unit);

} // namespace scpi
