// Data: uploads of codes and samples (DATA:DAC, DATA[:ARBitrary]) and the files of
// the remote data folder (MMEMory:LOAD:DATA, CATalog?, DOWNload, DELete).

#include "app/files/data_file_formats.h"
#include "app/files/data_file_texts.h"
#include "app/params/format_value.h"
#include "app/remote/arbitrary_store.h"
#include "app/remote/bindings/binding.h"
#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/errors.h"
#include "app/remote/scpi/large_block.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace remote {

namespace {

namespace error = scpi::error;
using scpi::CommandId;

// The largest float sample of an upload maps to this left-justified word.
constexpr double kFullWord = 32764;

// The type of a catalog entry: a folder, or the format its name makes it.
std::string CatalogType(const CatalogEntry& entry) {
    return entry.folder ? "FOLD" : std::string(FormatOfPath(entry.name).catalogType);
}

void Upload(RemoteInstrument& r, const std::vector<int16_t>& words, scpi::Reply& reply) {
    const int32_t memory = r.Context().board.Information().memory;
    if (words.size() < 2) {
        reply.Error(error::IllegalParameterValue, "at least two samples");
        return;
    }
    if (memory > 0 && words.size() > static_cast<std::size_t>(memory)) {
        reply.Error(error::TooMuchData,
                    "more samples than the board memory holds (" + std::to_string(memory) + ")");
        return;
    }
    // Little-endian bytes, as a data file holds them.
    std::vector<uint8_t> bytes;
    if constexpr (std::endian::native == std::endian::little) {
        const auto* first = reinterpret_cast<const uint8_t*>(words.data());
        bytes.reserve(words.size() * 2);
        scpi::AdviseLargeBlock(bytes.data(), bytes.capacity());
        bytes.assign(first, first + words.size() * 2);
    } else {
        bytes.resize(words.size() * 2);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto u = static_cast<uint16_t>(words[i]);
            bytes[2 * i] = static_cast<uint8_t>(u & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>(u >> 8);
        }
    }
    // The words are signed 16-bit samples, as a .dat of 16-bit signed data.
    FileSampleLayout layout;
    layout.nullBits = r.Context().settings.nullBits;
    r.Panel().SetFileData(std::move(bytes), layout);
}

// Keeps an upload under its name in the waveform memory (-225 beyond its limits).
void Keep(RemoteInstrument& r, const std::string& name, Waveform waveform, scpi::Reply& reply) {
    const std::size_t count = std::visit([](const auto& v) { return v.size(); }, waveform);
    if (count < 2) {
        reply.Error(error::IllegalParameterValue, "at least two samples");
    } else if (!r.Arbitraries().Keep(name, std::move(waveform))) {
        reply.Error(error::OutOfMemory, "the waveform memory keeps at most " +
                                            std::to_string(kMaxWaveforms) + " waveforms and " +
                                            std::to_string(kMaxSamples) + " samples in all");
    }
}

// DATA:DAC [<name>,] <codes>: kept under the name, else played at once.
void UploadCodes(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    if (command.Has(0)) {
        Keep(r, command.TextAt(0), command.CodesAt(1), reply);
    } else {
        Upload(r, command.CodesAt(1), reply);
    }
}

void KeepCodes(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    Keep(r, command.TextAt(0), command.CodesAt(1), reply);
}

// Samples of -1 to 1 as words: a sample of 1 plays the amplitude (the data's peak),
// within the whole range of the attenuator stage it selects.
std::vector<int16_t> WordsOfSamples(RemoteInstrument& r, const std::vector<float>& samples) {
    const double span = r.Model().DataSpan();
    const double peak = r.Model().Params().amplitude;
    const double scale = span > 0 ? std::clamp(peak / span, 0.0, 1.0) * kFullWord : kFullWord;
    std::vector<int16_t> words;
    words.reserve(samples.size());
    for (const float sample : samples) {
        // Left-justified, the two synchronisation bits clear.
        words.push_back(static_cast<int16_t>(
            static_cast<int32_t>(std::lround(static_cast<double>(sample) * scale)) & ~3));
    }
    return words;
}

// DATA[:ARBitrary] [<name>,] <samples>: kept under the name, else played at once.
void UploadSamples(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    if (command.Has(0)) {
        Keep(r, command.TextAt(0), command.SamplesAt(1), reply);
    } else {
        Upload(r, WordsOfSamples(r, command.SamplesAt(1)), reply);
    }
}

// FUNCtion:ARBitrary <name>: plays the kept waveform as an upload plays (samples at
// the amplitude that stands now).
void SelectArbitrary(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    const std::string& name = command.TextAt(0);
    const Waveform* waveform = r.Arbitraries().Find(name);
    if (waveform == nullptr) {
        reply.Error(error::IllegalParameterValue,
                    "no waveform " + name + " in the waveform memory");
        return;
    }
    if (const auto* codes = std::get_if<std::vector<int16_t>>(waveform)) {
        Upload(r, *codes, reply);
    } else {
        Upload(r, WordsOfSamples(r, std::get<std::vector<float>>(*waveform)), reply);
    }
    if (reply.Errors().empty()) {
        r.SelectedArbitrary() = name;
    }
}
void QuerySelected(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.String(r.SelectedArbitrary());
}

void ClearVolatile(RemoteInstrument& r, const scpi::Command&, scpi::Reply&) {
    r.Arbitraries().Clear();
}
void CatalogVolatile(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    const std::vector<std::string> names = r.Arbitraries().Names();
    if (names.empty()) {
        reply.String("");
    }
    for (const std::string& name : names) {
        reply.String(name);
    }
}
void FreeVolatile(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Integer(static_cast<int64_t>(r.Arbitraries().Free()));
}

// FUNCtion:ARBitrary:ADVance: the board steps through its memory at the sample clock.
void SetAdvance(RemoteInstrument&, const scpi::Command& command, scpi::Reply& reply) {
    if (command.ChoiceAt(0) == 0) {
        reply.Error(error::SettingsConflict,
                    "the board steps through the data at its sample clock, not by triggers");
    }
}
void QueryAdvance(RemoteInstrument&, const scpi::Command&, scpi::Reply& reply) {
    reply.Option(1);
}

// FUNCtion:ARBitrary:FILTer: NORMal is the output filter, STEP and OFF play without.
void SetArbitraryFilter(RemoteInstrument& r, const scpi::Command& command, scpi::Reply&) {
    r.Panel().SetFilter(command.ChoiceAt(0) == 0);
}
void QueryArbitraryFilter(RemoteInstrument& r, const scpi::Command&, scpi::Reply& reply) {
    reply.Option(r.Model().Params().filter ? 0 : 2);
}

// MMEMory:LOAD:DATA: the file loaded as File / Load loads it, with the file settings
// as they stand (FileChannel, FileColumn, the layout of a raw file) and no window.
void LoadData(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    const std::string& name = command.TextAt(0);
    OpenedFile file;
    if (const FileOutcome opened = r.Files().Open(name, file); !opened.Ok()) {
        reply.Error(opened.code, opened.reason);
        return;
    }
    const params::Settings& settings = r.Context().settings;
    const TextLookup& texts = r.Context().texts;
    DataLoadPolicy policy;
    policy.texts = texts;
    policy.rule = ChoiceRule::Strict;
    policy.channel = settings.fileChannel;
    policy.column = settings.fileColumn;
    // The format by the name the client gave; the file read is the one opened.
    policy.name = name;
    LoadedDataFile loaded = LoadDataFile(file.Path(), policy);
    switch (loaded.problem) {
    case ImportProblem::None:
        break;
    case ImportProblem::CannotRead:
    case ImportProblem::NoMemory:
        reply.Error(error::Execution, loaded.error);
        return;
    case ImportProblem::Corrupt:
    case ImportProblem::TooFew:
        reply.Error(error::DataCorruptOrStale, loaded.error);
        return;
    case ImportProblem::NoSuchChoice:
        reply.Error(error::SettingsConflict, loaded.error);
        return;
    }
    if (loaded.kind == DataFileKind::Raw) {
        // A raw file that looks like text is loaded as samples, and said so.
        for (const std::string& note : loaded.notes) {
            reply.Error(error::DeviceSpecific, note);
        }
        r.Panel().SetFileData(std::move(loaded.raw.bytes), loaded.Layout(FileLayoutOf(settings)));
        return;
    }
    const ImportedData& data = loaded.imported;
    if (const std::string problem = DataBlockProblem(r.Model(), data, texts); !problem.empty()) {
        reply.Error(error::DataOutOfRange, problem);
        return;
    }
    // The file type first: the sample clock or the amplitude is set for it.
    r.Panel().ChooseSignalType(signal_type::File);
    const DataBlock block = MakeDataBlock(r.Model(), data, texts);
    if (!block.error.empty()) {
        // Checked above; a block that still fails replaces nothing.
        reply.Error(error::DataOutOfRange, block.error);
        return;
    }
    for (const std::string& note : block.notes) {
        reply.Error(error::DataOutOfRange, note);
    }
    r.Panel().SetFileData(block.bytes, loaded.Layout(FileLayoutOf(settings)));
}

// MMEMory:CATalog?, :DOWNload:FNAMe, :DOWNload:DATA, :DELete.
void FileCommand(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    FileOutcome outcome;
    switch (command.id) {
    case CommandId::FileCatalog: {
        Catalog catalog;
        outcome = r.Files().List(catalog);
        if (!outcome.Ok()) {
            break;
        }
        reply.Integer(catalog.usedBytes);
        reply.Integer(catalog.freeBytes);
        for (const CatalogEntry& entry : catalog.entries) {
            reply.String(entry.name + "," + CatalogType(entry) + "," + std::to_string(entry.bytes));
        }
        if (catalog.cut) {
            reply.Error(error::DeviceSpecific, "only the first " +
                                                   std::to_string(RemoteFiles::kMaxCatalogEntries) +
                                                   " entries are listed");
        }
        break;
    }
    case CommandId::FileDownloadName: {
        // Checked now, so that a bad name is said where it was given.
        const std::string& name = command.TextAt(0);
        outcome = r.Files().CheckStoreName(name);
        r.DownloadName() = outcome.Ok() ? name : std::string();
        break;
    }
    case CommandId::FileDownloadData:
        if (r.DownloadName().empty()) {
            outcome = {error::FileNameError, "no file name: MMEMory:DOWNload:FNAMe first"};
        } else {
            outcome = r.Files().Store(r.DownloadName(), command.TextAt(0));
        }
        break;
    case CommandId::FileDelete:
        outcome = r.Files().Delete(command.TextAt(0));
        break;
    default:
        break;
    }
    if (!outcome.Ok()) {
        reply.Error(outcome.code, outcome.reason);
    }
}

// clang-format off
constexpr Binding kRows[] = {
    {.id = CommandId::DataDac, .set = UploadCodes},
    {.id = CommandId::DataArbitrary, .set = UploadSamples},
    {.id = CommandId::DataArbitraryDac, .set = KeepCodes},
    {.id = CommandId::FunctionArbitrary, .set = SelectArbitrary, .query = QuerySelected,
     .showsEntry = true},
    {.id = CommandId::FunctionUser, .set = SelectArbitrary, .query = QuerySelected,
     .showsEntry = true},
    {.id = CommandId::VolatileClear, .set = ClearVolatile},
    {.id = CommandId::VolatileCatalog, .query = CatalogVolatile},
    {.id = CommandId::VolatileFree, .query = FreeVolatile},
    {.id = CommandId::ArbitraryAdvance, .set = SetAdvance, .query = QueryAdvance},
    {.id = CommandId::ArbitraryFilter, .set = SetArbitraryFilter, .query = QueryArbitraryFilter},
    {.id = CommandId::LoadData, .set = LoadData},
    {.id = CommandId::FileCatalog, .query = FileCommand},
    {.id = CommandId::FileDownloadName, .set = FileCommand},
    {.id = CommandId::FileDownloadData, .set = FileCommand},
    {.id = CommandId::FileDelete, .set = FileCommand},
};
// clang-format on

} // namespace

std::span<const Binding> DataBindings() {
    return kRows;
}

} // namespace remote
