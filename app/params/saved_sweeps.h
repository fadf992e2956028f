#pragma once
// SavedSweeps: the sweep or burst, the modulation and the shape of saved signal
// sets. The store of saved signals keeps its fixed 88-byte records, which other
// programs read too, so these values live beside it in "<store>.sweep", a text
// file of one line per record that has a sweep, a burst, a modulation or a shape
// other than the plain one:
//
//   <fingerprint> <mode> <stop Hz> <sweep time s> <spacing> <cycles> <burst period s>
//       [M <mode> <AM shape> <AM Hz> <depth %> <DSSC 0|1> <FM shape> <FM Hz>
//          <deviation Hz> <PM shape> <PM Hz> <deviation degrees> <hop Hz> <rate Hz>
//          <PWM shape> <PWM Hz> <width deviation s> <duty deviation %>]
//       [S <symmetry %> <duty cycle %> <leading edge s> <trailing edge s>
//          <start phase degrees> <PRBS order>]
//
// A line with only a sweep or burst has the first seven fields alone, as before the
// modulation and the shapes were kept (mode 0 there: no sweep or burst). A line
// with a part this program does not know (a newer program's) is ignored as any line
// that cannot be read.
//
// The fingerprint (16 hex digits) is the FNV-1a hash of the record's 88 bytes, so a
// line belongs to exactly the record it was saved with: a record that another
// program changed or removed no longer matches, and its line is dropped at the next
// write. A record saved with a sweep or burst is first made distinct from every
// other record of the store (MakeDistinct: an identifier in its last padding bytes,
// which every reader of the records ignores), so that two records saved with the same
// values never share a line. A record without a line is a plain signal. Lines that
// cannot be read are ignored (the records themselves never depend on this file).
//
// The file is kept as the settings and the store are: only a regular file is read,
// at most kMaxSavedSweepsBytes; one that exists but cannot be read (permissions, a
// folder, a FIFO or a device in its place, too large) is never written, and
// WriteProtected() says so from Open on. A write waits a bounded time for the
// folder's lock (file_locks.h) and replaces the file atomically (atomic_file.h).
//
// Main thread only.

#include "app/params/cslparams.h"
#include "app/params/modulation.h"
#include "app/params/sweep_burst.h"
#include "app/params/wave_shape.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace params {

// What a saved signal set keeps beside its record.
struct SavedModes {
    SavedModes() = default;
    // A sweep or burst alone (no modulation, the plain shape).
    SavedModes(const SweepBurst& values) : sweep(values) {} // NOLINT: a sweep is a set's modes

    SweepBurst sweep;
    Modulation modulation;
    WaveShape shape;

    bool operator==(const SavedModes&) const = default;
    // Nothing beside the record: no sweep, burst or modulation, the plain shape.
    bool Plain() const;
};

// The largest file read: one line per record of the largest store, with room.
inline constexpr std::size_t kMaxSavedSweepsBytes = kMaxSignalRecords * 160;

// The file beside the store at `storePath`.
std::string SavedSweepsPath(std::string_view storePath);

uint64_t RecordFingerprint(const SignalRecord& record);

// Writes a fresh identifier into the last padding bytes of `record` so that its
// bytes differ from those of every record of `others`.
void MakeDistinct(SignalRecord& record, std::span<const SignalRecord> others);

class SavedSweeps {
public:
    // Reads the file at `path` (a missing file: no sweeps; one that cannot be read:
    // no sweeps, and WriteProtected()).
    void Open(std::string path);

    // The values saved with `record`, if any.
    std::optional<SavedModes> Find(const SignalRecord& record) const;
    // Keeps `values` with `record`; plain values forget the record's line.
    void Set(const SignalRecord& record, const SavedModes& values);
    void Set(const SignalRecord& record, const SweepBurst& values) {
        Set(record, SavedModes(values));
    }
    // The record was renamed (or otherwise changed) from `before` to `after`.
    void Move(const SignalRecord& before, const SignalRecord& after);

    // Rewrites the file for the store's `records`: the lines of this object and the
    // lines of the file as it is now (another program's) that still match one of
    // them; this object then holds those lines. Without any line an existing file is
    // emptied and none is created. Results as SignalRecordStore::Write: 1 written (or
    // nothing was needed), -1 the file could not be written, -3 it cannot be read
    // (now or at Open; never written), -5 another process held the folder's lock for
    // the whole wait (unless `lastChance`, which then writes without it). Problem()
    // says why for -1 and -3.
    int Write(std::span<const SignalRecord> records, bool lastChance = false);

    const std::string& Path() const { return path_; }
    bool WriteProtected() const { return writeProtected_; }
    const std::string& Problem() const { return problem_; }

    // Lines as they would be written (for tests): fingerprint -> values.
    const std::map<uint64_t, SavedModes>& Entries() const { return entries_; }

private:
    std::string path_;
    std::map<uint64_t, SavedModes> entries_;
    bool writeProtected_ = false;
    std::string problem_;
};

// One line of the file, and its reading (nullopt for a line that is not one).
std::string SavedSweepLine(uint64_t fingerprint, const SavedModes& values);
std::optional<std::pair<uint64_t, SavedModes>> ParseSavedSweepLine(std::string_view line);

} // namespace params
