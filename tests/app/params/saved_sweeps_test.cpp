// The sweeps and bursts of saved signal sets, kept beside the store: each line
// belongs to exactly the record it was saved with, survives a rename, goes with its
// record, never mixes with another program's lines, and a damaged line is ignored.

#include "app/params/saved_sweeps.h"
#include "tests/app/params/signal_store_support.h"
#include "tests/app/params/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using params::SavedSweeps;
using params::SignalRecord;
using storetest::Sine;

namespace {

const SweepBurst kChirp{sweep_mode::Sweep, 10000, 1, sweep_spacing::Logarithmic, 5, 0.01};
const SweepBurst kBurst{sweep_mode::Burst, 10000, 1, sweep_spacing::Linear, 7, 0.002};

class SavedSweepsTest : public ::testing::Test {
protected:
    std::string Path() const { return folder_.File("generator.sav.sweep"); }
    TempFolder folder_;
};

} // namespace

// A modulation of every kind's values other than the defaults, and a shape.
params::SavedModes Modulated(int mode) {
    params::SavedModes values;
    Modulation& m = values.modulation;
    m.mode = mode;
    m.am = {modulating_shape::Triangle, 1234.5};
    m.amDepth = 80;
    m.amSuppressed = true;
    m.fm = {modulating_shape::UpRamp, 0.1};
    m.fmDeviation = 1e-3 * 1e6 / 3; // not short in decimal
    m.pm = {modulating_shape::Square, 7};
    m.pmDeviation = 90;
    m.fskHop = 12000;
    m.fskRate = 25;
    m.pwm = {modulating_shape::DownRamp, 3};
    m.pwmDeviation = 2.5e-6;
    m.pwmDuty = 12.5;
    values.shape.rampSymmetry = 30;
    values.shape.dutyCycle = 20;
    values.shape.leadingEdge = 1e-8;
    values.shape.trailingEdge = 2e-8;
    values.shape.startPhase = -45;
    values.shape.prbsOrder = 15;
    return values;
}

params::SavedModes ShapedOnly() {
    params::SavedModes values;
    values.shape.rampSymmetry = 10;
    return values;
}

params::SavedModes SweepAndShape() {
    params::SavedModes values = kChirp;
    values.shape.startPhase = 90;
    return values;
}

TEST(SavedSweepLine, ReadsBackWhatItWrites) {
    for (const params::SavedModes& values :
         {params::SavedModes(kChirp), params::SavedModes(kBurst), Modulated(modulation_mode::Am),
          Modulated(modulation_mode::Pwm), ShapedOnly(), SweepAndShape()}) {
        const auto parsed =
            params::ParseSavedSweepLine(params::SavedSweepLine(0x0123456789abcdef, values));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->first, 0x0123456789abcdefu);
        EXPECT_EQ(parsed->second, values);
    }
}

TEST(SavedSweepLine, RefusesWhatIsNotALine) {
    const char* const lines[] = {
        "",
        "0123456789abcdef 1 10000 1 1 5",            // a field missing
        "0123456789abcdef 1 10000 1 1 5 0.01 extra", // one too many
        "0123456789abcdeg 1 10000 1 1 5 0.01",       // not hex
        "123456789abcdef 1 10000 1 1 5 0.01",        // 15 digits
        "0123456789abcdef 0 10000 1 1 5 0.01",       // mode off: never written
        "0123456789abcdef 4 10000 1 1 5 0.01",       // no such mode
        "0123456789abcdef 1 10000 -1 1 5 0.01",      // a time out of its range
        "0123456789abcdef 2 10000 1 0 0 0.01",       // no cycles
        "0123456789abcdef 1 nan 1 1 5 0.01",         // not a number
    };
    for (const char* line : lines) {
        EXPECT_FALSE(params::ParseSavedSweepLine(line)) << line;
    }
}

// Lines written before the modulation and the shapes were kept read as they did:
// the sweep or burst, no modulation, the plain shape; and a sweep alone is still
// written that way, so that such a program reads it too.
TEST(SavedSweepLine, AnOlderLineReadsAsBefore) {
    const auto parsed = params::ParseSavedSweepLine("0123456789abcdef 1 10000 1 1 5 0.01");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->second.sweep, kChirp);
    EXPECT_EQ(parsed->second.modulation, Modulation{});
    EXPECT_EQ(parsed->second.shape, WaveShape{});
    EXPECT_EQ(params::SavedSweepLine(0x0123456789abcdef, kChirp),
              "0123456789abcdef 1 10000 1 1 5 0.01");
}

// The line of a modulation and a shape, field for field as the file keeps it: the
// record's fingerprint, the sweep fields; M, the mode, AM's shape, frequency, depth
// and DSSC, FM's and PM's shape, frequency and deviation, the FSK hop and rate,
// PWM's shape, frequency, width and duty deviations; S, the symmetry, duty cycle,
// edges, start phase and PRBS length.
TEST(SavedSweepLine, AModulationAndAShapeAreWrittenFieldForField) {
    params::SavedModes values;
    Modulation& m = values.modulation;
    m.mode = modulation_mode::Pm;
    m.am = {modulating_shape::Triangle, 1234.5};
    m.amDepth = 80;
    m.amSuppressed = true;
    m.fm = {modulating_shape::UpRamp, 0.5};
    m.fmDeviation = 1500;
    m.pm = {modulating_shape::Square, 7};
    m.pmDeviation = 90;
    m.fskHop = 12000;
    m.fskRate = 25;
    m.pwm = {modulating_shape::DownRamp, 3};
    m.pwmDeviation = 0.25;
    m.pwmDuty = 12.5;
    values.shape.rampSymmetry = 30;
    values.shape.dutyCycle = 20;
    values.shape.leadingEdge = 0.125;
    values.shape.trailingEdge = 0.375;
    values.shape.startPhase = -45;
    values.shape.prbsOrder = 15;
    const std::string line = "0123456789abcdef 0 10000 1 0 5 0.01"
                             " M 3 2 1234.5 80 1 3 0.5 1500 1 7 90 12000 25 4 3 0.25 12.5"
                             " S 30 20 0.125 0.375 -45 15";
    EXPECT_EQ(params::SavedSweepLine(0x0123456789abcdef, values), line);
    const auto parsed = params::ParseSavedSweepLine(line);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->second, values);
}

// A newer program's part, a damaged or a contradicting one: the line is ignored.
TEST(SavedSweepLine, RefusesAPartItCannotRead) {
    const std::string line = params::SavedSweepLine(1, Modulated(modulation_mode::Fm));
    const std::size_t shape = line.find(" S ");
    ASSERT_NE(shape, std::string::npos);
    const std::string sweepOff = "0000000000000001 0 10000 1 1 5 0.01";
    const std::string cases[] = {
        line + " P 1 2 3",                    // a part this program does not know
        line.substr(0, shape) + " S 30 20",   // a shape cut short
        line.substr(0, line.find(" M ") + 5), // a modulation cut short
        line + " 7",                          // a field too many
        line.substr(0, shape) + line.substr(shape) + line.substr(shape), // the shape twice
        sweepOff + " S 30 50 0 0 0 99",                                  // no such PRBS order
        sweepOff + " S 130 50 0 0 0 7",                        // a symmetry out of its range
        sweepOff + " S nan 50 0 0 0 7",                        // not a number
        sweepOff + " S 50 50 0 0 0 7",                         // plain: never written
        sweepOff + " M 6" + line.substr(line.find(" M ") + 4), // no such modulation mode
        "0000000000000001 1 10000 1 1 5 0.01" + line.substr(line.find(" M ")), // sweep and FM
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(params::ParseSavedSweepLine(text)) << text;
    }
    // DSSC is 0 or 1.
    std::string dssc = params::SavedSweepLine(1, Modulated(modulation_mode::Am));
    const std::size_t flag = dssc.find(" 80 1 ");
    ASSERT_NE(flag, std::string::npos) << dssc;
    dssc.replace(flag, 6, " 80 2 ");
    EXPECT_FALSE(params::ParseSavedSweepLine(dssc)) << dssc;
}

// A file with a newer line beside ours: read without it, ours kept.
TEST_F(SavedSweepsTest, ANewerLineIsIgnored) {
    const SignalRecord ours = Sine("ours");
    WriteBytes(Path(), params::SavedSweepLine(params::RecordFingerprint(ours), kChirp) + "\n" +
                           params::SavedSweepLine(params::RecordFingerprint(Sine("b")), kBurst) +
                           " Z 1 2 3\n");
    SavedSweeps sweeps;
    sweeps.Open(Path());
    EXPECT_EQ(sweeps.Find(ours), kChirp);
    EXPECT_FALSE(sweeps.Find(Sine("b")));
    EXPECT_EQ(sweeps.Entries().size(), 1u);
}

TEST_F(SavedSweepsTest, ALineBelongsToItsRecordAndFollowsARename) {
    const SignalRecord a = Sine("a");
    const SignalRecord b = Sine("b");
    SavedSweeps sweeps;
    sweeps.Open(Path());
    sweeps.Set(a, kChirp);
    sweeps.Set(b, kBurst);
    const std::vector<SignalRecord> records{a, b};
    ASSERT_TRUE(sweeps.Write(records));

    SavedSweeps read;
    read.Open(Path());
    EXPECT_EQ(read.Find(a), kChirp);
    EXPECT_EQ(read.Find(b), kBurst);
    EXPECT_FALSE(read.Find(Sine("c")));
    EXPECT_FALSE(read.Find(Sine("a", 3.0))) << "another amplitude is another record";

    const SignalRecord renamed = Sine("renamed");
    read.Move(a, renamed);
    EXPECT_EQ(read.Find(renamed), kChirp);
    EXPECT_FALSE(read.Find(a));
    // Mode off forgets.
    read.Set(b, SweepBurst{});
    EXPECT_FALSE(read.Find(b));
}

TEST_F(SavedSweepsTest, AWriteKeepsOnlyLinesOfRecordsThatExist) {
    const SignalRecord ours = Sine("ours");
    const SignalRecord theirs = Sine("theirs");
    const SignalRecord gone = Sine("gone");
    // Another program wrote lines for its record and for one since deleted.
    WriteBytes(Path(), params::SavedSweepLine(params::RecordFingerprint(theirs), kBurst) + "\n" +
                           params::SavedSweepLine(params::RecordFingerprint(gone), kBurst) + "\n" +
                           "a damaged line\n");
    SavedSweeps sweeps;
    sweeps.Open(folder_.File("none-yet"));
    sweeps.Open(Path());
    sweeps.Set(ours, kChirp);
    const std::vector<SignalRecord> records{ours, theirs};
    ASSERT_TRUE(sweeps.Write(records));
    SavedSweeps read;
    read.Open(Path());
    EXPECT_EQ(read.Find(ours), kChirp);
    EXPECT_EQ(read.Find(theirs), kBurst);
    EXPECT_FALSE(read.Find(gone));
    EXPECT_EQ(read.Entries().size(), 2u);
}

TEST_F(SavedSweepsTest, NoSweepsMakeNoFileAndEmptyAnOldOne) {
    SavedSweeps sweeps;
    sweeps.Open(Path());
    const std::vector<SignalRecord> records{Sine("plain")};
    EXPECT_TRUE(sweeps.Write(records));
    EXPECT_FALSE(std::filesystem::exists(Path()));

    WriteBytes(Path(),
               params::SavedSweepLine(params::RecordFingerprint(Sine("old")), kChirp) + "\n");
    sweeps.Open(Path());
    EXPECT_TRUE(sweeps.Write(records));
    EXPECT_EQ(ReadBytes(Path()), "");
}
