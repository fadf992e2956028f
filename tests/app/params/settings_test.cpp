// Settings: the write-then-read round trip of every key, the checks and absent
// values, damaged, truncated and oversized files, where the file lives, the atomic
// save and numbers under a comma-decimal locale.

#include "app/params/config_reader.h"
#include "app/params/settings.h"
#include "tests/app/params/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <locale>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using params::ConfigReader;
using params::DefaultSettings;
using params::FileLocationContext;
using params::LoadSettings;
using params::SaveSettings;
using params::Settings;
using params::WindowGeometry;

// The main window geometry passed to every DefaultSettings and LoadSettings call here. Its third
// value, 348, is what the Windows cases expect as the preview's width and as the distance from
// Main_X to the preview's left edge: Main_X = 100 gives view.left 448, and with Main_X absent
// view.left is 0 + 348.
const WindowGeometry MainWindow{0, 0, 348, 265};

// Every value differs from its start-up default and passes its check.
Settings Custom() {
    // Starts from the start-up defaults and overrides every field. EveryKeySurvivesAWriteAndARead
    // then checks, entry by entry, that each written value differs from the default's, so a key
    // that is silently dropped on reading cannot pass the round trip.
    Settings s = DefaultSettings(MainWindow);
    s.english = true;
    // The USB driver name matters for baseNumber below: with it, board index 2 is written as 3 and
    // read back as 2.
    s.deviceName = "KORD77USB";
    s.baseNumber = 2;
    s.dacStartMode = 4;
    s.dacUseExt = 2;
    s.minVolts = -5.5;
    s.maxVolts = 7.25;
    s.rLoad = 75;
    s.autoStart = true;
    s.information = true;
    s.filterActive = true;
    s.signalType = 5;
    s.amplitude = 3.5;
    s.frequency = 1234.5;
    s.frequencyD = 1e6;
    s.duration = 0.125;
    s.offset = -1.5;
    s.blockStart = 10;
    s.blockSize = 500;
    s.playLoop = true;
    s.polarity = 1;
    s.impulseOptimize = 3;
    s.sinQuality = 0;
    s.impulseQuality = 1;
    s.meandrQuality = 100;
    s.triangleQuality = 0;
    s.sawQuality = 1;
    s.nullBits = true;
    s.data16 = false;
    s.nonSigned = true;
    s.debugInformation = true;
    s.autoView = false;
    s.mainWindow = {10, 20};
    s.keyboard = {30, 40};
    s.options = {50, 60};
    s.additional = {70, 80};
    s.save = {90, 100};
    s.view = {110, 120, 300, 200};
    // Five values, but only four fit on the first RezistList line of the file;
    // WrittenLinesLookAsDocumented shows the line ending in a backslash after 150.0, so 600.5 goes
    // onto a continued line.
    for (const float r : {50.0f, 75.0f, 100.0f, 150.0f, 600.5f}) {
        s.rezistList.ListAppend(r);
    }
    s.remoteControl = true;
    s.remotePort = 5555;
    // Fields in order: mode, stop frequency, sweep time, spacing, burst cycles and burst period,
    // matching the SweepBurstMode to BurstPeriod keys.
    s.sweepBurst = {sweep_mode::Burst, 2500.5, 0.25, sweep_spacing::Logarithmic, 7, 0.002};
    s.modulation.mode = modulation_mode::Fm;
    s.modulation.am = {modulating_shape::Triangle, 250.5};
    s.modulation.amDepth = 80;
    s.modulation.amSuppressed = true;
    s.modulation.fm = {modulating_shape::UpRamp, 12.5};
    s.modulation.fmDeviation = 1500;
    s.modulation.pm = {modulating_shape::Square, 3};
    s.modulation.pmDeviation = 45;
    s.modulation.fskHop = 1200;
    s.modulation.fskRate = 20;
    s.modulation.pwm = {modulating_shape::DownRamp, 7};
    s.modulation.pwmDeviation = 2e-5;
    s.modulation.pwmDuty = 10;
    s.fileChannel = 2;
    s.fileColumn = 3;
    // Holds a comma and blanks, and the folder below holds a blank. The byte-for-byte round trip
    // checks that inner blanks survive a write and a read.
    s.remoteAllow = "192.168.1.0/24, 10.0.0.5";
    s.remoteFolder = "/srv/lab data/remote";
    s.remoteIdleLimit = 120;
    s.remoteIdleGrace = 5;
    // Positional, in key order: ramp symmetry, duty cycle, leading edge, trailing edge, start
    // phase, PRBS order.
    s.shape = {12.5, 30, 1e-6, 2e-6, -45, 15};
    return s;
}

// One "key = value" entry per key, continued lines joined, padding trimmed.
struct Entry {
    // Text before the first " = ", with its column padding trimmed.
    std::string key;
    // Everything after " = ", including the trailing "//" marker, with leading blanks dropped and
    // runs of blanks cut to one. For example, "3.500000" followed by 51 blanks and "//" becomes
    // "3.500000 //".
    std::string value;
};

// Splits only on CRLF, so it is meant for SaveSettings output, not for the LF-only texts in the
// LoadCase tables. A line whose last character is a backslash has the backslash removed and is
// joined to the next line before the key and value are split. A logical line without " = " becomes
// a key with an empty value.
std::vector<Entry> Entries(const std::string& text) {
    std::vector<Entry> entries;
    std::string logical;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Skips the two-byte CRLF. On the last segment end equals text.size(), so start passes the
        // size and the loop ends; a final line without CRLF is still taken.
        start = end + 2;
        const bool continued = !line.empty() && line.back() == '\\';
        if (continued) {
            line.pop_back();
        }
        logical += line;
        if (continued) {
            continue;
        }
        const auto equals = logical.find(" = ");
        std::string key = logical.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : logical.substr(equals + 3);
        // If the key were all blanks, find_last_not_of returns npos, and npos + 1 wraps to 0, so
        // the whole key is erased rather than overrunning.
        key.erase(key.find_last_not_of(' ') + 1);
        // squeeze runs of blanks so that continued lines compare by their values
        std::string squeezed;
        for (const char c : value) {
            // A blank is kept only after a non-blank character. This drops leading blanks and
            // keeps one blank of each run, so a continued value compares equal however its pieces
            // were padded.
            if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) {
                squeezed.push_back(c);
            }
        }
        entries.push_back({key, squeezed});
        logical.clear();
    }
    return entries;
}

// Saved writes through SaveSettings to saved.cfg in the temporary folder and returns the exact
// bytes. Loaded parses text from memory through ConfigReader::OpenBytes, so no file is needed.
// Because every Saved call rewrites the same saved.cfg, that file counts as one entry in
// FailedSaveKeepsThePreviousFile.
class SettingsFile : public ::testing::Test {
protected:
    std::string Saved(const Settings& s) {
        const std::string path = folder.File("saved.cfg");
        // EXPECT rather than ASSERT, so the bytes are still returned and compared after a failed
        // save.
        EXPECT_EQ(SaveSettings(s, path), 0);
        return ReadBytes(path);
    }

    // start is taken by value and returned after LoadSettings changes it. Every Loaded call also
    // expects LoadSettings to return 0, so the damaged-input tests check this as well.
    Settings Loaded(std::string_view fileText, Settings start) {
        ConfigReader reader;
        reader.OpenBytes(fileText);
        EXPECT_EQ(LoadSettings(start, reader, MainWindow), 0);
        return start;
    }

    TempFolder folder;
};

TEST_F(SettingsFile, KeysAreWrittenInTheirOrder) {
    const std::vector<std::string> expected{
        "Language",        "DeviceName",      "BaseNumber",       "DACStartMode",
        "DACUseExt",       "MinVolts",        "MaxVolts",         "RLoad",
        "AutoStart",       "Information",     "FilterActive",     "SignalType",
        "Amplitude",       "Frequency",       "FrequencyD",       "Duration",
        "Offset",          "BlockStart",      "BlockSize",        "PlayLoop",
        "Polarity",        "ImpulseOptimize", "SinQuality",       "ImpulseQuality",
        "MeandrQuality",   "TriangleQuality", "SawQuality",       "NullBits",
        "Data16",          "NonSigned",       "DebugInformation", "AutoView",
        "Main_X",          "Main_Y",          "Keyboard_X",       "Keyboard_Y",
        "Options_X",       "Options_Y",       "Additional_X",     "Additional_Y",
        "Save_X",          "Save_Y",          "View_X",           "View_Y",
        "View_DX",         "View_DY",         "RezistCount",      "RezistList",
        "RemoteControl",   "RemotePort",      "SweepBurstMode",   "SweepStop",
        "SweepTime",       "SweepSpacing",    "BurstCycles",      "BurstPeriod",
        "FileChannel",     "FileColumn",      "RemoteAllow",      "RemoteFolder",
        "RemoteIdleLimit", "RemoteIdleGrace", "RampSymmetry",     "DutyCycle",
        "LeadingEdge",     "TrailingEdge",    "StartPhase",       "PrbsOrder",
        "ModulationMode",  "AmShape",         "AmFrequency",      "AmDepth",
        "AmDssc",          "FmShape",         "FmFrequency",      "FmDeviation",
        "PmShape",         "PmFrequency",     "PmDeviation",      "FskHop",
        "FskRate",         "PwmShape",        "PwmFrequency",     "PwmDeviation",
        "PwmDutyDeviation"};
    std::vector<std::string> keys;
    // Entries joins the continued RezistList lines, so the list counts as one key in the sequence.
    for (const Entry& e : Entries(Saved(Custom()))) {
        keys.push_back(e.key);
    }
    EXPECT_EQ(keys, expected);
}

TEST_F(SettingsFile, EveryKeySurvivesAWriteAndARead) {
    const std::string custom = Saved(Custom());
    const Settings loaded = Loaded(custom, DefaultSettings(MainWindow));
    // Whole-text equality: the loaded settings must write exactly the bytes they were read from,
    // padding and number formats included.
    EXPECT_EQ(Saved(loaded), custom);

    // The round trip proves something only for keys whose value differs from the
    // start-up default, which Custom() promises for every key.
    const auto customEntries = Entries(custom);
    const auto defaultEntries = Entries(Saved(DefaultSettings(MainWindow)));
    // The index-by-index comparison below is valid only because both files write the same keys in
    // the same order, which the size check and KeysAreWrittenInTheirOrder support.
    ASSERT_EQ(customEntries.size(), defaultEntries.size());
    for (std::size_t i = 0; i < customEntries.size(); ++i) {
        EXPECT_NE(customEntries[i].value, defaultEntries[i].value) << customEntries[i].key;
    }

    EXPECT_TRUE(loaded.english);
    EXPECT_EQ(loaded.baseNumber, 2);
    EXPECT_EQ(loaded.rezistList.Values(), Custom().rezistList.Values());
}

TEST_F(SettingsFile, WrittenLinesLookAsDocumented) {
    const std::string text = Saved(Custom());
    // Returns the whole line for key, from the key to its CRLF inclusive. The trailing blank in
    // the search keeps a key from matching a longer key that begins with it.
    const auto line = [&](std::string_view key) {
        const auto at = text.find(std::string(key) + " ");
        return text.substr(at, text.find("\r\n", at) + 2 - at);
    };
    // The key is padded to 18 characters before "= ", so values start at column 20. The padding
    // then brings "//" to the same column on every line: 20 + 9 + 50, 20 + 8 + 51 and 20 + 1 + 58
    // all make 79 characters before it.
    EXPECT_EQ(line("Language"),
              "Language          = \"English\"" + std::string(50, ' ') + "//\r\n");
    EXPECT_EQ(line("Amplitude"), "Amplitude         = 3.500000" + std::string(51, ' ') + "//\r\n");
    // the USB driver's board index is stored 1-based
    EXPECT_EQ(line("BaseNumber"), "BaseNumber        = 3" + std::string(58, ' ') + "//\r\n");
    // A continued line has no "//" marker; it ends in a blank, a backslash and CRLF.
    EXPECT_EQ(line("RezistList"), "RezistList        = 50.0 75.0 100.0 150.0 \\\r\n");

    // The default settings still write "STANDART", a count of 0 and a list line starting with
    // "0.0", even though the list is empty.
    Settings russian = DefaultSettings(MainWindow);
    const std::string defaults = Saved(russian);
    EXPECT_NE(defaults.find("Language          = \"STANDART\""), std::string::npos);
    EXPECT_NE(defaults.find("RezistCount       = 0 "), std::string::npos);
    EXPECT_NE(defaults.find("RezistList        = 0.0 "), std::string::npos);
}

// Reading subtracts one for the USB driver and writing adds it back, so 1 in the file is index 0
// in memory and 1 again on disk.
TEST_F(SettingsFile, UsbBoardIndexOneIsReadAsZeroAndWrittenBackAsOne) {
    const Settings s =
        Loaded("DeviceName = \"KORD77USB\"\r\nBaseNumber = 1\r\n", DefaultSettings(MainWindow));
    EXPECT_EQ(s.baseNumber, 0);
    EXPECT_NE(Saved(s).find("BaseNumber        = 1 "), std::string::npos);
}

// Six decimals turn 1e-7 into 0.000000, so this value does not survive a round trip. Starting the
// load from Custom(), whose duration is 0.125, shows that the 0 comes from the file. Reading
// "1e-7" directly keeps 1e-7 (TinyDurationReads).
TEST_F(SettingsFile, TinyDurationIsWrittenAsZero) {
    Settings s = DefaultSettings(MainWindow);
    s.duration = 1e-7;
    const std::string text = Saved(s);
    EXPECT_NE(text.find("Duration          = 0.000000 "), std::string::npos);
    EXPECT_EQ(Loaded(text, Custom()).duration, 0.0);
}

// Limits of 0 and 0 come back as -10 and 10, the same bounds the Voltages cases clamp to.
TEST_F(SettingsFile, ZeroVoltageLimitsAreWrittenAsTheFullRange) {
    Settings s = DefaultSettings(MainWindow);
    s.minVolts = 0;
    s.maxVolts = 0;
    const Settings loaded = Loaded(Saved(s), DefaultSettings(MainWindow));
    EXPECT_EQ(loaded.minVolts, -10.0);
    EXPECT_EQ(loaded.maxVolts, 10.0);
}

// An open output (OUTP:LOAD INF) stays open across starts; "inf", as an earlier
// version wrote it, reads as open too.
TEST_F(SettingsFile, AnOpenLoadIsKeptAcrossStarts) {
    Settings s = DefaultSettings(MainWindow);
    // The stored text must contain no "inf". On reading, 1e38 and above count as open while 1e37
    // is kept as it is, and -inf falls back to the 50 ohms that the Voltages cases give for loads
    // of 0 or less.
    s.rLoad = std::numeric_limits<double>::infinity();
    const std::string text = Saved(s);
    EXPECT_EQ(text.find("inf"), std::string::npos) << "a number every reader takes";
    EXPECT_TRUE(std::isinf(Loaded(text, DefaultSettings(MainWindow)).rLoad));
    EXPECT_TRUE(std::isinf(Loaded("RLoad = inf\r\n", DefaultSettings(MainWindow)).rLoad));
    EXPECT_TRUE(std::isinf(Loaded("RLoad = 1e38\r\n", DefaultSettings(MainWindow)).rLoad));
    EXPECT_EQ(Loaded("RLoad = 1e37\r\n", DefaultSettings(MainWindow)).rLoad, 1e37);
    EXPECT_EQ(Loaded("RLoad = -inf\r\n", DefaultSettings(MainWindow)).rLoad, 50.0);
}

TEST_F(SettingsFile, AbsentKeysTakeTheirAbsentValues) {
    // A file with data but none of the keys: every key takes its absent value,
    // which is the start-up default except for the driver name.
    Settings expected = DefaultSettings(MainWindow);
    // This is the one absent value that differs from the start-up default: a reader that holds
    // data but no DeviceName gives the USB driver. A reader with no data at all keeps the PCI
    // default (NoReadableFileKeepsEveryStartUpDefault).
    expected.deviceName = "KORD77USB";
    expected.rezistList = Custom().rezistList; // the list is only ever appended to
    // Starting from Custom() shows that absent keys actively reset each field rather than leaving
    // the start value alone.
    const Settings loaded = Loaded("Unrelated = 1\r\n", Custom());
    EXPECT_EQ(Saved(loaded), Saved(expected));
}

TEST_F(SettingsFile, NoReadableFileKeepsEveryStartUpDefault) {
    const Settings start = DefaultSettings(MainWindow);
    // A reader that never opened anything: LoadSettings still returns 0 and changes nothing.
    ConfigReader empty;
    Settings s = DefaultSettings(MainWindow);
    EXPECT_EQ(LoadSettings(s, empty, MainWindow), 0);
    EXPECT_EQ(s.deviceName, "KORD77PCI");
    EXPECT_EQ(Saved(s), Saved(start));
}

struct LoadCase {
    const char* name;
    // The same file text can give different results depending on the start; StandartChangesNothing
    // and StandartLeavesTheStartUpLanguage differ only in this field.
    bool fromDefaults; // start from the start-up defaults, else from Custom()
    const char* file;
    // A plain function pointer, so every getter below must be a named function or a captureless
    // lambda, which converts to one.
    double (*get)(const Settings&);
    double expected;
};

// gtest prints the parameter with this operator, so a failing case is reported by its name rather
// than as raw bytes.
std::ostream& operator<<(std::ostream& out, const LoadCase& c) {
    return out << c.name;
}

class CheckedValue : public SettingsFile, public ::testing::WithParamInterface<LoadCase> {};

// Several case files separate keys with a bare "\n", so these cases also check that the reader
// accepts LF line ends as well as CRLF.
TEST_P(CheckedValue, AfterLoading) {
    const LoadCase& c = GetParam();
    const Settings s = Loaded(c.file, c.fromDefaults ? DefaultSettings(MainWindow) : Custom());
    // Every getter returns a double, even for ints, bools and enum values; EXPECT_DOUBLE_EQ
    // compares them all with the same tolerance.
    EXPECT_DOUBLE_EQ(c.get(s), c.expected);
}

double English(const Settings& s) {
    return s.english ? 1 : 0;
}
double BaseNumber(const Settings& s) {
    return s.baseNumber;
}
double Amplitude(const Settings& s) {
    return s.amplitude;
}
double ListCount(const Settings& s) {
    return s.rezistList.Count();
}

// Only the exact text STANDART leaves the language as it was; a quoted or unquoted English selects
// English. Any other text, an empty one or an absent key clears english, even when the start was
// English.
INSTANTIATE_TEST_SUITE_P(
    Language, CheckedValue,
    ::testing::Values(
        LoadCase{"StandartLeavesTheStartUpLanguage", true, "Language = \"STANDART\"", English, 0},
        LoadCase{"StandartChangesNothing", false, "Language = \"STANDART\"", English, 1},
        LoadCase{"EnglishSelectsEnglish", true, "Language = \"English\"", English, 1},
        LoadCase{"UnquotedEnglishSelectsEnglish", true, "Language = English", English, 1},
        LoadCase{"StandardSelectsRussian", false, "Language = \"STANDARD\"", English, 0},
        LoadCase{"EmptyTextIsStandard", false, "Language = \"\"", English, 0},
        LoadCase{"AbsentIsStandard", false, "Other = 1", English, 0}));

// The index is lowered by one only for the USB driver, and an absent driver name counts as USB, so
// BaseNumber = 3 reads as 2. A negative index becomes 0. DACStartMode keeps 4, and any other value
// becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Board, CheckedValue,
    ::testing::Values(LoadCase{"UsbIndexIsStoredOneBased", true,
                               "DeviceName = \"KORD77USB\"\nBaseNumber = 1", BaseNumber, 0},
                      LoadCase{"UsbIndexZeroStaysZero", true,
                               "DeviceName = \"KORD77USB\"\nBaseNumber = 0", BaseNumber, 0},
                      LoadCase{"PciIndexIsZeroBased", true,
                               "DeviceName = \"KORD77PCI\"\nBaseNumber = 1", BaseNumber, 1},
                      LoadCase{"NegativeIndexBecomesZero", true,
                               "DeviceName = \"KORD77PCI\"\nBaseNumber = -2", BaseNumber, 0},
                      LoadCase{"AbsentDriverIsUsb", true, "BaseNumber = 3", BaseNumber, 2},
                      LoadCase{"RisingEdgeStays", true, "DACStartMode = 4",
                               [](const Settings& s) { return double(s.dacStartMode); }, 4},
                      LoadCase{"OtherEdgeBecomesFalling", false, "DACStartMode = 2",
                               [](const Settings& s) { return double(s.dacStartMode); }, 0}));

// The voltage limits are clamped to -10 and 10, and the amplitude is clamped to the MaxVolts read
// from the same file (6 with MaxVolts 5 gives 5). A negative or unreadable amplitude becomes 0. A
// load of 0 or less becomes 50. An offset outside ±20 is replaced by 0 rather than clamped, while
// -20 itself is kept.
INSTANTIATE_TEST_SUITE_P(
    Voltages, CheckedValue,
    ::testing::Values(
        LoadCase{"MinVoltsBelowRange", true, "MinVolts = -12",
                 [](const Settings& s) { return s.minVolts; }, -10},
        LoadCase{"MinVoltsInRange", true, "MinVolts = -3",
                 [](const Settings& s) { return s.minVolts; }, -3},
        LoadCase{"MaxVoltsAboveRange", true, "MaxVolts = 12",
                 [](const Settings& s) { return s.maxVolts; }, 10},
        LoadCase{"LoadOfMinusFiftyOhms", false, "RLoad = -50",
                 [](const Settings& s) { return s.rLoad; }, 50},
        LoadCase{"LoadOfZeroOhms", false, "RLoad = 0", [](const Settings& s) { return s.rLoad; },
                 50},
        LoadCase{"LoadOfSeventyFiveOhms", true, "RLoad = 75",
                 [](const Settings& s) { return s.rLoad; }, 75},
        LoadCase{"AmplitudeAboveMaxVolts", true, "MaxVolts = 10\nAmplitude = 12", Amplitude, 10},
        LoadCase{"AmplitudeAboveLowerMaxVolts", true, "MaxVolts = 5\nAmplitude = 6", Amplitude, 5},
        LoadCase{"AmplitudeBelowZero", false, "Amplitude = -1", Amplitude, 0},
        LoadCase{"AmplitudeUnreadable", false, "Amplitude = 1.2.3", Amplitude, 0},
        LoadCase{"OffsetOutsideRange", false, "Offset = 25",
                 [](const Settings& s) { return s.offset; }, 0},
        LoadCase{"OffsetAtTheLimit", true, "Offset = -20",
                 [](const Settings& s) { return s.offset; }, -20},
        LoadCase{"OffsetJustOutside", false, "Offset = -20.5",
                 [](const Settings& s) { return s.offset; }, 0}));

// An unknown mode falls back to Off and an unknown spacing to Linear. The sweep time is clamped
// into its range, so 0 gives kMinSweepTime. Zero cycles give 1, a negative burst period gives
// kMinBurstPeriod, and an unreadable stop frequency gives 10000.
INSTANTIATE_TEST_SUITE_P(
    SweepBurst, CheckedValue,
    ::testing::Values(
        LoadCase{"UnknownModeIsOff", false, "SweepBurstMode = 3",
                 [](const Settings& s) { return double(s.sweepBurst.mode); }, sweep_mode::Off},
        LoadCase{"BurstModeIsRead", true, "SweepBurstMode = 2",
                 [](const Settings& s) { return double(s.sweepBurst.mode); }, sweep_mode::Burst},
        LoadCase{"UnknownSpacingIsLinear", false, "SweepSpacing = 7",
                 [](const Settings& s) { return double(s.sweepBurst.spacing); },
                 sweep_spacing::Linear},
        LoadCase{"SweepTimeAboveRange", true, "SweepTime = 1e9",
                 [](const Settings& s) { return s.sweepBurst.sweepTime; }, kMaxSweepTime},
        LoadCase{"SweepTimeZero", true, "SweepTime = 0",
                 [](const Settings& s) { return s.sweepBurst.sweepTime; }, kMinSweepTime},
        LoadCase{"NoCycles", true, "BurstCycles = 0",
                 [](const Settings& s) { return double(s.sweepBurst.cycles); }, 1},
        LoadCase{"NegativeBurstPeriod", true, "BurstPeriod = -1",
                 [](const Settings& s) { return s.sweepBurst.burstPeriod; }, kMinBurstPeriod},
        LoadCase{"StopFrequencyUnreadable", false, "SweepStop = fast",
                 [](const Settings& s) { return s.sweepBurst.stopFrequency; }, 10000}));

// A file from before modulation existed reads with modulation Off and its sweep kept. Shape 5 is
// accepted for AM but turned into Sine for PM, and an unknown FM shape also gives Sine. An AM
// depth above range is clamped, a modulating frequency of 0 becomes kMinModulatingFrequency, and
// an unreadable PM deviation becomes 180.
INSTANTIATE_TEST_SUITE_P(
    Modulation, CheckedValue,
    ::testing::Values(
        LoadCase{"OlderFileHasNoModulation", true, "SweepBurstMode = 1",
                 [](const Settings& s) { return double(s.modulation.mode); }, modulation_mode::Off},
        LoadCase{"OlderFileKeepsItsSweep", true, "SweepBurstMode = 1",
                 [](const Settings& s) { return double(s.sweepBurst.mode); }, sweep_mode::Sweep},
        LoadCase{"UnknownModulationIsOff", true, "ModulationMode = 6",
                 [](const Settings& s) { return double(s.modulation.mode); }, modulation_mode::Off},
        LoadCase{"DepthAboveRange", true, "AmDepth = 200",
                 [](const Settings& s) { return s.modulation.amDepth; }, kMaxAmDepth},
        LoadCase{"UnknownShapeIsTheDefault", true, "FmShape = 9",
                 [](const Settings& s) { return double(s.modulation.fm.shape); },
                 modulating_shape::Sine},
        LoadCase{"AmTakesTheNoise", true, "AmShape = 5",
                 [](const Settings& s) { return double(s.modulation.am.shape); },
                 modulating_shape::Noise},
        LoadCase{"PmHasNoNoise", true, "PmShape = 5",
                 [](const Settings& s) { return double(s.modulation.pm.shape); },
                 modulating_shape::Sine},
        LoadCase{"ModulatingFrequencyZero", true, "PwmFrequency = 0",
                 [](const Settings& s) { return s.modulation.pwm.frequency; },
                 kMinModulatingFrequency},
        LoadCase{"PmDeviationUnreadable", true, "PmDeviation = wide",
                 [](const Settings& s) { return s.modulation.pmDeviation; }, 180}));

// An idle limit of 0 is kept; a negative or oversized limit falls back to 600 rather than being
// clamped. An unreadable grace falls back to 30.
INSTANTIATE_TEST_SUITE_P(
    RemoteControl, CheckedValue,
    ::testing::Values(LoadCase{"IdleLimitRead", true, "RemoteIdleLimit = 90",
                               [](const Settings& s) { return double(s.remoteIdleLimit); }, 90},
                      LoadCase{"NoIdleLimit", true, "RemoteIdleLimit = 0",
                               [](const Settings& s) { return double(s.remoteIdleLimit); }, 0},
                      LoadCase{"NegativeIdleLimit", false, "RemoteIdleLimit = -5",
                               [](const Settings& s) { return double(s.remoteIdleLimit); }, 600},
                      LoadCase{"IdleLimitBeyondAWeek", false, "RemoteIdleLimit = 999999999",
                               [](const Settings& s) { return double(s.remoteIdleLimit); }, 600},
                      LoadCase{"GraceRead", true, "RemoteIdleGrace = 2",
                               [](const Settings& s) { return double(s.remoteIdleGrace); }, 2},
                      LoadCase{"GraceUnreadable", false, "RemoteIdleGrace = soon",
                               [](const Settings& s) { return double(s.remoteIdleGrace); }, 30}));

// A signal type outside its range becomes 0, not the nearest bound. The frequency is clamped to
// 0.025 through 1e7, and unreadable text takes the lower bound. "frequency=25" shows that the key
// match ignores case and needs no blanks around "=". BlockSize 0 is kept while a negative size
// gives 2. Out-of-range ImpulseOptimize gives 1 on either side, while Polarity is clamped.
// TriangleQuality 5 and SawQuality 2 both become 3 without touching SinQuality.
INSTANTIATE_TEST_SUITE_P(
    Signal, CheckedValue,
    ::testing::Values(LoadCase{"TypeAboveRange", false, "SignalType = 10",
                               [](const Settings& s) { return double(s.signalType); }, 0},
                      LoadCase{"TypeBelowRange", false, "SignalType = -1",
                               [](const Settings& s) { return double(s.signalType); }, 0},
                      LoadCase{"TypeFileBlock", true, "SignalType = 7",
                               [](const Settings& s) { return double(s.signalType); }, 7},
                      LoadCase{"FrequencyBelowRange", false, "Frequency = 0.01",
                               [](const Settings& s) { return s.frequency; }, 0.025},
                      LoadCase{"FrequencyAboveRange", true, "Frequency = 2e7",
                               [](const Settings& s) { return s.frequency; }, 1e7},
                      LoadCase{"FrequencyUnreadable", false, "Frequency = 1.2.3",
                               [](const Settings& s) { return s.frequency; }, 0.025},
                      LoadCase{"FrequencyWithoutEquals", true, "frequency=25",
                               [](const Settings& s) { return s.frequency; }, 25},
                      LoadCase{"SampleClockAboveRange", true, "FrequencyD = 1e9",
                               [](const Settings& s) { return s.frequencyD; }, 1e8},
                      LoadCase{"SampleClockBelowRange", false, "FrequencyD = 100",
                               [](const Settings& s) { return s.frequencyD; }, 6103.515625},
                      LoadCase{"DurationBelowZero", false, "Duration = -1",
                               [](const Settings& s) { return s.duration; }, 0},
                      LoadCase{"DurationAboveRange", true, "Duration = 50",
                               [](const Settings& s) { return s.duration; }, 40},
                      LoadCase{"TinyDurationReads", true, "Duration = 1e-7",
                               [](const Settings& s) { return s.duration; }, 1e-7},
                      LoadCase{"BlockStartNegative", false, "BlockStart = -1",
                               [](const Settings& s) { return double(s.blockStart); }, 0},
                      LoadCase{"BlockSizeNegative", false, "BlockSize = -4",
                               [](const Settings& s) { return double(s.blockSize); }, 2},
                      LoadCase{"BlockSizeZeroStays", false, "BlockSize = 0",
                               [](const Settings& s) { return double(s.blockSize); }, 0},
                      LoadCase{"PolarityAboveRange", false, "Polarity = 5",
                               [](const Settings& s) { return double(s.polarity); }, 2},
                      LoadCase{"PolarityBelowRange", true, "Polarity = -1",
                               [](const Settings& s) { return double(s.polarity); }, 0},
                      LoadCase{"PulseOptimisationAboveRange", false, "ImpulseOptimize = 4",
                               [](const Settings& s) { return double(s.impulseOptimize); }, 1},
                      LoadCase{"PulseOptimisationBelowRange", false, "ImpulseOptimize = -1",
                               [](const Settings& s) { return double(s.impulseOptimize); }, 1},
                      LoadCase{"PulseOptimisationZero", true, "ImpulseOptimize = 0",
                               [](const Settings& s) { return double(s.impulseOptimize); }, 0},
                      LoadCase{"TriangleQualityFive", false,
                               "SinQuality = 100\nTriangleQuality = 5",
                               [](const Settings& s) { return double(s.triangleQuality); }, 3},
                      LoadCase{"SinQualityKeptBesideIt", false,
                               "SinQuality = 100\nTriangleQuality = 5",
                               [](const Settings& s) { return double(s.sinQuality); }, 100},
                      LoadCase{"SawQualityTwo", false, "SawQuality = 2",
                               [](const Settings& s) { return double(s.sawQuality); }, 3}));

// Each switch has its own rule: a negative value is off for NullBits and NonSigned but on for
// DebugInformation. Any non-zero AutoStart is on, and an absent Data16 or AutoView is on.
INSTANTIATE_TEST_SUITE_P(
    Switches, CheckedValue,
    ::testing::Values(LoadCase{"NullBitsNegativeIsOff", false, "NullBits = -1",
                               [](const Settings& s) { return double(s.nullBits); }, 0},
                      LoadCase{"NullBitsTwoIsOn", true, "NullBits = 2",
                               [](const Settings& s) { return double(s.nullBits); }, 1},
                      LoadCase{"Data16ZeroIsOff", true, "Data16 = 0",
                               [](const Settings& s) { return double(s.data16); }, 0},
                      LoadCase{"Data16AbsentIsOn", false, "Other = 1",
                               [](const Settings& s) { return double(s.data16); }, 1},
                      LoadCase{"NonSignedNegativeIsOff", false, "NonSigned = -1",
                               [](const Settings& s) { return double(s.nonSigned); }, 0},
                      LoadCase{"DebugNegativeIsOn", true, "DebugInformation = -1",
                               [](const Settings& s) { return double(s.debugInformation); }, 1},
                      LoadCase{"AutoViewAbsentIsOn", false, "Other = 1",
                               [](const Settings& s) { return double(s.autoView); }, 1},
                      LoadCase{"AutoStartAnyNonZeroIsOn", true, "AutoStart = 7",
                               [](const Settings& s) { return double(s.autoStart); }, 1}));

// The newer keys of data files: absent in older files, and only positive choices.
INSTANTIATE_TEST_SUITE_P(
    DataFileChoices, CheckedValue,
    ::testing::Values(LoadCase{"ChannelAbsentIsTheFirst", false, "Other = 1",
                               [](const Settings& s) { return double(s.fileChannel); }, 1},
                      LoadCase{"ChannelTwoRead", true, "FileChannel = 2",
                               [](const Settings& s) { return double(s.fileChannel); }, 2},
                      LoadCase{"ChannelZeroIsTheFirst", false, "FileChannel = 0",
                               [](const Settings& s) { return double(s.fileChannel); }, 1},
                      LoadCase{"ColumnAbsentIsTheFirst", false, "Other = 1",
                               [](const Settings& s) { return double(s.fileColumn); }, 1},
                      LoadCase{"ColumnFourRead", true, "FileColumn = 4",
                               [](const Settings& s) { return double(s.fileColumn); }, 4},
                      LoadCase{"ColumnNegativeIsTheFirst", false, "FileColumn = -3",
                               [](const Settings& s) { return double(s.fileColumn); }, 1},
                      LoadCase{"ColumnBeyondTheLimitIsTheFirst", false, "FileColumn = 65536",
                               [](const Settings& s) { return double(s.fileColumn); }, 1}));

// The preview's left edge is Main_X plus the main window width (100 + 348 = 448), its top is
// Main_Y, and its width is the main window width. Negative window positions are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Windows, CheckedValue,
    ::testing::Values(LoadCase{"PreviewLeftFollowsTheMainWindow", true, "Main_X = 100\nMain_Y = 50",
                               [](const Settings& s) { return double(s.view.left); }, 448},
                      LoadCase{"PreviewTopFollowsTheMainWindow", true, "Main_X = 100\nMain_Y = 50",
                               [](const Settings& s) { return double(s.view.top); }, 50},
                      LoadCase{"PreviewWidthIsTheMainWindowWidth", false, "Main_X = 100",
                               [](const Settings& s) { return double(s.view.width); }, 348},
                      LoadCase{"PreviewHeightRead", false, "View_DY = 77",
                               [](const Settings& s) { return double(s.view.height); }, 77},
                      LoadCase{"NegativePositionsStay", true, "Keyboard_X = -30",
                               [](const Settings& s) { return double(s.keyboard.x); }, -30}));

// The list reads the smaller of RezistCount and the numbers actually present, and stops at the
// first unreadable text or at a value too large for a float. A count of 0 or less reads nothing. A
// backslash continues the list onto the next line, and "//" ends it.
INSTANTIATE_TEST_SUITE_P(
    ImpedanceList, CheckedValue,
    ::testing::Values(
        LoadCase{"CountThreeWithTwoNumbers", true, "RezistCount = 3\nRezistList = 50.0 75.0",
                 ListCount, 2},
        LoadCase{"CountTwoWithThreeNumbers", true, "RezistCount = 2\nRezistList = 50 75 100",
                 ListCount, 2},
        LoadCase{"CountZeroReadsNoList", true, "RezistCount = 0\nRezistList = 50", ListCount, 0},
        LoadCase{"NegativeCountReadsNoList", true, "RezistCount = -3\nRezistList = 50", ListCount,
                 0},
        LoadCase{"StopsAtAnUnreadableNumber", true, "RezistCount = 3\nRezistList = 50 x 70",
                 ListCount, 1},
        LoadCase{"HugeCountReadsWhatIsThere", true, "RezistCount = 2000000000\nRezistList = 1 2",
                 ListCount, 2},
        LoadCase{"ValueBeyondAFloatStops", true, "RezistCount = 2\nRezistList = 1 1E39", ListCount,
                 1},
        LoadCase{"ContinuedList", true,
                 "RezistCount = 6\nRezistList = 1 2 3 4 \\\n 5 6 //\nOther = 7", ListCount, 6}));

TEST_F(SettingsFile, DriverNameIsCutTo29Characters) {
    const Settings s =
        Loaded("DeviceName = \"" + std::string(40, 'D') + "\"\r\n", DefaultSettings(MainWindow));
    EXPECT_EQ(s.deviceName, std::string(29, 'D'));
}

TEST_F(SettingsFile, TruncatedFilesReadWhatIsThere) {
    const std::string full = Saved(Custom());
    // Cuts the file at every seventh length. Once the cut lies 40 bytes past the start of
    // DeviceName, that line is complete, and the Language line before it must already have been
    // read.
    for (std::size_t size = 1; size < full.size(); size += 7) {
        const Settings s = Loaded(full.substr(0, size), DefaultSettings(MainWindow));
        if (size > full.find("DeviceName") + 40) {
            ASSERT_TRUE(s.english) << size;
            ASSERT_EQ(s.deviceName, "KORD77USB") << size;
        }
    }
    // a cut in the middle: the first half is read, the rest takes absent values
    const std::string half = full.substr(0, full.find("Main_X"));
    const Settings s = Loaded(half, DefaultSettings(MainWindow));
    EXPECT_EQ(s.signalType, 5);
    EXPECT_FALSE(s.autoView);
    EXPECT_EQ(s.mainWindow.x, 0);
    EXPECT_EQ(s.view.left, 348);
    EXPECT_EQ(s.rezistList.Count(), 0);
}

TEST_F(SettingsFile, DamagedBytesNeverBreakLoading) {
    std::string bytes = Saved(Custom());
    unsigned state = 12345;
    for (int round = 0; round < 200; ++round) {
        for (int k = 0; k < 8; ++k) {
            // A linear congruential step with a fixed seed, so every run damages the same bytes.
            // Bits 8 and up pick the position and the top byte is the value written. The damage
            // accumulates over 200 rounds of 8 bytes each, and the only check is Loaded's expected
            // return of 0.
            state = state * 1103515245u + 12345u;
            bytes[(state >> 8) % bytes.size()] = static_cast<char>(state >> 24);
        }
        Loaded(bytes, Custom());
    }
    const Settings garbage = Loaded(std::string(5000, '\xFF'), Custom());
    // An all-0xFF text holds data but no readable key, so DeviceName takes its absent USB value.
    EXPECT_EQ(garbage.deviceName, "KORD77USB"); // absent, not taken from the garbage
}

TEST_F(SettingsFile, OversizedFileKeepsTheStartUpDefaults) {
    std::string bytes = Saved(Custom());
    // Fills with comment lines, then pads or cuts to exactly size bytes, so the two loads differ
    // by a single byte.
    const auto padded = [&](std::size_t size) {
        std::string text = bytes;
        while (text.size() < size) {
            text += "; padding\r\n";
        }
        text.resize(size, ' ');
        return text;
    };
    EXPECT_EQ(Loaded(padded(ConfigReader::MaxFileSize - 1), DefaultSettings(MainWindow)).deviceName,
              "KORD77USB");
    // A text of MaxFileSize bytes is refused as a whole, like having no file: the PCI default and
    // the Russian language stay, although the text starts with a full valid file.
    const Settings s = Loaded(padded(ConfigReader::MaxFileSize), DefaultSettings(MainWindow));
    EXPECT_EQ(s.deviceName, "KORD77PCI");
    EXPECT_FALSE(s.english);
}

// --- where the file lives, and the atomic save --------------------------------------

class ProgramSettings : public SettingsFile {
protected:
    // Creates the folder and returns the path of a program file inside it; the program file itself
    // is never created.
    std::string ProgramIn(const std::string& subfolder) {
        std::filesystem::create_directories(folder.File(subfolder));
        return folder.File(subfolder) + "/generator";
    }
};

TEST_F(ProgramSettings, SavedAndLoadedBesideTheProgram) {
    const std::string program = ProgramIn("bin");
    // A writable program folder with both user paths empty: the file is expected beside the
    // program, named after it with .cfg added.
    const FileLocationContext writable{true, "", ""};
    ASSERT_EQ(params::SaveProgramSettings(Custom(), program, writable), 0);
    EXPECT_EQ(ReadBytes(folder.File("bin/generator.cfg")), Saved(Custom()));
    Settings s = DefaultSettings(MainWindow);
    EXPECT_EQ(params::LoadProgramSettings(s, MainWindow, program, writable), 0);
    EXPECT_EQ(s.deviceName, "KORD77USB");
}

TEST_F(ProgramSettings, NoFileKeepsTheStartUpDefaults) {
    const std::string program = ProgramIn("bin");
    Settings s = DefaultSettings(MainWindow);
    EXPECT_EQ(params::LoadProgramSettings(s, MainWindow, program, {true, "", ""}), 0);
    EXPECT_EQ(s.deviceName, "KORD77PCI");
}

// A program path with no folder part gives -1 for both load and save, and the settings passed in
// stay unchanged.
TEST_F(ProgramSettings, ProgramPathWithoutFolderFails) {
    Settings s = Custom();
    EXPECT_EQ(params::LoadProgramSettings(s, MainWindow, "generator", {true, "", ""}), -1);
    EXPECT_EQ(params::SaveProgramSettings(s, "generator", {true, "", ""}), -1);
    EXPECT_EQ(s.deviceName, "KORD77USB");
}

TEST_F(ProgramSettings, ReadOnlyProgramFolderUsesTheUserFolder) {
    const std::string program = ProgramIn("bin");
    // With the program folder not writable, the save goes under the second path as
    // generator/generator.cfg, and the load reads it back from there.
    const FileLocationContext readOnly{false, folder.File("xdg"), folder.File("home")};
    ASSERT_EQ(params::SaveProgramSettings(Custom(), program, readOnly), 0);
    EXPECT_EQ(ReadBytes(folder.File("xdg/generator/generator.cfg")), Saved(Custom()));
    Settings s = DefaultSettings(MainWindow);
    EXPECT_EQ(params::LoadProgramSettings(s, MainWindow, program, readOnly), 0);
    EXPECT_EQ(s.deviceName, "KORD77USB");
}

TEST_F(ProgramSettings, ReadOnlyProgramFolderFallsBackToAShippedFile) {
    const std::string program = ProgramIn("bin");
    WriteBytes(folder.File("bin/generator.cfg"), "DeviceName = \"KORD77ISA\"\r\n");
    Settings s = DefaultSettings(MainWindow);
    // No saved file exists under the user path, so the load reads the file beside the program.
    EXPECT_EQ(params::LoadProgramSettings(s, MainWindow, program,
                                          {false, folder.File("xdg"), folder.File("home")}),
              0);
    EXPECT_EQ(s.deviceName, "KORD77ISA");
}

TEST_F(ProgramSettings, UnusableUserFolderFailsTheSave) {
    const std::string program = ProgramIn("bin");
    // The second path names a plain file, so no folder can be made under it and the save returns
    // -1.
    WriteBytes(folder.File("file"), "x");
    EXPECT_EQ(params::SaveProgramSettings(Custom(), program, {false, folder.File("file"), ""}), -1);
}

TEST_F(SettingsFile, SaveIntoAMissingFolderFails) {
    EXPECT_EQ(SaveSettings(Custom(), folder.File("missing/generator.cfg")), -1);
}

TEST_F(SettingsFile, FailedSaveKeepsThePreviousFile) {
    const std::string path = folder.File("generator.cfg");
    const std::string previous = Saved(Custom());
    WriteBytes(path, previous);

    // SIGXFSZ is ignored so that a write beyond RLIMIT_FSIZE fails with an error instead of ending
    // the test process. The limit of 1000 bytes lies below the size of a saved file.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = 1000; // the disk fills up in the middle of the save
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int result = SaveSettings(DefaultSettings(MainWindow), path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadBytes(path), previous);
    // Two entries means the failed save left no extra file behind.
    EXPECT_EQ(folder.EntryCount(), 2u); // saved.cfg and generator.cfg, no temporary file
}

// --- numbers under other locales ----------------------------------------------------

// Restores the C and C++ locales at the end of a test.
class LocaleGuard {
public:
    // Captures the global C++ locale at construction. The destructor resets the C locale to "C",
    // not to its earlier value, and restores the captured C++ locale.
    LocaleGuard() : cxx_(std::locale()) {}
    ~LocaleGuard() {
        std::setlocale(LC_ALL, "C");
        std::locale::global(cxx_);
    }

private:
    std::locale cxx_;
};

// A numpunct facet with a comma as decimal point, a dot as thousands separator and groups of three
// digits.
class CommaPoint : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(SettingsFile, CommaDecimalLocaleSavesAndLoadsUnchanged) {
    const std::string reference = Saved(Custom());
    const LocaleGuard guard;
    // Tries both spellings of the German locale name; without either, the test is skipped rather
    // than failed.
    const char* name = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (name == nullptr) {
        name = std::setlocale(LC_ALL, "de_DE.utf8");
    }
    if (name == nullptr) {
        GTEST_SKIP() << "no de_DE locale installed (scripts/install-deps.sh installs it)";
    }
    char probe[16];
    // snprintf follows the C locale, so "0,5" proves that the comma locale is really in force
    // before the saved bytes are compared.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5"); // the locale really is in force

    const std::string saved = Saved(Custom());
    // The bytes must equal those written under the C locale, so numbers are written and read with
    // a decimal point whatever the locale.
    EXPECT_EQ(saved, reference);
    const Settings loaded = Loaded(saved, DefaultSettings(MainWindow));
    EXPECT_EQ(loaded.frequency, 1234.5);
    EXPECT_EQ(loaded.duration, 0.125);
    EXPECT_EQ(Saved(loaded), reference);
}

TEST_F(SettingsFile, GlobalCxxLocaleWithCommaChangesNothing) {
    const std::string reference = Saved(Custom());
    const LocaleGuard guard;
    // Only the global C++ locale changes here, leaving the C locale alone. The new locale takes
    // ownership of the facet, which was created with a reference count of zero.
    std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const std::string saved = Saved(Custom());
    EXPECT_EQ(saved, reference);
    EXPECT_EQ(Saved(Loaded(saved, DefaultSettings(MainWindow))), reference);
}

} // namespace
