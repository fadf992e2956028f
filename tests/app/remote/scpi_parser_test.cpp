// Headers (long, short, optional nodes, suffixes, the path rule), parameter
// conversion (units and multipliers, MIN/MAX/DEF/INF, booleans, options, strings,
// blocks, lists) and the command error of every malformed case, through a session
// and a recording instrument.

#include "tests/app/remote/scpi_fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace {

using scpi::CommandId;
using scpi::Numeric;
using scpi::Special;

class ScpiParser : public ::testing::Test {
protected:
    // Runs one line; returns the first error queued (0 when none).
    int Run(const std::string& line) {
        instrument.executed.clear();
        client.Send(line + "\n");
        const std::vector<scpi::ErrorEntry> errors = scpi_test::TakeErrors(status);
        return errors.empty() ? 0 : errors.front().code;
    }

    // The parameter of the one command that `line` runs.
    scpi::Value OnlyValue(const std::string& line, std::size_t index = 0) {
        const int code = Run(line);
        EXPECT_EQ(code, 0) << line;
        if (instrument.executed.size() != 1 || instrument.executed[0].parameters.size() <= index) {
            ADD_FAILURE() << line << " ran " << instrument.executed.size() << " commands";
            return {};
        }
        return instrument.executed[0].parameters[index];
    }

    scpi_test::FakeInstrument instrument;
    scpi::Status status;
    scpi_test::Client client{instrument, status};
};

struct HeaderCase {
    const char* line;
    CommandId id;
    bool query;
};

TEST_F(ScpiParser, HeaderFormsResolveToTheirCommand) {
    const HeaderCase cases[] = {
        {"FREQ 1000", CommandId::Frequency, false},
        {"frequency 1000", CommandId::Frequency, false},
        {"FrEq 1000", CommandId::Frequency, false},
        {"SOUR:FREQ 1000", CommandId::Frequency, false},
        {"source1:frequency:cw 1000", CommandId::Frequency, false},
        {":SOUR1:FREQ:CW 1000", CommandId::Frequency, false},
        {"FREQ1 1000", CommandId::Frequency, false}, // suffix 1 is implied anyway
        {"freq?", CommandId::Frequency, true},
        {"VOLT 1", CommandId::Amplitude, false},
        {"VOLT:AMPL 1", CommandId::Amplitude, false},
        {"VOLT:OFFS?", CommandId::Offset, true},
        {"SOUR:VOLT:HIGH?", CommandId::High, true},
        {"VOLT:LOW?", CommandId::Low, true},
        {"OUTP ON", CommandId::Output, false},
        {"OUTPUT1:STATE ON", CommandId::Output, false},
        {"OUTP:FILT ON", CommandId::Filter, false},
        {"OUTP:FILT:STAT?", CommandId::Filter, true},
        {"DATA 0.5", CommandId::DataArbitrary, false},
        {"DATA:ARB 0.5", CommandId::DataArbitrary, false},
        {"DATA:DAC 5", CommandId::DataDac, false},
        {"FUNC:PULS:WIDT 1E-6", CommandId::PulseWidth, false},
        {"FUNC:SHAP SQU", CommandId::Function, false},
        {"FUNCTION:ARBITRARY:SRATE?", CommandId::SampleRate, true},
        {"*idn?", CommandId::Idn, true},
        {"*TRG", CommandId::Trg, false},
        {"MMEM:LOAD:DATA \"a.dat\"", CommandId::LoadData, false},
        {"MEM:STAT:CAT?", CommandId::StateCatalog, true},
        {"TRIG1:SOUR EXT", CommandId::TriggerSource, false},
    };
    for (const HeaderCase& c : cases) {
        EXPECT_EQ(Run(c.line), 0) << c.line;
        ASSERT_EQ(instrument.executed.size(), 1u) << c.line;
        EXPECT_EQ(instrument.executed[0].id, c.id) << c.line;
        EXPECT_EQ(instrument.executed[0].query, c.query) << c.line;
    }
}

struct ErrorCase {
    const char* line;
    int code;
};

TEST_F(ScpiParser, HeaderFaultsGiveTheirErrors) {
    const ErrorCase cases[] = {
        {"FREQU 1000", scpi::error::UndefinedHeader}, // neither short nor long form
        {"FRE 1000", scpi::error::UndefinedHeader},
        {"*OPT 1", scpi::error::UndefinedHeader}, // query only
        {"*IDN", scpi::error::UndefinedHeader},
        {"*RST?", scpi::error::UndefinedHeader}, // no query form
        {"SOUR2:FREQ 1", scpi::error::HeaderSuffixOutOfRange},
        {"FREQ2 1", scpi::error::HeaderSuffixOutOfRange},
        {"OUTP0 ON", scpi::error::HeaderSuffixOutOfRange},
        {"SOURCEFREQUENCY 1", scpi::error::MnemonicTooLong},
        {"FR&Q 1", scpi::error::InvalidCharacter},
        {"\x7F", scpi::error::InvalidCharacter},
        {"FREQ ?", scpi::error::InvalidCharacter}, // "?" after a blank is no query mark
        {"FREQ:", scpi::error::Syntax},
        {"FREQ::CW 1", scpi::error::Syntax},
        {"*", scpi::error::Syntax},
        {"FREQ\"1\"", scpi::error::Syntax},
        {"FREQ,1", scpi::error::InvalidSeparator},
        // Deeper than any command of the tree: refused at the ninth node.
        {"A:B:C:D:E:F:G:H:I 1", scpi::error::UndefinedHeader},
        {"SOUR:FUNC:PULS:TRAN:LEAD:A:B:C:D", scpi::error::UndefinedHeader},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(Run(c.line), c.code) << c.line;
        EXPECT_TRUE(instrument.executed.empty()) << c.line;
    }
}

// A control character in a string would cut a file name where a reader stops
// ("/etc/passwd<NUL>.csv" read as /etc/passwd by the CSV reader), or split a saved
// name: refused, whatever the command, and nothing of the message runs.
TEST_F(ScpiParser, ControlCharactersInStringsAreRefused) {
    using namespace std::string_literals;
    const std::string lines[] = {
        "MMEM:LOAD:DATA \"/etc/passwd\0.csv\""s,
        "MMEM:LOAD:DATA \"x.dat\0junk\""s,
        "MEM:STAT:SAVE \"a\tb\"",
        "FREQ 1;MEM:STAT:SAVE 'line\x01end'",
        "MMEM:DEL \"x\x7F\"",
    };
    for (const std::string& line : lines) {
        EXPECT_EQ(Run(line), scpi::error::InvalidStringData) << line;
        EXPECT_TRUE(instrument.executed.empty() ||
                    instrument.executed[0].id == CommandId::Frequency)
            << line;
        for (const scpi::Command& command : instrument.executed) {
            EXPECT_NE(command.id, CommandId::LoadData) << line;
        }
    }
    // Letters beyond ASCII are not control characters: a name keeps them.
    const scpi::Value name = OnlyValue("MEM:STAT:SAVE \"Синус 1 кГц\"");
    EXPECT_EQ(std::get<std::string>(name), "Синус 1 кГц");
}

// A header of millions of nodes is refused with a short detail, and the path it
// leaves is bounded: its cost is its bytes, not a copy per node.
TEST_F(ScpiParser, AHugeHeaderIsRefusedAtItsNodeLimit) {
    std::string header;
    for (int i = 0; i < 200000; ++i) {
        header += "A:";
    }
    header += "A?";
    std::size_t position = 0;
    scpi::Path path;
    scpi::Command command;
    scpi::ErrorEntry error;
    EXPECT_EQ(scpi::ParseUnit(header, position, path, command, error), scpi::UnitResult::Error);
    EXPECT_EQ(error.code, scpi::error::UndefinedHeader);
    EXPECT_LT(error.detail.size(), 64u);
    EXPECT_LE(path.size(), 8u);
    // The path of one message is capped too: a relative header after a deep one.
    EXPECT_EQ(Run("SOUR:FUNC:PULS:TRAN:LEAD 1;A:B:C:D 1"), scpi::error::UndefinedHeader);
}

struct PathCase {
    const char* line;
    std::vector<CommandId> ids;
    int error;
};

TEST_F(ScpiParser, CompoundHeadersFollowThePathRule) {
    const PathCase cases[] = {
        // The next unit continues in the path of the previous header.
        {"SOUR:FREQ 1;VOLT 2", {CommandId::Frequency, CommandId::Amplitude}, 0},
        {"VOLT:OFFS 1;HIGH?;LOW?", {CommandId::Offset, CommandId::High, CommandId::Low}, 0},
        {"OUTP:LOAD 50;FILT ON", {CommandId::Load, CommandId::Filter}, 0},
        {"MEM:STAT:SAVE \"a\";RECALL \"a\"", {CommandId::StateSave, CommandId::StateRecall}, 0},
        // A leading ":" starts from the root again.
        {"OUTP:LOAD 50;:FREQ 1", {CommandId::Load, CommandId::Frequency}, 0},
        {"FREQ 1000;:FREQ?", {CommandId::Frequency, CommandId::Frequency}, 0},
        // Without it, FREQ is looked for under OUTPut.
        {"OUTP:LOAD 50;FREQ 1", {CommandId::Load}, scpi::error::UndefinedHeader},
        // Common commands neither use nor change the path.
        {"OUTP:LOAD 50;*TRG;FILT ON", {CommandId::Load, CommandId::Trg, CommandId::Filter}, 0},
        // A root-level header leaves the path at the root.
        {"FREQ 1;VOLT 2;FUNC SIN",
         {CommandId::Frequency, CommandId::Amplitude, CommandId::Function},
         0},
        // Empty units and a final ";" are ignored.
        {"FREQ 1;;VOLT 2;", {CommandId::Frequency, CommandId::Amplitude}, 0},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(Run(c.line), c.error) << c.line;
        EXPECT_EQ(instrument.Ids(), c.ids) << c.line;
    }
}

TEST_F(ScpiParser, EveryMessageStartsAtTheRoot) {
    EXPECT_EQ(Run("VOLT:OFFS 1"), 0);
    EXPECT_EQ(Run("HIGH?"), scpi::error::UndefinedHeader);
}

TEST_F(ScpiParser, CommandErrorSkipsTheRestOfTheMessage) {
    EXPECT_EQ(Run("FREQ 1;FOO;FREQ 2"), scpi::error::UndefinedHeader);
    EXPECT_EQ(instrument.Ids(), std::vector<CommandId>{CommandId::Frequency});
    // An execution error does not: the next command still runs.
    EXPECT_EQ(Run("VOLT 9;FREQ 2"), scpi::error::DataOutOfRange);
    EXPECT_EQ(instrument.Ids(),
              (std::vector<CommandId>{CommandId::Amplitude, CommandId::Frequency}));
}

struct NumberCase {
    const char* line;
    double value;
};

TEST_F(ScpiParser, NumbersTakeTheirUnitAndMultiplier) {
    const NumberCase cases[] = {
        {"FREQ 1.5 KHZ", 1500},
        {"FREQ 1.5khz", 1500},
        {"FREQ 2.5E3", 2500},
        {"FREQ 2.5e+3 HZ", 2500},
        {"FREQ 1 E 3", 1000}, // blanks around the exponent mark
        {"FREQ .5", 0.5},
        {"FREQ 5.", 5},
        {"FREQ +7", 7},
        {"FREQ 1 MHZ", 1e6}, // mega for hertz
        {"FREQ 1MHz", 1e6},
        {"FREQ 1 MAHZ", 1e6},
        {"FREQ 2 GHZ", 2e9},
        {"FREQ 3 UHZ", 3e-6},
        {"FREQ #H3E8", 1000},
        {"FREQ #q17", 15},
        {"FREQ #B101", 5},
        {"VOLT 100 MV", 0.1}, // milli for volts
        {"VOLT 100MV", 0.1},
        {"VOLT:OFFS 1 MAV", 1e6},
        {"VOLT 250 UV", 250e-6},
        {"VOLT:OFFS -0.5 V", -0.5},
        {"OUTP:LOAD 1 MOHM", 1e6}, // mega for ohms
        {"OUTP:LOAD 2.2 KOHM", 2200},
        {"OUTP:LOAD 50", 50},
        {"PER 10 US", 1e-5},
        {"PER 3 MS", 3e-3}, // milli for seconds
        {"PER 1 KS", 1e3},
        {"FUNC:PULS:WIDT 5 NS", 5e-9},
        {"FUNC:PULS:WIDT 7 PS", 7e-12},
        {"FUNC:ARB:SRAT 1E8", 1e8},
        {"FREQ 1E-400", 0}, // below the smallest double
    };
    for (const NumberCase& c : cases) {
        const scpi::Value value = OnlyValue(c.line);
        ASSERT_TRUE(std::holds_alternative<Numeric>(value)) << c.line;
        EXPECT_EQ(std::get<Numeric>(value), (Numeric{c.value, Special::None})) << c.line;
    }
}

TEST_F(ScpiParser, ScaledNumbersAreCorrectlyRounded) {
    // 9 x 0.001 is not the double nearest 0.009; the parser scales in decimal.
    const scpi::Value value = OnlyValue("VOLT 9 MV");
    ASSERT_TRUE(std::holds_alternative<Numeric>(value));
    EXPECT_EQ(std::get<Numeric>(value).value, 0.009);
}

struct SpecialCase {
    const char* line;
    Special special;
};

TEST_F(ScpiParser, MinMaxDefAndInfinity) {
    const SpecialCase cases[] = {
        {"FREQ MIN", Special::Minimum},
        {"FREQ minimum", Special::Minimum},
        {"FREQ MAX", Special::Maximum},
        {"VOLT:OFFS DEF", Special::Default},
        {"VOLT Default", Special::Default},
        {"OUTP:LOAD INF", Special::Infinity},
        {"OUTP:LOAD infinity", Special::Infinity},
        {"OUTP:LOAD 9.9E37", Special::Infinity}, // SCPI's number for infinity
        {"BURS:NCYC MAX", Special::Maximum},
    };
    for (const SpecialCase& c : cases) {
        const scpi::Value value = OnlyValue(c.line);
        ASSERT_TRUE(std::holds_alternative<Numeric>(value)) << c.line;
        EXPECT_EQ(std::get<Numeric>(value).special, c.special) << c.line;
    }
    EXPECT_EQ(Run("FREQ INF"), scpi::error::InvalidCharacterData); // not for frequency
    EXPECT_EQ(Run("*SAV MAX"), scpi::error::InvalidCharacterData);
}

TEST_F(ScpiParser, QueriesTakeTheirOptionalLimit) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(OnlyValue("FREQ?")));
    EXPECT_EQ(std::get<scpi::Choice>(OnlyValue("FREQ? MAX")).index, 1u);
    EXPECT_EQ(std::get<scpi::Choice>(OnlyValue("VOLT? minimum")).index, 0u);
    EXPECT_EQ(std::get<Numeric>(OnlyValue("MEM:STAT:NAME? 2")).value, 2);
    EXPECT_EQ(Run("MEM:STAT:NAME?"), scpi::error::MissingParameter);
}

TEST_F(ScpiParser, BooleansOptionsStringsAndIntegers) {
    EXPECT_EQ(std::get<bool>(OnlyValue("OUTP ON")), true);
    EXPECT_EQ(std::get<bool>(OnlyValue("OUTP off")), false);
    EXPECT_EQ(std::get<bool>(OnlyValue("OUTP 1")), true);
    EXPECT_EQ(std::get<bool>(OnlyValue("OUTP 0")), false);
    EXPECT_EQ(std::get<bool>(OnlyValue("OUTP 0.4")), false); // rounded
    EXPECT_EQ(std::get<bool>(OnlyValue("BURS:STAT 2")), true);

    const std::pair<const char*, std::size_t> options[] = {
        {"FUNC SIN", 0},       {"FUNC sinusoid", 0},  {"FUNC SQU", 1},      {"FUNC PULS", 2},
        {"FUNC TRI", 3},       {"FUNC RAMP", 4},      {"FUNC nram", 5},     {"FUNC NRAMP", 5},
        {"FUNC DC", 6},        {"FUNC ARBITRARY", 7}, {"VOLT:POL BIP", 2},  {"GEN:MODE SYNT", 3},
        {"GEN:MODE close", 0}, {"TRIG:SOUR EXT", 1},  {"TRIG:SLOP NEG", 1}, {"SWE:SPAC LOG", 1},
    };
    for (const auto& [line, index] : options) {
        EXPECT_EQ(std::get<scpi::Choice>(OnlyValue(line)).index, index) << line;
    }

    EXPECT_EQ(std::get<std::string>(OnlyValue("MEM:STAT:SAVE \"a \"\"b\"\"\"")), "a \"b\"");
    EXPECT_EQ(std::get<std::string>(OnlyValue("MEM:STAT:SAVE 'it''s'")), "it's");
    EXPECT_EQ(std::get<std::string>(OnlyValue("MEM:STAT:SAVE \"a;b,#3\"")), "a;b,#3");
    EXPECT_EQ(std::get<std::string>(OnlyValue("MEM:STAT:SAVE \"\"")), "");

    EXPECT_EQ(std::get<Numeric>(OnlyValue("*SAV 2.6")).value, 3);
    EXPECT_EQ(std::get<Numeric>(OnlyValue("MEM:STAT:NAME 2 , \"x\"")).value, 2);
    EXPECT_EQ(std::get<std::string>(OnlyValue("MEM:STAT:NAME 2,\"x\"", 1)), "x");
}

std::string Int16Block(const std::vector<int16_t>& codes) {
    std::string bytes;
    for (const int16_t code : codes) {
        const auto word = static_cast<uint16_t>(code);
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    return bytes;
}

std::string Float32Block(const std::vector<float>& samples) {
    std::string bytes;
    for (const float sample : samples) {
        uint32_t word = 0;
        std::memcpy(&word, &sample, 4);
        for (int b = 0; b < 4; ++b) {
            bytes += static_cast<char>((word >> (8 * b)) & 0xFF);
        }
    }
    return bytes;
}

std::string DefiniteBlock(const std::string& bytes) {
    const std::string length = std::to_string(bytes.size());
    return "#" + std::to_string(length.size()) + length + bytes;
}

TEST_F(ScpiParser, SampleDataAsBlocksAndLists) {
    // Codes 10 and 59 are a line feed and a ";" as low bytes.
    const std::vector<int16_t> codes = {1, -1, 10, 59, 32767, -32768};
    EXPECT_EQ(std::get<std::vector<int16_t>>(
                  OnlyValue("DATA:DAC " + DefiniteBlock(Int16Block(codes)), 1)),
              codes);
    // An indefinite block runs to the line feed, so it cannot hold code 10.
    const std::vector<int16_t> noLineFeed = {1, -1, 59, 32767, -32768};
    EXPECT_EQ(std::get<std::vector<int16_t>>(OnlyValue("DATA:DAC #0" + Int16Block(noLineFeed), 1)),
              noLineFeed);
    EXPECT_EQ(std::get<std::vector<int16_t>>(OnlyValue("DATA:DAC 1, -1,10 ,59,32767,-32768", 1)),
              codes);

    const std::vector<float> samples = {0.5f, -1.0f, 1.0f, 0.0f, -0.25f};
    EXPECT_EQ(
        std::get<std::vector<float>>(OnlyValue("DATA " + DefiniteBlock(Float32Block(samples)), 1)),
        samples);
    EXPECT_EQ(std::get<std::vector<float>>(OnlyValue("DATA:ARB 0.5,-1,1,0,-.25", 1)), samples);

    // A name first keeps the upload under it (in capitals); a number or block first
    // leaves the name out.
    EXPECT_EQ(std::get<std::string>(OnlyValue("DATA:DAC wave_1, 1, -1")), "WAVE_1");
    EXPECT_EQ(std::get<std::string>(OnlyValue("DATA:ARB \"Ramp\", 0.5")), "RAMP");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(OnlyValue("DATA:ARB 0.5, 1")));
    EXPECT_EQ(std::get<std::vector<int16_t>>(
                  OnlyValue("DATA:ARB:DAC X," + DefiniteBlock(Int16Block(codes)), 1)),
              codes);
    for (const char* bad : {"DATA:DAC TOOLONGANAME_1, 1", "DATA:DAC \"A B\", 1",
                            "DATA:DAC \"1A\", 1", "DATA:ARB:DAC 1, 2"}) {
        EXPECT_NE(Run(bad), 0) << bad;
    }

    // The command after a block still runs.
    EXPECT_EQ(Run("DATA:DAC " + DefiniteBlock(Int16Block(codes)) + ";:FREQ 5"), 0);
    EXPECT_EQ(instrument.Ids(), (std::vector<CommandId>{CommandId::DataDac, CommandId::Frequency}));
}

// A block of many megabytes (as an upload of a whole board memory) is copied in one
// piece into memory asked for in huge pages: every code, in its order, and the
// command after it still runs.
TEST_F(ScpiParser, ALargeBlockGivesEveryCode) {
    std::vector<int16_t> codes(5 << 20);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        codes[i] = static_cast<int16_t>(static_cast<uint16_t>(i * 40503u));
    }
    const std::string message = "DATA:DAC " + DefiniteBlock(Int16Block(codes));
    EXPECT_EQ(std::get<std::vector<int16_t>>(OnlyValue(message, 1)), codes);
    EXPECT_EQ(Run(message + ";:FREQ 5"), 0);
    EXPECT_EQ(instrument.Ids(), (std::vector<CommandId>{CommandId::DataDac, CommandId::Frequency}));
}

TEST_F(ScpiParser, ParameterFaultsGiveTheirErrors) {
    const std::string nan = Float32Block({std::nanf("")});
    const std::string tooHigh = Float32Block({0.5f, 1.5f});
    const ErrorCase cases[] = {
        {"FREQ 1 2", scpi::error::InvalidSeparator},
        {"OUTP ON OFF", scpi::error::InvalidSeparator},
        {"FREQ 1,", scpi::error::Syntax},
        {"FREQ ,1", scpi::error::Syntax},
        {"FUNC \"SIN\"", scpi::error::DataType},
        {"FREQ \"1\"", scpi::error::DataType},
        {"MEM:STAT:SAVE abc", scpi::error::DataType},
        {"FREQ #14abcd", scpi::error::DataType},
        {"FREQ (1)", scpi::error::DataType},
        {"DATA:DAC 1,#12ab", scpi::error::DataType},
        {"*CLS 1", scpi::error::ParameterNotAllowed},
        {"FREQ 1,2", scpi::error::ParameterNotAllowed},
        {"SYST:ERR? 1", scpi::error::ParameterNotAllowed},
        {"DATA:DAC #12ab,5", scpi::error::ParameterNotAllowed},
        {"FREQ", scpi::error::MissingParameter},
        {"MEM:STAT:NAME 1", scpi::error::MissingParameter},
        {"MMEM:DOWN:DATA 5", scpi::error::DataType},
        {"FREQ 1.2.3", scpi::error::InvalidCharacterInNumber},
        {"FREQ 5$", scpi::error::InvalidCharacterInNumber},
        {"FREQ 1E+", scpi::error::InvalidCharacterInNumber},
        {"FREQ +", scpi::error::InvalidCharacterInNumber},
        {"FREQ #HFG", scpi::error::InvalidCharacterInNumber},
        {"FREQ 1E40000", scpi::error::ExponentTooLarge},
        {"FREQ 1E400", scpi::error::NumericData},
        {"FREQ #H10000000000000000", scpi::error::NumericData},
        {"FUNC 5", scpi::error::NumericDataNotAllowed},
        {"MEM:STAT:SAVE 5", scpi::error::NumericDataNotAllowed},
        {"FREQ 1 V", scpi::error::InvalidSuffix},
        {"FREQ 1 K", scpi::error::InvalidSuffix}, // a multiplier needs its unit
        {"VOLT 1 HZ", scpi::error::InvalidSuffix},
        {"VOLT 1 XV", scpi::error::InvalidSuffix},
        {"*SAV 1 V", scpi::error::SuffixNotAllowed},
        {"OUTP 1 V", scpi::error::SuffixNotAllowed},
        {"DATA:DAC 1 V", scpi::error::SuffixNotAllowed},
        {"FUNC FOO", scpi::error::InvalidCharacterData},
        {"FUNC SINU", scpi::error::InvalidCharacterData},
        {"FREQ FOO", scpi::error::InvalidCharacterData},
        {"OUTP MAYBE", scpi::error::InvalidCharacterData},
        {"MEM:STAT:SAVE \"abc", scpi::error::InvalidStringData},
        {"DATA:DAC #3ab", scpi::error::InvalidBlockData},
        {"DATA:DAC #13abc", scpi::error::InvalidBlockData}, // odd bytes for 16-bit codes
        {"DATA #15abcde", scpi::error::InvalidBlockData},   // not whole float32 samples
        {"DATA:DAC #X", scpi::error::InvalidBlockData},
        {"DATA 1.5", scpi::error::DataOutOfRange},
        {"DATA:DAC 40000", scpi::error::DataOutOfRange},
        {"*SAV 1E10", scpi::error::DataOutOfRange},
        {"@", scpi::error::InvalidCharacter},
        {"FREQ @", scpi::error::InvalidCharacter},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(Run(c.line), c.code) << c.line;
        EXPECT_TRUE(instrument.executed.empty()) << c.line;
    }
    EXPECT_EQ(Run("DATA " + DefiniteBlock(nan)), scpi::error::DataOutOfRange);
    EXPECT_EQ(Run("DATA " + DefiniteBlock(tooHigh)), scpi::error::DataOutOfRange);
    EXPECT_EQ(Run("FREQ 1" + std::string(300, '0')), scpi::error::TooManyDigits);
    EXPECT_EQ(Run("FREQ 0.000" + std::string(255, '1')), 0); // leading zeros do not count
}

TEST_F(ScpiParser, ErrorsNameWhatWasWrong) {
    client.Send("SOUR:FRQ 1\nFUNC FOO\n");
    const std::vector<scpi::ErrorEntry> errors = scpi_test::TakeErrors(status);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(scpi::FormatErrorEntry(errors[0]), "-113,\"Undefined header;SOUR:FRQ\"");
    EXPECT_EQ(scpi::FormatErrorEntry(errors[1]),
              "-141,\"Invalid character data;FOO; expected "
              "SINusoid|SQUare|PULSe|TRIangle|RAMP|NRAMp|DC|ARBitrary|NOISe|PRBS|USER\"");
}

} // namespace
