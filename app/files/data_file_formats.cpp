/*
 * Maps each data file format to one record in kFormats and loads files through those records.
 * FormatOfPath picks a record by the lower-case extension of a name, and FormatOfKind picks one by
 * kind. LoadDataFile reads with the chosen record's read function, which fills a LoadedDataFile
 * either with raw bytes (ReadRaw) or with the result of ImportDataFile (ReadSound, ReadCsv). When
 * a record has contentMatch and the bytes match it, the policy's askReadAs decides whether to read
 * the file again as contentKind; without askReadAs, a note says the file was read as named.
 * DataFileFilter builds the open dialog's filter from the same records, so their order sets the
 * order of the groups.
 */
#include "app/files/data_file_formats.h"

#include "app/files/data_file_texts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

std::string Text(const TextLookup& texts, int id) {
    return texts ? texts(id) : std::string();
}

// When the policy gives a name, that name replaces the path both in choosing the format and in
// messages, but the path is still what gets read.
std::string Named(const std::string& path, const DataLoadPolicy& policy) {
    return policy.name.empty() ? path : policy.name;
}

// The extension of the path's file name in lower case; empty for none (a name that
// only starts with a dot has none).
std::string LowerExtension(std::string_view path) {
    // Only '/' separates folders here. Example: "logs/Run.CSV" gives the name "Run.CSV", its last
    // dot at 3, and the result "csv". "a.b/c" gives the name "c" and no extension, so dots in
    // folder names never count.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    std::string lower(name.substr(dot + 1));
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

const std::vector<std::string>& RawExtensions() {
    static const std::vector<std::string> extensions{"dat"};
    return extensions;
}

const std::vector<std::string>& TextExtensions() {
    static const std::vector<std::string> extensions{"csv", "txt"};
    return extensions;
}

// Reads the whole file into loaded.raw. Both failures give the same CannotRead message, and only
// problem tells them apart.
void ReadRaw(const std::string& path, const DataLoadPolicy& policy, LoadedDataFile& loaded) {
    loaded.raw = ReadDataFile(path);
    switch (loaded.raw.status) {
    case DataFileStatus::Read:
        return;
    case DataFileStatus::NoMemory:
        loaded.problem = ImportProblem::NoMemory;
        break;
    case DataFileStatus::CannotOpen:
        loaded.problem = ImportProblem::CannotRead;
        break;
    }
    loaded.error = FillText(Text(policy.texts, data_file_text::CannotRead), {Named(path, policy)});
}

// Copies the import's problem and error up, so LoadedDataFile::Read and error reflect the import.
// choice is the 1-based channel or column.
void Import(const std::string& path, const DataLoadPolicy& policy, DataFileKind kind, int choice,
            LoadedDataFile& loaded) {
    loaded.imported =
        ImportDataFile(path, kind, choice, policy.rule, policy.texts, policy.name, policy.commas);
    loaded.problem = loaded.imported.problem;
    loaded.error = loaded.imported.error;
}

void ReadSound(const std::string& path, const DataLoadPolicy& policy, LoadedDataFile& loaded) {
    Import(path, policy, DataFileKind::Sound, policy.channel, loaded);
}

void ReadCsv(const std::string& path, const DataLoadPolicy& policy, LoadedDataFile& loaded) {
    Import(path, policy, DataFileKind::Text, policy.column, loaded);
}

// clang-format off
const DataFileFormat kFormats[] = {
    {.kind = DataFileKind::Raw, .catalogType = "RAW",
     .dialogName = "Dat", .extensions = RawExtensions, .takesOtherExtensions = true,
     .contentMatch = LooksLikeText, .contentKind = DataFileKind::Text,
     .contentQuestion = data_file_text::LooksLikeText, .contentNote = data_file_text::LoadedAsRaw,
     .read = ReadRaw},
    {.kind = DataFileKind::Sound, .catalogType = "SOUND",
     .dialogText = data_file_text::SoundFiles, .extensions = SoundExtensions,
     .choiceCaption = data_file_text::Channel, .read = ReadSound},
    {.kind = DataFileKind::Text, .catalogType = "CSV",
     .dialogText = data_file_text::TextFiles, .extensions = TextExtensions,
     .choiceCaption = data_file_text::Column, .read = ReadCsv},
};
// clang-format on

LoadedDataFile ReadAs(const DataFileFormat& format, const std::string& path,
                      const DataLoadPolicy& policy) {
    // Each call starts from a fresh result, so the second ReadAs in LoadDataFile drops whatever
    // the first one read. kind comes from the record, not from the path.
    LoadedDataFile loaded;
    loaded.kind = format.kind;
    format.read(path, policy, loaded);
    return loaded;
}

} // namespace

std::span<const DataFileFormat> DataFileFormats() {
    return kFormats;
}

const DataFileFormat& FormatOfPath(std::string_view path) {
    // Returns the first record that lists the extension, otherwise the last record with
    // takesOtherExtensions, otherwise kFormats[0]. Example: "Run.CSV" skips Raw (only "dat") but
    // keeps it as the fallback, then matches Text on "csv" if the Sound list lacks "csv". "notes"
    // has no extension, so nothing matches and Raw is returned.
    const std::string extension = LowerExtension(path);
    const DataFileFormat* other = &kFormats[0];
    for (const DataFileFormat& format : kFormats) {
        const std::vector<std::string>& extensions = format.extensions();
        if (!extension.empty() &&
            std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
            return format;
        }
        if (format.takesOtherExtensions) {
            other = &format;
        }
    }
    return *other;
}

const DataFileFormat& FormatOfKind(DataFileKind kind) {
    for (const DataFileFormat& format : kFormats) {
        if (format.kind == kind) {
            return format;
        }
    }
    return kFormats[0];
}

DataFileKind KindOfPath(std::string_view path) {
    return FormatOfPath(path).kind;
}

std::string DataFileFilter(const TextLookup& texts) {
    // Builds the filter as one group holding every pattern of every record, then one group per
    // record, then all files. Example with the sound patterns left out: "Supported (*.dat *.csv
    // *.txt);;Dat(*.dat);;CSV and text files (*.csv *.txt);;All files (*)".
    std::string supported;
    std::string groups;
    for (const DataFileFormat& format : kFormats) {
        std::string patterns;
        for (const std::string& extension : format.extensions()) {
            patterns += (patterns.empty() ? "*." : " *.") + extension;
        }
        supported += (supported.empty() ? "" : " ") + patterns;
        // A looked-up name gets a trailing space before the parenthesis, but a fixed dialogName is
        // joined to it directly, as in "Dat(*.dat)".
        const std::string name = format.dialogText != 0 ? Text(texts, format.dialogText) + " "
                                                        : std::string(format.dialogName);
        groups += ";;" + name + "(" + patterns + ")";
    }
    return Text(texts, data_file_text::SupportedFiles) + " (" + supported + ")" + groups +
           ";;All files (*)";
}

std::string DataFileFilter(std::string_view supportedName, std::string_view soundName,
                           std::string_view textName) {
    // Maps the three group texts to the given names, and any other text number comes back empty.
    return DataFileFilter([&](int id) {
        switch (id) {
        case data_file_text::SupportedFiles:
            return std::string(supportedName);
        case data_file_text::SoundFiles:
            return std::string(soundName);
        case data_file_text::TextFiles:
            return std::string(textName);
        default:
            return std::string();
        }
    });
}

FileSampleLayout LoadedDataFile::Layout(const FileSampleLayout& settings) const {
    // An imported block is always signed 16-bit words, so only the settings' nullBits carries
    // over.
    return kind == DataFileKind::Raw ? settings : DataBlockLayout(settings.nullBits);
}

LoadedDataFile LoadDataFile(const std::string& path, const DataLoadPolicy& policy) {
    // The format follows named but the bytes come from path, so remote control can choose the
    // format by the client's name while reading the file it opened.
    const std::string named = Named(path, policy);
    const DataFileFormat& format =
        policy.readAs ? FormatOfKind(*policy.readAs) : FormatOfPath(named);
    LoadedDataFile loaded = ReadAs(format, path, policy);
    // Goes on only after a successful read whose record has contentMatch and whose first
    // raw.fileBytes bytes match it. In kFormats only Raw has contentMatch, so sound and CSV loads
    // return here.
    if (!loaded.Read() || format.contentMatch == nullptr ||
        !format.contentMatch({loaded.raw.bytes.data(), loaded.raw.fileBytes})) {
        return loaded;
    }
    if (policy.askReadAs) {
        const std::string fileName = std::filesystem::path(named).filename().string();
        if (policy.askReadAs(FillText(Text(policy.texts, format.contentQuestion), {fileName}))) {
            // Reads the file again from scratch as the content's kind, dropping the raw bytes read
            // first.
            return ReadAs(FormatOfKind(format.contentKind), path, policy);
        }
        return loaded;
    }
    loaded.readDespiteContent = true;
    loaded.notes.push_back(FillText(Text(policy.texts, format.contentNote), {named}));
    return loaded;
}
