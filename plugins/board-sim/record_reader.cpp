/*
 * Reads back what the output writer produced. A sidecar is parsed into key = value pairs and
 * checked key by key through Fields. Its WAV and raw files are then loaded and compared with the
 * counts and rate the sidecar states. Play sidecars are ordered by their number, and the latest is
 * the highest. The journal is split into lines and space-separated tokens, and each line becomes a
 * JournalEntry. Failures come back as an error string beside an empty record, or beside the
 * entries parsed so far.
 */
#include "plugins/board-sim/record_reader.h"

#include "plugins/board-sim/key_value.h"
#include "plugins/board-sim/record_format.h"

#include <sndfile.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <system_error>

namespace boardsim {
namespace fs = std::filesystem;

namespace {

// Keeps only the first failure and lets later lookups go on with empty text or 0, so ReadRecord
// can read every key in a row and check Error once. It holds a reference to the map, which must
// stay in place while the Fields object is used.
class Fields {
public:
    explicit Fields(const std::map<std::string, std::string>& values) : values_(values) {}

    std::string Text(const char* key) {
        const auto found = values_.find(key);
        if (found == values_.end()) {
            Fail(std::string("no key \"") + key + "\"");
            return {};
        }
        return found->second;
    }
    int64_t Integer(const char* key) {
        const auto value = ParseInteger(Text(key));
        if (!value)
            Fail(std::string("\"") + key + "\" is not a whole number");
        return value.value_or(0);
    }
    int32_t Int32(const char* key) { return static_cast<int32_t>(Integer(key)); }
    // Any nonzero whole number is true: "2" reads as true and "yes" fails.
    bool Flag(const char* key) { return Integer(key) != 0; }
    double Number(const char* key) {
        const auto value = ParseNumber(Text(key));
        if (!value)
            Fail(std::string("\"") + key + "\" is not a number");
        return value.value_or(0.0);
    }
    bool Has(const char* key) const { return values_.count(key) != 0; }
    const std::string& Error() const { return error_; }
    void Fail(const std::string& why) {
        if (error_.empty())
            error_ = why;
    }

private:
    const std::map<std::string, std::string>& values_;
    std::string error_;
};

bool ReadWav(const fs::path& file, std::vector<int16_t>& codes, int32_t& rate, std::string& error) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr) {
        error = "cannot read " + file.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    // Only the layout the writer produces is accepted: one channel, a WAV container, 16-bit PCM.
    bool ok = info.channels == 1 && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
              (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    if (!ok)
        error = file.string() + " is not a mono 16-bit PCM WAV";
    if (ok) {
        codes.resize(static_cast<size_t>(info.frames));
        ok = sf_read_short(sound, codes.data(), info.frames) == info.frames;
        if (!ok)
            error = "cannot read the samples of " + file.string();
    }
    // The rate is set whenever the file opened, even when the format check or the read failed.
    rate = info.samplerate;
    sf_close(sound);
    return ok;
}

bool ReadRaw(const fs::path& file, std::vector<int16_t>& words, std::string& error) {
    std::error_code code;
    const auto size = fs::file_size(file, code);
    // An odd byte count cannot hold whole 16-bit words; an empty file gives no words.
    if (code || size % 2 != 0) {
        error = "cannot read " + file.string();
        return false;
    }
    words.resize(static_cast<size_t>(size / 2));
    std::ifstream in(file, std::ios::binary);
    // The bytes go straight into the words in host order, the order WriteBinary wrote them in.
    in.read(reinterpret_cast<char*>(words.data()), static_cast<std::streamsize>(size));
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    return true;
}

} // namespace

RecordRead ReadRecord(const fs::path& sidecar) {
    RecordRead read;
    std::string error;
    const auto text = ReadTextFile(sidecar, &error);
    if (!text) {
        read.error = error;
        return read;
    }
    const KeyValueText parsed = ParseKeyValueText(*text);
    if (!parsed.errors.empty()) {
        read.error = sidecar.string() + ": " + parsed.errors.front();
        return read;
    }
    OutputRecord out;
    out.fields = parsed.values;
    Fields fields(out.fields);
    // Kind and driver are read for every kind; an unknown kind fails with its own message, unless
    // a missing key failed first.
    out.kind = fields.Text(record::Kind);
    out.driver = fields.Text(record::Driver);
    if (out.kind == "flash")
        out.state = fields.Text(record::State);
    else if (out.kind == "play")
        out.number = fields.Integer(record::Number);
    else
        fields.Fail("unknown record kind \"" + out.kind + "\"");
    // An erased flash record holds only kind, state and driver, so it returns here with every
    // other field at its default.
    if (out.state == "erased" || !fields.Error().empty()) {
        if (!fields.Error().empty())
            read.error = sidecar.string() + ": " + fields.Error();
        else
            read.record = std::move(out);
        return read;
    }
    out.boardId = fields.Int32(record::BoardId);
    out.clock = fields.Number(record::Clock);
    out.wavRate = fields.Int32(record::WavRate);
    out.synthesiser = fields.Flag(record::Synthesiser);
    out.attenuator = fields.Int32(record::Attenuator);
    out.gain = fields.Number(record::Gain);
    out.filter = fields.Int32(record::Filter);
    out.mode = fields.Int32(record::Mode);
    out.continuous = fields.Flag(record::Continuous);
    out.externalStart = fields.Flag(record::ExternalStart);
    out.risingEdge = fields.Flag(record::RisingEdge);
    out.dataFormat = fields.Int32(record::DataFormat);
    out.mixedFormats = fields.Flag(record::MixedFormats);
    out.clipped = fields.Integer(record::Clipped);
    out.codeBits = fields.Int32(record::CodeBits);
    out.voltsWithoutLoad = fields.Number(record::VoltsWithoutLoad);
    out.voltsPerCode = fields.Number(record::VoltsPerCode);
    out.duration = fields.Number(record::Duration);
    // Records written before the board stated the load have neither key: read as a
    // record without a known load.
    if (fields.Has(record::OutputImpedance) || fields.Has(record::LoadImpedance)) {
        out.outputImpedance = fields.Number(record::OutputImpedance);
        // When either key is present both are needed. "inf" means open, "unknown" leaves
        // loadImpedance empty, and any other text must be a number.
        if (const std::string load = fields.Text(record::LoadImpedance); load == record::OpenLoad) {
            out.loadImpedance = std::numeric_limits<double>::infinity();
        } else if (load != record::UnknownLoad) {
            out.loadImpedance = fields.Number(record::LoadImpedance);
        }
    }
    // The at-load volts are required exactly when the load is known, which matches what
    // AddLoadLines writes.
    if (out.loadImpedance) {
        out.voltsAtLoad = fields.Number(record::VoltsAtLoad);
        out.voltsPerCodeAtLoad = fields.Number(record::VoltsPerCodeAtLoad);
    }
    const int64_t samples = fields.Integer(record::Samples);
    const int64_t words = fields.Integer(record::Words);
    const std::string wavFile = fields.Text(record::WavFile);
    const std::string rawFile = fields.Text(record::RawFile);
    // Every sidecar failure is reported before any sample file is opened.
    if (!fields.Error().empty()) {
        read.error = sidecar.string() + ": " + fields.Error();
        return read;
    }
    // wav_file and raw_file are names relative to the sidecar's folder.
    const fs::path folder = sidecar.parent_path();
    int32_t rate = 0;
    if (!ReadWav(folder / wavFile, out.codes, rate, error) ||
        !ReadRaw(folder / rawFile, out.words, error)) {
        read.error = error;
        return read;
    }
    // The counts and the rounded rate must agree: samples = 1000 needs 1000 WAV frames. A WAV at
    // another rate or a shorter raw file is rejected.
    if (static_cast<int64_t>(out.codes.size()) != samples || rate != out.wavRate ||
        static_cast<int64_t>(out.words.size()) != words) {
        read.error = sidecar.string() + ": the WAV or raw file does not match the sidecar";
        return read;
    }
    read.record = std::move(out);
    return read;
}

std::vector<fs::path> ListRecords(const fs::path& folder) {
    std::vector<std::pair<int64_t, fs::path>> found;
    std::error_code code;
    const std::string prefix = record::PlayPrefix;
    for (const auto& entry : fs::directory_iterator(folder, code)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".txt" || !stem.starts_with(prefix))
            continue;
        if (const auto number = ParseInteger(stem.substr(prefix.size())); number && *number > 0)
            found.emplace_back(*number, entry.path());
    }
    // Pairs sort by number first, so record-1000000 follows record-999999 even though its name
    // sorts before it.
    std::sort(found.begin(), found.end());
    std::vector<fs::path> paths;
    for (auto& item : found)
        paths.push_back(std::move(item.second));
    return paths;
}

RecordRead ReadLatestRecord(const fs::path& folder) {
    const auto records = ListRecords(folder);
    if (records.empty())
        return {std::nullopt, "no play record in " + folder.string()};
    // Only the highest-numbered sidecar is read; if it fails, no older record is tried.
    return ReadRecord(records.back());
}

RecordRead ReadFlashRecord(const fs::path& folder) {
    return ReadRecord(folder / record::FlashSidecar);
}

bool JournalEntry::Has(const std::string& flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::string JournalEntry::Arg(const std::string& key) const {
    const auto found = args.find(key);
    return found == args.end() ? std::string() : found->second;
}

int32_t JournalEntry::Code() const {
    // An absent code reaches ParseInt32 as empty text, and anything it rejects gives 0.
    return ParseInt32(Arg("code")).value_or(0);
}

JournalRead ReadJournal(const fs::path& folder) {
    JournalRead read;
    std::string error;
    // The journal grows with every driver call of a run: a far larger limit.
    constexpr std::size_t JournalLimit = 256u * 1024 * 1024;
    const auto text = ReadTextFile(folder / record::JournalFile, &error, JournalLimit);
    if (!text) {
        read.error = error;
        return read;
    }
    size_t at = 0;
    int lineNumber = 0;
    // Lines end at '\n' and the last one may lack it. Empty lines are skipped but still counted,
    // so the line number in an error matches the file.
    while (at < text->size()) {
        auto end = text->find('\n', at);
        if (end == std::string::npos)
            end = text->size();
        const std::string line = text->substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (line.empty())
            continue;
        JournalEntry entry;
        entry.line = line;
        std::vector<std::string> tokens;
        // Splits on single spaces, and a run of spaces leaves no empty tokens.
        for (size_t from = 0; from < line.size();) {
            const auto space = line.find(' ', from);
            const auto stop = space == std::string::npos ? line.size() : space;
            if (stop > from)
                tokens.push_back(line.substr(from, stop - from));
            from = stop + 1;
        }
        // For example, "drv Control code=5 forced -> 0" gives six tokens: driver drv, operation
        // Control, arg code = 5, flag forced and result 0.
        const auto result = tokens.size() >= 4 ? ParseInt32(tokens.back()) : std::nullopt;
        // Reading stops at the first bad line, and the entries before it stay in read.entries
        // beside the error.
        if (!result || tokens[tokens.size() - 2] != "->") {
            read.error = "journal line " + std::to_string(lineNumber) + " does not parse";
            return read;
        }
        entry.driver = tokens[0];
        entry.operation = tokens[1];
        entry.result = *result;
        // The tokens between the operation and "->" are split at the first '=' into args, with a
        // later key overwriting an earlier one; tokens without '=' become flags.
        for (size_t i = 2; i + 2 < tokens.size(); ++i) {
            const auto equals = tokens[i].find('=');
            if (equals == std::string::npos)
                entry.flags.push_back(tokens[i]);
            else
                entry.args[tokens[i].substr(0, equals)] = tokens[i].substr(equals + 1);
        }
        read.entries.push_back(std::move(entry));
    }
    return read;
}

} // namespace boardsim
