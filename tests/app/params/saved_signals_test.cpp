// The saved-signals window's logic: start-up with the file as it is, showing a
// record, Save, Delete, rename on Enter, Apply, and the discarding of a store with
// an invalid record, which must keep the erased file as "generator.sav.bad".

#include "app/params/saved_signals.h"
#include "app/params/scripted_dialogs.h"
#include "resources/strings/text_table.h"
#include "tests/app/params/signal_store_support.h"
#include "tests/app/params/temp_folder.h"
#include "tests/app/params/unprivileged.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using params::SavedSignalLabel;
using params::SignalRecord;
using storetest::Bytes;
using storetest::FileRecords;
using storetest::Names;
using storetest::Sine;

namespace {

// Drives params::SavedSignals through a recording fake view and a fake host, with the store file
// in a temporary folder, and checks both what the window shows and the bytes left on disk.
// FakeView keeps the last text and enabled state for each label, plus the last list. FakeHost
// hands out a current signal, modes and board limits, and logs every Apply call as a text step.
// Each test starts the window with Start (write bytes, then Open) or with a bare Open, then calls
// SaveAfter, Delete, Rename, ShowRecord or ApplySelected, and ends with Close where the final
// write matters. Several tests open a second SavedSignals on the same path to check that one
// instance's stale list never overwrites the other's save.
struct LabelState {
    std::string text;
    // Defaults to true, so a label the window never touched reads as enabled with empty text; a
    // test that means "shown" must check both.
    bool enabled = true;
};

class FakeView : public params::SavedSignalsView {
public:
    void SetLabel(SavedSignalLabel label, const std::string& text) override {
        labels[label].text = text;
    }
    void EnableLabel(SavedSignalLabel label, bool enabled) override {
        labels[label].enabled = enabled;
    }
    void SetList(const std::vector<std::string>& names) override { list = names; }

    // Uses map operator[], so reading a label that was never set inserts a default entry (enabled,
    // empty) instead of failing.
    const LabelState& operator[](SavedSignalLabel label) { return labels[label]; }

    std::map<SavedSignalLabel, LabelState> labels;
    // Replaced whole on every SetList call, so it always holds the last list sent.
    std::vector<std::string> list;
};

// The main window: its current signal and the Apply steps it was given.
class FakeHost : public params::SavedSignalsHost {
public:
    // The window is expected to treat a limit of 0 as no limit at all, as a later test sets both
    // limits to 0.
    double AmplitudeLimit() override { return amplitudeLimit; }
    double FrequencyLimit() override { return frequencyLimit; }
    void Notice(const std::string& text) override { notices.push_back(text); }
    SignalRecord CurrentSignal() override { return current; }
    // std::to_string gives "1" or "0" for a bool and six decimals for a double, which is why
    // expected steps read "filter 1 type 2" and "amplitude 2.500000".
    void SetFilterAndType(bool filter, int type) override {
        steps.push_back("filter " + std::to_string(filter) + " type " + std::to_string(type));
    }
    void SetAmplitude(double v) override { steps.push_back("amplitude " + std::to_string(v)); }
    void SetFrequency(double v) override { steps.push_back("frequency " + std::to_string(v)); }
    void SetDuration(double v) override { steps.push_back("duration " + std::to_string(v)); }
    void SetOffset(double v) override { steps.push_back("offset " + std::to_string(v)); }
    void SetPlayOnce(bool v) override { steps.push_back("single " + std::to_string(v)); }
    void SetPolarityAndShowAll(int v) override {
        steps.push_back("polarity " + std::to_string(v) + ", all shown");
    }
    params::SavedModes CurrentModes() override { return modes; }
    // A nullopt is logged as "no sweep", so a record saved without modes is told apart from one
    // with modes; applied keeps the value for field-by-field checks.
    void SetModes(const std::optional<params::SavedModes>& v) override {
        steps.push_back(v ? "sweep mode " + std::to_string(v->sweep.mode)
                          : std::string("no sweep"));
        applied = v;
    }
    params::Dialogs& MessageBoxes() override { return dialogs; }

    double amplitudeLimit = 10;
    double frequencyLimit = 1e7;
    std::vector<std::string> notices;
    // The name given here is not what gets saved, because saves take automatic names such as
    // signal0. The 4 is the amplitude, as the save test with 7.5 shows.
    SignalRecord current = Sine("ignored", 4);
    params::SavedModes modes;
    std::optional<params::SavedModes> applied;
    // Apply's calls in the order made; tests compare the whole sequence, or only index 1 and index
    // 2 for amplitude and frequency.
    std::vector<std::string> steps;
    // Records every box shown, so tests can count them and read their text, caption and kind.
    params::ScriptedDialogs dialogs;
};

class SavedSignalsTest : public ::testing::Test {
protected:
    // english_ is loaded before the window is built, and the text callback reads it each time it
    // is called.
    SavedSignalsTest() {
        english_.Load(TextTable::kEnglish);
        // Members are destroyed in reverse order, so window_, declared last, goes before english_,
        // view_ and host_, which it refers to.
        window_ = std::make_unique<params::SavedSignals>(
            view_, host_, [this](int id) { return english_.Text(id); });
    }

    // Every test uses this one name, inside a fresh temporary folder.
    std::string Path() const { return folder_.File("generator.sav"); }
    std::string BadCopy() const { return Path() + ".bad"; }
    // Writes the file first, so Open sees exactly these bytes.
    void Start(const std::string& fileBytes) {
        WriteBytes(Path(), fileBytes);
        window_->Open(Path());
    }
    // Bytes lays records out at 88 bytes each, as the first test's cut to 88 shows.
    void Start(const std::vector<SignalRecord>& records) { Start(Bytes(records)); }

    // True when exactly one box was shown and it was message 18 with caption 7.
    bool ErasedMessageShown() const {
        const auto shown = host_.dialogs.Shown();
        return shown.size() == 1 && shown[0].text == "Error occured,save file was erased" &&
               shown[0].caption == "Error" && shown[0].kind == params::DialogKind::Inform;
    }

    // A fresh folder per fixture, so no store file carries over between tests.
    TempFolder folder_;
    TextTable english_;
    FakeView view_;
    FakeHost host_;
    std::unique_ptr<params::SavedSignals> window_;
};

// 100 bytes are one whole 88-byte record plus a 12-byte tail too short for a second. The tail is
// dropped, the store stays valid, and Close leaves only the 88 bytes of the whole record.
TEST_F(SavedSignalsTest, A100ByteFileGivesOneRecordAndIsRewrittenAs88Bytes) {
    std::string bytes = Bytes({Sine("kept")});
    // 88 + 12 = 100 bytes.
    bytes.append(12, 'x');
    Start(bytes);
    EXPECT_TRUE(window_->StoreValid());
    EXPECT_EQ(view_.list, std::vector<std::string>{"kept"});
    EXPECT_EQ(view_[SavedSignalLabel::SaveName].text, "kept");
    window_->Close();
    EXPECT_EQ(ReadBytes(Path()), bytes.substr(0, 88));
}

// 50 bytes is less than one 88-byte record, so there is no record and StoreValid is false, yet no
// box appears and every detail label is disabled and blank.
TEST_F(SavedSignalsTest, AFileShorterThanARecordGivesAnEmptyListWithoutMessage) {
    Start(std::string(50, '\x01'));
    EXPECT_FALSE(window_->StoreValid());
    EXPECT_TRUE(view_.list.empty());
    EXPECT_EQ(host_.dialogs.ShownCount(), 0u);
    // Loops over kDetailLabels, so each detail label is checked and not only SaveName.
    for (const auto label : params::kDetailLabels) {
        EXPECT_FALSE(view_[label].enabled);
        EXPECT_EQ(view_[label].text, "");
    }
}

// A missing file counts as an empty store, not an error. The first save names its record signal0
// because the store held 0 records.
TEST_F(SavedSignalsTest, AMissingFileGivesAnEmptyListAndTheFirstSaveCreatesIt) {
    window_->Open(Path());
    EXPECT_TRUE(view_.list.empty());
    EXPECT_EQ(host_.dialogs.ShownCount(), 0u);
    // -1 means no entry is selected; the new record is appended.
    window_->SaveAfter(-1);
    EXPECT_EQ(view_.list, std::vector<std::string>{"signal0"});
    EXPECT_EQ(Names(FileRecords(Path())), std::vector<std::string>{"signal0"});
}

// A first record that fails validation is shown at start-up and erases the file.
struct BadRecordCase {
    const char* what;
    // Turns the good Sine record into one that fails validation.
    void (*spoil)(SignalRecord&);
};

class BadFirstRecord : public SavedSignalsTest,
                       public ::testing::WithParamInterface<BadRecordCase> {};

// The bad record is first and a good one follows. Open still empties everything, the good record
// included, and keeps the file's full bytes in the .bad copy.
TEST_P(BadFirstRecord, ErasesTheFileWithMessage18AndKeepsACopy) {
    SignalRecord bad = Sine("bad");
    GetParam().spoil(bad);
    // Two records, 176 bytes, captured before Start so the copy can be compared byte for byte.
    const std::string original = Bytes({bad, Sine("good")});
    Start(original);

    EXPECT_TRUE(ErasedMessageShown());
    EXPECT_FALSE(window_->StoreValid());
    EXPECT_TRUE(view_.list.empty());
    // The in-memory store is emptied as well as the view.
    EXPECT_EQ(window_->Store().Count(), 0);
    // The store file remains as a zero-length file and is not removed.
    EXPECT_EQ(ReadBytes(Path()), "") << "an empty file is left behind";
    EXPECT_EQ(window_->LastDiscardedCopy(), BadCopy());
    EXPECT_EQ(ReadBytes(BadCopy()), original) << "the operator's records are kept";
    EXPECT_FALSE(view_[SavedSignalLabel::SaveName].enabled);
}

// Three separate ways to fail validation: polarity out of range, a negative amplitude and a NaN
// frequency; each one alone is enough.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadFirstRecord,
    ::testing::Values(BadRecordCase{"polarity 3", [](SignalRecord& r) { r.polarity = 3; }},
                      BadRecordCase{"amplitude -0.5", [](SignalRecord& r) { r.amplitude = -0.5; }},
                      BadRecordCase{"frequency not a number",
                                    [](SignalRecord& r) { r.frequency = std::nan(""); }}));

// Start-up shows entry 0, which is good, so no box appears until ShowRecord(1) reaches the bad
// record; then the whole store is discarded.
TEST_F(SavedSignalsTest, ABadRecordFurtherDownErasesWhenItIsShown) {
    SignalRecord bad = Sine("bad");
    bad.polarity = 3;
    Start({Sine("good"), bad});
    EXPECT_EQ(host_.dialogs.ShownCount(), 0u);
    EXPECT_EQ(view_.list.size(), 2u);
    window_->ShowRecord(1);
    EXPECT_TRUE(ErasedMessageShown());
    EXPECT_TRUE(view_.list.empty());
    // The copy holds both records, the good one included.
    EXPECT_EQ(FileRecords(BadCopy()).size(), 2u);
}

// An existing .bad file is never overwritten; the next copy takes the suffix .2 instead.
TEST_F(SavedSignalsTest, ASecondErasedFileDoesNotReplaceTheFirstCopy) {
    SignalRecord bad = Sine("bad");
    bad.amplitude = -10.5;
    WriteBytes(BadCopy(), "earlier copy");
    Start({bad});
    EXPECT_EQ(ReadBytes(BadCopy()), "earlier copy");
    // LastDiscardedCopy reports the name actually used.
    EXPECT_EQ(window_->LastDiscardedCopy(), BadCopy() + ".2");
    EXPECT_EQ(ReadBytes(BadCopy() + ".2"), Bytes({bad}));
}

// With .bad and .2 through .99 all taken, no copy name is left. The window still shows the message
// and empties its list, but the store file keeps its bytes.
TEST_F(SavedSignalsTest, WhenNoCopyCanBeMadeTheFileIsNotDestroyed) {
    WriteBytes(BadCopy(), "1");
    // Creates .2 to .98, which is 97 files; .99 is made below as a folder.
    for (int n = 2; n < 99; ++n) {
        WriteBytes(BadCopy() + "." + std::to_string(n), "n");
    }
    // The last name is a folder with something in it: the rename must fail.
    std::filesystem::create_directory(BadCopy() + ".99");
    WriteBytes(BadCopy() + ".99/inside", "x");
    SignalRecord bad = Sine("bad");
    bad.polarity = 3;
    const std::string original = Bytes({bad});
    Start(original);

    EXPECT_TRUE(ErasedMessageShown());
    EXPECT_TRUE(view_.list.empty());
    // An empty string means no copy was made.
    EXPECT_EQ(window_->LastDiscardedCopy(), "");
    EXPECT_EQ(ReadBytes(Path()), original);
    window_->Close();
    EXPECT_EQ(ReadBytes(Path()), original) << "the end of the program must not write over it";
}

// Each value sits exactly on an accepted edge: amplitude 10, duration 40, offset -20 and +20, and
// frequency 1e8. None of them may trigger the erase.
TEST_F(SavedSignalsTest, BoundaryValuesAreShownWithoutMessage) {
    SignalRecord r = Sine("edges");
    r.type = 2; // the pulse shows every value
    r.amplitude = 10;
    r.duration = 40;
    r.offset = -20;
    // The period shown is 1 / 1e8 s = 10 ns.
    r.frequency = 1e8;
    SignalRecord high = r;
    high.offset = 20;
    // Two records cover both offset signs: -20 on entry 0, shown at start-up, and +20 on entry 1,
    // shown by ShowRecord(1).
    Start({r, high});
    window_->ShowRecord(1);
    EXPECT_EQ(host_.dialogs.ShownCount(), 0u);
    EXPECT_TRUE(window_->StoreValid());
    EXPECT_EQ(view_[SavedSignalLabel::AmpMain].text, "10.0000 V");
    EXPECT_EQ(view_[SavedSignalLabel::FreqMain].text, "100.000 MHz");
    EXPECT_EQ(view_[SavedSignalLabel::PerMain].text, "10.0000 ns");
    EXPECT_EQ(view_[SavedSignalLabel::DurMain].text, "40.0000 s");
    // Entry 1's offset of +20 is expected in Label7.
    EXPECT_EQ(view_[SavedSignalLabel::Label7].text, "20.0000 V");
    EXPECT_EQ(view_[SavedSignalLabel::Label3].text, "Импульс");
}

// Which value labels a record's type shows.
struct LayoutCase {
    int type;
    // Whether FreqMain is expected to be shown.
    bool frequency;
    // Whether PerMain is expected to be shown.
    bool period;
    // Whether DurMain is expected to be shown.
    bool duration;
    // The text expected in Label3.
    const char* typeName;
};

class DetailsLayout : public SavedSignalsTest, public ::testing::WithParamInterface<LayoutCase> {};

// Filter, polarity and playOnce are all set to 1, so the on-state texts appear; the type alone
// decides which value labels show.
TEST_P(DetailsLayout, HidesWhatTheTypeDoesNotUse) {
    const LayoutCase c = GetParam();
    SignalRecord r = Sine("r");
    r.type = c.type;
    r.filter = 1;
    r.polarity = 1;
    r.playOnce = 1;
    Start({r});
    // A label counts as shown only if it is enabled and non-empty, because FakeView reports
    // untouched labels as enabled.
    const auto shown = [&](SavedSignalLabel label) {
        return view_[label].enabled && !view_[label].text.empty();
    };
    EXPECT_EQ(view_[SavedSignalLabel::Label3].text, c.typeName);
    EXPECT_TRUE(shown(SavedSignalLabel::AmpMain));
    EXPECT_EQ(shown(SavedSignalLabel::FreqMain), c.frequency);
    EXPECT_EQ(shown(SavedSignalLabel::PerMain), c.period);
    EXPECT_EQ(shown(SavedSignalLabel::DurMain), c.duration);
    EXPECT_EQ(view_[SavedSignalLabel::Label10].text, "включено");
    EXPECT_EQ(view_[SavedSignalLabel::Label12].text, "отрицательная");
    EXPECT_EQ(view_[SavedSignalLabel::Label14].text, "включено");
    EXPECT_TRUE(view_[SavedSignalLabel::Label13].enabled);
    EXPECT_EQ(view_[SavedSignalLabel::SaveName].text, "r");
    EXPECT_TRUE(view_[SavedSignalLabel::SaveName].enabled);
}

// Type 0 hides frequency, period and duration; types 1, 3 and 6 show frequency and period; type 2
// alone also shows duration.
INSTANTIATE_TEST_SUITE_P(Types, DetailsLayout,
                         ::testing::Values(LayoutCase{0, false, false, false, "Постоянный сигнал"},
                                           LayoutCase{1, true, true, false, "Синус"},
                                           LayoutCase{2, true, true, true, "Импульс"},
                                           LayoutCase{3, true, true, false, "Меандр"},
                                           LayoutCase{6, true, true, false, "Убывающая пила"}));

// At frequency 0 the period 1/f is undefined, so PerMain stays blank while the frequency shows as
// 0 Hz, with no box.
TEST_F(SavedSignalsTest, AZeroFrequencyShowsNoPeriod) {
    SignalRecord r = Sine("dc-like");
    r.frequency = 0;
    Start({r});
    EXPECT_EQ(view_[SavedSignalLabel::FreqMain].text, "0.00000 Hz");
    EXPECT_EQ(view_[SavedSignalLabel::PerMain].text, "");
    EXPECT_EQ(host_.dialogs.ShownCount(), 0u);
}

// Save in a list of three: where the new record goes, in memory and on disk at once.
struct SaveCase {
    // The index passed to SaveAfter.
    int selected;
    // The list expected after the save, in order.
    std::vector<std::string> names;
};

class SaveInto : public SavedSignalsTest, public ::testing::WithParamInterface<SaveCase> {};

// In a list of three the new record is named signal3, after the count held before the save.
TEST_P(SaveInto, InsertsAtTheSelectedEntryAndWritesTheFile) {
    Start({Sine("a"), Sine("b"), Sine("c")});
    window_->SaveAfter(GetParam().selected);
    EXPECT_EQ(view_.list, GetParam().names);
    EXPECT_EQ(Names(FileRecords(Path())), GetParam().names) << "written at once";
    // 1 is the result for a successful write; later tests expect -2 for a failed write and -5 for
    // a locked folder.
    EXPECT_EQ(window_->LastWriteResult(), 1);
    // After a save the details show entry 0, not the new record.
    EXPECT_EQ(view_[SavedSignalLabel::SaveName].text, GetParam().names[0]) << "entry 0 shown";
}

// Selections 0 and 1 insert at that index; 2 (the last entry) and -1 both append at the end.
INSTANTIATE_TEST_SUITE_P(Selections, SaveInto,
                         ::testing::Values(SaveCase{-1, {"a", "b", "c", "signal3"}},
                                           SaveCase{0, {"signal3", "a", "b", "c"}},
                                           SaveCase{1, {"a", "signal3", "b", "c"}},
                                           SaveCase{2, {"a", "b", "c", "signal3"}}));

// The saved values come from host_.current, but the name is replaced with signal0.
TEST_F(SavedSignalsTest, SaveTakesTheMainWindowsValues) {
    host_.current = Sine("ignored", 7.5);
    host_.current.offset = 3.25;
    host_.current.type = 3;
    // There is no Start, so the file is missing and the store begins empty.
    window_->Open(Path());
    window_->SaveAfter(-1);
    const auto records = FileRecords(Path());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(params::RecordName(records[0]), "signal0");
    EXPECT_EQ(records[0].amplitude, 7.5);
    EXPECT_EQ(records[0].offset, 3.25);
    EXPECT_EQ(records[0].type, 3);
    EXPECT_TRUE(window_->StoreValid());
}

// With type 7 in the main window, SaveAfter does nothing: the list and the file bytes stay the
// same.
TEST_F(SavedSignalsTest, SaveDoesNothingForADataFileSignal) {
    Start({Sine("a")});
    const std::string before = ReadBytes(Path());
    host_.current.type = 7;
    window_->SaveAfter(-1);
    EXPECT_EQ(view_.list, std::vector<std::string>{"a"});
    EXPECT_EQ(ReadBytes(Path()), before);
}

// A full disk: the save is told, the file stays as it was, and the list shows what
// the file holds (not an entry that was never written).
TEST_F(SavedSignalsTest, AFailedSaveIsToldAndTheListShowsTheFile) {
    Start({Sine("a"), Sine("b"), Sine("c")});
    // Makes the messages English, so the substring checks below can match.
    window_->SetEnglish(true);
    const std::string before = ReadBytes(Path());
    {
        // Four records take 352 bytes, beyond the 200-byte limit, so the rewrite fails. The limit
        // object lives only until the closing brace.
        const storetest::FileSizeLimit full(200);
        EXPECT_FALSE(window_->SaveAfter(-1));
    }
    EXPECT_EQ(window_->LastWriteResult(), -2);
    EXPECT_EQ(ReadBytes(Path()), before);
    // The list follows the file, so the new entry never appears in it.
    EXPECT_EQ(view_.list, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(host_.dialogs.ShownCount(), 1u);
    EXPECT_EQ(host_.dialogs.Shown()[0].kind, params::DialogKind::Warn);
    EXPECT_NE(host_.dialogs.Shown()[0].text.find("could not be written to " + Path()),
              std::string::npos)
        << host_.dialogs.Shown()[0].text;
    // Close after a failed save still leaves the file as it was.
    window_->Close();
    EXPECT_EQ(ReadBytes(Path()), before);
}

// After the delete, the details show entry 0.
TEST_F(SavedSignalsTest, DeleteRemovesTheSelectedEntryFromTheFile) {
    Start({Sine("a"), Sine("b"), Sine("c")});
    window_->Delete(1);
    EXPECT_EQ(view_.list, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Names(FileRecords(Path())), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(view_[SavedSignalLabel::SaveName].text, "a");
}

// Deleting the only record writes a zero-length file and disables the detail labels.
TEST_F(SavedSignalsTest, DeletingTheLastEntryClearsTheDetailsAndEmptiesTheFile) {
    Start({Sine("a")});
    window_->Delete(0);
    EXPECT_TRUE(view_.list.empty());
    EXPECT_EQ(ReadBytes(Path()), "");
    EXPECT_FALSE(view_[SavedSignalLabel::SaveName].enabled);
    EXPECT_FALSE(view_[SavedSignalLabel::AmpMain].enabled);
}

// -1 means nothing is selected. The file keeps its record, yet the name field is expected to be
// disabled afterwards.
TEST_F(SavedSignalsTest, DeleteWithoutSelectionChangesNothing) {
    Start({Sine("a")});
    window_->Delete(-1);
    EXPECT_EQ(Names(FileRecords(Path())), std::vector<std::string>{"a"});
    EXPECT_FALSE(view_[SavedSignalLabel::SaveName].enabled);
}

// 29 characters is the longest name accepted; 30 characters and the empty name are dropped
// silently.
TEST_F(SavedSignalsTest, RenameTakes29CharactersAndIgnores30) {
    Start({Sine("a"), Sine("b")});
    const std::string name29(29, 'n');
    window_->Rename(1, name29);
    EXPECT_EQ(view_.list, (std::vector<std::string>{"a", name29}));
    EXPECT_EQ(Names(FileRecords(Path())), (std::vector<std::string>{"a", name29}));

    window_->Rename(1, std::string(30, 'm'));
    window_->Rename(0, "");
    EXPECT_EQ(Names(FileRecords(Path())), (std::vector<std::string>{"a", name29}));
    EXPECT_EQ(host_.dialogs.ShownCount(), 0u) << "ignored without a message";
}

// The CJK name is refused with one box and the file unchanged; the Cyrillic name with the № sign
// is then stored exactly as given.
TEST_F(SavedSignalsTest, ANameTheFileCannotHoldIsRefusedWithAMessage) {
    Start({Sine("a")});
    window_->Rename(0, "名前");
    EXPECT_EQ(Names(FileRecords(Path())), std::vector<std::string>{"a"});
    ASSERT_EQ(host_.dialogs.ShownCount(), 1u);
    EXPECT_EQ(host_.dialogs.Shown()[0].text,
              "The name can hold Latin and Cyrillic letters, digits and common signs only.");
    window_->Rename(0, "Пила №2");
    EXPECT_EQ(Names(FileRecords(Path())), std::vector<std::string>{"Пила №2"});
}

// The expected steps fix the order: filter and type, amplitude, frequency, duration, offset,
// single, polarity, then modes. A record without saved modes ends with "no sweep". The default
// Sine values seen here are amplitude 2.5, frequency 1000, duration 0.001 and offset -1.5.
TEST_F(SavedSignalsTest, ApplyTakesEveryFieldOverInOrder) {
    SignalRecord r = Sine("r");
    r.type = 2;
    r.polarity = 0;
    r.playOnce = 1;
    Start({r});
    EXPECT_TRUE(window_->ApplySelected());
    EXPECT_EQ(host_.steps, (std::vector<std::string>{"filter 1 type 2", "amplitude 2.500000",
                                                     "frequency 1000.000000", "duration 0.001000",
                                                     "offset -1.500000", "single 1",
                                                     "polarity 0, all shown", "no sweep"}));
    EXPECT_EQ(host_.dialogs.ShownCount(), 0u);
}

// Limits that depend on the board never erase the operator's records: a value
// beyond what the main window takes now is applied at that limit, and said.
TEST_F(SavedSignalsTest, ApplyLimitsWhatTheBoardCannotReachAndKeepsTheStore) {
    // 15 V exceeds the default amplitude limit of 10, yet no box is expected at Open, so loading
    // the store does not check the board's limits.
    SignalRecord r = Sine("r", 15); // saved on a board of more than 10 V full scale
    r.frequency = 5e7;              // saved while a faster board allowed it
    Start({r, Sine("other")});
    ASSERT_EQ(host_.dialogs.ShownCount(), 0u);
    const std::string original = ReadBytes(Path());
    // Lowered after Open, so only Apply sees the 5 V limit.
    host_.amplitudeLimit = 5;

    // 15 V becomes 5 V and 5e7 Hz becomes the default limit of 1e7 Hz. Each clamp adds one notice,
    // while the store and the file stay unchanged.
    EXPECT_TRUE(window_->ApplySelected());
    ASSERT_GE(host_.steps.size(), 3u);
    EXPECT_EQ(host_.steps[1], "amplitude 5.000000");
    EXPECT_EQ(host_.steps[2], "frequency 10000000.000000");
    EXPECT_EQ(host_.notices,
              (std::vector<std::string>{"15.0000 V is beyond this board: 5.00000 V applied instead",
                                        "50.0000 MHz is beyond this board: 10.0000 MHz applied "
                                        "instead"}));
    EXPECT_FALSE(ErasedMessageShown());
    EXPECT_TRUE(window_->StoreValid());
    EXPECT_EQ(view_.list, (std::vector<std::string>{"r", "other"}));
    EXPECT_EQ(ReadBytes(Path()), original) << "the record keeps its own values";
}

// Limits of 0 clamp nothing: 7 V and 1000 Hz are applied as saved, with no notice.
TEST_F(SavedSignalsTest, ABoardThatReportsNoLimitsAppliesTheRecordAsItIs) {
    // A driver that does not answer its highest clock, before a board is read.
    host_.amplitudeLimit = 0;
    host_.frequencyLimit = 0;
    Start({Sine("r", 7)});
    EXPECT_TRUE(window_->ApplySelected());
    EXPECT_EQ(host_.steps[1], "amplitude 7.000000");
    EXPECT_EQ(host_.steps[2], "frequency 1000.000000");
    EXPECT_TRUE(host_.notices.empty());
    EXPECT_FALSE(ErasedMessageShown());
}

// Apply uses the entry last passed to ShowRecord (index 1, amplitude 6), not entry 0.
TEST_F(SavedSignalsTest, ApplyUsesTheEntryLastShown) {
    SignalRecord second = Sine("second", 6);
    Start({Sine("first"), second});
    window_->ShowRecord(1);
    EXPECT_TRUE(window_->ApplySelected());
    ASSERT_GE(host_.steps.size(), 2u);
    EXPECT_EQ(host_.steps[1], "amplitude 6.000000");
}

// --- the file kept for the operator ------------------------------------------------

// Instance A saves a signal and ends; instance B, untouched, ends later.
TEST_F(SavedSignalsTest, AnUntouchedSecondWindowKeepsWhatTheFirstSaved) {
    // Declared before other, so they outlive it.
    FakeView otherView;
    FakeHost otherHost;
    params::SavedSignals other(otherView, otherHost, [this](int id) { return english_.Text(id); });
    window_->Open(Path());
    other.Open(Path());
    window_->SaveAfter(-1);
    window_->Close();
    // B changed nothing, so its Close must not write its empty list over A's record.
    other.Close();
    EXPECT_EQ(Names(FileRecords(Path())), std::vector<std::string>{"signal0"});
    EXPECT_EQ(otherHost.dialogs.ShownCount(), 0u) << "nothing of B's was lost: no message";
}

// The file is rewritten behind the window after Open. The next save is refused, a box says so, and
// the list is read again from disk.
TEST_F(SavedSignalsTest, AChangeOverAFileChangedMeanwhileIsToldAndTheFileReadAgain) {
    Start({Sine("a")});
    WriteBytes(Path(), Bytes({Sine("a"), Sine("from another")}));
    window_->SetEnglish(true);
    window_->SaveAfter(-1);
    const auto shown = host_.dialogs.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("was changed by another program"), std::string::npos)
        << shown[0].text;
    EXPECT_EQ(shown[0].caption, "Attention!");
    EXPECT_EQ(view_.list, (std::vector<std::string>{"a", "from another"}));
    EXPECT_EQ(Names(FileRecords(Path())), (std::vector<std::string>{"a", "from another"}));
    // This save works on the two records now in the file, so its automatic name is signal2.
    window_->SaveAfter(-1); // now on the file as it is
    EXPECT_EQ(Names(FileRecords(Path())),
              (std::vector<std::string>{"a", "from another", "signal2"}));
}

// A folder at the store's path cannot be read. Expected: one box at Open, one more for the refused
// save, none at Close, and the folder still in place.
TEST_F(SavedSignalsTest, AnUnreadableFileIsToldOnceAndNeverWritten) {
    std::filesystem::create_directory(Path());
    window_->SetEnglish(true);
    window_->Open(Path());
    ASSERT_EQ(host_.dialogs.ShownCount(), 1u);
    EXPECT_EQ(host_.dialogs.Shown()[0].kind, params::DialogKind::Warn);
    EXPECT_NE(host_.dialogs.Shown()[0].text.find(Path() + " cannot be read"), std::string::npos)
        << host_.dialogs.Shown()[0].text;
    // A save is refused and says so; the list stays empty.
    EXPECT_FALSE(window_->SaveAfter(-1));
    ASSERT_EQ(host_.dialogs.ShownCount(), 2u);
    EXPECT_NE(host_.dialogs.Shown()[1].text.find("Your change was not saved"), std::string::npos)
        << host_.dialogs.Shown()[1].text;
    EXPECT_TRUE(view_.list.empty());
    window_->Close();
    EXPECT_EQ(host_.dialogs.ShownCount(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

// A 2 GiB (sparse) file: refused from its size, told, and left exactly as it is.
TEST_F(SavedSignalsTest, AnOversizedFileIsToldAndKeptUntouched) {
    WriteBytes(Path(), "");
    // 2 << 30 = 2147483648 bytes, far above 16384 records of 88 bytes (1441792 bytes).
    ASSERT_EQ(::truncate(Path().c_str(), off_t{2} << 30), 0);
    window_->SetEnglish(true);
    window_->Open(Path());
    ASSERT_EQ(host_.dialogs.ShownCount(), 1u);
    EXPECT_NE(host_.dialogs.Shown()[0].text.find("holds more than 16384 signals"),
              std::string::npos)
        << host_.dialogs.Shown()[0].text;
    EXPECT_TRUE(view_.list.empty());
    // Neither the save nor Close may change the file's size.
    window_->SaveAfter(-1);
    window_->Close();
    EXPECT_EQ(std::filesystem::file_size(Path()), std::uintmax_t{2} << 30);
}

// The message expects kMaxSignalRecords to be 16384. One more save shows a box and writes nothing.
TEST_F(SavedSignalsTest, AFullListSaysSoInsteadOfSaving) {
    Start(std::vector<SignalRecord>(params::kMaxSignalRecords, Sine("s")));
    window_->SetEnglish(true);
    window_->SaveAfter(-1);
    ASSERT_EQ(host_.dialogs.ShownCount(), 1u);
    EXPECT_NE(host_.dialogs.Shown()[0].text.find("already holds 16384"), std::string::npos);
    EXPECT_EQ(FileRecords(Path()).size(), params::kMaxSignalRecords);
}

// With an empty store, ApplySelected returns false and calls nothing on the host.
TEST_F(SavedSignalsTest, ApplyOnAnEmptyStoreDoesNothing) {
    window_->Open(Path());
    EXPECT_FALSE(window_->ApplySelected());
    EXPECT_TRUE(host_.steps.empty());
    EXPECT_EQ(host_.dialogs.ShownCount(), 0u);
}

} // namespace

// The sweep goes into a second file beside the store (SavedSweepsPath) and stays with its record
// through Rename(0, "chirp").
TEST_F(SavedSignalsTest, ASweepIsSavedBesideItsRecordAndAppliedWithIt) {
    window_->Open(Path());
    // Mode Sweep with stop frequency 5000 and sweep time 2, as the checks below read them back.
    host_.modes.sweep = {sweep_mode::Sweep, 5000, 2, sweep_spacing::Logarithmic, 5, 0.01};
    window_->SaveAfter(-1); // signal0, with the sweep
    host_.modes = {};
    window_->SaveAfter(-1); // signal1, plain
    window_->Rename(0, "chirp");
    // The store keeps its 88-byte records; the sweep is in the file beside it.
    EXPECT_EQ(ReadBytes(Path()).size(), 2u * 88);
    EXPECT_NE(ReadBytes(params::SavedSweepsPath(Path())).find(" 1 5000 2 1 5 "), std::string::npos);
    window_->Close();

    // A later start reads both.
    FakeView view;
    FakeHost host;
    params::SavedSignals later(view, host, [this](int id) { return english_.Text(id); });
    later.Open(Path());
    ASSERT_EQ(view.list, (std::vector<std::string>{"chirp", "signal1"}));
    later.ShowRecord(0);
    ASSERT_TRUE(later.ApplySelected());
    // Entry 0 brings back mode 1 with the same stop frequency and sweep time.
    EXPECT_EQ(host.steps.back(), "sweep mode 1");
    ASSERT_TRUE(host.applied);
    EXPECT_EQ(host.applied->sweep.stopFrequency, 5000);
    EXPECT_EQ(host.applied->sweep.sweepTime, 2);
    later.ShowRecord(1);
    ASSERT_TRUE(later.ApplySelected());
    EXPECT_EQ(host.steps.back(), "no sweep");

    // Deleted with its record: the line goes at the next write.
    later.Delete(0);
    EXPECT_EQ(ReadBytes(params::SavedSweepsPath(Path())), "");
}

// A modulation and a shape are kept beside the record as a sweep is, and come back
// with Apply; the list shows the modulation as entered.
TEST_F(SavedSignalsTest, AModulationAndAShapeAreSavedAndAppliedWithTheRecord) {
    window_->Open(Path());
    host_.modes.modulation.mode = modulation_mode::Am;
    host_.modes.modulation.amDepth = 80;
    host_.modes.modulation.am = {modulating_shape::Triangle, 250};
    host_.modes.shape.startPhase = 90;
    host_.modes.shape.rampSymmetry = 25;
    // A copy taken to compare the applied modes as a whole.
    const params::SavedModes saved = host_.modes;
    window_->SaveAfter(-1); // signal0, modulated
    host_.modes = {};
    host_.modes.shape.dutyCycle = 30;
    window_->SaveAfter(-1); // signal1, a shape alone
    host_.modes = {};
    window_->SaveAfter(-1); // signal2, plain
    // Modes never enlarge the store: three records take 264 bytes.
    EXPECT_EQ(ReadBytes(Path()).size(), 3u * 88);
    window_->Close();

    FakeView view;
    FakeHost host;
    params::SavedSignals later(view, host, [this](int id) { return english_.Text(id); });
    later.Open(Path());
    later.ShowRecord(0);
    // Describes entry 0's modulation on its 1 kHz Sine carrier.
    EXPECT_EQ(view[SavedSignalLabel::SweepText].text,
              "Modulation: AM 80.0 % at 250.000 Hz on 1.00000 kHz");
    ASSERT_TRUE(later.ApplySelected());
    ASSERT_TRUE(host.applied);
    EXPECT_EQ(*host.applied, saved);
    later.ShowRecord(1);
    ASSERT_TRUE(later.ApplySelected());
    ASSERT_TRUE(host.applied);
    EXPECT_EQ(host.applied->shape.dutyCycle, 30);
    EXPECT_EQ(host.applied->modulation.mode, modulation_mode::Off);
    later.ShowRecord(2);
    ASSERT_TRUE(later.ApplySelected());
    // A plain record applies nullopt.
    EXPECT_FALSE(host.applied);
}

// Two records with the same bytes never share a sweep: saved plain, then saved again
// with a sweep under the same automatic name and values, the plain one recalls plain.
TEST_F(SavedSignalsTest, ARecordSavedWithTheSameValuesDoesNotLendItsSweep) {
    window_->Open(Path());
    window_->SaveAfter(-1); // signal0
    window_->SaveAfter(-1); // signal1
    window_->Delete(0);
    host_.modes.sweep = {sweep_mode::Sweep, 5000, 2, sweep_spacing::Linear, 5, 0.01};
    window_->SaveAfter(-1); // signal1 again, with the sweep
    host_.modes = {};
    ASSERT_EQ(view_.list, (std::vector<std::string>{"signal1", "signal1"}));
    EXPECT_EQ(ReadBytes(Path()).size(), 2u * 88);

    window_->ShowRecord(0);
    ASSERT_TRUE(window_->ApplySelected());
    EXPECT_EQ(host_.steps.back(), "no sweep");
    window_->ShowRecord(1);
    ASSERT_TRUE(window_->ApplySelected());
    EXPECT_EQ(host_.steps.back(), "sweep mode 1");
}

// The file beside the store is kept as the store is: what cannot be read is told once
// at the start, never written, and a save with a sweep says that its sweep was not
// written. A link to a FIFO stays a link to a FIFO (as root, a link to /dev/null would
// otherwise replace /dev/null).
struct SidecarCase {
    const char* name;
    // Builds the unusable sweeps path inside the folder.
    void (*make)(const TempFolder& folder, const std::string& path);
};

class UnusableSweepsFile : public SavedSignalsTest,
                           public ::testing::WithParamInterface<SidecarCase> {};

TEST_P(UnusableSweepsFile, IsToldNeverWrittenAndLeftAsItIs) {
    const std::string sweeps = params::SavedSweepsPath(Path());
    GetParam().make(folder_, sweeps);
    // lstat describes the path itself and stat what it points to; a failed call leaves zeros, as
    // with the link loop. Inode, mode and size together reveal any replacement or write.
    const auto state = [&] {
        struct stat link {};
        struct stat target {};
        ::lstat(sweeps.c_str(), &link);
        ::stat(sweeps.c_str(), &target);
        return std::to_string(link.st_ino) + " " + std::to_string(link.st_mode) + " " +
               std::to_string(target.st_ino) + " " + std::to_string(target.st_mode) + " " +
               std::to_string(target.st_size);
    };
    const std::string before = state();
    window_->SetEnglish(true);
    window_->Open(Path());
    ASSERT_EQ(host_.dialogs.ShownCount(), 1u);
    EXPECT_NE(host_.dialogs.Shown()[0].text.find(sweeps + " cannot be read"), std::string::npos)
        << host_.dialogs.Shown()[0].text;

    // The record is still saved, but a second box reports that the sweeps file was not written.
    host_.modes.sweep = {sweep_mode::Burst, 10000, 1, sweep_spacing::Linear, 7, 0.002};
    EXPECT_TRUE(window_->SaveAfter(-1));
    ASSERT_EQ(host_.dialogs.ShownCount(), 2u);
    EXPECT_NE(host_.dialogs.Shown()[1].text.find("could not be written to " + sweeps),
              std::string::npos)
        << host_.dialogs.Shown()[1].text;
    host_.modes = {};
    // A plain save needs nothing in the sweeps file, so no box is expected.
    window_->SaveAfter(-1); // plain: nothing more to tell
    window_->Delete(0);
    window_->Close();
    EXPECT_EQ(host_.dialogs.ShownCount(), 2u);
    EXPECT_EQ(state(), before);
    // One record remains: two were saved and one deleted.
    EXPECT_EQ(FileRecords(Path()).size(), 1u) << "the records themselves are saved";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableSweepsFile,
    ::testing::Values(SidecarCase{"LinkToAFifo",
                                  [](const TempFolder& folder, const std::string& path) {
                                      ::mkfifo(folder.File("fifo").c_str(), 0600);
                                      // A symlink to a FIFO made in the same folder.
                                      std::filesystem::create_symlink(folder.File("fifo"), path);
                                  }},
                      SidecarCase{"LinkToADevice",
                                  [](const TempFolder&, const std::string& path) {
                                      // A symlink to a device file.
                                      std::filesystem::create_symlink("/dev/null", path);
                                  }},
                      SidecarCase{"Fifo",
                                  [](const TempFolder&, const std::string& path) {
                                      ::mkfifo(path.c_str(), 0600);
                                  }},
                      SidecarCase{"Folder",
                                  [](const TempFolder&, const std::string& path) {
                                      // A directory where the sweeps file should be.
                                      std::filesystem::create_directory(path);
                                  }},
                      SidecarCase{"LinkLoop",
                                  [](const TempFolder&, const std::string& path) {
                                      // A link that points to itself, so following it fails.
                                      std::filesystem::create_symlink(path, path);
                                  }},
                      // 2.6 MB and more: not read, so not written over.
                      SidecarCase{"TooLarge",
                                  [](const TempFolder&, const std::string& path) {
                                      // One byte over kMaxSavedSweepsBytes.
                                      WriteBytes(path, std::string(params::kMaxSavedSweepsBytes + 1,
                                                                   '\n'));
                                  }}),
    [](const ::testing::TestParamInfo<SidecarCase>& p) { return p.param.name; });

// Without read permission (as an unprivileged user: root reads whatever the mode).
TEST(SweepsPermission, AnUnreadableSweepsFileIsNeverWritten) {
    // Run returns the lambda's string: "" means every check passed, and any other text names the
    // step that failed.
    EXPECT_EQ(unprivileged::Run([](const TempFolder& folder) -> std::string {
                  const std::string store = folder.File("generator.sav");
                  const std::string sweeps = params::SavedSweepsPath(store);
                  WriteBytes(sweeps, "kept\n");
                  ::chmod(sweeps.c_str(), 0);
                  params::SavedSweeps file;
                  file.Open(sweeps);
                  // With mode 0 the file cannot be read, so Open must mark it write-protected.
                  if (!file.WriteProtected()) {
                      return "not protected";
                  }
                  const SignalRecord record = Sine("a");
                  file.Set(record, {sweep_mode::Sweep, 5000, 1, 0, 5, 0.01});
                  const std::vector<SignalRecord> records{record};
                  // -3 is the result expected from a refused Write.
                  if (file.Write(records) != -3) {
                      return "written";
                  }
                  ::chmod(sweeps.c_str(), 0600);
                  // The mode is restored before this read, so the content can be read back.
                  return ReadBytes(sweeps) == "kept\n" ? "" : "changed";
              }),
              "");
}

// Instance A saves "fromA"; instance B, which read the file before, saves "fromB" by
// name (remote control's MEMory:STATe:SAVE). B's write is refused and told once; A's
// record keeps its name and values, and nothing of B's was written.
TEST_F(SavedSignalsTest, ARefusedSaveByNameTouchesNoOtherRecord) {
    window_->Open(Path());
    FakeView viewB;
    FakeHost hostB;
    params::SavedSignals b(viewB, hostB, [this](int id) { return english_.Text(id); });
    // Both instances open the file while it is still empty.
    b.Open(Path());

    host_.current = Sine("ignored", 1);
    // A writes first, which changes the file under B.
    ASSERT_TRUE(window_->SaveNamed("fromA"));
    hostB.current = Sine("ignored", 2);
    hostB.current.frequency = 3000;
    // B's store is stale, so its save by name is refused with one box and its list is read again.
    EXPECT_FALSE(b.SaveNamed("fromB"));
    EXPECT_EQ(hostB.dialogs.ShownCount(), 1u);
    const std::vector<SignalRecord> file = FileRecords(Path());
    ASSERT_EQ(Names(file), std::vector<std::string>{"fromA"});
    EXPECT_EQ(file[0].amplitude, 1);
    EXPECT_EQ(file[0].frequency, 1000);
    EXPECT_EQ(viewB.list, std::vector<std::string>{"fromA"});

    // Now on the file as it is: saved after A's, and a second save by the same name
    // replaces it in its place.
    ASSERT_TRUE(b.SaveNamed("fromB"));
    hostB.current.amplitude = 3;
    // The same name again replaces fromB in place, now with amplitude 3.
    ASSERT_TRUE(b.SaveNamed("fromB"));
    const std::vector<SignalRecord> after = FileRecords(Path());
    ASSERT_EQ(Names(after), (std::vector<std::string>{"fromA", "fromB"}));
    EXPECT_EQ(after[1].amplitude, 3);
}

// Someone holds the folder's lock: the save is told, the list keeps the change, and
// the end of the program writes it.
TEST_F(SavedSignalsTest, ASaveWhileTheFolderIsLockedIsKeptAndWrittenAtTheEnd) {
    Start({Sine("a")});
    window_->SetEnglish(true);
    // The test takes flock on a descriptor of the store's folder, opened separately in this
    // process.
    const int held = ::open(folder_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    host_.modes.sweep = {sweep_mode::Sweep, 5000, 2, sweep_spacing::Linear, 5, 0.01};
    // SaveAfter returns true even though the write was blocked; LastWriteResult of -5 marks the
    // lock case.
    EXPECT_TRUE(window_->SaveAfter(-1));
    EXPECT_EQ(window_->LastWriteResult(), -5);
    ASSERT_EQ(host_.dialogs.ShownCount(), 1u);
    EXPECT_NE(host_.dialogs.Shown()[0].text.find("holds the lock of the folder"), std::string::npos)
        << host_.dialogs.Shown()[0].text;
    // The change is kept in memory while the file still holds one record.
    EXPECT_EQ(view_.list, (std::vector<std::string>{"a", "signal1"}));
    EXPECT_EQ(FileRecords(Path()).size(), 1u);
    // Close is called while the lock is still held; once the lock is released, the store and the
    // sweeps file are expected to both hold the new record.
    window_->Close();
    ::close(held);
    EXPECT_EQ(Names(FileRecords(Path())), (std::vector<std::string>{"a", "signal1"}));
    params::SavedSweeps sweeps;
    sweeps.Open(params::SavedSweepsPath(Path()));
    EXPECT_EQ(sweeps.Entries().size(), 1u);
}
