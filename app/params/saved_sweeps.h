#pragma once
// SavedSweeps: the sweep or burst of saved signal sets. The store of saved signals
// keeps its fixed 88-byte records, which other programs read too, so the sweep and
// burst values live beside it in "<store>.sweep", a text file of one line per
// record that has a sweep or a burst:
//
//   <fingerprint> <mode> <stop Hz> <sweep time s> <spacing> <cycles> <burst period s>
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
#include "app/params/sweep_burst.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace params {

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

    // The sweep or burst saved with `record`, if any.
    std::optional<SweepBurst> Find(const SignalRecord& record) const;
    // Keeps `values` with `record`; a mode Off forgets the record's line.
    void Set(const SignalRecord& record, const SweepBurst& values);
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
    const std::map<uint64_t, SweepBurst>& Entries() const { return entries_; }

private:
    std::string path_;
    std::map<uint64_t, SweepBurst> entries_;
    bool writeProtected_ = false;
    std::string problem_;
};

// One line of the file, and its reading (nullopt for a line that is not one).
std::string SavedSweepLine(uint64_t fingerprint, const SweepBurst& values);
std::optional<std::pair<uint64_t, SweepBurst>> ParseSavedSweepLine(std::string_view line);

} // namespace params
