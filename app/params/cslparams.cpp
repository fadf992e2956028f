/*
 * Implements the saved-signal store and the record helpers it uses. Names pass through
 * code_page.cpp between UTF-8 and the stored Windows-1251 bytes, and IsValidRecord combines the
 * record_check tests. SignalRecordStore keeps the list in records_, loads it with Load and
 * LoadBytes, and writes it back with Write through AtomicFile under a FolderLock. Write only
 * replaces the file when it still matches knownBytes_, the bytes this store last read or wrote.
 */
#include "app/params/cslparams.h"

#include "app/params/atomic_file.h"
#include "app/params/code_page.h"
#include "app/params/file_locks.h"
#include "app/params/program_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace params {

namespace {

constexpr double kMaxDuration = 40; // seconds
constexpr double kOffsetLimit = 20; // volts, either sign
constexpr int kLastSignalType = 7;  // data from a file
constexpr int kLastPolarity = 2;    // bipolar

// Written so that a value that is not a number fails.
bool InRange(double value, double low, double high) {
    return value >= low && value <= high;
}

} // namespace

SignalRecord EmptySignalRecord() {
    SignalRecord record;
    // memset zeros the padding members and every name byte as well, so a new record written to the
    // file has no undefined bytes.
    std::memset(&record, 0, sizeof record);
    return record;
}

std::string RecordName(const SignalRecord& record) {
    // The search stops at the array's end, so a name without a terminator gives all 32 bytes.
    const char* end = std::find(std::begin(record.name), std::end(record.name), '\0');
    const std::string_view stored(record.name, static_cast<std::size_t>(end - record.name));
    return Cp1251ToUtf8(stored);
}

NameFit CheckRecordName(std::string_view name) {
    const std::optional<std::string> stored = Utf8ToCp1251(name);
    if (!stored) {
        return NameFit::Unrepresentable;
    }
    // Windows-1251 uses one byte a character, so the byte count is the character count.
    return stored->size() > kMaxRecordNameLength ? NameFit::TooLong : NameFit::Fits;
}

bool SetRecordName(SignalRecord& record, std::string_view name) {
    const std::optional<std::string> stored = Utf8ToCp1251(name);
    if (!stored || stored->size() > kMaxRecordNameLength) {
        return false;
    }
    // Clearing first zeros every byte after the name; a name of at most 29 bytes always leaves a
    // terminator.
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, stored->data(), stored->size());
    return true;
}

namespace record_check {
bool TypeAndFilter(const SignalRecord& r) {
    return r.type >= 0 && r.type <= kLastSignalType && r.filter <= 1;
}
bool Amplitude(const SignalRecord& r) {
    return std::isfinite(r.amplitude) && r.amplitude >= 0;
}
bool Frequency(const SignalRecord& r) {
    return std::isfinite(r.frequency) && r.frequency >= 0;
}
bool Duration(const SignalRecord& r) {
    return InRange(r.duration, 0, kMaxDuration);
}
bool Offset(const SignalRecord& r) {
    return InRange(r.offset, -kOffsetLimit, kOffsetLimit);
}
bool PlayOnce(const SignalRecord& r) {
    return r.playOnce <= 1;
}
bool Polarity(const SignalRecord& r) {
    return r.polarity >= 0 && r.polarity <= kLastPolarity;
}
} // namespace record_check

bool IsValidRecord(const SignalRecord& record) {
    using namespace record_check;
    return TypeAndFilter(record) && Amplitude(record) && Frequency(record) && Duration(record) &&
           Offset(record) && PlayOnce(record) && Polarity(record);
}

int SignalRecordStore::Open(std::string_view path) {
    Clear();
    currentCopy_ = EmptySignalRecord();
    // A too-long path is kept as empty, so Load and Write then give -1 without touching any file.
    path_ = path.size() <= kMaxStorePathLength ? std::string(path) : std::string();
    return Load();
}

int SignalRecordStore::Load() {
    if (path_.empty()) {
        return -1;
    }
    quorvel::FileRead read = quorvel::ReadRegularFile(path_, kMaxSignalStoreSize);
    fileState_ = read.status;
    fileProblem_ = read.reason;
    // What cannot be read is never replaced: the operator's records may be in it.
    writeProtected_ =
        read.status != quorvel::FileStatus::Ok && read.status != quorvel::FileStatus::Missing;
    switch (read.status) {
    case quorvel::FileStatus::Ok:
        break;
    case quorvel::FileStatus::Missing:
        // With no file known, a later Write may create one; knownPresent_ false also lets Write
        // accept a file that is still missing then.
        knownPresent_ = false;
        knownBytes_.clear();
        return -1;
    case quorvel::FileStatus::TooLarge:
        return -3;
    case quorvel::FileStatus::NotRegular:
    case quorvel::FileStatus::Unreadable:
        return -1;
    }
    knownPresent_ = true;
    // knownBytes_ holds the whole file, including trailing bytes of a partial record, so Write's
    // comparison detects any change in them.
    knownBytes_ = std::move(read.bytes);
    return LoadBytes(knownBytes_);
}

int SignalRecordStore::LoadBytes(std::string_view bytes) {
    // Example: 200 bytes give 2 records and the last 24 bytes are ignored; fewer than 88 bytes
    // give 0 and leave the store as it was.
    const std::size_t count = bytes.size() / kSignalRecordSize;
    if (count == 0) {
        return 0;
    }
    if (count > kMaxSignalRecords) {
        return -3;
    }
    Clear();
    records_.resize(count);
    std::memcpy(records_.data(), bytes.data(), count * kSignalRecordSize);
    hasTable_ = true;
    Select(1);
    return 1;
}

int SignalRecordStore::Write(bool lastChance) {
    if (path_.empty()) {
        return -1;
    }
    if (writeProtected_) {
        return -3;
    }
    // Two instances of the program take turns between the check and the rename.
    const std::string target = WriteTargetOf(path_);
    // The lock is taken in the folder of the file the rename replaces, or in "." when FolderOfPath
    // gives none.
    const FolderLock lock(FolderOfPath(target).value_or("."));
    if (lock.Busy() && !lastChance) {
        return -5; // someone holds the folder: the records wait for a later write
    }
    const quorvel::FileRead now = quorvel::ReadRegularFile(path_, kMaxSignalStoreSize);
    // A file that vanished since the last read may be written; one that exists must equal
    // knownBytes_ byte for byte.
    if (now.status != quorvel::FileStatus::Missing) {
        if (now.status != quorvel::FileStatus::Ok) {
            return -3;
        }
        if (!knownPresent_ || now.bytes != knownBytes_) {
            return -4; // someone else's records: theirs stay
        }
    }
    AtomicFile file;
    if (!file.Create(path_)) {
        return -1;
    }
    // Without a table an empty temporary file is committed, so the file becomes empty and the
    // store now knows it as present with no bytes.
    if (!hasTable_) {
        if (!file.Commit()) {
            return -2;
        }
        knownPresent_ = true;
        knownBytes_.clear();
        return -1;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(records_.data()),
                                 records_.size() * kSignalRecordSize);
    if (!file.Write(bytes) || !file.Commit()) {
        return -2;
    }
    knownPresent_ = true;
    // Remembering the bytes just written lets the next Write pass its comparison while nobody else
    // touches the file.
    knownBytes_.assign(bytes);
    return 1;
}

int SignalRecordStore::Select(int p) {
    if (p < 1 || p > Count()) {
        return -1;
    }
    current_ = p;
    // Current works from this copy, so a later Replace or RemoveAt of that record does not change
    // what Current returns until the next Select.
    currentCopy_ = records_[static_cast<std::size_t>(p - 1)];
    return 1;
}

int SignalRecordStore::Current(SignalRecord& out) const {
    out = currentCopy_;
    return 1;
}

int SignalRecordStore::Get(SignalRecord& out, int p) {
    if (Select(p) != 1) {
        return -1;
    }
    return Current(out);
}

int SignalRecordStore::Append(const SignalRecord& record) {
    return InsertAt(record, Count());
}

int SignalRecordStore::InsertAt(const SignalRecord& record, int p) {
    if (p < 0 || p > Count() || (p > 0 && !hasTable_)) {
        return -1;
    }
    if (static_cast<std::size_t>(Count()) >= kMaxSignalRecords) {
        return -1;
    }
    try {
        // Example with 5 records: p = 5 appends at index 5, p = 3 inserts at index 2, and p = 0
        // inserts at index 0; on an empty store Append passes p = 0, which is allowed without a
        // table.
        const std::size_t index = (p == Count() || p == 0) ? static_cast<std::size_t>(p)
                                                           : static_cast<std::size_t>(p - 1);
        records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(index), record);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    hasTable_ = true;
    return 1;
}

int SignalRecordStore::RemoveAt(int p) {
    if (!hasTable_ || p < 1 || p > Count()) {
        return -1;
    }
    records_.erase(records_.begin() + (p - 1));
    // Example with 4 records and current 3: removing 3 makes 2 current, and removing 1 also makes
    // 2 current, since the record moved up.
    if (p == current_) {
        if (p > 1) {
            current_ = p - 1;
        } else {
            current_ = records_.empty() ? 0 : 1;
        }
    } else if (p < current_) {
        // The current record moved one place up with the others.
        --current_;
    }
    return 1;
}

int SignalRecordStore::Replace(const SignalRecord& record, int p) {
    if (p < 1 || p > Count()) {
        return -1;
    }
    // currentCopy_ is not updated here, even when p is the current position.
    records_[static_cast<std::size_t>(p - 1)] = record;
    return 1;
}

int SignalRecordStore::Rename(std::string_view name, int p) {
    if (p < 1 || p > Count()) {
        return -1;
    }
    return SetRecordName(records_[static_cast<std::size_t>(p - 1)], name) ? 1 : -1;
}

void SignalRecordStore::Clear() {
    records_.clear();
    records_.shrink_to_fit();
    hasTable_ = false;
    current_ = 0;
}

int SignalRecordStore::Close() {
    // lastChance writes even when another process holds the folder lock, and clearing path_
    // afterwards makes any later Write give -1.
    const int result = Write(true);
    Clear();
    path_.clear();
    return result;
}

} // namespace params
