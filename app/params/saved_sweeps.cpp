#include "app/params/saved_sweeps.h"

#include "app/params/atomic_file.h"
#include "app/params/file_locks.h"
#include "app/params/program_files.h"
#include "component/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <sstream>

namespace params {

namespace {

std::map<uint64_t, SweepBurst> ParseLines(std::string_view rest) {
    std::map<uint64_t, SweepBurst> lines;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (const auto parsed = ParseSavedSweepLine(line)) {
            lines[parsed->first] = parsed->second;
        }
    }
    return lines;
}

// "<path> is <status> (<reason>)" for a file that cannot be read.
std::string Unreadable(const std::string& path, const quorvel::FileRead& read) {
    return path + " is " + quorvel::FileStatusText(read.status) + " (" + read.reason + ")";
}

} // namespace

std::string SavedSweepsPath(std::string_view storePath) {
    return std::string(storePath) + ".sweep";
}

uint64_t RecordFingerprint(const SignalRecord& record) {
    unsigned char bytes[sizeof(SignalRecord)];
    std::memcpy(bytes, &record, sizeof bytes);
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

void MakeDistinct(SignalRecord& record, std::span<const SignalRecord> others) {
    static std::mt19937_64 random{std::random_device{}()};
    const auto taken = [&] {
        return std::any_of(others.begin(), others.end(), [&](const SignalRecord& other) {
            return std::memcmp(&other, &record, sizeof record) == 0;
        });
    };
    do {
        const uint64_t identifier = random();
        std::memcpy(record.padding3, &identifier, sizeof record.padding3);
    } while (taken());
}

std::string SavedSweepLine(uint64_t fingerprint, const SweepBurst& values) {
    char line[200];
    std::snprintf(line, sizeof line, "%016llx %d %.17g %.17g %d %d %.17g",
                  static_cast<unsigned long long>(fingerprint), values.mode, values.stopFrequency,
                  values.sweepTime, values.spacing, values.cycles, values.burstPeriod);
    return line;
}

std::optional<std::pair<uint64_t, SweepBurst>> ParseSavedSweepLine(std::string_view line) {
    // The C locale's reading of numbers, whatever the process locale.
    std::istringstream in{std::string(line)};
    in.imbue(std::locale::classic());
    std::string key;
    SweepBurst values;
    if (!(in >> key >> values.mode >> values.stopFrequency >> values.sweepTime >> values.spacing >>
          values.cycles >> values.burstPeriod)) {
        return std::nullopt;
    }
    std::string extra;
    if (in >> extra || key.size() != 16) {
        return std::nullopt;
    }
    uint64_t fingerprint = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), fingerprint, 16);
    if (error != std::errc() || end != key.data() + key.size()) {
        return std::nullopt;
    }
    const SweepBurst checked = CheckedSweepBurst(values);
    if (!(checked == values) || values.mode == sweep_mode::Off) {
        return std::nullopt; // a value out of its range: the line is not ours
    }
    return std::make_pair(fingerprint, values);
}

void SavedSweeps::Open(std::string path) {
    path_ = std::move(path);
    entries_.clear();
    writeProtected_ = false;
    problem_.clear();
    if (path_.empty()) {
        return;
    }
    const quorvel::FileRead read = quorvel::ReadRegularFile(path_, kMaxSavedSweepsBytes);
    if (read.status == quorvel::FileStatus::Ok) {
        entries_ = ParseLines(read.bytes);
    } else if (read.status != quorvel::FileStatus::Missing) {
        // The sweeps saved in it may be the operator's: it is never replaced.
        writeProtected_ = true;
        problem_ = read.reason;
    }
}

std::optional<SweepBurst> SavedSweeps::Find(const SignalRecord& record) const {
    const auto found = entries_.find(RecordFingerprint(record));
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SavedSweeps::Set(const SignalRecord& record, const SweepBurst& values) {
    if (values.mode == sweep_mode::Off) {
        entries_.erase(RecordFingerprint(record));
    } else {
        entries_[RecordFingerprint(record)] = values;
    }
}

void SavedSweeps::Move(const SignalRecord& before, const SignalRecord& after) {
    const auto found = entries_.find(RecordFingerprint(before));
    if (found == entries_.end()) {
        return;
    }
    const SweepBurst values = found->second;
    entries_.erase(found);
    entries_[RecordFingerprint(after)] = values;
}

int SavedSweeps::Write(std::span<const SignalRecord> records, bool lastChance) {
    if (path_.empty()) {
        problem_ = "no file is known";
        return -1;
    }
    if (writeProtected_) {
        return -3;
    }
    std::set<uint64_t> present;
    for (const SignalRecord& record : records) {
        present.insert(RecordFingerprint(record));
    }
    const FolderLock lock(FolderOfPath(WriteTargetOf(path_)).value_or("."));
    if (lock.Busy() && !lastChance) {
        return -5;
    }
    // Another program's lines for records it saved, then this object's.
    const quorvel::FileRead now = quorvel::ReadRegularFile(path_, kMaxSavedSweepsBytes);
    std::map<uint64_t, SweepBurst> lines;
    switch (now.status) {
    case quorvel::FileStatus::Ok:
        lines = ParseLines(now.bytes);
        break;
    case quorvel::FileStatus::Missing:
        break;
    case quorvel::FileStatus::NotRegular:
    case quorvel::FileStatus::Unreadable:
    case quorvel::FileStatus::TooLarge:
        writeProtected_ = true;
        problem_ = Unreadable(path_, now);
        return -3;
    }
    for (const auto& [fingerprint, values] : entries_) {
        lines[fingerprint] = values;
    }
    std::string text;
    std::map<uint64_t, SweepBurst> kept;
    for (const auto& [fingerprint, values] : lines) {
        if (present.contains(fingerprint)) {
            text += SavedSweepLine(fingerprint, values) + "\n";
            kept[fingerprint] = values;
        }
    }
    if (text.empty() && now.status == quorvel::FileStatus::Missing) {
        entries_ = std::move(kept);
        return 1;
    }
    AtomicFile file(path_);
    if (!file.IsOpen() || !file.Write(text) || !file.Commit()) {
        problem_ = path_ + " cannot be written (" + std::strerror(errno) + ")";
        return -1;
    }
    entries_ = std::move(kept);
    return 1;
}

} // namespace params
