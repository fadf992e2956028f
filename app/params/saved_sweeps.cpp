#include "app/params/saved_sweeps.h"

#include "app/params/atomic_file.h"
#include "component/regular_file.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

namespace params {

namespace {

// One line per record at most: the largest store's file is well below this.
constexpr std::size_t kMaxFileBytes = kMaxSignalRecords * 160;

std::map<uint64_t, SweepBurst> ReadLines(const std::string& path) {
    std::map<uint64_t, SweepBurst> lines;
    const quorvel::FileRead file = quorvel::ReadRegularFile(path, kMaxFileBytes);
    if (file.status != quorvel::FileStatus::Ok) {
        return lines;
    }
    std::string_view rest = file.bytes;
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
    entries_ = path_.empty() ? std::map<uint64_t, SweepBurst>() : ReadLines(path_);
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

bool SavedSweeps::Write(std::span<const SignalRecord> records) {
    if (path_.empty()) {
        return false;
    }
    std::set<uint64_t> present;
    for (const SignalRecord& record : records) {
        present.insert(RecordFingerprint(record));
    }
    // Another program's lines for records it saved, then this object's.
    std::map<uint64_t, SweepBurst> lines = ReadLines(path_);
    for (const auto& [fingerprint, values] : entries_) {
        lines[fingerprint] = values;
    }
    std::string text;
    entries_.clear();
    for (const auto& [fingerprint, values] : lines) {
        if (present.contains(fingerprint)) {
            text += SavedSweepLine(fingerprint, values) + "\n";
            entries_[fingerprint] = values;
        }
    }
    std::error_code error;
    if (text.empty() && !std::filesystem::exists(path_, error)) {
        return true;
    }
    AtomicFile file(path_);
    return file.IsOpen() && file.Write(text) && file.Commit();
}

} // namespace params
