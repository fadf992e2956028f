/*
 * Builds the static table that describes every remote command and the small string helpers that
 * read its fields. Each row gives a command's id, its mnemonic pattern, whether it can be set
 * and/or queried, its parameters, and the text shown to people (description, what a query returns,
 * where the same setting sits on the front panel). The parameter constructors below fill
 * ParameterEntry positionally, and FUNCtion's option list is built from kSignalTypes the first
 * time the table is made. CommandTable and EntryOf hand out rows of one static array, so
 * references to entries stay valid for the program's life. ShortForm, OptionCount, OptionAt and
 * UnitSuffix work on the mnemonics and "|"-joined option strings the rows hold.
 */
#include "app/remote/scpi/command_table.h"

#include "app/params/signal_types.h"
#include "app/remote/scpi/ascii.h"

#include <algorithm>
#include <string>
#include <vector>

namespace scpi {

namespace {

using K = ParameterKind;

// The keyword flags a number takes unless told otherwise: MIN/MAX and DEF. Number uses it as its
// default, and OUTPut:LOAD ORs accept::Infinity onto it to also allow INFinity. Integer does not
// default to it, so integers take no keywords unless a row asks; BURSt:NCYCles passes
// accept::MinMax alone, leaving DEF out of its flags.
constexpr unsigned kLimits = accept::MinMax | accept::Default;

// The braces fill ParameterEntry's members in declaration order: kind, name, unit, options, flags.
// Every Number row in the table keeps the default kLimits except OUTPut:LOAD. The unit is what
// UnitSuffix turns into a suffix for the help text.
constexpr ParameterEntry Number(std::string_view name, Unit unit, unsigned flags = kLimits) {
    return {K::Number, name, unit, {}, flags};
}
// Unit::None and no flags by default, so positions and masks such as *RCL's or *ESE's take a plain
// integer and nothing else. The name can carry a range in words ("mask 0-255"); that text is only
// a label and sets no limit.
constexpr ParameterEntry Integer(std::string_view name, unsigned flags = 0) {
    return {K::Integer, name, Unit::None, {}, flags};
}
// Unit and options are value-initialised with {} and flags are 0, so a boolean carries no keyword
// flags of its own.
constexpr ParameterEntry Boolean(std::string_view name) {
    return {K::Boolean, name, {}, {}, 0};
}
// The options are one "|"-joined string that OptionCount and OptionAt index; each option is
// written with its long form and the uppercase short form inside it, as in "POSitive|NEGative". A
// string_view does not own its text, so the options must outlive the entry: string literals and
// FunctionOptions' static string both do.
constexpr ParameterEntry Choice(std::string_view name, std::string_view options) {
    return {K::Choice, name, Unit::None, options, 0};
}
// Kind K::String with no unit, options or flags; used for names and free text such as DISPlay:TEXT
// and MMEMory file names.
constexpr ParameterEntry Text(std::string_view name) {
    return {K::String, name, {}, {}, 0};
}
// A block of bytes.
constexpr ParameterEntry Block(std::string_view name) {
    // Kind K::Bytes; the only row using it is MMEMory:DOWNload:DATA, whose block is stored as a
    // file.
    return {K::Bytes, name, Unit::None, {}, 0};
}
// Sample data: Codes or Samples.
constexpr ParameterEntry Data(ParameterKind kind, std::string_view name) {
    // The kind is passed in rather than fixed: rows use it with K::Codes, K::Samples and K::Name.
    // With flags 0 the parameter is required, unlike kWaveformName below, which is the same kind
    // of name but carries accept::Optional.
    return {kind, name, Unit::None, {}, 0};
}
// The optional name of an upload that keeps it in the waveform memory.
constexpr ParameterEntry kWaveformName{K::Name, "name", Unit::None, {}, accept::Optional};
// The optional MIN|MAX of a query (FREQ? MAX: the highest frequency that is accepted).
constexpr ParameterEntry kLimitQuery{K::Choice, "limit", Unit::None, "MINimum|MAXimum",
                                     accept::Optional};

// FUNCtion's options: the remote names of the signal types, in their remote order.
std::string_view FunctionOptions() {
    // A function-local static is built once, on the first call, by the lambda, and C++ makes that
    // first initialisation happen once even with concurrent callers. Keeping the string static is
    // what lets the returned string_view, and the Choice that holds it, stay valid after the call.
    static const std::string options = [] {
        // Pointers rather than copies are sorted, so kSignalTypes itself keeps its own order and
        // no SignalTypeInfo is copied.
        std::vector<const SignalTypeInfo*> types;
        for (const SignalTypeInfo& type : kSignalTypes) {
            types.push_back(&type);
        }
        // Sorted by scpiOrder ascending, so the remote order can differ from the order the types
        // are declared in. Example: types declared as A (scpiOrder 2), B (scpiOrder 1) come out B
        // then A.
        std::sort(types.begin(), types.end(),
                  [](const auto* a, const auto* b) { return a->scpiOrder < b->scpiOrder; });
        // Built in two passes so every primary name comes before any alias: with names SIN and SQU
        // and one alias X, the result is "SIN|SQU|X", and option index i for i below the number of
        // types is the type at place i of the sorted order.
        std::string joined;
        for (const SignalTypeInfo* type : types) {
            // The bar is only added between names, never before the first, so the list starts with
            // a name and OptionCount counts one option per bar plus one.
            joined += (joined.empty() ? "" : "|") + std::string(type->scpiName);
        }
        // The older spellings after every name: a query answers the name.
        for (const SignalTypeInfo* type : types) {
            // Types with an empty scpiAlias add nothing, so the alias part holds only the types
            // that have one, in the same scpiOrder order as the names.
            if (!type->scpiAlias.empty()) {
                joined += "|" + std::string(type->scpiAlias);
            }
        }
        // The lambda's result initialises the static string once; later calls go straight to the
        // return below.
        return joined;
    }();
    // Converts the static string to a view; no copy is made, and the view points at storage that
    // lives until the program ends.
    return options;
}

// The table, made at its first use (FUNCtion's options are made from the types).
std::span<const CommandEntry> Table() {
    // clang-format off
static const CommandEntry kTable[] = {
    // IEEE 488.2 common commands.
    {.id = CommandId::Cls, .pattern = "*CLS", .access = Access::Set,
     .description = "Clears the error queue and the event status register",
     .panel = "-"},
    {.id = CommandId::Ese, .pattern = "*ESE", .access = Access::SetQuery,
     .parameters = {Integer("mask 0-255")},
     .description = "Event status enable mask: the event bits that set bit 5 of the status byte",
     .returns = "the mask", .panel = "-"},
    {.id = CommandId::Esr, .pattern = "*ESR", .access = Access::Query,
     .description = "Reads and clears the event status register (bit 0 operation complete, "
                    "2 query, 3 device, 4 execution, 5 command error, 7 power on)",
     .returns = "the register", .panel = "-"},
    {.id = CommandId::Idn, .pattern = "*IDN", .access = Access::Query,
     .description = "Identification of the opened board",
     .returns = "maker,model (driver name),serial number,firmware version",
     .panel = "Options window: board information"},
    {.id = CommandId::Opc, .pattern = "*OPC", .access = Access::SetQuery,
     .description = "Sets bit 0 of the event status register once every operation started "
                    "before (a background start or transfer) has completed",
     .returns = "1, once every operation started before has completed", .panel = "-"},
    {.id = CommandId::Rcl, .pattern = "*RCL", .access = Access::Set,
     .parameters = {Integer("position")},
     .description = "Restores the saved signal set at that position (1 = first)",
     .panel = "Saved signals window: Apply"},
    {.id = CommandId::Rst, .pattern = "*RST", .access = Access::Set,
     .description = "The known state: sine, 1 kHz, 100 mVpp, offset 0 V, load 50 ohms, output "
                    "off, no sweep, burst or single play, immediate start, every type's "
                    "generation mode as on a first start, VOLTage:UNIT VPP",
     .panel = "Main window: every parameter, Start/Stop"},
    {.id = CommandId::Sav, .pattern = "*SAV", .access = Access::Set,
     .parameters = {Integer("position")},
     .description = "Stores the current signal set in that location (1 = first): it replaces "
                    "the set there under its name, or goes after the last one",
     .panel = "Saved signals window: Save"},
    {.id = CommandId::Sre, .pattern = "*SRE", .access = Access::SetQuery,
     .parameters = {Integer("mask 0-255")},
     .description = "Service request enable mask (bit 6 ignored)", .returns = "the mask",
     .panel = "-"},
    {.id = CommandId::Stb, .pattern = "*STB", .access = Access::Query,
     .description = "Status byte: bit 2 error queue not empty, 4 reply waiting, 5 event "
                    "summary, 6 master summary",
     .returns = "the status byte", .panel = "-"},
    {.id = CommandId::Trg, .pattern = "*TRG", .access = Access::Set,
     .description = "Plays the signal once when single play is armed, or one burst when "
                    "bursts are on (single play is then armed for that burst only)",
     .panel = "Main window: Start in single play"},
    {.id = CommandId::Tst, .pattern = "*TST", .access = Access::Query,
     .description = "Self-test: asks the board for its state",
     .returns = "0 when the board answers, 1 otherwise", .panel = "Main window: board state"},
    {.id = CommandId::Wai, .pattern = "*WAI", .access = Access::Set,
     .description = "Holds this client's next commands until every operation started before "
                    "has completed",
     .panel = "-"},

    // SYSTem.
    {.id = CommandId::SystemError, .pattern = "SYSTem:ERRor[:NEXT]", .access = Access::Query,
     .description = "Takes the oldest entry of the error queue (at most 20 entries; an "
                    "overflow replaces the newest by -350)",
     .returns = "<code>,\"<text>\"; 0,\"No error\" when empty",
     .panel = "Main window: status bar"},
    {.id = CommandId::SystemErrorCount, .pattern = "SYSTem:ERRor:COUNt",
     .access = Access::Query, .description = "Number of entries in the error queue",
     .returns = "the number", .panel = "-"},
    {.id = CommandId::SystemVersion, .pattern = "SYSTem:VERSion", .access = Access::Query,
     .description = "The SCPI version the commands follow", .returns = "1999.0", .panel = "-"},

    {.id = CommandId::Options, .pattern = "*OPT", .access = Access::Query,
     .description = "The instrument's options: none", .returns = "0", .panel = "-"},
    {.id = CommandId::SystemBeeper, .pattern = "SYSTem:BEEPer[:IMMediate]",
     .access = Access::Set,
     .description = "Accepted for scripts that beep; the program has no beeper", .panel = "-"},
    {.id = CommandId::DisplayText, .pattern = "DISPlay:TEXT[:DATA]", .access = Access::SetQuery,
     .parameters = {Text("text")},
     .description = "A message for the operator (at most 200 characters), shown in the main "
                    "window's status bar until cleared",
     .returns = "the text shown, \"\" when none", .panel = "Main window: status bar"},
    {.id = CommandId::DisplayTextClear, .pattern = "DISPlay:TEXT:CLEar", .access = Access::Set,
     .description = "Clears the message of DISPlay:TEXT", .panel = "Main window: status bar"},

    // The signal.
    {.id = CommandId::Function, .pattern = "[SOURce[1]:]FUNCtion[:SHAPe]",
     .access = Access::SetQuery,
     .parameters = {Choice("type", FunctionOptions())},
     .description = "Signal type: sine, meander, pulse, triangle, ramp (a rising saw, or the "
                    "ramp of FUNCtion:RAMP:SYMMetry), falling saw, constant level, data (a "
                    "loaded file or an upload), Gaussian noise (FREQuency: the rate of new "
                    "values), pseudo-random bit sequence (FREQuency: the bit rate)",
     .returns = "the short form of the type's option (SIN, SQU, ...)",
     .panel = "Main window: signal list"},
    {.id = CommandId::Frequency, .pattern = "[SOURce[1]:]FREQuency[:CW]",
     .access = Access::SetQuery, .parameters = {Number("frequency", Unit::Hertz)},
     .queryParameter = kLimitQuery,
     .description = "Signal frequency; sets the period to 1/frequency",
     .returns = "realised frequency, Hz",
     .panel = "Main window: Frequency (entered and realised)"},
    {.id = CommandId::Period, .pattern = "[SOURce[1]:]PERiod", .access = Access::SetQuery,
     .parameters = {Number("period", Unit::Second)}, .queryParameter = kLimitQuery,
     .description = "Signal period; sets the frequency to 1/period",
     .returns = "realised period, s", .panel = "Main window: Period (entered and realised)"},
    {.id = CommandId::Amplitude, .pattern = "[SOURce[1]:]VOLTage[:AMPLitude]",
     .access = Access::SetQuery, .parameters = {Number("amplitude", Unit::Volt)},
     .queryParameter = kLimitQuery,
     .description = "Swing at the load in the unit of VOLTage:UNIT (peak-to-peak, RMS or "
                    "dBm); the middle of the swing stays. A swing that would leave the "
                    "output's levels is limited (-221). The constant level plays its "
                    "offset alone",
     .returns = "realised swing in VOLTage:UNIT",
     .panel = "Main window: Range (twice the Range with bipolar polarity, the Range "
              "otherwise)"},
    {.id = CommandId::Offset, .pattern = "[SOURce[1]:]VOLTage:OFFSet",
     .access = Access::SetQuery, .parameters = {Number("offset", Unit::Volt)},
     .queryParameter = kLimitQuery,
     .description = "Middle of the swing at the load (for the constant level: the level); "
                    "an offset that would leave the output's levels is limited (-221)",
     .returns = "realised middle (level), V",
     .panel = "Extended parameters window: offset (the middle minus half the Range with "
              "positive polarity, plus half with negative; the level minus the Range for "
              "the constant level)"},
    {.id = CommandId::VoltageUnit, .pattern = "[SOURce[1]:]VOLTage:UNIT",
     .access = Access::SetQuery, .parameters = {Choice("unit", "VPP|VRMS|DBM")},
     .description = "Unit of VOLTage: peak-to-peak volts, RMS volts of the shape, or dBm into "
                    "the load impedance (an open load has no dBm: -221)",
     .returns = "VPP, VRMS or DBM", .panel = "-"},
    {.id = CommandId::High, .pattern = "[SOURce[1]:]VOLTage:HIGH", .access = Access::SetQuery,
     .parameters = {Number("high level", Unit::Volt)}, .queryParameter = kLimitQuery,
     .description = "Highest level at the load; the low level stays (the swing and its "
                    "middle follow); limited as VOLTage",
     .returns = "realised high level, V", .panel = "Main window: realised range, upper value"},
    {.id = CommandId::Low, .pattern = "[SOURce[1]:]VOLTage:LOW", .access = Access::SetQuery,
     .parameters = {Number("low level", Unit::Volt)}, .queryParameter = kLimitQuery,
     .description = "Lowest level at the load; the high level stays (the swing and its "
                    "middle follow); limited as VOLTage",
     .returns = "realised low level, V", .panel = "Main window: realised range, lower value"},
    {.id = CommandId::Polarity, .pattern = "[SOURce[1]:]VOLTage:POLarity",
     .access = Access::SetQuery,
     .parameters = {Choice("polarity", "POSitive|NEGative|BIPolar")},
     .description = "Polarity: above the offset, below it, or around it",
     .returns = "POS, NEG or BIP", .panel = "Extended parameters window: polarity"},
    {.id = CommandId::PulseWidth, .pattern = "[SOURce[1]:]FUNCtion:PULSe:WIDTh",
     .access = Access::SetQuery, .parameters = {Number("duration", Unit::Second)},
     .queryParameter = kLimitQuery, .description = "Pulse duration of the pulse type",
     .returns = "realised duration, s",
     .panel = "Main window: Duration (entered and realised)"},
    {.id = CommandId::PulsePeriod, .pattern = "[SOURce[1]:]FUNCtion:PULSe:PERiod",
     .access = Access::SetQuery, .parameters = {Number("period", Unit::Second)},
     .queryParameter = kLimitQuery, .description = "Period of the signal (as PERiod)",
     .returns = "realised period, s", .panel = "Main window: Period"},
    {.id = CommandId::PulseDutyCycle, .pattern = "[SOURce[1]:]FUNCtion:PULSe:DCYCle",
     .access = Access::SetQuery, .parameters = {Number("duty cycle", Unit::None)},
     .queryParameter = kLimitQuery,
     .description = "Pulse duration as a percentage of the period (0 to 100)",
     .returns = "realised duty cycle, %", .panel = "Main window: Duration"},
    {.id = CommandId::PhaseSynchronize, .pattern = "[SOURce[1]:]PHASe:SYNChronize",
     .access = Access::Set,
     .description = "Accepted: the board has one channel, always in phase with itself",
     .panel = "-"},
    {.id = CommandId::Phase, .pattern = "[SOURce[1]:]PHASe[:ADJust]", .access = Access::SetQuery,
     .parameters = {Number("phase", Unit::None)}, .queryParameter = kLimitQuery,
     .description = "Start phase of the periodic types in degrees (-360 to 360): every period "
                    "starts at that phase (to the nearest point)",
     .returns = "start phase, degrees", .panel = "Shape window: start phase"},
    {.id = CommandId::RampSymmetry, .pattern = "[SOURce[1]:]FUNCtion:RAMP:SYMMetry",
     .access = Access::SetQuery, .parameters = {Number("symmetry", Unit::None)},
     .queryParameter = kLimitQuery,
     .description = "Share of the ramp's period that rises, in % (0 a falling saw, 50 the "
                    "triangle, 100 a rising saw); kept for FUNCtion RAMP when another type plays",
     .returns = "realised symmetry, %",
     .panel = "Signal list (rising saw, triangle, falling saw); shape window: symmetry of "
              "the triangle"},
    {.id = CommandId::SquareDutyCycle, .pattern = "[SOURce[1]:]FUNCtion:SQUare:DCYCle",
     .access = Access::SetQuery, .parameters = {Number("duty cycle", Unit::None)},
     .queryParameter = kLimitQuery,
     .description = "Share of the meander's period at its high level, in % (0.01 to 99.99)",
     .returns = "realised duty cycle, %", .panel = "Shape window: duty cycle"},
    {.id = CommandId::PulseTransition, .pattern = "[SOURce[1]:]FUNCtion:PULSe:TRANsition[:BOTH]",
     .access = Access::SetQuery, .parameters = {Number("edge time", Unit::Second)},
     .queryParameter = kLimitQuery,
     .description = "Both edge times of the pulse, 10 % to 90 % (0: a step)",
     .returns = "realised leading edge time, s",
     .panel = "Shape window: leading and trailing edge"},
    {.id = CommandId::PulseLeadingEdge,
     .pattern = "[SOURce[1]:]FUNCtion:PULSe:TRANsition:LEADing", .access = Access::SetQuery,
     .parameters = {Number("leading edge", Unit::Second)}, .queryParameter = kLimitQuery,
     .description = "Time of the pulse's rising edge, 10 % to 90 % (0: a step)",
     .returns = "realised leading edge time, s",
     .panel = "Shape window: leading edge"},
    {.id = CommandId::PulseTrailingEdge,
     .pattern = "[SOURce[1]:]FUNCtion:PULSe:TRANsition:TRAiling", .access = Access::SetQuery,
     .parameters = {Number("trailing edge", Unit::Second)}, .queryParameter = kLimitQuery,
     .description = "Time of the pulse's falling edge, 90 % to 10 % (0: a step)",
     .returns = "realised trailing edge time, s",
     .panel = "Shape window: trailing edge"},
    {.id = CommandId::PulseHold, .pattern = "[SOURce[1]:]FUNCtion:PULSe:HOLD",
     .access = Access::SetQuery, .parameters = {Choice("held", "WIDTh|DCYCle")},
     .description = "What a change of the pulse's frequency or period keeps: the duration "
                    "(WIDTh) or the duty cycle",
     .returns = "WIDT or DCYC", .panel = "-"},
    {.id = CommandId::PrbsSequence, .pattern = "[SOURce[1]:]FUNCtion:PRBS:DATA",
     .access = Access::SetQuery,
     .parameters = {Choice("sequence", "PN7|PN8|PN9|PN10|PN11|PN12|PN13|PN14|PN15|PN16|PN17|PN18|"
                                       "PN19|PN20|PN21|PN22|PN23")},
     .description = "Length of the pseudo-random bit sequence: PNn is 2^n - 1 bits",
     .returns = "PN7 ... PN23", .panel = "Shape window: sequence"},
    {.id = CommandId::PrbsBitRate, .pattern = "[SOURce[1]:]FUNCtion:PRBS:BRATe",
     .access = Access::SetQuery, .parameters = {Number("bit rate", Unit::Hertz)},
     .queryParameter = kLimitQuery,
     .description = "Bit rate of the PRBS type (its frequency); another type refuses it (-221)",
     .returns = "realised bit rate, Hz", .panel = "Main window: Frequency of the PRBS"},
    {.id = CommandId::ByteOrder, .pattern = "FORMat:BORDer", .access = Access::SetQuery,
     .parameters = {Choice("order", "NORMal|SWAPped")},
     .description = "Byte order of binary blocks, for this connection: NORMal the most "
                    "significant byte first, SWAPped the least first (as PyVISA sends). A new "
                    "connection starts SWAPped",
     .returns = "NORM or SWAP", .panel = "-"},
    {.id = CommandId::SampleRate, .pattern = "[SOURce[1]:]FUNCtion:ARBitrary:SRATe",
     .access = Access::SetQuery, .parameters = {Number("sample clock", Unit::Hertz)},
     .queryParameter = kLimitQuery,
     .description = "Sample clock of data (a loaded file or an upload)",
     .returns = "realised sample clock, Hz",
     .panel = "Main window: FR of Load from file (entered and realised)"},
    {.id = CommandId::GenerationMode, .pattern = "[SOURce[1]:]GENeration:MODE",
     .access = Access::SetQuery,
     .parameters = {Choice("mode", "CLOSe|POINts|MEMory|SYNThesizer")},
     .description = "Generation mode of the current signal type: at close frequency, maximum "
                    "points in a period, use the whole memory, use the synthesizer",
     .returns = "CLOS, POIN, MEM or SYNT",
     .panel = "Options window: generation mode of the signal type"},
    {.id = CommandId::DataDac, .pattern = "[SOURce[1]:]DATA:DAC", .access = Access::Set,
     .parameters = {kWaveformName, Data(K::Codes, "codes")},
     .description = "Uploads 16-bit sample codes (a block in the FORMat:BORDer order, or a "
                    "list) that then play as a loaded data file; with a name first, keeps them "
                    "under that name instead (as DATA:ARBitrary:DAC)",
     .panel = "Main window: File / Load"},
    {.id = CommandId::DataArbitrary, .pattern = "[SOURce[1]:]DATA[:ARBitrary]",
     .access = Access::Set, .parameters = {kWaveformName, Data(K::Samples, "samples")},
     .description = "Uploads samples from -1 to 1 of the amplitude (a block of float32 in the "
                    "FORMat:BORDer order, as PyVISA's write_binary_values sends, or a list) "
                    "that then play as a loaded data file; with a name first, keeps them under "
                    "that name in the waveform memory (FUNCtion:ARBitrary plays them)",
     .panel = "Main window: File / Load"},
    {.id = CommandId::DataArbitraryDac, .pattern = "[SOURce[1]:]DATA:ARBitrary:DAC",
     .access = Access::Set, .parameters = {Data(K::Name, "name"), Data(K::Codes, "codes")},
     .description = "Keeps 16-bit sample codes under a name in the waveform memory (at most 32 "
                    "waveforms and 33554432 samples in all, else -225)",
     .panel = "-"},
    {.id = CommandId::FunctionArbitrary, .pattern = "[SOURce[1]:]FUNCtion:ARBitrary",
     .access = Access::SetQuery, .parameters = {Data(K::Name, "name")},
     .description = "Plays the waveform of that name from the waveform memory as a loaded data "
                    "file plays (the type becomes ARBitrary; FUNCtion:ARBitrary:SRATe is its "
                    "sample clock)",
     .returns = "the name, quoted (\"\" before the first)", .panel = "Main window: File / Load"},
    {.id = CommandId::FunctionUser, .pattern = "[SOURce[1]:]FUNCtion:USER",
     .access = Access::SetQuery, .parameters = {Data(K::Name, "name")},
     .description = "The older spelling of FUNCtion:ARBitrary <name>",
     .returns = "the name, quoted", .panel = "Main window: File / Load"},
    {.id = CommandId::VolatileClear, .pattern = "[SOURce[1]:]DATA:VOLatile:CLEar",
     .access = Access::Set,
     .description = "Empties the waveform memory (what plays keeps playing)", .panel = "-"},
    {.id = CommandId::VolatileCatalog, .pattern = "[SOURce[1]:]DATA:VOLatile:CATalog",
     .access = Access::Query, .description = "Names in the waveform memory",
     .returns = "each name quoted, in the order kept (\"\" when none)", .panel = "-"},
    {.id = CommandId::VolatileFree, .pattern = "[SOURce[1]:]DATA:VOLatile:FREE",
     .access = Access::Query, .description = "Room left in the waveform memory",
     .returns = "samples that can still be kept", .panel = "-"},
    {.id = CommandId::ArbitraryAdvance, .pattern = "[SOURce[1]:]FUNCtion:ARBitrary:ADVance",
     .access = Access::SetQuery, .parameters = {Choice("advance", "TRIGger|SRATe")},
     .description = "How the data advances: at the sample clock (SRATe); the board has no "
                    "point-by-point trigger (TRIGger: -221)",
     .returns = "SRAT", .panel = "-"},
    {.id = CommandId::ArbitraryFilter, .pattern = "[SOURce[1]:]FUNCtion:ARBitrary:FILTer",
     .access = Access::SetQuery, .parameters = {Choice("filter", "NORMal|STEP|OFF")},
     .description = "The output filter for data: NORMal on, STEP and OFF off (as OUTPut:FILTer)",
     .returns = "NORM or OFF", .panel = "Extended parameters window: filter"},
    {.id = CommandId::LoadData, .pattern = "MMEMory:LOAD:DATA", .access = Access::Set,
     .parameters = {Text("name")},
     .description = "Loads a data file of the remote data folder (a name relative to it) as "
                    "File / Load does, with the file settings as they stand: raw samples, a "
                    "sound file (channel FileChannel) or CSV volts (column FileColumn), by the "
                    "file's extension",
     .panel = "Main window: File / Load"},
    {.id = CommandId::FileCatalog, .pattern = "MMEMory:CATalog[:DATA]", .access = Access::Query,
     .description = "Lists the remote data folder: the bytes its files use, the bytes free, "
                    "then each file or folder",
     .returns = "<used>,<free>,\"<name>,<RAW|SOUND|CSV|FOLD>,<bytes>\",...",
     .panel = "-"},
    {.id = CommandId::FileDownloadName, .pattern = "MMEMory:DOWNload:FNAMe",
     .access = Access::Set, .parameters = {Text("name")},
     .description = "Names the file that the next MMEMory:DOWNload:DATA stores in the remote "
                    "data folder (a name without folders)",
     .panel = "-"},
    {.id = CommandId::FileDownloadData, .pattern = "MMEMory:DOWNload:DATA",
     .access = Access::Set, .parameters = {Block("bytes")},
     .description = "Stores the block as the file named by MMEMory:DOWNload:FNAMe (at most "
                    "64 MiB a file, 1 GiB in the folder), replacing a file of that name",
     .panel = "-"},
    {.id = CommandId::FileDelete, .pattern = "MMEMory:DELete", .access = Access::Set,
     .parameters = {Text("name")},
     .description = "Deletes a file of the remote data folder",
     .panel = "-"},

    // Output, single play and start.
    {.id = CommandId::Output, .pattern = "OUTPut[1][:STATe]", .access = Access::SetQuery,
     .parameters = {Boolean("state")}, .description = "Output on (Start) or off (Stop)",
     .returns = "1 while the output runs, else 0", .panel = "Main window: Start/Stop"},
    {.id = CommandId::Load, .pattern = "OUTPut[1]:LOAD", .access = Access::SetQuery,
     .parameters = {Number("load", Unit::Ohm, kLimits | accept::Infinity)},
     .queryParameter = kLimitQuery,
     .description = "Load impedance; INFinity for an open output",
     .returns = "ohms; 9.9E+37 for INFinity", .panel = "Options window: load impedance"},
    {.id = CommandId::Filter, .pattern = "OUTPut[1]:FILTer[:STATe]",
     .access = Access::SetQuery, .parameters = {Boolean("state")},
     .description = "Output filter on or off", .returns = "1 or 0",
     .panel = "Extended parameters window: filter"},
    {.id = CommandId::BurstState, .pattern = "[SOURce[1]:]BURSt:STATe",
     .access = Access::SetQuery, .parameters = {Boolean("state")},
     .description = "Bursts on or off: NCYCles periods of the signal, then the base level up "
                    "to the burst period; OUTPut ON repeats them, *TRG plays one",
     .returns = "1 or 0", .panel = "Sweep, burst and modulation window: Burst"},
    {.id = CommandId::BurstCycles, .pattern = "[SOURce[1]:]BURSt:NCYCles",
     .access = Access::SetQuery, .parameters = {Integer("cycles", accept::MinMax)},
     .queryParameter = kLimitQuery, .description = "Periods of the signal in one burst",
     .returns = "the number", .panel = "Sweep, burst and modulation window: periods per burst"},
    {.id = CommandId::BurstPeriod, .pattern = "[SOURce[1]:]BURSt:INTernal:PERiod",
     .access = Access::SetQuery, .parameters = {Number("period", Unit::Second)},
     .queryParameter = kLimitQuery, .description = "Time from one burst to the next",
     .returns = "realised burst period, s", .panel = "Sweep, burst and modulation window: burst period"},
    {.id = CommandId::TriggerSource, .pattern = "TRIGger[1]:SOURce",
     .access = Access::SetQuery, .parameters = {Choice("source", "IMMediate|EXTernal|BUS")},
     .description = "Start at once (IMMediate; BUS: single play and bursts wait for *TRG, as "
                    "with IMMediate) or at the external start input",
     .returns = "IMM, EXT or BUS",
     .panel = "Options window: external start"},
    {.id = CommandId::BurstMode, .pattern = "[SOURce[1]:]BURSt:MODE", .access = Access::SetQuery,
     .parameters = {Choice("mode", "TRIGgered|GATed")},
     .description = "Triggered bursts (a burst per burst period, or per *TRG in single play); "
                    "GATed is refused (-221): the board has no gate input",
     .returns = "TRIG", .panel = "Sweep, burst and modulation window: Burst"},
    {.id = CommandId::OutputTrigger, .pattern = "OUTPut:TRIGger[:STATe]",
     .access = Access::SetQuery, .parameters = {Boolean("state")},
     .description = "Trigger output: OFF is accepted, ON refused (-221): the board has no "
                    "trigger output",
     .returns = "0", .panel = "-"},
    {.id = CommandId::TriggerSlope, .pattern = "TRIGger[1]:SLOPe", .access = Access::SetQuery,
     .parameters = {Choice("edge", "POSitive|NEGative")},
     .description = "Edge of the external start input: rising or falling",
     .returns = "POS or NEG", .panel = "Options window: external start edge"},

    // Sweep.
    {.id = CommandId::SweepState, .pattern = "[SOURce[1]:]SWEep:STATe",
     .access = Access::SetQuery, .parameters = {Boolean("state")},
     .description = "Frequency sweep of the sine on or off (phase-continuous, from one buffer)",
     .returns = "1 or 0", .panel = "Sweep, burst and modulation window: Sweep"},
    {.id = CommandId::FrequencyStart, .pattern = "[SOURce[1]:]FREQuency:STARt",
     .access = Access::SetQuery, .parameters = {Number("frequency", Unit::Hertz)},
     .queryParameter = kLimitQuery,
     .description = "Start frequency of the sweep: the signal frequency (FREQuency)",
     .returns = "realised start frequency, Hz", .panel = "Main window: Frequency"},
    {.id = CommandId::FrequencyStop, .pattern = "[SOURce[1]:]FREQuency:STOP",
     .access = Access::SetQuery, .parameters = {Number("frequency", Unit::Hertz)},
     .queryParameter = kLimitQuery, .description = "Stop frequency of the sweep",
     .returns = "realised stop frequency, Hz", .panel = "Sweep, burst and modulation window: stop frequency"},
    {.id = CommandId::SweepTime, .pattern = "[SOURce[1]:]SWEep:TIME",
     .access = Access::SetQuery, .parameters = {Number("time", Unit::Second)},
     .queryParameter = kLimitQuery, .description = "Duration of one sweep",
     .returns = "realised time, s", .panel = "Sweep, burst and modulation window: sweep time"},
    {.id = CommandId::SweepSpacing, .pattern = "[SOURce[1]:]SWEep:SPACing",
     .access = Access::SetQuery, .parameters = {Choice("spacing", "LINear|LOGarithmic")},
     .description = "Sweep spacing: linear or logarithmic", .returns = "LIN or LOG",
     .panel = "Sweep, burst and modulation window: spacing"},

    // Saved signal sets and flash.
    {.id = CommandId::StateName, .pattern = "MEMory:STATe:NAME", .access = Access::SetQuery,
     .parameters = {Integer("position"), Text("name")}, .queryParameter = Integer("position"),
     .description = "Renames the saved signal set at a position (1 = first)",
     .returns = "its name", .panel = "Saved signals window: name"},
    {.id = CommandId::StateSave, .pattern = "MEMory:STATe:SAVE", .access = Access::Set,
     .parameters = {Text("name")},
     .description = "Stores the current signal set under a name (replacing one of that name)",
     .panel = "Saved signals window: Save"},
    {.id = CommandId::StateRecall, .pattern = "MEMory:STATe:RECall", .access = Access::Set,
     .parameters = {Text("name")}, .description = "Restores the saved signal set of a name",
     .panel = "Saved signals window: Apply"},
    {.id = CommandId::StateCatalog, .pattern = "MEMory:STATe:CATalog", .access = Access::Query,
     .description = "Names of the saved signal sets",
     .returns = "the names as strings, in list order", .panel = "Saved signals window: list"},
    {.id = CommandId::StateDelete, .pattern = "MEMory:STATe:DELete", .access = Access::Set,
     .parameters = {Text("name")}, .description = "Deletes the saved signal set of a name",
     .panel = "Saved signals window: Delete"},
    {.id = CommandId::FlashWrite, .pattern = "MEMory:FLASh:WRITe", .access = Access::Set,
     .description = "Writes the data block (at most 500 samples) with its board settings into "
                    "the board's flash memory",
     .panel = "Flash memory menu: Write"},
    {.id = CommandId::FlashErase, .pattern = "MEMory:FLASh:ERASe", .access = Access::Set,
     .description = "Erases the board's flash memory", .panel = "Flash memory menu: Erase"},

    // Modulation.
    {.id = CommandId::AmState, .pattern = "[SOURce[1]:]AM:STATe",
     .access = Access::SetQuery, .parameters = {Boolean("state")},
     .description = "AM on or off; turning it on turns a sweep, a burst or another "
                    "modulation off (-221 says which)",
     .returns = "1 or 0", .panel = "Sweep, burst and modulation window: AM"},
    {.id = CommandId::AmSource, .pattern = "[SOURce[1]:]AM:SOURce",
     .access = Access::SetQuery, .parameters = {Choice("source", "INTernal|EXTernal")},
     .description = "Source of the modulating signal: INTernal (EXTernal is refused, -221: "
                    "the board has no modulation input)",
     .returns = "INT", .panel = "-"},
    {.id = CommandId::AmDepth, .pattern = "[SOURce[1]:]AM[:DEPTh]", .access = Access::SetQuery,
     .parameters = {Number("depth", Unit::None)}, .queryParameter = kLimitQuery,
     .description = "AM depth, % (0 to 120): the envelope runs from (1 - depth) / 2 to "
                    "(1 + depth) / 2 of the amplitude",
     .returns = "depth, %", .panel = "Sweep, burst and modulation window: AM depth"},
    {.id = CommandId::AmDssc, .pattern = "[SOURce[1]:]AM:DSSC", .access = Access::SetQuery,
     .parameters = {Boolean("state")},
     .description = "AM with the carrier suppressed (double sideband) on or off",
     .returns = "1 or 0", .panel = "Sweep, burst and modulation window: carrier suppressed (DSSC)"},
    {.id = CommandId::AmFunction, .pattern = "[SOURce[1]:]AM:INTernal:FUNCtion",
     .access = Access::SetQuery,
     .parameters = {Choice("shape", "SINusoid|SQUare|TRIangle|RAMP|NRAMp|NOISe")},
     .description = "Modulating shape of AM: sine, square, triangle, up ramp, down ramp, or noise "
                    "(a new value every period of the modulating frequency)",
     .returns = "SIN, SQU, TRI, RAMP, NRAM or NOIS", .panel = "Sweep, burst and modulation window: AM, modulating shape"},
    {.id = CommandId::AmFrequency, .pattern = "[SOURce[1]:]AM:INTernal:FREQuency",
     .access = Access::SetQuery, .parameters = {Number("frequency", Unit::Hertz)},
     .queryParameter = kLimitQuery, .description = "Modulating frequency of AM",
     .returns = "realised modulating frequency, Hz",
     .panel = "Sweep, burst and modulation window: AM, modulating frequency"},
    {.id = CommandId::FmState, .pattern = "[SOURce[1]:]FM:STATe",
     .access = Access::SetQuery, .parameters = {Boolean("state")},
     .description = "FM on or off; turning it on turns a sweep, a burst or another "
                    "modulation off (-221 says which)",
     .returns = "1 or 0", .panel = "Sweep, burst and modulation window: FM"},
    {.id = CommandId::FmSource, .pattern = "[SOURce[1]:]FM:SOURce",
     .access = Access::SetQuery, .parameters = {Choice("source", "INTernal|EXTernal")},
     .description = "Source of the modulating signal: INTernal (EXTernal is refused, -221: "
                    "the board has no modulation input)",
     .returns = "INT", .panel = "-"},
    {.id = CommandId::FmDeviation, .pattern = "[SOURce[1]:]FM[:DEViation]",
     .access = Access::SetQuery, .parameters = {Number("deviation", Unit::Hertz)},
     .queryParameter = kLimitQuery,
     .description = "FM peak deviation: the frequency runs between the carrier less and plus it",
     .returns = "deviation, Hz", .panel = "Sweep, burst and modulation window: FM deviation"},
    {.id = CommandId::FmFunction, .pattern = "[SOURce[1]:]FM:INTernal:FUNCtion",
     .access = Access::SetQuery,
     .parameters = {Choice("shape", "SINusoid|SQUare|TRIangle|RAMP|NRAMp|NOISe")},
     .description = "Modulating shape of FM: sine, square, triangle, up ramp, down ramp, or noise "
                    "(a new value every period of the modulating frequency)",
     .returns = "SIN, SQU, TRI, RAMP, NRAM or NOIS", .panel = "Sweep, burst and modulation window: FM, modulating shape"},
    {.id = CommandId::FmFrequency, .pattern = "[SOURce[1]:]FM:INTernal:FREQuency",
     .access = Access::SetQuery, .parameters = {Number("frequency", Unit::Hertz)},
     .queryParameter = kLimitQuery, .description = "Modulating frequency of FM",
     .returns = "realised modulating frequency, Hz",
     .panel = "Sweep, burst and modulation window: FM, modulating frequency"},
    {.id = CommandId::PmState, .pattern = "[SOURce[1]:]PM:STATe",
     .access = Access::SetQuery, .parameters = {Boolean("state")},
     .description = "PM on or off; turning it on turns a sweep, a burst or another "
                    "modulation off (-221 says which)",
     .returns = "1 or 0", .panel = "Sweep, burst and modulation window: PM"},
    {.id = CommandId::PmSource, .pattern = "[SOURce[1]:]PM:SOURce",
     .access = Access::SetQuery, .parameters = {Choice("source", "INTernal|EXTernal")},
     .description = "Source of the modulating signal: INTernal (EXTernal is refused, -221: "
                    "the board has no modulation input)",
     .returns = "INT", .panel = "-"},
    {.id = CommandId::PmDeviation, .pattern = "[SOURce[1]:]PM[:DEViation]",
     .access = Access::SetQuery, .parameters = {Number("deviation", Unit::None)},
     .queryParameter = kLimitQuery, .description = "PM peak deviation, degrees (0 to 360)",
     .returns = "deviation, degrees", .panel = "Sweep, burst and modulation window: PM deviation"},
    {.id = CommandId::PmFunction, .pattern = "[SOURce[1]:]PM:INTernal:FUNCtion",
     .access = Access::SetQuery,
     .parameters = {Choice("shape", "SINusoid|SQUare|TRIangle|RAMP|NRAMp")},
     .description = "Modulating shape of PM: sine, square, triangle, up ramp, down ramp",
     .returns = "SIN, SQU, TRI, RAMP or NRAM", .panel = "Sweep, burst and modulation window: PM, modulating shape"},
    {.id = CommandId::PmFrequency, .pattern = "[SOURce[1]:]PM:INTernal:FREQuency",
     .access = Access::SetQuery, .parameters = {Number("frequency", Unit::Hertz)},
     .queryParameter = kLimitQuery, .description = "Modulating frequency of PM",
     .returns = "realised modulating frequency, Hz",
     .panel = "Sweep, burst and modulation window: PM, modulating frequency"},
    {.id = CommandId::FskState, .pattern = "[SOURce[1]:]FSKey:STATe",
     .access = Access::SetQuery, .parameters = {Boolean("state")},
     .description = "FSK on or off; turning it on turns a sweep, a burst or another "
                    "modulation off (-221 says which)",
     .returns = "1 or 0", .panel = "Sweep, burst and modulation window: FSK"},
    {.id = CommandId::FskSource, .pattern = "[SOURce[1]:]FSKey:SOURce",
     .access = Access::SetQuery, .parameters = {Choice("source", "INTernal|EXTernal")},
     .description = "Source of the modulating signal: INTernal (EXTernal is refused, -221: "
                    "the board has no modulation input)",
     .returns = "INT", .panel = "-"},
    {.id = CommandId::FskFrequency, .pattern = "[SOURce[1]:]FSKey[:FREQuency]",
     .access = Access::SetQuery, .parameters = {Number("frequency", Unit::Hertz)},
     .queryParameter = kLimitQuery,
     .description = "FSK hop frequency: played in the second half of every period of the rate",
     .returns = "realised hop frequency, Hz", .panel = "Sweep, burst and modulation window: hop frequency"},
    {.id = CommandId::FskRate, .pattern = "[SOURce[1]:]FSKey:INTernal:RATE",
     .access = Access::SetQuery, .parameters = {Number("rate", Unit::Hertz)},
     .queryParameter = kLimitQuery,
     .description = "FSK rate: carrier and hop frequency alternate once per period of it",
     .returns = "realised rate, Hz", .panel = "Sweep, burst and modulation window: FSK rate"},
    {.id = CommandId::PwmState, .pattern = "[SOURce[1]:]PWM:STATe",
     .access = Access::SetQuery, .parameters = {Boolean("state")},
     .description = "PWM on or off; turning it on turns a sweep, a burst or another "
                    "modulation off (-221 says which)",
     .returns = "1 or 0", .panel = "Sweep, burst and modulation window: PWM"},
    {.id = CommandId::PwmSource, .pattern = "[SOURce[1]:]PWM:SOURce",
     .access = Access::SetQuery, .parameters = {Choice("source", "INTernal|EXTernal")},
     .description = "Source of the modulating signal: INTernal (EXTernal is refused, -221: "
                    "the board has no modulation input)",
     .returns = "INT", .panel = "-"},
    {.id = CommandId::PwmDeviation, .pattern = "[SOURce[1]:]PWM[:DEViation]",
     .access = Access::SetQuery, .parameters = {Number("deviation", Unit::Second)},
     .queryParameter = kLimitQuery,
     .description = "PWM width deviation of the pulse: the width runs between the pulse "
                    "width less and plus it",
     .returns = "realised deviation, s", .panel = "Sweep, burst and modulation window: PWM width deviation"},
    {.id = CommandId::PwmDutyDeviation, .pattern = "[SOURce[1]:]PWM:DEViation:DCYCle",
     .access = Access::SetQuery, .parameters = {Number("percent", Unit::None)},
     .queryParameter = kLimitQuery,
     .description = "PWM deviation as % of the pulse period (0 to 50; 0: the width deviation "
                    "applies)",
     .returns = "realised deviation, % of the period",
     .panel = "Sweep, burst and modulation window: PWM duty deviation"},
    {.id = CommandId::PwmFunction, .pattern = "[SOURce[1]:]PWM:INTernal:FUNCtion",
     .access = Access::SetQuery,
     .parameters = {Choice("shape", "SINusoid|SQUare|TRIangle|RAMP|NRAMp")},
     .description = "Modulating shape of PWM: sine, square, triangle, up ramp, down ramp",
     .returns = "SIN, SQU, TRI, RAMP or NRAM", .panel = "Sweep, burst and modulation window: PWM, modulating shape"},
    {.id = CommandId::PwmFrequency, .pattern = "[SOURce[1]:]PWM:INTernal:FREQuency",
     .access = Access::SetQuery, .parameters = {Number("frequency", Unit::Hertz)},
     .queryParameter = kLimitQuery, .description = "Modulating frequency of PWM",
     .returns = "realised modulating frequency, Hz",
     .panel = "Sweep, burst and modulation window: PWM, modulating frequency"},
};
    // clang-format on
    return kTable;
}

} // namespace

// The public way to reach the table; each call returns a span over the same static array, so
// entries keep their addresses between calls and callers may hold references or pointers into it.
std::span<const CommandEntry> CommandTable() {
    return Table();
}

// Finds the row for an id by a linear walk over the table in its written order; the first row with
// that id is the one returned. The result refers into the static array, so it stays valid for the
// program's life.
const CommandEntry& EntryOf(CommandId id) {
    // Calling Table() here also makes the table on first use if nothing has asked for it yet, so
    // EntryOf can be the first caller.
    const std::span<const CommandEntry> table = Table();
    // A plain scan: the cost grows with the number of rows, which is fine for a table of this size
    // read per command.
    for (const CommandEntry& entry : table) {
        if (entry.id == id) {
            return entry;
        }
    }
    // With the rows as written, the first row is the *CLS entry, so an id not found would come
    // back as *CLS's row.
    return table.front(); // every id has an entry (command_table_test)
}

// Reduces a mnemonic to its short form by keeping only the characters IsAsciiUpper or IsAsciiDigit
// accepts and '*', dropping everything else. Examples: "SINusoid" gives "SIN", "NRAMp" gives
// "NRAM", "PN7" gives "PN7", "*IDN" gives "*IDN". This matches the query answers written in the
// table's returns text (SIN, SQU, POS, NEG). Brackets and colons are dropped too, so a whole
// pattern such as "FUNCtion:PULSe" collapses to "FUNCPULS".
std::string ShortForm(std::string_view mnemonic) {
    std::string out;
    for (const char c : mnemonic) {
        // The lowercase tail of a long-form mnemonic is what is dropped; digits are kept so that
        // numbered forms such as PN23 stay distinct from PN2.
        if (IsAsciiUpper(c) || IsAsciiDigit(c) || c == '*') {
            out += c;
        }
    }
    // An empty mnemonic, or one with no kept characters, gives an empty string.
    return out;
}

// Counts the options in a "|"-joined list as bars plus one. Examples: "VPP|VRMS|DBM" gives 3, "ON"
// gives 1. Empty pieces are counted too, so "A||B" gives 3.
std::size_t OptionCount(std::string_view options) {
    // An empty list has no options rather than one empty option; this is the case for every
    // non-Choice parameter, whose options are {}.
    if (options.empty()) {
        return 0;
    }
    // Starts at one because a non-empty list without a bar is a single option.
    std::size_t count = 1;
    for (const char c : options) {
        // Each bar separates two options, so it adds exactly one to the count.
        count += c == '|' ? 1 : 0;
    }
    return count;
}

// Returns the option at a zero-based index of a "|"-joined list, as a view into the caller's
// string, so it is valid only as long as that string is. An index at or past OptionCount gives an
// empty view, which cannot be told apart from an empty option in the list.
std::string_view OptionAt(std::string_view options, std::size_t index) {
    // Each pass drops one option and its bar from the front, so after index passes the wanted
    // option starts the view.
    for (std::size_t i = 0; i < index; ++i) {
        // Searches the view as already shortened, so each find starts just after the last bar
        // removed.
        const std::size_t bar = options.find('|');
        // Running out of bars before the index is reached means the list has fewer options than
        // asked for. Example: "VPP|VRMS|DBM" with index 3 removes two options, then finds no bar
        // on the third pass and returns empty.
        if (bar == std::string_view::npos) {
            return {};
        }
        // Removes the option and its bar: in "VPP|VRMS|DBM" the bar is at 3, so 4 characters go
        // and "VRMS|DBM" remains.
        options.remove_prefix(bar + 1);
    }
    // Cuts at the next bar, or keeps the rest when there is none, since substr with npos takes
    // everything. Index 1 of "VPP|VRMS|DBM" gives "VRMS"; index 2 gives "DBM".
    return options.substr(0, options.find('|'));
}

// Maps a parameter's unit to the suffix shown in the help text after its value, such as HZ for
// hertz and OHM for ohms.
std::string_view UnitSuffix(Unit unit) {
    switch (unit) {
    case Unit::Hertz:
        return "HZ";
    case Unit::Second:
        return "S";
    case Unit::Volt:
        return "V";
    case Unit::Ohm:
        return "OHM";
    case Unit::None:
        // Unit::None has no suffix and falls out of the switch to the empty return below, as would
        // any Unit value not listed here.
        break;
    }
    // Empty means "no suffix": used for unitless numbers such as percentages and degrees, and for
    // every parameter made with Unit::None.
    return {};
}

} // namespace scpi
