/*
 * Writes the simulator's output folder: numbered play records, one flash record that is either
 * written or erased, and an append-only journal. A play record or a written flash record has three
 * files: a mono 16-bit WAV of the converter codes, a raw file of the words in host byte order, and
 * a key = value sidecar built from RecordContent by ContentLines and AddLoadLines. The sample
 * files are written before the sidecar. The sidecar goes to a .tmp name and is then renamed, so a
 * reader that starts from sidecars never sees a half-written one. Failures come back as false or
 * 0, with a message in the caller's string.
 */
#include "plugins/board-sim/output_record.h"

#include "plugins/board-sim/key_value.h"
#include "plugins/board-sim/record_format.h"

#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace boardsim {
namespace fs = std::filesystem;

namespace record {
// Pads to six digits and never truncates: 42 gives "record-000042", 1234567 gives
// "record-1234567".
std::string PlayStem(int64_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 6)
        digits.insert(0, 6 - digits.size(), '0');
    return PlayPrefix + digits;
}
} // namespace record

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// The WAV header holds a whole rate: the clock rounded, at least 1 Hz.
int WavRate(double clock) {
    // For example, 44100.4 Hz gives 44100. A 0.3 Hz clock rounds to 0 and is raised to 1, and
    // anything past INT_MAX is held there, since SF_INFO keeps the rate as an int.
    return static_cast<int>(std::clamp(std::lround(clock), 1l, long{INT_MAX}));
}

bool WriteWav(const fs::path& file, double clock, std::span<const int16_t> codes,
              std::string& error) {
    SF_INFO info{};
    info.samplerate = WavRate(clock);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
    if (sound == nullptr) {
        error = "cannot write " + file.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    const auto frames = static_cast<sf_count_t>(codes.size());
    const bool ok = sf_write_short(sound, codes.data(), frames) == frames;
    if (!ok)
        error = "cannot write " + file.string() + ": " + sf_strerror(sound);
    // A close failure is reported only when the samples were written, so the message of the first
    // error stays in error.
    if (sf_close(sound) != 0 && ok) {
        error = "cannot close " + file.string();
        return false;
    }
    return ok;
}

bool WriteBinary(const fs::path& file, std::span<const int16_t> words, std::string& error) {
    // Little-endian 16-bit words, as the host (x86-64, arm64) keeps them.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(words.data()),
              static_cast<std::streamsize>(words.size() * sizeof(int16_t)));
    // Closing flushes the buffer, so the state check also covers bytes still buffered when the
    // write failed.
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Writes the sidecar beside its final name and renames it into place.
bool WriteSidecar(const fs::path& file, const Lines& lines, std::string& error) {
    // record-000003.txt becomes record-000003.txt.tmp, whose extension is .tmp, so the number
    // scans, which look only at .txt files, pass over it.
    fs::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const auto& [key, value] : lines)
            out << key << " = " << value << '\n';
        out.close();
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code code;
    // fs::rename replaces an existing sidecar of that name, so a reader finds either the old whole
    // file or the new one.
    fs::rename(temporary, file, code);
    if (code) {
        error = "cannot rename " + temporary.string() + ": " + code.message();
        return false;
    }
    return true;
}

Lines ContentLines(const RecordContent& content) {
    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    const auto samples = static_cast<int64_t>(content.codes.size());
    // Mode bits 1, 2 and 4 are also spelled out, so mode 5 gives continuous 1, external_start 0
    // and rising_edge 1. The duration is samples over the exact clock: 500000 codes at 1 MHz give
    // 0.5 s.
    return {
        {record::Driver, content.driver},
        {record::BoardId, std::to_string(content.boardId)},
        {record::Clock, FormatNumber(content.clock)},
        {record::WavRate, std::to_string(WavRate(content.clock))},
        {record::Synthesiser, flag(content.synthesiser)},
        {record::Attenuator, std::to_string(content.attenuator)},
        {record::Gain, FormatNumber(static_cast<double>(content.gain))},
        {record::Filter, std::to_string(content.filter)},
        {record::Mode, std::to_string(content.mode)},
        {record::Continuous, flag((content.mode & 1) != 0)},
        {record::ExternalStart, flag((content.mode & 2) != 0)},
        {record::RisingEdge, flag((content.mode & 4) != 0)},
        {record::DataFormat, std::to_string(content.dataFormat)},
        {record::MixedFormats, flag(content.mixedFormats)},
        {record::Samples, std::to_string(samples)},
        {record::Words, std::to_string(content.words.size())},
        {record::Clipped, std::to_string(content.clipped)},
        {record::CodeBits, std::to_string(content.bits)},
        {record::VoltsWithoutLoad, FormatNumber(static_cast<double>(content.voltsWithoutLoad))},
        {record::VoltsPerCode, FormatNumber(content.VoltsPerCode())},
        {record::Duration, FormatNumber(static_cast<double>(samples) / content.clock)},
    };
}

// The load and the volts at the load (see record_format.h).
void AddLoadLines(const RecordContent& content, Lines& lines) {
    lines.emplace_back(record::OutputImpedance, FormatNumber(content.outputImpedance));
    // With no load, only the output impedance and "unknown" are written, and the at-load keys are
    // left out; the reader relies on that.
    if (!content.load) {
        lines.emplace_back(record::LoadImpedance, record::UnknownLoad);
        return;
    }
    lines.emplace_back(record::LoadImpedance,
                       std::isinf(*content.load) ? record::OpenLoad : FormatNumber(*content.load));
    // Both at-load values are scaled by LoadShare: a 50 ohm load on a 50 ohm output gives 0.5, so
    // 10 V without load becomes 5 V.
    lines.emplace_back(
        record::VoltsAtLoad,
        FormatNumber(static_cast<double>(content.voltsWithoutLoad) * content.LoadShare()));
    lines.emplace_back(record::VoltsPerCodeAtLoad,
                       FormatNumber(content.VoltsPerCode() * content.LoadShare()));
}

bool EnsureFolder(const fs::path& folder, std::string& error) {
    std::error_code code;
    fs::create_directories(folder, code);
    if (code) {
        error = "cannot create " + folder.string() + ": " + code.message();
        return false;
    }
    return true;
}

// Numbers of the play sidecars in `folder`.
std::vector<int64_t> PlayNumbers(const fs::path& folder) {
    std::vector<int64_t> numbers;
    std::error_code code;
    // If the folder cannot be listed, the iterator ends at once and the list is empty.
    for (const auto& entry : fs::directory_iterator(folder, code)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(record::PlayPrefix) || entry.path().extension() != ".txt")
            continue;
        const std::string digits =
            entry.path().stem().string().substr(std::char_traits<char>::length(record::PlayPrefix));
        // Names whose digits do not parse as a positive whole number are ignored.
        if (const auto number = ParseInteger(digits); number && *number > 0)
            numbers.push_back(*number);
    }
    return numbers;
}

void RemoveRecord(const fs::path& folder, int64_t number) {
    std::error_code ignored;
    const std::string stem = record::PlayStem(number);
    // Each file is removed on its own with errors ignored, so a record that already lacks its WAV
    // or raw still loses the rest.
    for (const char* extension : {".txt", ".wav", ".raw"})
        fs::remove(folder / (stem + extension), ignored);
}

} // namespace

fs::path OutputFolder() {
    const char* out = std::getenv("KORD77_SIM_OUT");
    return out == nullptr ? fs::path() : fs::path(out);
}

double RecordContent::LoadShare() const {
    if (!load || std::isinf(*load))
        return 1.0;
    return *load / (*load + outputImpedance);
}

double RecordContent::VoltsPerCode() const {
    // Full scale over half the code range, times gain: 10 V at 14 bits is 10 / 8192, about 1.22 mV
    // per code.
    return static_cast<double>(voltsWithoutLoad) / std::ldexp(1.0, bits - 1) *
           static_cast<double>(gain);
}

int64_t WritePlayRecord(const fs::path& folder, const RecordContent& content, int32_t keep,
                        std::string& error) {
    if (!EnsureFolder(folder, error))
        return 0;
    // One above the highest sidecar found, with gaps never reused: if 3 and 7 are present the new
    // number is 8, and an empty folder gives 1.
    int64_t number = 1;
    const std::vector<int64_t> existing = PlayNumbers(folder);
    for (const int64_t n : existing)
        number = std::max(number, n + 1);
    const std::string stem = record::PlayStem(number);
    // Samples are written first. If either write fails, the file left behind has no sidecar, and
    // listings that go by sidecars skip it.
    if (!WriteWav(folder / (stem + ".wav"), content.clock, content.codes, error) ||
        !WriteBinary(folder / (stem + ".raw"), content.words, error))
        return 0;
    Lines lines{{record::Kind, "play"}, {record::Number, std::to_string(number)}};
    for (auto& line : ContentLines(content))
        lines.push_back(std::move(line));
    AddLoadLines(content, lines);
    lines.emplace_back(record::WavFile, stem + ".wav");
    lines.emplace_back(record::RawFile, stem + ".raw");
    if (!WriteSidecar(folder / (stem + ".txt"), lines, error))
        return 0;
    // existing was listed before this record was written, so the new record is never removed:
    // number 10 with keep 3 removes 7 and lower and leaves 8, 9 and 10.
    if (keep > 0)
        for (const int64_t n : existing)
            if (n <= number - keep)
                RemoveRecord(folder, n);
    return number;
}

bool WriteFlashRecord(const fs::path& folder, const RecordContent& content, std::string& error) {
    if (!EnsureFolder(folder, error))
        return false;
    // The old sidecar goes first: a reader never pairs it with the new samples.
    std::error_code ignored;
    fs::remove(folder / record::FlashSidecar, ignored);
    if (!WriteWav(folder / record::FlashWav, content.clock, content.codes, error) ||
        !WriteBinary(folder / record::FlashRaw, content.words, error))
        return false;
    Lines lines{{record::Kind, "flash"}, {record::State, "written"}};
    for (auto& line : ContentLines(content))
        lines.push_back(std::move(line));
    AddLoadLines(content, lines);
    lines.emplace_back(record::WavFile, record::FlashWav);
    lines.emplace_back(record::RawFile, record::FlashRaw);
    return WriteSidecar(folder / record::FlashSidecar, lines, error);
}

bool WriteFlashErased(const fs::path& folder, const std::string& driver, std::string& error) {
    if (!EnsureFolder(folder, error))
        return false;
    std::error_code ignored;
    // All three files are removed and only kind, state and driver are written; the reader returns
    // right after those keys for an erased record.
    fs::remove(folder / record::FlashSidecar, ignored);
    fs::remove(folder / record::FlashWav, ignored);
    fs::remove(folder / record::FlashRaw, ignored);
    return WriteSidecar(
        folder / record::FlashSidecar,
        {{record::Kind, "flash"}, {record::State, "erased"}, {record::Driver, driver}}, error);
}

bool AppendJournal(const fs::path& folder, const std::string& line) {
    std::string error;
    if (!EnsureFolder(folder, error))
        return false;
    const std::string path = (folder / record::JournalFile).string();
    // Non-blocking: a FIFO in its place without a reader fails instead of waiting.
    const int file =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (file < 0)
        return false;
    const std::string text = line + '\n';
    const ssize_t written = ::write(file, text.data(), text.size());
    ::close(file);
    // A short write counts as a failure, and the file is closed in either case.
    return written == static_cast<ssize_t>(text.size());
}

} // namespace boardsim
