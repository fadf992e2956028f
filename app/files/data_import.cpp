/*
 * Turns a sound or CSV file into samples, then into a board data block. ImportDataFile first
 * checks that the path names a regular file. Then either ImportText reads the whole file under a
 * size limit and parses one column with ParseCsv, or ImportSound reads one channel with
 * ReadSoundFile. Either one fills an ImportedData with the file's choice count, the samples (volts
 * for text, 16-bit words for sound), and a problem with its message. MakeDataBlock first runs
 * DataBlockProblem, then sets the model's amplitude or sample clock from the data, and writes
 * every sample as a little-endian 16-bit word, the layout that DataBlockLayout describes.
 */
#include "app/files/data_import.h"

#include "app/files/csv_numbers.h"
#include "app/files/data_file_texts.h"
#include "app/files/sound_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

constexpr double kCodeScale = 8192; // 2^13: half the 14-bit code range
// The signed 14-bit codes a sample may take before VoltsWord shifts them up.
constexpr long kLowestCode = -8192;
constexpr long kHighestCode = 8191;

std::string Text(const TextLookup& texts, int id) {
    return texts ? texts(id) : std::string();
}

std::string Number(int64_t value) {
    return std::to_string(value);
}

// The whole text file, or nothing with `error` set.
// `named` is the file as messages name it.
std::optional<std::string> ReadText(const std::string& path, const std::string& named,
                                    const TextLookup& texts, std::string& error) {
    std::error_code code;
    // The error_code overload reports a missing or unreadable file through code instead of
    // throwing.
    const auto size = std::filesystem::file_size(path, code);
    if (code) {
        error = FillText(Text(texts, data_file_text::CannotRead), {named});
        return std::nullopt;
    }
    // The message gives the limit in whole MiB: kMaxTextFileBytes shifted right by 20.
    if (size > kMaxTextFileBytes) {
        error = FillText(Text(texts, data_file_text::TooLarge),
                         {named, Number(static_cast<int64_t>(kMaxTextFileBytes >> 20))});
        return std::nullopt;
    }
    // At most the size checked: a file that grows meanwhile is read up to it. A read
    // error sets the stream's state (read() keeps the exception of the buffer).
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        error = FillText(Text(texts, data_file_text::CannotRead), {named});
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        error = FillText(Text(texts, data_file_text::CannotRead), {named});
        return std::nullopt;
    }
    // A file that shrank after file_size gives a short read, which sets eof and fail but not bad.
    // gcount trims the zero padding, so only bytes actually read are parsed.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

void ImportSound(const std::string& path, const std::string& named, int choice, ChoiceRule rule,
                 const TextLookup& texts, ImportedData& data) {
    SoundRead sound = ReadSoundFile(path, choice);
    // Under FirstWhenMissing, a missing channel is read again as channel 1, provided the file has
    // any channel; the chosen value then reported is 1.
    if (sound.noSuchChannel && rule == ChoiceRule::FirstWhenMissing && sound.channels >= 1) {
        choice = 1;
        sound = ReadSoundFile(path, choice);
    }
    // Set before any failure, so the caller can offer the channels the file has.
    data.choices = sound.channels;
    if (!sound.error.empty()) {
        data.problem = ImportProblem::Corrupt;
        data.error = FillText(Text(texts, data_file_text::SoundUnreadable), {named, sound.error});
        return;
    }
    if (sound.noSuchChannel) {
        data.problem = ImportProblem::NoSuchChoice;
        // Example: a two-channel file asked for channel 3 under Strict gives NoSuchChoice naming 2
        // and 3.
        data.error = FillText(Text(texts, data_file_text::NoSuchChannel),
                              {Number(sound.channels), Number(choice)});
        return;
    }
    data.chosen = choice;
    data.sampleRate = sound.sampleRate;
    data.fileSamples = sound.fileFrames;
    data.limited = sound.limited;
    data.words = std::move(sound.words);
}

void ImportText(const std::string& path, const std::string& named, int choice, ChoiceRule rule,
                const TextLookup& texts, CommaReading commas, ImportedData& data) {
    const std::optional<std::string> text = ReadText(path, named, texts, data.error);
    if (!text) {
        data.problem = ImportProblem::CannotRead;
        return;
    }
    CsvRead csv = ParseCsv(*text, choice, static_cast<std::size_t>(kMaxDataSamples), commas);
    // The same fallback as for sound: under FirstWhenMissing, a column beyond the file's count is
    // parsed again as column 1.
    if (csv.columns < choice && csv.columns >= 1 && rule == ChoiceRule::FirstWhenMissing) {
        choice = 1;
        csv = ParseCsv(*text, choice, static_cast<std::size_t>(kMaxDataSamples), commas);
    }
    data.choices = csv.columns;
    data.names = std::move(csv.names);
    data.commaAmbiguous = csv.commaAmbiguous;
    // A separator other than the comma means commas were read as decimal commas. Together with
    // commaAmbiguous, this picks MakeDataBlock's note.
    data.commaDecimal = csv.separator != ',';
    switch (csv.problem) {
    case CsvProblem::None:
        break;
    case CsvProblem::Utf16:
        data.problem = ImportProblem::Corrupt;
        data.error = FillText(Text(texts, data_file_text::Utf16Text), {named});
        return;
    case CsvProblem::NotANumber:
        data.problem = ImportProblem::Corrupt;
        // The line and column, never the field: a message may reach a remote client,
        // who must not read the file through it.
        data.error =
            FillText(Text(texts, data_file_text::NotANumber), {Number(csv.line), Number(choice)});
        return;
    case CsvProblem::NoColumn:
        data.problem = csv.columns < choice ? ImportProblem::NoSuchChoice : ImportProblem::Corrupt;
        data.error = csv.columns < choice ? FillText(Text(texts, data_file_text::NoSuchColumn),
                                                     {Number(csv.columns), Number(choice)})
                                          : FillText(Text(texts, data_file_text::NoColumnInLine),
                                                     {Number(csv.line), Number(choice)});
        return;
    }
    data.chosen = choice;
    data.fileSamples = csv.rows;
    data.volts = std::move(csv.values);
}

void PutWord(std::vector<uint8_t>& bytes, int16_t word) {
    // The unsigned cast keeps the two's complement bits, written low byte first: -4 becomes
    // 0xFFFC, stored as FC FF.
    const auto u = static_cast<uint16_t>(word);
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
}

} // namespace

int64_t ImportedData::Samples() const {
    return static_cast<int64_t>(kind == DataFileKind::Text ? volts.size() : words.size());
}

double ImportedData::Peak() const {
    // The largest absolute value, or 0 when there are no values. A NaN compares false in std::max
    // and leaves the peak unchanged.
    double peak = 0;
    for (const double v : volts) {
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

ImportedData ImportDataFile(const std::string& path, DataFileKind kind, int choice, ChoiceRule rule,
                            const TextLookup& texts, const std::string& shown,
                            CommaReading commas) {
    const std::string& named = shown.empty() ? path : shown;
    ImportedData data;
    data.kind = kind;
    // Channels and columns count from 1, so 0 or a negative choice reads the first.
    choice = std::max(choice, 1);
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        data.problem = ImportProblem::CannotRead;
        data.error = FillText(Text(texts, data_file_text::CannotRead), {named});
        return data;
    }
    if (kind == DataFileKind::Text) {
        ImportText(path, named, choice, rule, texts, commas, data);
    } else {
        // Any kind other than Text, Raw included, is imported as a sound file and recorded as
        // Sound.
        data.kind = DataFileKind::Sound;
        ImportSound(path, named, choice, rule, texts, data);
    }
    // A successful read of fewer than two samples still fails, with TooFew.
    if (data.Read() && data.Samples() < 2) {
        data.problem = ImportProblem::TooFew;
        data.error = Text(texts, data_file_text::TooFewSamples);
    }
    return data;
}

int16_t VoltsWord(double volts, double span) {
    // Example: with a span of 10 V, 5 V gives code 4096 and word 16384; 10 V gives 8192, clamped
    // to 8191, and word 32764; -10 V gives word -32768. A non-finite value or a span of 0 or less
    // gives 0. The inner clamp keeps lround within long's range, and the factor 4 leaves the
    // word's two lowest bits zero.
    const double code = std::isfinite(volts) && span > 0 ? volts / span * kCodeScale : 0.0;
    return static_cast<int16_t>(
        std::clamp(std::lround(std::clamp(code, -1e9, 1e9)), kLowestCode, kHighestCode) * 4);
}

std::string DataBlockProblem(ParameterModel& model, const ImportedData& data,
                             const TextLookup& texts) {
    if (!data.Read()) {
        return data.error;
    }
    if (data.kind == DataFileKind::Text) {
        const double peak = data.Peak();
        const double maximum = model.Limits().amplitudeMax;
        // Written as a negated <= so that a NaN peak or maximum also fails.
        if (!(peak <= maximum)) {
            const std::string volt = Text(texts, text_id::Volt);
            return FillText(Text(texts, data_file_text::PeakBeyondOutput),
                            {model.Format(peak, volt), model.Format(maximum, volt)});
        }
    }
    return {};
}

DataBlock MakeDataBlock(ParameterModel& model, const ImportedData& data, const TextLookup& texts) {
    DataBlock block;
    block.error = DataBlockProblem(model, data, texts);
    if (!block.error.empty()) {
        return block;
    }
    const std::string hertz = Text(texts, text_id::Hertz);
    const std::string volt = Text(texts, text_id::Volt);
    if (data.kind == DataFileKind::Text) {
        const double peak = data.Peak();
        // The amplitude chooses the stage; the numbers are coded for its range.
        model.SetFileAmplitude(peak);
        model.ShowOutputRange(peak); // the stage also when the amplitude was the peak already
        // Computed after the two calls above, so the gain is that of the stage they chose.
        const double span =
            model.Scale().Gain(model.Params().fileAttenuator) * model.Limits().amplitudeMax;
        block.bytes.reserve(data.volts.size() * 2);
        for (const double v : data.volts) {
            PutWord(block.bytes, VoltsWord(v, span));
        }
        block.description = FillText(Text(texts, data_file_text::TextVolts),
                                     {Number(data.Samples()), model.Format(peak, volt)});
    } else {
        const BoardValues& board = model.Board();
        // The board's clocks as its driver tells them: limits that make no range
        // (none told, or the lowest above the highest) limit nothing.
        double clock = data.sampleRate;
        // Example: minClock 1000, maxClock 48000 and a 96000 Hz file give a clock of 48000 and a
        // BeyondBoard note naming both rates.
        if (board.maxClock > 0 && board.minClock <= board.maxClock) {
            clock = std::max(board.minClock, std::min(clock, board.maxClock));
        }
        if (clock != data.sampleRate) {
            block.notes.push_back(
                FillText(Text(texts, data_file_text::BeyondBoard),
                         {model.Format(data.sampleRate, hertz), model.Format(clock, hertz)}));
        }
        model.SetSampleClock(clock);
        block.bytes.reserve(data.words.size() * 2);
        for (const int16_t word : data.words) {
            PutWord(block.bytes, word);
        }
        // Describes the clock the model holds after SetSampleClock, with the realised clock beside
        // it.
        block.description =
            FillText(Text(texts, data_file_text::SoundClock),
                     {model.Format(model.Params().sampleClock, hertz),
                      FormatRealised(model.Params().realisedSampleClock, hertz, texts)});
        if (data.limited > 0) {
            block.notes.push_back(
                FillText(Text(texts, data_file_text::SamplesLimited), {Number(data.limited)}));
        }
    }
    // A fileSamples larger than the samples kept means the file had samples that were not loaded.
    if (data.fileSamples > data.Samples()) {
        block.notes.push_back(FillText(Text(texts, data_file_text::SamplesCut),
                                       {Number(data.Samples()), Number(data.fileSamples)}));
    }
    if (data.Samples() % 2 != 0) {
        // The board plays blocks of an even size.
        block.notes.push_back(
            FillText(Text(texts, data_file_text::OddSamples), {Number(data.Samples())}));
    }
    if (data.commaAmbiguous) {
        block.notes.push_back(Text(texts, data.commaDecimal ? data_file_text::CommasDecimal
                                                            : data_file_text::CommasSeparate));
    }
    return block;
}

FileSampleLayout DataBlockLayout(bool nullBits) {
    // Imported blocks are always signed 16-bit words; only nullBits comes from the file settings.
    FileSampleLayout layout;
    layout.data16 = true;
    layout.nonSigned = false;
    layout.nullBits = nullBits;
    return layout;
}
