/*
 * Runs the saved-signals window's handlers over a record store and a sweeps side file that share
 * one path, keeping the view's list and labels in step with what the files hold. Open reads both
 * files; Save, Delete and Rename edit the store in memory, update the matching sweep entry, then
 * call WriteStore, which writes the store and then the sweeps, and reads both again on a refused
 * write. RefillList and ShowRecord turn records into label texts, and ApplySelected pushes the
 * current record into the host. A record that fails a check leads to Discard; Close makes the
 * final write.
 */
#include "app/params/saved_signals.h"

#include "app/params/modulation_text.h"
#include "app/params/signal_types.h"
#include "app/params/sweep_burst_text.h"

#include "app/params/atomic_file.h"
#include "app/params/program_files.h"
#include "resources/strings/russian_words.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace params {

namespace {

// Indexes of the built-in word list.
namespace word {
constexpr int Volt = 18;
constexpr int Second = 19;
constexpr int Hertz = 20;
constexpr int On = 29;
constexpr int Off = 30;
constexpr int Positive = 31; // 32 negative, 33 bipolar
} // namespace word

// DiscardedCopyPath's loop stops below this suffix, so ".bad.99" is the name returned once ".bad"
// through ".bad.98" all exist.
constexpr int kMaxCopyNumber = 99;
constexpr int kAttentionCaption = 3; // "Attention!"

std::string OnOff(bool on) {
    return RussianWord(on ? word::On : word::Off);
}

} // namespace

// Empty when ProgramFilePath knows no place; otherwise the folder of the path is ensured before
// the path is returned, so a first write has a folder to go to.
std::string SignalStorePath() {
    const auto path = ProgramFilePath(kSignalStoreFileName);
    if (!path) {
        return {};
    }
    EnsureFolderOf(*path);
    return *path;
}

// Example: with "generator.sav.bad" and "generator.sav.bad.2" present, the loop returns
// "generator.sav.bad.3". A status that cannot be checked makes exists return false with `error`
// set, so that name counts as free.
std::string DiscardedCopyPath(const std::string& storePath) {
    const std::string first = storePath + ".bad";
    std::error_code error;
    if (!std::filesystem::exists(first, error)) {
        return first;
    }
    for (int n = 2; n < kMaxCopyNumber; ++n) {
        std::string candidate = first + "." + std::to_string(n);
        if (!std::filesystem::exists(candidate, error)) {
            return candidate;
        }
    }
    return first + "." + std::to_string(kMaxCopyNumber);
}

SavedSignals::SavedSignals(SavedSignalsView& view, SavedSignalsHost& host, TextLookup texts)
    : view_(view), host_(host), texts_(std::move(texts)) {}

// Stale temporaries of both files are removed before either is read; an empty path skips that and
// opens both on nothing. Only a load that returned records (loaded > 0) marks the store valid. A
// -3 is told as too large, otherwise a write-protected store as unreadable, and the sweeps file is
// checked separately, so one Open can raise two boxes.
void SavedSignals::Open(std::string_view path) {
    path_ = std::string(path);
    if (!path_.empty()) {
        RemoveStaleTemporaries(path_);
        RemoveStaleTemporaries(SavedSweepsPath(path_));
    }
    const int loaded = store_.Open(path_);
    sweeps_.Open(path_.empty() ? std::string() : SavedSweepsPath(path_));
    storeValid_ = loaded > 0;
    unsaved_ = false;
    sweepsUnsaved_ = false;
    ClearDetails();
    if (loaded == -3) {
        Notify(FileNotice::StoreTooLarge);
    } else if (store_.WriteProtected()) {
        Notify(FileNotice::StoreUnreadable, store_.FileProblem());
    }
    if (sweeps_.WriteProtected()) {
        Notify(FileNotice::SweepsUnreadable, sweeps_.Problem(), sweeps_.Path());
    }
    if (storeValid_) {
        RefillList();
    }
}

int SavedSignals::Close() {
    const std::string path = store_.Path();
    // The program's end: no later write, so a folder lock that someone holds is not
    // waited for beyond the bounded wait.
    lastWrite_ = store_.Write(true);
    if (unsaved_ && lastWrite_ != 1) {
        std::fprintf(stderr,
                     "generator: the last change of the saved signals was not written to %s: "
                     "%s\n",
                     path.c_str(),
                     lastWrite_ == -4   ? "another program changed the file since it was read"
                     : lastWrite_ == -3 ? "the file cannot be read or is too large"
                                        : "the file cannot be written");
    }
    // Pending sweeps are written only after the store itself reached the file, and the store's
    // records decide which fingerprints survive in the sweeps file.
    if (sweepsUnsaved_ && lastWrite_ == 1 && sweeps_.Write(store_.Records(), true) != 1) {
        std::fprintf(stderr,
                     "generator: the sweeps and bursts of the saved signals were not "
                     "written: %s\n",
                     sweeps_.Problem().c_str());
    }
    store_ = SignalRecordStore();
    unsaved_ = false;
    sweepsUnsaved_ = false;
    return lastWrite_;
}

void SavedSignals::Notify(FileNotice notice, std::string_view detail, std::string_view file) {
    host_.MessageBoxes().Warn(
        FileNoticeText(notice, english_, file.empty() ? std::string_view(path_) : file, detail),
        texts_ ? texts_(kAttentionCaption) : std::string());
}

// Label13 is not in kDetailLabels, so once LayOut enables it, it stays enabled.
void SavedSignals::ClearDetails() {
    for (const SavedSignalLabel label : kDetailLabels) {
        view_.SetLabel(label, {});
        view_.EnableLabel(label, false);
    }
}

// Store positions run from 1, so p covers 1..Count; the first record that cannot be read ends the
// list, which then holds only the records before it. SetList selects entry 0, so entry 0's details
// are shown to match.
void SavedSignals::RefillList() {
    std::vector<std::string> names;
    SignalRecord record{};
    for (int p = 1; p <= store_.Count(); ++p) {
        if (store_.Get(record, p) != 1) {
            break;
        }
        names.push_back(RecordName(record));
    }
    view_.SetList(names);
    if (!names.empty()) {
        ShowRecord(0);
    }
}

// `entry` is the list's 0-based index, store position entry + 1. A negative or unreadable entry
// only clears the details; a record that fails IsValidRecord or cannot be formatted marks the
// store invalid and discards the whole file.
void SavedSignals::ShowRecord(int entry) {
    SignalRecord record{};
    if (entry < 0 || store_.Get(record, entry + 1) != 1) {
        ClearDetails();
        return;
    }
    if (!IsValidRecord(record) || !ShowRecord(record)) {
        storeValid_ = false;
        ClearDetails();
        Discard();
        return;
    }
    LayOut(record.type);
    view_.SetLabel(SavedSignalLabel::SaveName, RecordName(record));
    view_.EnableLabel(SavedSignalLabel::SaveName, true);
}

// With the store not marked valid the values are skipped but reported as shown, so the caller
// still lays out the type and the name. All five values are formatted before `failed` is checked,
// so one failure leaves every label untouched. Example: 1000 Hz gives a period of 0.001 s.
bool SavedSignals::ShowRecord(const SignalRecord& record) {
    if (!storeValid_) {
        return true;
    }
    view_.EnableLabel(SavedSignalLabel::Label3, true);
    bool failed = false;
    // The units in the language of the texts, as their prefixes are.
    const auto format = [&](double value, int unitId, int unitWord) {
        // A unit missing from the text table falls back to the built-in word; FormatValue reports
        // a failure through the `failed` pointer.
        std::string unit = Text(unitId);
        return FormatValue(value, unit.empty() ? RussianWord(unitWord) : unit, texts_, &failed);
    };
    const std::string amplitude = format(record.amplitude, ::text_id::Volt, word::Volt);
    const std::string frequency = format(record.frequency, ::text_id::Hertz, word::Hertz);
    // Without a frequency there is no period to show.
    const std::string period = record.frequency != 0
                                   ? format(1.0 / record.frequency, ::text_id::Second, word::Second)
                                   : std::string();
    const std::string duration = format(record.duration, ::text_id::Second, word::Second);
    const std::string offset = format(record.offset, ::text_id::Volt, word::Volt);
    if (failed) {
        return false;
    }
    view_.SetLabel(SavedSignalLabel::AmpMain, amplitude);
    view_.SetLabel(SavedSignalLabel::FreqMain, frequency);
    view_.SetLabel(SavedSignalLabel::PerMain, period);
    view_.SetLabel(SavedSignalLabel::DurMain, duration);
    view_.SetLabel(SavedSignalLabel::Label7, offset);
    view_.SetLabel(SavedSignalLabel::Label10, OnOff(record.filter == 1));
    // Polarity 0, 1 or 2 selects the word at Positive, Positive + 1 or Positive + 2.
    view_.SetLabel(SavedSignalLabel::Label12, RussianWord(word::Positive + record.polarity));
    view_.SetLabel(SavedSignalLabel::Label14, OnOff(record.playOnce == 1));
    // The sweep, burst or modulation saved with it, as entered (what plays shows
    // once applied).
    const std::optional<SavedModes> saved = sweeps_.Find(record);
    std::string modes;
    // A sweep or burst that is on takes precedence over the modulation; with no entry for the
    // record the text stays empty and the label disabled.
    if (saved && saved->sweep.mode != sweep_mode::Off) {
        modes = SweepBurstEnteredText(saved->sweep, record.frequency, texts_);
    } else if (saved) {
        modes = ModulationEnteredText(saved->modulation, record.frequency, texts_);
    }
    view_.SetLabel(SavedSignalLabel::SweepText, modes);
    view_.EnableLabel(SavedSignalLabel::SweepText, !modes.empty());
    return true;
}

// The type number doubles as the word index of its name. Example: type 0 hides frequency, period
// and duration, type 2 keeps all three, and type 1 hides only the duration.
void SavedSignals::LayOut(int type) {
    if (!SavableType(type)) {
        return; // a data file, noise or PRBS has no layout here
    }
    view_.SetLabel(SavedSignalLabel::Label3, RussianWord(type));
    for (const SavedSignalLabel label :
         {SavedSignalLabel::Label13, SavedSignalLabel::AmpMain, SavedSignalLabel::FreqMain,
          SavedSignalLabel::PerMain, SavedSignalLabel::DurMain, SavedSignalLabel::Label7,
          SavedSignalLabel::Label10, SavedSignalLabel::Label12, SavedSignalLabel::Label14}) {
        view_.EnableLabel(label, true);
    }
    if (type == 0) { // a constant level has no frequency, period or duration
        Hide(SavedSignalLabel::FreqMain);
        Hide(SavedSignalLabel::PerMain);
        Hide(SavedSignalLabel::DurMain);
    } else if (type != 2) { // only the pulse has a duration
        Hide(SavedSignalLabel::DurMain);
    }
}

void SavedSignals::Hide(SavedSignalLabel label) {
    view_.SetLabel(label, {});
    view_.EnableLabel(label, false);
}

// errno is saved at once, before Notify can change it, for the default case's message. Only codes
// 1 (written) and -5 (lock held) return true; every other code reads both files again, and the
// callers' RefillList then rebuilds the list from what the file holds.
bool SavedSignals::WriteStore(bool sweepsChanged) {
    lastWrite_ = store_.Write();
    const int error = errno;
    switch (lastWrite_) {
    case 1:
        unsaved_ = false;
        if (sweepsChanged || sweepsUnsaved_) {
            WriteSweeps();
        }
        return true;
    case -5:
        // Someone holds the folder's lock: the change is kept for a later write.
        unsaved_ = true;
        sweepsUnsaved_ = sweepsUnsaved_ || sweepsChanged;
        Notify(FileNotice::FolderBusy, {}, FolderOfPath(path_).value_or(path_));
        return true;
    case -4:
        // Another instance (or the operator) changed the file: its records win.
        Notify(FileNotice::StoreChanged);
        break;
    case -3:
        Notify(FileNotice::StoreNotWritten,
               store_.FileProblem().empty()
                   ? std::string(quorvel::FileStatusText(quorvel::FileStatus::Unreadable))
                   : store_.FileProblem());
        break;
    default:
        Notify(FileNotice::StoreNotWritten, std::strerror(error));
        break;
    }
    // The list shows what the file holds, nothing that was not written.
    ReadAgain();
    return false;
}

// Only -5 leaves the sweeps pending; any other failure is told and the in-memory entries are
// replaced by the file's, so the unwritten change is dropped.
void SavedSignals::WriteSweeps() {
    const int result = sweeps_.Write(store_.Records());
    sweepsUnsaved_ = result == -5;
    if (result == -5) {
        Notify(FileNotice::FolderBusy, {}, FolderOfPath(path_).value_or(path_));
    } else if (result != 1) {
        Notify(FileNotice::SweepsNotWritten, sweeps_.Problem(), sweeps_.Path());
        sweeps_.Open(SavedSweepsPath(path_)); // what the file holds
    }
}

// Pending flags are cleared because any kept change is dropped here; the list is emptied and left
// for the caller to refill.
void SavedSignals::ReadAgain() {
    storeValid_ = store_.Open(path_) > 0;
    sweeps_.Open(SavedSweepsPath(path_));
    unsaved_ = false;
    sweepsUnsaved_ = false;
    ClearDetails();
    view_.SetList({});
}

// The default name counts records before the insert: with 3 stored the new one is "signal3".
// KeepSweep runs first so MakeDistinct compares against the records already stored. A negative
// selection appends, otherwise InsertAt gets the selection's 1-based position. The list is
// refilled whether or not the write succeeded.
bool SavedSignals::SaveAfter(int selectedEntry) {
    SignalRecord record = host_.CurrentSignal();
    if (!SavableType(record.type)) {
        return false;
    }
    if (static_cast<std::size_t>(store_.Count()) >= kMaxSignalRecords) {
        Notify(FileNotice::StoreFull);
        return false;
    }
    SetRecordName(record, "signal" + std::to_string(store_.Count()));
    const bool withSweep = KeepSweep(record);
    // Marking the store valid lets the refill show values even when the store was empty or just
    // discarded.
    storeValid_ = true;
    const int inserted =
        selectedEntry < 0 ? store_.Append(record) : store_.InsertAt(record, selectedEntry + 1);
    const bool written = inserted == 1 && WriteStore(withSweep);
    RefillList();
    return written;
}

// A name SetRecordName refuses saves nothing. Names are compared as stored after SetRecordName, so
// the first record with that stored name is replaced at position index + 1; no match gives
// position 0, an append.
bool SavedSignals::SaveNamed(std::string_view name) {
    SignalRecord record = host_.CurrentSignal();
    if (!SavableType(record.type) || !SetRecordName(record, name)) {
        return false;
    }
    const std::vector<SignalRecord>& records = store_.Records();
    const auto same = std::find_if(records.begin(), records.end(), [&](const SignalRecord& r) {
        return RecordName(r) == RecordName(record);
    });
    return StoreInPlace(record,
                        same == records.end() ? 0 : static_cast<int>(same - records.begin()) + 1);
}

// An entry inside the list keeps that record's name and replaces it; any entry past the end
// appends. Example: entry 5 with 3 records appends "signal3".
bool SavedSignals::SaveAt(int entry) {
    SignalRecord record = host_.CurrentSignal();
    if (!SavableType(record.type) || entry < 0) {
        return false;
    }
    const std::vector<SignalRecord>& records = store_.Records();
    const bool inPlace = static_cast<std::size_t>(entry) < records.size();
    SetRecordName(record, inPlace ? RecordName(records[static_cast<std::size_t>(entry)])
                                  : "signal" + std::to_string(store_.Count()));
    return StoreInPlace(record, inPlace ? entry + 1 : 0);
}

// Only an append can exceed kMaxSignalRecords. `replaced` is copied because Replace overwrites the
// slot `records` refers to; its sweep entry is erased (Set with plain modes erases) and counts as
// a change so the write drops its line, then KeepSweep may attach the entered modes to the new
// record.
bool SavedSignals::StoreInPlace(SignalRecord record, int position) {
    if (position == 0 && static_cast<std::size_t>(store_.Count()) >= kMaxSignalRecords) {
        Notify(FileNotice::StoreFull);
        return false;
    }
    const std::vector<SignalRecord>& records = store_.Records();
    bool sweepsChanged = false;
    if (position > 0) {
        const SignalRecord replaced = records[static_cast<std::size_t>(position - 1)];
        sweepsChanged = sweeps_.Find(replaced).has_value();
        sweeps_.Set(replaced, SavedModes{});
    }
    sweepsChanged = KeepSweep(record) || sweepsChanged;
    storeValid_ = true;
    const int stored = position > 0 ? store_.Replace(record, position) : store_.Append(record);
    const bool written = stored == 1 && WriteStore(sweepsChanged);
    RefillList();
    return written;
}

bool SavedSignals::KeepSweep(SignalRecord& record) {
    const SavedModes modes = host_.CurrentModes();
    if (modes.Plain()) {
        return false;
    }
    // Its own bytes, so that no other record (one saved with the same values) shares
    // its line.
    MakeDistinct(record, store_.Records());
    sweeps_.Set(record, modes);
    return true;
}

// hadSweep is looked up while the record is still in the store; after RemoveAt its fingerprint is
// no longer among the records, so the sweeps write drops its line. A failed remove writes nothing
// but still refills the list.
bool SavedSignals::Delete(int selectedEntry) {
    if (selectedEntry < 0) {
        ClearDetails();
        return false;
    }
    const auto index = static_cast<std::size_t>(selectedEntry);
    const bool hadSweep =
        index < store_.Records().size() && sweeps_.Find(store_.Records()[index]).has_value();
    bool written = false;
    if (store_.RemoveAt(selectedEntry + 1) == 1) {
        written = WriteStore(hadSweep);
    }
    RefillList();
    if (store_.Count() == 0) {
        ClearDetails();
    }
    return written;
}

// The name is part of the record's bytes, so a rename changes its fingerprint: `before` is copied
// first and Move re-keys its sweep entry to the renamed record. An index past the end gives an
// empty `before`, which finds no sweep.
bool SavedSignals::Rename(int selectedEntry, std::string_view name) {
    if (selectedEntry < 0 || name.empty()) {
        return false;
    }
    if (CheckRecordName(name) == NameFit::Unrepresentable) {
        host_.MessageBoxes().Inform(Text(text_id::NameNotStorable), Text(text_id::AttentionCaption),
                                    DialogIcon::None);
        return false;
    }
    const auto index = static_cast<std::size_t>(selectedEntry);
    const SignalRecord before =
        index < store_.Records().size() ? store_.Records()[index] : SignalRecord{};
    bool written = false;
    if (store_.Rename(name, selectedEntry + 1) == 1) {
        const bool hadSweep = sweeps_.Find(before).has_value();
        sweeps_.Move(before, store_.Records()[index]);
        written = WriteStore(hadSweep);
    }
    RefillList();
    return written;
}

// Applies the store's current record, not a passed entry. The immediately invoked lambda stops at
// the first failed check, leaving earlier host setters applied; amplitude and frequency pass
// through Limited. SetModes gets nullopt for a plain record. Any failure marks the store invalid
// and discards the file.
bool SavedSignals::ApplySelected() {
    if (store_.Count() == 0) {
        return false;
    }
    SignalRecord r{};
    store_.Current(r);
    using namespace record_check;
    // Each step checks its own fields; the steps before a failing one stay done.
    const bool done = [&] {
        if (!TypeAndFilter(r)) {
            return false;
        }
        host_.SetFilterAndType(r.filter == 1, r.type);
        if (!Amplitude(r)) {
            return false;
        }
        host_.SetAmplitude(Limited(r.amplitude, host_.AmplitudeLimit(), ::text_id::Volt));
        if (!Frequency(r)) {
            return false;
        }
        host_.SetFrequency(Limited(r.frequency, host_.FrequencyLimit(), ::text_id::Hertz));
        if (!Duration(r)) {
            return false;
        }
        host_.SetDuration(r.duration);
        if (!Offset(r)) {
            return false;
        }
        host_.SetOffset(r.offset);
        if (!PlayOnce(r)) {
            return false;
        }
        host_.SetPlayOnce(r.playOnce == 1);
        if (!Polarity(r)) {
            return false;
        }
        host_.SetPolarityAndShowAll(r.polarity);
        host_.SetModes(sweeps_.Find(r));
        return true;
    }();
    if (!done) {
        storeValid_ = false;
        ClearDetails();
        Discard();
    }
    return done;
}

// The value passes unchanged when it is not above the limit (NaN included, as the comparison is
// false) or the limit is not finite or not positive. Example: 12 V against a limit of 10 returns
// 10 and posts a notice with both values.
double SavedSignals::Limited(double value, double limit, int unitId) {
    if (!(value > limit) || !std::isfinite(limit) || limit <= 0) {
        return value;
    }
    const std::string unit = Text(unitId);
    host_.Notice(FillText(Text(text_id::ValueLimitedNotice),
                          {FormatValue(value, unit, texts_), FormatValue(limit, unit, texts_)}));
    return limit;
}

std::string SavedSignals::Text(int id) const {
    return texts_ ? texts_(id) : std::string();
}

// The file is renamed aside first, then the box is shown, then the store reset. When kept, Clear
// and Close leave an empty file on the path and Open reads it back, with lastWrite_ holding that
// write's code. lastCopy_ is cleared first so it stays empty when no copy was made.
void SavedSignals::Discard() {
    lastCopy_.clear();
    // The erased file is kept under another name instead of being deleted. When no
    // copy can be made the file stays as it is: the records are then shown as
    // erased but not destroyed.
    bool fileKept = true;
    std::error_code error;
    if (!path_.empty() && std::filesystem::exists(path_, error)) {
        const std::string copy = DiscardedCopyPath(path_);
        std::filesystem::rename(path_, copy, error);
        if (error) {
            fileKept = false;
        } else {
            lastCopy_ = copy;
        }
    }
    host_.MessageBoxes().Inform(Text(text_id::SaveFileErased), Text(text_id::ErrorCaption),
                                DialogIcon::None);
    if (fileKept) {
        store_.Clear();
        lastWrite_ = store_.Close(); // leaves an empty file behind
        store_.Open(path_);
    } else {
        // A store on the same path would read the bad records again; this one
        // keeps its records in memory only (the folder refused the rename, so it
        // would refuse a write as well).
        store_ = SignalRecordStore();
    }
    storeValid_ = false;
    unsaved_ = false;
    view_.SetList({});
}

} // namespace params
