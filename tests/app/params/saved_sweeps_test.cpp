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

TEST(SavedSweepLine, ReadsBackWhatItWrites) {
    for (const SweepBurst& values : {kChirp, kBurst}) {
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
