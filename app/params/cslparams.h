#pragma once
// The saved-signal store: named sets of signal parameters kept in memory and in the
// file "generator.sav" beside the program.
//
// The file holds the 88-byte records one after another, in list order, and nothing
// else (no header, no count, no checksum). Its record count is its size divided by
// 88, rounded down; bytes after the last whole record are ignored on reading and
// dropped at the next writing. Every write replaces the file atomically (temporary
// file in the same folder, flush, rename), so a crash or a failed write keeps the
// previous file whole.
//
// Nothing the operator keeps is overwritten by mistake: a file of more than
// kMaxSignalRecords records is not read (memory and time stay bounded) and, like a
// file that exists but cannot be read or is not a regular file, is never written;
// and a write leaves the file alone when someone else (another instance of the
// program, an editor) changed it since this store last read or wrote it.
//
// Positions are 1-based; 0 means "no record". Results: 1 success, -1 failure,
// other values as stated.
//
// Main thread only.

#include "component/regular_file.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace params {

// One stored set: the in-memory form is the on-disk form, little-endian. The
// padding is spelled out so that a record's bytes are always defined: what a file
// holds there is kept, new records get zeros.
struct SignalRecord {
    char name[32];       // zero-terminated; the terminator may be missing in a bad file
    int32_t type;        // signal type 0-7 (SignalType)
    uint8_t padding1[4]; //
    double amplitude;    // volts, 0-10 (Amplitude)
    double frequency;    // hertz, 0 to the board's maximum sample clock (Frequency)
    double duration;     // seconds, 0-40 (Duration)
    double offset;       // volts, -20 to 20 (Offset)
    uint8_t filter;      // 0 off, 1 on (FilterActive)
    uint8_t padding2[3]; //
    int32_t polarity;    // 0 positive, 1 negative, 2 bipolar (Polarity)
    uint8_t playOnce;    // 0 off, 1 single play (PlayLoop)
    uint8_t padding3[7]; //
};

static_assert(std::endian::native == std::endian::little,
              "records are copied to and from the file as they are");
static_assert(std::is_trivially_copyable_v<SignalRecord>);
static_assert(std::is_standard_layout_v<SignalRecord>);
static_assert(sizeof(SignalRecord) == 88);
static_assert(offsetof(SignalRecord, name) == 0);
static_assert(offsetof(SignalRecord, type) == 32);
static_assert(offsetof(SignalRecord, amplitude) == 40);
static_assert(offsetof(SignalRecord, frequency) == 48);
static_assert(offsetof(SignalRecord, duration) == 56);
static_assert(offsetof(SignalRecord, offset) == 64);
static_assert(offsetof(SignalRecord, filter) == 72);
static_assert(offsetof(SignalRecord, polarity) == 76);
static_assert(offsetof(SignalRecord, playOnce) == 80);

inline constexpr std::size_t kSignalRecordSize = sizeof(SignalRecord);
// Longest name Rename accepts, in characters. Names are stored in Windows-1251 (see
// code_page.h), one byte a character, so 29 characters fit in any alphabet the code
// page holds.
inline constexpr std::size_t kMaxRecordNameLength = 29;
// The most records the store reads and holds: a longer file (more than
// kMaxSignalStoreSize bytes) is refused and kept as it is.
inline constexpr std::size_t kMaxSignalRecords = 16384;
inline constexpr std::size_t kMaxSignalStoreSize =
    kMaxSignalRecords * kSignalRecordSize + (kSignalRecordSize - 1);
// Longest file path the store keeps (PATH_MAX without the terminator); a longer
// one leaves the store without a file.
inline constexpr std::size_t kMaxStorePathLength = 4095;
// The file's name beside the program.
inline constexpr std::string_view kSignalStoreFileName = "generator.sav";

// A record with every byte zero.
SignalRecord EmptySignalRecord();
// The name up to its terminator (at most 32 bytes), as UTF-8. The stored bytes are
// always Windows-1251, also where they happen to be valid UTF-8 ("Вё" is C2 B8).
std::string RecordName(const SignalRecord& record);

// Whether a UTF-8 name can be stored.
enum class NameFit {
    Fits,
    TooLong,         // more than kMaxRecordNameLength characters
    Unrepresentable, // a character Windows-1251 lacks, or not valid UTF-8
};
NameFit CheckRecordName(std::string_view name);
// Stores the UTF-8 `name` in Windows-1251 with its terminator and zeros the bytes
// after it; false (record unchanged) unless CheckRecordName(name) is Fits.
bool SetRecordName(SignalRecord& record, std::string_view name);

// Whether a stored record is whole: every field within the range a record of any
// board can hold. Values that are not numbers are never in range. What depends on
// the board (the amplitude it can reach, the highest frequency it can play) is no
// reason to call a record damaged: Apply limits those to the board it applies to.
namespace record_check {
bool TypeAndFilter(const SignalRecord& r);
bool Amplitude(const SignalRecord& r); // 0 or more volts
bool Frequency(const SignalRecord& r); // 0 or more hertz
bool Duration(const SignalRecord& r);  // 0-40 s
bool Offset(const SignalRecord& r);    // -20 to 20 V
bool PlayOnce(const SignalRecord& r);
bool Polarity(const SignalRecord& r);
} // namespace record_check

// Every field in range: the rule for showing and for applying a record.
bool IsValidRecord(const SignalRecord& record);

class SignalRecordStore {
public:
    SignalRecordStore() = default;

    // Empties the store, keeps `path` when it is at most kMaxStorePathLength bytes
    // (else the store has no file) and returns Load's result.
    int Open(std::string_view path);

    // Reads the file (only a regular file is opened, without blocking). -1: there
    // is none, or it cannot be read (then it is never written: WriteProtected);
    // 0: it is shorter than one record (the store stays as it was); -3: it holds
    // more than kMaxSignalRecords records (not read, never written; the store stays
    // as it was); 1: the records were read, record 1 is current.
    int Load();
    // The same from bytes in memory (a file's content): 0, -3 or 1 as above.
    int LoadBytes(std::string_view bytes);

    // Replaces the file by count x 88 bytes of records. Without a record table the
    // file is replaced by an empty one and the result is -1; -1 also when no file
    // is known or the temporary file cannot be made; -2 when writing, flushing or
    // renaming failed (the previous file is then unchanged). The file is left
    // untouched with -3 when it could not be read (now or by Load) or is too large,
    // and with -4 when it changed since this store last read or wrote it; with -5
    // when another process held the folder's lock for the whole bounded wait
    // (file_locks.h), unless `lastChance` (the program's end), which then writes
    // without the lock.
    int Write(bool lastChance = false);

    int Count() const { return static_cast<int>(records_.size()); }
    // The current position (0: none).
    int CurrentPosition() const { return current_; }
    bool HasTable() const { return hasTable_; }
    const std::string& Path() const { return path_; }
    // How the last Load found the file, and why it could not be read.
    quorvel::FileStatus FileState() const { return fileState_; }
    const std::string& FileProblem() const { return fileProblem_; }
    // The file exists but could not be read or is too large: Write leaves it alone.
    bool WriteProtected() const { return writeProtected_; }

    // Makes p current and copies record p; fails unless 1 <= p <= Count().
    int Select(int p);
    // The copy of the current record (all zeros before the first Select). 1.
    int Current(SignalRecord& out) const;
    // Select(p), then Current.
    int Get(SignalRecord& out, int p);

    // InsertAt(record, Count()).
    int Append(const SignalRecord& record);
    // Fails unless 0 <= p <= Count() < kMaxSignalRecords (and, when p > 0, a
    // table exists). With
    // p = Count() the record goes after all others; with 1 <= p < Count() it takes
    // index p - 1 and the records from there move one place down; with p = 0 (and
    // records present) it goes first. The current position is not changed.
    int InsertAt(const SignalRecord& record, int p);
    // Fails unless a table exists and 1 <= p <= Count(). Removing the current
    // record makes the previous one current, or for p = 1 the new first one (none
    // when the store is then empty).
    int RemoveAt(int p);
    // Fails unless 1 <= p <= Count(); record p becomes `record`.
    int Replace(const SignalRecord& record, int p);
    // Fails unless 1 <= p <= Count() and the UTF-8 name fits (see SetRecordName).
    int Rename(std::string_view name, int p);

    // Frees the table; count and current position become 0.
    void Clear();
    // Write(true), then Clear and forget the file; returns Write's result.
    int Close();

    // The records in list order.
    const std::vector<SignalRecord>& Records() const { return records_; }

private:
    std::string path_;
    quorvel::FileStatus fileState_ = quorvel::FileStatus::Missing;
    std::string fileProblem_;
    bool writeProtected_ = false;
    // The file as this store last read or wrote it (absent: there was none).
    bool knownPresent_ = false;
    std::string knownBytes_;
    std::vector<SignalRecord> records_;
    bool hasTable_ = false;
    int current_ = 0;
    SignalRecord currentCopy_ = EmptySignalRecord();
};

} // namespace params
