#pragma once
// SavedSignals: what the saved-signals window does, without its widgets. It owns
// the store (cslparams.h) and the flag "store valid", and runs the window's
// handlers: list refill, showing a record, Save, Delete, rename on Enter, Apply,
// and discarding a store that holds an invalid record. The window implements
// SavedSignalsView (its labels and list) and hands in the main window as
// SavedSignalsHost.
//
// A record saved with a sweep or burst has those values in "generator.sav.sweep"
// (saved_sweeps.h); Apply sets them, or turns the mode off for a plain record.
//
// Every change (Save, Delete, Rename) is written to "generator.sav" at once, by an
// atomic replacement: a crash never loses a change and never leaves a half-written
// file. A change that is refused or fails (the file changed since this window read
// it, cannot be read, the folder is read-only, the disk is full) is told to the
// operator (a box; routed to the error queue for remote control) and dropped: the
// list is read again from the file, so it shows only what the file holds, and no
// later step of the same command acts on a record chosen before. When another
// process holds the folder's lock for the whole bounded wait (file_locks.h) the
// change is kept, the operator is told, and it is written at the next change or at
// the end. LastWriteResult() tells how the last write went.
//
// Another instance of the program may use the same file. At the end, the store is
// written only over the file as this window knew it (so a window that changed
// nothing never undoes another instance's changes); a change that could not be
// written is told on standard error. A file that cannot be read, or that holds more
// than kMaxSignalRecords records, is told once at the start and never written; so is
// a sweeps file (saved_sweeps.h) that cannot be read.
//
// Discarding keeps the erased file beside it as "generator.sav.bad" (or
// "generator.sav.bad.2", ... when that exists already) before the store is emptied,
// so the operator's records can still be recovered by hand.
//
// Main thread only.

#include "app/params/cslparams.h"
#include "app/params/dialogs.h"
#include "app/params/file_notices.h"
#include "app/params/format_value.h"
#include "app/params/saved_sweeps.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace params {

// The window's labels that show a record. Label3 is the type name, Label7 the
// offset, Label10 the filter, Label12 the polarity, Label14 the single-play switch,
// Label13 the caption "Single:" and SaveName the name's edit box.
enum class SavedSignalLabel {
    Label3,
    AmpMain,
    FreqMain,
    PerMain,
    DurMain,
    Label7,
    Label10,
    Label12,
    Label14,
    Label13,
    SaveName,
    SweepText, // the record's sweep or burst; empty for a plain signal
};

// Labels that "clear the details" empties and disables (every one but Label13).
inline constexpr SavedSignalLabel kDetailLabels[] = {
    SavedSignalLabel::Label3,   SavedSignalLabel::AmpMain,   SavedSignalLabel::FreqMain,
    SavedSignalLabel::PerMain,  SavedSignalLabel::DurMain,   SavedSignalLabel::Label7,
    SavedSignalLabel::Label10,  SavedSignalLabel::Label12,   SavedSignalLabel::Label14,
    SavedSignalLabel::SaveName, SavedSignalLabel::SweepText,
};

class SavedSignalsView {
public:
    virtual void SetLabel(SavedSignalLabel label, const std::string& text) = 0;
    virtual void EnableLabel(SavedSignalLabel label, bool enabled) = 0;
    // Replaces the entries of SaveList; with at least one entry, entry 0 is
    // selected.
    virtual void SetList(const std::vector<std::string>& names) = 0;

protected:
    SavedSignalsView() = default;
    SavedSignalsView(const SavedSignalsView&) = default;
    SavedSignalsView& operator=(const SavedSignalsView&) = default;
    ~SavedSignalsView() = default;
};

// The main window as the source of Save and the destination of Apply.
class SavedSignalsHost {
public:
    // The highest amplitude (volts) and frequency (hertz) the main window takes
    // now: the board's full scale at the load, the entry's frequency maximum.
    virtual double AmplitudeLimit() = 0;
    virtual double FrequencyLimit() = 0;
    // A short note for the operator in the main window's status bar.
    virtual void Notice(const std::string& text) = 0;
    // The current signal: type, amplitude, frequency, duration, offset (the
    // extended parameters window's entered value), filter, single play, polarity.
    // The name is ignored.
    virtual SignalRecord CurrentSignal() = 0;

    // Apply, one step at a time.
    virtual void SetFilterAndType(bool filter, int type) = 0;
    virtual void SetAmplitude(double volts) = 0;
    virtual void SetFrequency(double hertz) = 0;
    virtual void SetDuration(double seconds) = 0;
    virtual void SetOffset(double volts) = 0;
    virtual void SetPlayOnce(bool playOnce) = 0;
    // Sets the polarity, then shows every value again as after loading the
    // settings (every setter with -1, the type selected, the switches applied).
    virtual void SetPolarityAndShowAll(int polarity) = 0;

    // The sweep or burst, modulation and shape entered now (saved beside the
    // record), and those of an applied record (nullopt: the record is a plain
    // signal: the modes go off, the shape is the plain one).
    virtual SavedModes CurrentModes() { return {}; }
    virtual void SetModes(const std::optional<SavedModes>& values) { (void)values; }

    // The message of a discarded store: text, caption, OK button.
    virtual Dialogs& MessageBoxes() = 0;

protected:
    SavedSignalsHost() = default;
    SavedSignalsHost(const SavedSignalsHost&) = default;
    SavedSignalsHost& operator=(const SavedSignalsHost&) = default;
    ~SavedSignalsHost() = default;
};

namespace text_id {
inline constexpr int AttentionCaption = 3;
inline constexpr int ErrorCaption = 7;
inline constexpr int SaveFileErased = 18;      // "Error occured,save file was erased"
inline constexpr int ValueLimitedNotice = 240; // "%1 is beyond this board: %2 applied"
inline constexpr int NameNotStorable = 241;    // the name has a character the file cannot hold
} // namespace text_id

// Where the store lives: "generator.sav" beside the program (or in the user's
// configuration folder for a read-only install, which is created when missing).
// Empty when no place is known.
std::string SignalStorePath();

// "generator.sav.bad", or the first of "generator.sav.bad.2" .. ".bad.99" that does
// not exist (".bad.99" is replaced when all do).
std::string DiscardedCopyPath(const std::string& storePath);

class SavedSignals {
public:
    // `texts`: the text table in the current language (messages, unit prefixes).
    SavedSignals(SavedSignalsView& view, SavedSignalsHost& host, TextLookup texts);

    // The language of the notices about the file (FileNoticeText).
    void SetEnglish(bool english) { english_ = english; }

    // Creation: removes the temporary files a killed save left, opens the store on
    // `path`; a load that read records marks the store valid. Clears the details
    // and, for a valid store, fills the list. A file that exists but cannot be read
    // or is too large is told (message box) and left alone.
    void Open(std::string_view path);
    // Program end: writes the store (and sweeps kept for a later write) unless the
    // file changed since this window last read or wrote it, and closes it. A change
    // that could not be written is told on standard error; otherwise a failure is
    // silent (every change was written when made).
    int Close();

    // SaveListClick: shows the record of list entry `entry` (0-based; -1 none).
    // An invalid record discards the store.
    void ShowRecord(int entry);
    // SaveButtonClick with the list's selected entry (-1 none). Nothing for a
    // signal from a data file (type 7). True when the change was written (or is
    // kept for a later write because the folder's lock was held).
    bool SaveAfter(int selectedEntry);
    // Remote control's save by name: the current signal replaces the record of that
    // name in its place, or goes after all others; one write. True as SaveAfter.
    bool SaveNamed(std::string_view name);
    // *SAV's store in location `entry` (from 0): the current signal replaces that
    // record in its place under its name, or goes after all others when there is no
    // such record; one write. True as SaveAfter.
    bool SaveAt(int entry);
    // DeleteButtonClick. True as SaveAfter.
    bool Delete(int selectedEntry);
    // SaveNameKeyDown with Enter: renames the selected entry to `name`. An empty
    // name or one longer than kMaxRecordNameLength characters changes nothing; a
    // name with a character the file cannot hold changes nothing and says so.
    // True as SaveAfter.
    bool Rename(int selectedEntry, std::string_view name);
    // ApplyButtonClick and SaveListDblClick: the current record into the main
    // window, step by step; the first failing check discards the store. An
    // amplitude or frequency beyond what the main window takes now is applied at
    // that limit, with a notice. Returns whether every step was done.
    bool ApplySelected();

    // Deletes the file (keeping it as DiscardedCopyPath), shows message 18, and
    // starts again with an empty store on the same path and an empty list.
    void Discard();

    bool StoreValid() const { return storeValid_; }
    const SignalRecordStore& Store() const { return store_; }
    // The result of the last Write (see SignalRecordStore::Write); 0 before any.
    int LastWriteResult() const { return lastWrite_; }
    // Where the last discarded file went; empty when none was kept.
    const std::string& LastDiscardedCopy() const { return lastCopy_; }

private:
    void ClearDetails();
    void RefillList();
    // Shows `record`; false when a value cannot be formatted.
    bool ShowRecord(const SignalRecord& record);
    void LayOut(int type);
    void Show(SavedSignalLabel label, const std::string& text);
    void Hide(SavedSignalLabel label);
    // Writes a change to the store and, when `sweepsChanged` (or sweeps wait for a
    // write), the sweeps; a refused or failed write is told and the file read again.
    // True when written or kept for a later write.
    bool WriteStore(bool sweepsChanged);
    void WriteSweeps();
    // The store and the sweeps as the files hold them; the list emptied.
    void ReadAgain();
    // Keeps the entered sweep or burst with `record` (made distinct first); false
    // when the mode is off.
    bool KeepSweep(SignalRecord& record);
    // `record` replaces the record at `position` (from 1), or is appended for 0; the
    // sweep of the replaced record goes with it. True as SaveAfter.
    bool StoreInPlace(SignalRecord record, int position);
    // `value`, or `limit` with a notice when the value is above a usable limit.
    double Limited(double value, double limit, int unitId);
    std::string Text(int id) const;
    // A box about `file` (the store when empty).
    void Notify(FileNotice notice, std::string_view detail = {}, std::string_view file = {});

    SavedSignalsView& view_;
    SavedSignalsHost& host_;
    TextLookup texts_;
    SignalRecordStore store_;
    SavedSweeps sweeps_; // the sweeps and bursts of the records, beside the store
    std::string path_;
    bool storeValid_ = false;
    bool english_ = false;
    bool unsaved_ = false;       // a change kept for a later write of the store
    bool sweepsUnsaved_ = false; // the same for the sweeps
    int lastWrite_ = 0;
    std::string lastCopy_;
};

} // namespace params
