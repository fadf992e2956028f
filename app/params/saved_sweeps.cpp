/*
 * Keeps each saved record's sweep, burst, modulation and wave shape in a side text file, one line
 * per record, keyed by a 64-bit fingerprint of the record's bytes. SavedSweepLine and
 * ParseSavedSweepLine write and read a line: 16 hex digits, six sweep fields, then optional "M"
 * modulation and "S" shape parts. SavedSweeps holds the lines in a map: Open loads the file, Find,
 * Set and Move edit by fingerprint, and Write merges with the file's current lines under a folder
 * lock. Any change to a record's bytes must re-key its entry.
 */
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

// A last line without a newline is still read. Lines that do not parse are skipped, and a later
// line with the same fingerprint replaces an earlier one.
std::map<uint64_t, SavedModes> ParseLines(std::string_view rest) {
    std::map<uint64_t, SavedModes> lines;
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

// Every byte of the record, padding3 included, is xored in and then multiplied; equal bytes always
// give equal fingerprints, so two identical records share one key unless MakeDistinct changed one.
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
    // One engine per process, seeded once. Random bytes go into padding3 and are drawn again until
    // the record differs byte for byte from every record in `others`.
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

// Plain modes are never kept: Set erases them and ParseSavedSweepLine refuses a plain line.
bool SavedModes::Plain() const {
    return sweep.mode == sweep_mode::Off && modulation.mode == modulation_mode::Off &&
           shape == WaveShape{};
}

namespace {

// Appends " <value>" in the C locale, every digit kept.
void Put(std::string& line, double value) {
    char text[40];
    std::snprintf(text, sizeof text, " %.17g", value);
    line += text;
}

void Put(std::string& line, int value) {
    line += ' ';
    line += std::to_string(value);
}

bool Read(std::istream& in, ModulatingSource& source) {
    return static_cast<bool>(in >> source.shape >> source.frequency);
}

// Fields are read in the order SavedSweepLine writes them; amSuppressed is stored as an integer,
// and any value other than 0 or 1 fails the line.
bool ReadModulation(std::istream& in, Modulation& m) {
    int suppressed = 0;
    if (!(in >> m.mode) || !Read(in, m.am) || !(in >> m.amDepth >> suppressed) || !Read(in, m.fm) ||
        !(in >> m.fmDeviation) || !Read(in, m.pm) || !(in >> m.pmDeviation) ||
        !(in >> m.fskHop >> m.fskRate) || !Read(in, m.pwm) ||
        !(in >> m.pwmDeviation >> m.pwmDuty) || (suppressed != 0 && suppressed != 1)) {
        return false;
    }
    m.amSuppressed = suppressed == 1;
    return true;
}

bool ReadShape(std::istream& in, WaveShape& s) {
    return static_cast<bool>(in >> s.rampSymmetry >> s.dutyCycle >> s.leadingEdge >>
                             s.trailingEdge >> s.startPhase >> s.prbsOrder);
}

} // namespace

// The key and six sweep fields are always written; the M and S parts appear only when the
// modulation or the shape differs from its default, and then both appear. %016llx gives the fixed
// 16-digit key the parser requires.
std::string SavedSweepLine(uint64_t fingerprint, const SavedModes& values) {
    char head[200];
    const SweepBurst& sweep = values.sweep;
    std::snprintf(head, sizeof head, "%016llx %d %.17g %.17g %d %d %.17g",
                  static_cast<unsigned long long>(fingerprint), sweep.mode, sweep.stopFrequency,
                  sweep.sweepTime, sweep.spacing, sweep.cycles, sweep.burstPeriod);
    std::string line = head;
    if (values.modulation == Modulation{} && values.shape == WaveShape{}) {
        return line; // as before the modulation and the shapes were kept
    }
    const Modulation& m = values.modulation;
    line += " M";
    // In the order ReadModulation reads them.
    Put(line, m.mode);
    Put(line, m.am.shape);
    Put(line, m.am.frequency);
    Put(line, m.amDepth);
    Put(line, m.amSuppressed ? 1 : 0);
    Put(line, m.fm.shape);
    Put(line, m.fm.frequency);
    Put(line, m.fmDeviation);
    Put(line, m.pm.shape);
    Put(line, m.pm.frequency);
    Put(line, m.pmDeviation);
    Put(line, m.fskHop);
    Put(line, m.fskRate);
    Put(line, m.pwm.shape);
    Put(line, m.pwm.frequency);
    Put(line, m.pwmDeviation);
    Put(line, m.pwmDuty);
    const WaveShape& s = values.shape;
    line += " S";
    for (const double v :
         {s.rampSymmetry, s.dutyCycle, s.leadingEdge, s.trailingEdge, s.startPhase}) {
        Put(line, v);
    }
    Put(line, s.prbsOrder);
    return line;
}

// M and S may come in either order but only once each: a repeated part reaches the last branch and
// fails the line. The loop ends when no token is left, and the eof check makes sure it ended there
// rather than on a stream error.
std::optional<std::pair<uint64_t, SavedModes>> ParseSavedSweepLine(std::string_view line) {
    // The C locale's reading of numbers, whatever the process locale.
    std::istringstream in{std::string(line)};
    in.imbue(std::locale::classic());
    std::string key;
    SavedModes values;
    SweepBurst& sweep = values.sweep;
    if (!(in >> key >> sweep.mode >> sweep.stopFrequency >> sweep.sweepTime >> sweep.spacing >>
          sweep.cycles >> sweep.burstPeriod)) {
        return std::nullopt;
    }
    // The parts after the sweep, each once; a part not known here (a newer
    // program's) makes the line one this program cannot read.
    bool modulated = false;
    bool shaped = false;
    std::string part;
    while (in >> part) {
        if (part == "M" && !modulated) {
            modulated = ReadModulation(in, values.modulation);
            if (!modulated) {
                return std::nullopt;
            }
        } else if (part == "S" && !shaped) {
            shaped = ReadShape(in, values.shape);
            if (!shaped) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    // The key must be exactly 16 characters, and from_chars must consume all of them as hex.
    if (!in.eof() || key.size() != 16) {
        return std::nullopt;
    }
    uint64_t fingerprint = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), fingerprint, 16);
    if (error != std::errc() || end != key.data() + key.size()) {
        return std::nullopt;
    }
    // A value out of its range, or two modes on at once: the line is not ours.
    if (!(CheckedSweepBurst(sweep) == sweep) ||
        !(CheckedModulation(values.modulation) == values.modulation) ||
        !(CheckedWaveShape(values.shape) == values.shape) || values.Plain() ||
        (sweep.mode != sweep_mode::Off && values.modulation.mode != modulation_mode::Off)) {
        return std::nullopt;
    }
    return std::make_pair(fingerprint, values);
}

// A missing file means no sweeps and leaves the object writable; any other failure leaves the
// entries empty and makes every Write return -3, so that file is never replaced.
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

std::optional<SavedModes> SavedSweeps::Find(const SignalRecord& record) const {
    const auto found = entries_.find(RecordFingerprint(record));
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SavedSweeps::Set(const SignalRecord& record, const SavedModes& values) {
    if (values.Plain()) {
        entries_.erase(RecordFingerprint(record));
    } else {
        entries_[RecordFingerprint(record)] = values;
    }
}

// Without an entry under `before` nothing changes; otherwise the values are re-keyed, replacing
// any entry `after` already had.
void SavedSweeps::Move(const SignalRecord& before, const SignalRecord& after) {
    const auto found = entries_.find(RecordFingerprint(before));
    if (found == entries_.end()) {
        return;
    }
    const SavedModes values = found->second;
    entries_.erase(found);
    entries_[RecordFingerprint(after)] = values;
}

// Returns 1 written, -1 no path or a failed write (problem_ set), -3 unreadable, -5 lock busy
// unless lastChance. The file is read again under the lock and its lines merged, own entries
// winning for the same fingerprint; only fingerprints of `records` are written. With nothing to
// write and no file, none is created. On success entries_ becomes exactly the written lines.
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
    // With lastChance the write goes on even while the lock is reported busy.
    if (lock.Busy() && !lastChance) {
        return -5;
    }
    // Another program's lines for records it saved, then this object's.
    const quorvel::FileRead now = quorvel::ReadRegularFile(path_, kMaxSavedSweepsBytes);
    std::map<uint64_t, SavedModes> lines;
    switch (now.status) {
    case quorvel::FileStatus::Ok:
        lines = ParseLines(now.bytes);
        break;
    case quorvel::FileStatus::Missing:
        break;
    case quorvel::FileStatus::NotRegular:
    case quorvel::FileStatus::Unreadable:
    case quorvel::FileStatus::TooLarge:
        // A file that has become unreadable since Open stays protected from then on.
        writeProtected_ = true;
        problem_ = Unreadable(path_, now);
        return -3;
    }
    for (const auto& [fingerprint, values] : entries_) {
        lines[fingerprint] = values;
    }
    std::string text;
    std::map<uint64_t, SavedModes> kept;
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
