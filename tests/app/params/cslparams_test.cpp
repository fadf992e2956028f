// The saved-signal store: the record's bytes, loading and writing "generator.sav",
// the list operations with their bounds, and the validity ranges.

#include "app/params/cslparams.h"
#include "tests/app/params/signal_store_support.h"
#include "tests/app/params/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using params::SignalRecord;
using params::SignalRecordStore;
using storetest::Bytes;
using storetest::Names;
using storetest::Sine;

namespace {

// Fixture giving each test its own temporary folder, so every test reads and writes a separate
// "generator.sav" and tests never share a store file.
class StoreFile : public ::testing::Test {
protected:
    std::string Path() const { return folder_.File("generator.sav"); }
    // A store opened on a file holding `records`.
    SignalRecordStore Opened(const std::vector<SignalRecord>& records) {
        // The file is written before Open, so Open finds it and is expected to report 1; the tests
        // rely on each record taking 88 bytes in the image that Bytes produces.
        WriteBytes(Path(), Bytes(records));
        SignalRecordStore store;
        // EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that
        // returns a value; if the open fails, the store is still returned and the calling test
        // reports its own mismatches.
        EXPECT_EQ(store.Open(Path()), 1);
        return store;
    }

    // EntryCount on this folder is how the write tests check that no temporary file is left beside
    // the store file.
    TempFolder folder_;
};

// Builds the 88-byte record by hand rather than through Bytes, so the layout is checked on its
// own: name at 0, int32 type at 32, doubles amplitude, frequency, duration and offset at 40, 48,
// 56 and 64, filter byte at 72, int32 polarity at 76, playOnce byte at 80.
TEST(SignalRecordBytes, FieldsSitAtTheirFileOffsetsLittleEndian) {
    std::string bytes(88, '\x5A'); // padding and name tail: any value is accepted
    std::memcpy(bytes.data(), "abc\0", 4);
    // put copies the host's in-memory bytes of the value, so these offsets match the file only on
    // a little-endian host; the substr check below makes that assumption fail loudly instead of
    // silently.
    const auto put = [&](std::size_t at, const auto& value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    };
    put(32, int32_t{3});
    put(40, 7.25);
    put(48, 12500.0);
    put(56, 0.125);
    put(64, -19.5);
    bytes[72] = 1;
    put(76, int32_t{1});
    bytes[80] = 1;
    // The little-endian encoding of the type, spelled out.
    EXPECT_EQ(bytes.substr(32, 4), std::string("\x03\x00\x00\x00", 4));

    SignalRecordStore store;
    // One whole record gives a result of 1; Current then yields that record because a successful
    // load makes position 1 current.
    ASSERT_EQ(store.LoadBytes(bytes), 1);
    SignalRecord r{};
    ASSERT_EQ(store.Current(r), 1);
    EXPECT_EQ(params::RecordName(r), "abc");
    EXPECT_EQ(r.type, 3);
    EXPECT_EQ(r.amplitude, 7.25);
    EXPECT_EQ(r.frequency, 12500.0);
    EXPECT_EQ(r.duration, 0.125);
    EXPECT_EQ(r.offset, -19.5);
    EXPECT_EQ(r.filter, 1);
    EXPECT_EQ(r.polarity, 1);
    EXPECT_EQ(r.playOnce, 1);
    // Type 3, filter 1, polarity 1 and playOnce 1 all lie inside the ranges that RecordValidity
    // checks below.
    EXPECT_TRUE(params::IsValidRecord(r));
}

// All 32 name bytes are non-zero, so RecordName must stop at the end of the array instead of
// searching for a terminator beyond it.
TEST(SignalRecordBytes, ANameWithoutTerminatorEndsAfter32Bytes) {
    SignalRecord r = Sine("x");
    std::memset(r.name, 'n', sizeof r.name);
    EXPECT_EQ(params::RecordName(r), std::string(32, 'n'));
}

// Prefilling the name with 'x' shows that SetRecordName zeroes every byte after "ab" (30 zeros),
// so no stale tail survives a rename.
TEST(SignalRecordBytes, RenamingZerosTheRestOfTheName) {
    SignalRecord r = params::EmptySignalRecord();
    std::memset(r.name, 'x', sizeof r.name);
    ASSERT_TRUE(params::SetRecordName(r, "ab"));
    EXPECT_EQ(std::string(r.name, 32), std::string("ab") + std::string(30, '\0'));
}

// Loading by file size: records are size / 88; a file shorter than one record
// holds none and leaves the store as it was.
struct SizeCase {
    // The length, in bytes, that the three-record image is cut or padded to before Load.
    std::size_t size;
    // Expected Load result: 1 when at least one whole record fits, 0 otherwise.
    int result;
    int count; // after loading into a store that held two records
};

// Combines the file fixture with the parameter, so each size case writes its own file.
class LoadBySize : public StoreFile, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LoadBySize, CountsWholeRecords) {
    const SizeCase c = GetParam();
    // Select(2) makes "old1" current, so the failing cases can show that both the records and the
    // position survive.
    SignalRecordStore store = Opened({Sine("old0"), Sine("old1")});
    store.Select(2);
    std::string bytes = Bytes({Sine("new0"), Sine("new1"), Sine("new2")});
    // The three-record image is 264 bytes; resize cuts it or pads it with 0x7F. For example, 175 =
    // 88 + 87 gives one record with 87 stray bytes, and 176 gives two records.
    bytes.resize(c.size, '\x7F');
    WriteBytes(Path(), bytes);

    // Load rereads the path that Open stored and replaces the whole list only when at least one
    // whole record is present.
    EXPECT_EQ(store.Load(), c.result);
    EXPECT_EQ(store.Count(), c.count);
    // After a successful load the position starts again at 1, on the first record of the new file.
    if (c.result == 1) {
        EXPECT_EQ(store.CurrentPosition(), 1);
        SignalRecord current{};
        store.Current(current);
        EXPECT_EQ(params::RecordName(current), "new0");
    } else {
        EXPECT_EQ(Names(store.Records()), (std::vector<std::string>{"old0", "old1"}));
        EXPECT_EQ(store.CurrentPosition(), 2);
    }
}

// Sizes 0, 50 and 87 hold no record; 88, 100 and 175 hold one; 176 holds two; 264 holds three.
INSTANTIATE_TEST_SUITE_P(Sizes, LoadBySize,
                         ::testing::Values(SizeCase{0, 0, 2}, SizeCase{50, 0, 2},
                                           SizeCase{87, 0, 2}, SizeCase{88, 1, 1},
                                           SizeCase{100, 1, 1}, SizeCase{175, 1, 1},
                                           SizeCase{176, 1, 2}, SizeCase{264, 1, 3}));

// Open keeps the path even when the file is missing, so a later Write can create the file there.
TEST_F(StoreFile, AMissingFileFailsToLoadAndLeavesTheStoreEmpty) {
    SignalRecordStore store;
    EXPECT_EQ(store.Open(Path()), -1);
    EXPECT_EQ(store.Count(), 0);
    // HasTable being false separates a store that never loaded from one emptied by RemoveAt; Write
    // treats the two differently (see the two Write tests below).
    EXPECT_FALSE(store.HasTable());
    EXPECT_EQ(store.Path(), Path()); // a later write creates it
}

// The file is 88 bytes plus 12 stray bytes; Load drops the stray bytes, and Close writes back only
// the one whole record.
TEST_F(StoreFile, A100ByteFileIsRewrittenAsOneWholeRecord) {
    std::string bytes = Bytes({Sine("only")});
    bytes.append(12, '\x11');
    WriteBytes(Path(), bytes);
    SignalRecordStore store;
    ASSERT_EQ(store.Open(Path()), 1);
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Close(), 1);
    EXPECT_EQ(ReadBytes(Path()), bytes.substr(0, 88));
}

// Append puts "c" last and InsertAt(…, 1) puts "first" in front of "a"; Write must then produce
// exactly the image of the list in that order.
TEST_F(StoreFile, WriteReplacesTheFileWithTheRecordsInListOrder) {
    SignalRecordStore store = Opened({Sine("a"), Sine("b")});
    ASSERT_EQ(store.Append(Sine("c", 9)), 1);
    ASSERT_EQ(store.InsertAt(Sine("first"), 1), 1);
    ASSERT_EQ(store.Write(), 1);
    EXPECT_EQ(ReadBytes(Path()), Bytes(store.Records()));
    EXPECT_EQ(Names(storetest::FileRecords(Path())),
              (std::vector<std::string>{"first", "a", "b", "c"}));
    // After Write the folder holds only generator.sav, so whatever temporary file the write used
    // must be gone.
    EXPECT_EQ(folder_.EntryCount(), 1u) << "no temporary file is left";
}

// Clear drops the table: Write reports -1, and the file is left with no bytes at all.
TEST_F(StoreFile, WriteWithoutATableLeavesAnEmptyFile) {
    SignalRecordStore store = Opened({Sine("a")});
    store.Clear();
    EXPECT_EQ(store.Write(), -1);
    EXPECT_EQ(ReadBytes(Path()), "");
}

// RemoveAt keeps the table, so writing zero records counts as success (1) and leaves an empty
// file.
TEST_F(StoreFile, WriteOfAStoreEmptiedByRemovalSucceedsWithNoBytes) {
    SignalRecordStore store = Opened({Sine("a")});
    ASSERT_EQ(store.RemoveAt(1), 1);
    EXPECT_EQ(store.Write(), 1);
    EXPECT_EQ(ReadBytes(Path()), "");
}

// Two records plus ten appended make 12, or 1056 bytes, which is more than the 300-byte limit.
// Write must report -2, leave the old file unchanged and remove its temporary file.
TEST_F(StoreFile, AFailedWriteKeepsTheOldFileWhole) {
    SignalRecordStore store = Opened({Sine("a"), Sine("b")});
    const std::string old = ReadBytes(Path());
    for (int i = 0; i < 10; ++i) {
        store.Append(Sine("more"));
    }
    {
        // The limit lasts only for this block; once it ends, the write at 178 has room.
        const storetest::FileSizeLimit full(300); // room for three records
        EXPECT_EQ(store.Write(), -2);
    }
    EXPECT_EQ(ReadBytes(Path()), old);
    EXPECT_EQ(folder_.EntryCount(), 1u) << "the temporary file is removed";
    EXPECT_EQ(store.Write(), 1); // the next write with room succeeds
    // 2 loaded + 10 appended = 12 records.
    EXPECT_EQ(storetest::FileRecords(Path()).size(), 12u);
}

// The folder path plus kMaxStorePathLength characters exceeds the limit. Open fails with -1 and
// clears Path, so Write has no file (-1) and nothing is created in the folder.
TEST_F(StoreFile, ATooLongPathLeavesTheStoreWithoutAFile) {
    const std::string longPath =
        folder_.Path() + "/" + std::string(params::kMaxStorePathLength, 'a');
    SignalRecordStore store;
    EXPECT_EQ(store.Open(longPath), -1);
    EXPECT_EQ(store.Path(), "");
    store.Append(Sine("a"));
    EXPECT_EQ(store.Write(), -1);
    EXPECT_EQ(folder_.EntryCount(), 0u);
}

// A failed Open after a successful one must drop both the old records and the copy of the current
// record.
TEST_F(StoreFile, ALoadThatFailsAfterAnEarlierLoadKeepsNothingStale) {
    SignalRecordStore store = Opened({Sine("a"), Sine("b")});
    ASSERT_EQ(store.Open(folder_.File("missing.sav")), -1);
    EXPECT_EQ(store.Count(), 0);
    SignalRecord current{};
    store.Current(current);
    EXPECT_EQ(params::RecordName(current), "") << "the current copy belongs to the old file";
}

// With three records, positions -1, 0 and 4 are all refused, and r keeps its contents; a valid Get
// copies the record and also makes it current.
TEST(StoreSelect, PositionsOutsideOneToCountFail) {
    SignalRecordStore store;
    store.LoadBytes(Bytes({Sine("a"), Sine("b"), Sine("c")}));
    SignalRecord r = Sine("untouched");
    for (const int p : {-1, 0, 4}) {
        EXPECT_EQ(store.Get(r, p), -1) << p;
        EXPECT_EQ(params::RecordName(r), "untouched");
    }
    EXPECT_EQ(store.Get(r, 3), 1);
    EXPECT_EQ(params::RecordName(r), "c");
    EXPECT_EQ(store.CurrentPosition(), 3);
}

// InsertAt in a store of a, b, c: where the new record lands.
struct InsertCase {
    // The position passed to InsertAt.
    int position;
    // Expected InsertAt result: 1 when inserted, -1 when refused.
    int result;
    // Expected names in list order afterwards.
    std::vector<std::string> names;
};

class StoreInsert : public ::testing::TestWithParam<InsertCase> {};

// The current position number stays 2 in every case, even when the insert shifts records; after
// inserting at 1, position 2 names "a" instead of "b".
TEST_P(StoreInsert, PlacesTheRecordAndKeepsTheCurrentPosition) {
    const InsertCase c = GetParam();
    SignalRecordStore store;
    store.LoadBytes(Bytes({Sine("a"), Sine("b"), Sine("c")}));
    store.Select(2);
    EXPECT_EQ(store.InsertAt(Sine("new"), c.position), c.result);
    EXPECT_EQ(Names(store.Records()), c.names);
    EXPECT_EQ(store.CurrentPosition(), 2);
}

// Positions 0 and 1 both insert in front, 3 (the count) appends, and -1 and 4 are refused with the
// list unchanged.
INSTANTIATE_TEST_SUITE_P(
    Positions, StoreInsert,
    ::testing::Values(InsertCase{-1, -1, {"a", "b", "c"}},
                      InsertCase{0, 1, {"new", "a", "b", "c"}}, // not before the table
                      InsertCase{1, 1, {"new", "a", "b", "c"}},
                      InsertCase{2, 1, {"a", "new", "b", "c"}},
                      InsertCase{3, 1, {"a", "b", "c", "new"}}, // p = count: after all
                      InsertCase{4, -1, {"a", "b", "c"}}));

// Without a table only Append works; it creates the table but selects nothing, so the position
// stays 0.
TEST(StoreInsert, AnEmptyStoreWithoutTableTakesOnlyPositionZero) {
    SignalRecordStore store;
    EXPECT_EQ(store.InsertAt(Sine("a"), 1), -1);
    EXPECT_EQ(store.Append(Sine("a")), 1);
    EXPECT_TRUE(store.HasTable());
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(store.CurrentPosition(), 0);
}

// RemoveAt in a store of a, b, c with a current record.
struct RemoveCase {
    // The position selected before the removal.
    int current;
    int removed;
    int result;
    // The position expected after the removal.
    int currentAfter;
    std::vector<std::string> names;
};

class StoreRemove : public ::testing::TestWithParam<RemoveCase> {};

// The current record moves with the list. Removing the current last record selects the one before
// it; removing an earlier record keeps "c" current at its new position 2.
TEST_P(StoreRemove, MovesTheRestUpAndKeepsACurrentRecord) {
    const RemoveCase c = GetParam();
    SignalRecordStore store;
    store.LoadBytes(Bytes({Sine("a"), Sine("b"), Sine("c")}));
    store.Select(c.current);
    EXPECT_EQ(store.RemoveAt(c.removed), c.result);
    EXPECT_EQ(store.CurrentPosition(), c.currentAfter);
    EXPECT_EQ(Names(store.Records()), c.names);
}

INSTANTIATE_TEST_SUITE_P(Positions, StoreRemove,
                         ::testing::Values(RemoveCase{3, 3, 1, 2, {"a", "b"}}, // the previous one
                                           RemoveCase{2, 2, 1, 1, {"a", "c"}}, //
                                           RemoveCase{1, 1, 1, 1, {"b", "c"}}, // the new first one
                                           RemoveCase{3, 1, 1, 2, {"b", "c"}}, // still "c"
                                           RemoveCase{1, 3, 1, 1, {"a", "b"}}, //
                                           RemoveCase{2, 0, -1, 2, {"a", "b", "c"}}, //
                                           RemoveCase{2, 4, -1, 2, {"a", "b", "c"}}));

// Removing the only record leaves count and position at 0; position 1 is then out of range, just
// as it is for a store that never had a table.
TEST(StoreRemove, TheLastRecordLeavesNoCurrentPosition) {
    SignalRecordStore store;
    store.LoadBytes(Bytes({Sine("a")}));
    EXPECT_EQ(store.RemoveAt(1), 1);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.CurrentPosition(), 0);
    EXPECT_EQ(store.RemoveAt(1), -1);
    SignalRecordStore noTable;
    EXPECT_EQ(noTable.RemoveAt(1), -1);
}

// A name may have at most 29 characters. A 30-character name is refused and the stored name is
// kept; positions 0 and 3 lie outside the two records.
TEST(StoreRename, TakesUpTo29Characters) {
    SignalRecordStore store;
    store.LoadBytes(Bytes({Sine("a"), Sine("b")}));
    const std::string name29(29, 'x');
    EXPECT_EQ(store.Rename(name29, 2), 1);
    EXPECT_EQ(params::RecordName(store.Records()[1]), name29);
    EXPECT_EQ(store.Rename(std::string(30, 'y'), 2), -1);
    EXPECT_EQ(params::RecordName(store.Records()[1]), name29);
    EXPECT_EQ(store.Rename("z", 0), -1);
    EXPECT_EQ(store.Rename("z", 3), -1);
}

// Names are stored in Windows-1251: one byte a letter in Latin and Cyrillic alike.
TEST(RecordNames, CyrillicNamesTakeTwentyNineLettersInTheCodePage) {
    // Each letter takes two bytes in UTF-8, but only one in the code page, so the limit of 29
    // counts code-page bytes: 58 bytes of UTF-8 still fit.
    std::string name29;
    for (int i = 0; i < 29; ++i) {
        name29 += "ж";
    }
    SignalRecord r = params::EmptySignalRecord();
    ASSERT_TRUE(params::SetRecordName(r, name29));
    EXPECT_EQ(std::string(r.name, 29), std::string(29, '\xE6')) << "ж is 0xE6 in Windows-1251";
    // The byte after the 29th letter is zero, so the name keeps a terminator inside its 32 bytes.
    EXPECT_EQ(r.name[29], '\0');
    EXPECT_EQ(params::RecordName(r), name29);
    // A 30th letter makes the name TooLong.
    EXPECT_EQ(params::CheckRecordName(name29 + "ж"), params::NameFit::TooLong);
    EXPECT_FALSE(params::SetRecordName(r, name29 + "ж"));
    EXPECT_EQ(params::RecordName(r), name29) << "a refused name leaves the record as it was";
}

TEST(RecordNames, NamesWrittenByTheWindowsProgramReadAsTheyWereTyped) {
    // "Сигнал №1 ёЁ" in Windows-1251, as that program wrote it.
    SignalRecord r = params::EmptySignalRecord();
    const std::string stored = "\xD1\xE8\xE3\xED\xE0\xEB \xB9\x31 \xB8\xA8";
    std::memcpy(r.name, stored.data(), stored.size());
    EXPECT_EQ(params::RecordName(r), "Сигнал №1 ёЁ");
    // The one byte the code page leaves undefined reads as a replacement character.
    r.name[0] = '\x98';
    EXPECT_EQ(params::RecordName(r).substr(0, 3), "\xEF\xBF\xBD");
}

// Names are always Windows-1251, also where their bytes happen to be valid UTF-8:
// "Вё" is C2 B8, which as UTF-8 would be "¸".
TEST(RecordNames, BytesThatLookLikeUtfEightAreStillTheCodePage) {
    SignalRecord r = params::EmptySignalRecord();
    std::memcpy(r.name, "\xC2\xB8", 2);
    EXPECT_EQ(params::RecordName(r), "Вё");
    ASSERT_TRUE(params::SetRecordName(r, "Вё"));
    EXPECT_EQ(std::string(r.name), "\xC2\xB8");
}

// Text the code page cannot hold, and bytes that are not valid UTF-8, are both reported as
// Unrepresentable, and SetRecordName leaves the record as it was.
TEST(RecordNames, CharactersTheCodePageLacksAreRefused) {
    for (const std::string name : {"漢字", "signal ∞", "\xFF\xFE broken UTF-8"}) {
        EXPECT_EQ(params::CheckRecordName(name), params::NameFit::Unrepresentable) << name;
        SignalRecord r = Sine("kept");
        EXPECT_FALSE(params::SetRecordName(r, name));
        EXPECT_EQ(params::RecordName(r), "kept");
    }
    // Every character in this name has a code-page byte, so the name Fits.
    EXPECT_EQ(params::CheckRecordName("Pulse 5 µs, «fast» — №2"), params::NameFit::Fits);
}

// Validity: one field changed from a valid record at a time.
struct ValidityCase {
    // Label printed when the case fails.
    const char* what;
    // Changes exactly one field of an otherwise valid record.
    void (*change)(SignalRecord&);
    // Whether IsValidRecord should accept the changed record.
    bool valid;
};

class RecordValidity : public ::testing::TestWithParam<ValidityCase> {};

// Sine("r") must be valid by itself, so each case tests only the one field it changes.
TEST_P(RecordValidity, EveryFieldWithinItsRange) {
    SignalRecord r = Sine("r");
    GetParam().change(r);
    EXPECT_EQ(params::IsValidRecord(r), GetParam().valid) << GetParam().what;
}

// NaN fails every comparison, so a range check written only as "x < lo or x > hi" would let it
// through; the NaN cases require rejection.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The cases bound the fields as follows: amplitude at least 0 with no cap at 10 V; duration at
// most 40; offset from -20 to 20 and finite; frequency at least 0 and finite; type 0 to 7;
// polarity 0 to 2; filter 2 refused; playOnce 1 accepted and 255 refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordValidity,
    ::testing::Values(
        ValidityCase{"amplitude 10", [](SignalRecord& r) { r.amplitude = 10; }, true},
        ValidityCase{"amplitude 0", [](SignalRecord& r) { r.amplitude = 0; }, true},
        // What a board can reach is no measure of a whole record: a board of more than
        // 10 V, or one that does not report its highest clock, must not erase the file.
        ValidityCase{"amplitude 10.5", [](SignalRecord& r) { r.amplitude = 10.5; }, true},
        ValidityCase{"amplitude -0.1", [](SignalRecord& r) { r.amplitude = -0.1; }, false},
        ValidityCase{"amplitude NaN", [](SignalRecord& r) { r.amplitude = NaN; }, false},
        ValidityCase{"duration 40", [](SignalRecord& r) { r.duration = 40; }, true},
        ValidityCase{"duration 40.001", [](SignalRecord& r) { r.duration = 40.001; }, false},
        ValidityCase{"offset -20", [](SignalRecord& r) { r.offset = -20; }, true},
        ValidityCase{"offset 20", [](SignalRecord& r) { r.offset = 20; }, true},
        ValidityCase{"offset 20.5", [](SignalRecord& r) { r.offset = 20.5; }, false},
        ValidityCase{"offset -inf",
                     [](SignalRecord& r) { r.offset = -std::numeric_limits<double>::infinity(); },
                     false},
        ValidityCase{"frequency 1e9", [](SignalRecord& r) { r.frequency = 1e9; }, true},
        ValidityCase{"frequency 0", [](SignalRecord& r) { r.frequency = 0; }, true},
        ValidityCase{"frequency -1", [](SignalRecord& r) { r.frequency = -1; }, false},
        ValidityCase{"frequency inf",
                     [](SignalRecord& r) { r.frequency = std::numeric_limits<double>::infinity(); },
                     false},
        ValidityCase{"frequency NaN", [](SignalRecord& r) { r.frequency = NaN; }, false},
        ValidityCase{"type 7", [](SignalRecord& r) { r.type = 7; }, true},
        ValidityCase{"type 8", [](SignalRecord& r) { r.type = 8; }, false},
        ValidityCase{"type -1", [](SignalRecord& r) { r.type = -1; }, false},
        ValidityCase{"polarity 0", [](SignalRecord& r) { r.polarity = 0; }, true},
        ValidityCase{"polarity 3", [](SignalRecord& r) { r.polarity = 3; }, false},
        ValidityCase{"polarity -1", [](SignalRecord& r) { r.polarity = -1; }, false},
        ValidityCase{"filter 2", [](SignalRecord& r) { r.filter = 2; }, false},
        ValidityCase{"playOnce 1", [](SignalRecord& r) { r.playOnce = 1; }, true},
        ValidityCase{"playOnce 255", [](SignalRecord& r) { r.playOnce = 255; }, false}));

} // namespace
