#pragma once
// The data file formats the program reads, one record each in one list, and the one
// way to load a data file through it (LoadDataFile), for File / Load and for
// MMEMory:LOAD:DATA alike.
//
// A format is chosen by the file name's extension (any case): the first record whose
// extensions hold it, else the record that takes every other extension (raw data).
// A record may also name a format whose content the bytes it read may be (raw bytes
// that look like text may be CSV); the load policy says what happens then: the
// window asks the operator, remote control loads the file as its name says and
// reports it.
//
// Adding a format: a record in kFormats (data_file_formats.cpp) with its reader; a
// new DataFileKind if no existing reader fits. KindOfPath, the open dialog's filter
// and the catalog's types follow from the list.

#include "app/files/data_file_kind.h"
#include "app/files/data_import.h"
#include "app/files/raw_data_file.h"
#include "app/params/convert_samples.h"
#include "app/params/format_value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What differs between the window and remote control when they load a data file.
struct DataLoadPolicy {
    TextLookup texts;                         // the texts of errors, notes and questions
    ChoiceRule rule = ChoiceRule::Strict;     // a channel or column beyond the file's
    int channel = 1;                          // the channel of a sound file (1 = first)
    int column = 1;                           // the column of a CSV file (1 = first)
    CommaReading commas = CommaReading::Auto; // the commas of a CSV file
    // The name that chooses the format and names the file in messages; the path when
    // empty (remote control: the name the client gave, the file read is the one opened).
    std::string name;
    // Read as this format whatever the name says (a file read before, read again with
    // another channel, column or comma reading).
    std::optional<DataFileKind> readAs;
    // Bytes whose content may be another format's: asked with the question in the
    // operator's words; true reads the file as that format. Without it the file is
    // read as its name says and `notes` tell so.
    std::function<bool(const std::string& question)> askReadAs;
};

// What LoadDataFile read.
struct LoadedDataFile {
    DataFileKind kind = DataFileKind::Raw; // the format read (Text: a raw file read as CSV)
    ImportProblem problem = ImportProblem::None;
    std::string error;     // why nothing was read, in the operator's words; empty when read
    DataFile raw;          // Raw: the bytes (the file settings give their layout)
    ImportedData imported; // Sound, Text: the samples or numbers (MakeDataBlock)
    // The content looked like another format's, and the file was read as its name
    // says without asking; `notes` say so (remote control queues them with -300).
    bool readDespiteContent = false;
    std::vector<std::string> notes;

    bool Read() const { return problem == ImportProblem::None; }
    // The layout the loaded bytes are read with: the file settings' `settings` for a
    // raw file, the block's own (DataBlockLayout) for an imported one.
    FileSampleLayout Layout(const FileSampleLayout& settings) const;
};

// Reads the file at `path` as its format's record says, with `policy`.
LoadedDataFile LoadDataFile(const std::string& path, const DataLoadPolicy& policy);

// A data file format: one record of the list.
struct DataFileFormat {
    DataFileKind kind = DataFileKind::Raw;
    std::string_view catalogType = {}; // its type in MMEMory:CATalog? ("RAW", "SOUND", "CSV")
    // The open dialog's group: a text number of its name, or (0) the fixed name
    // `dialogName`, written before the patterns without a space as it always was.
    int dialogText = 0;
    std::string_view dialogName = {};
    // Its extensions: lower case, without the dot.
    const std::vector<std::string>& (*extensions)() = nullptr;
    bool takesOtherExtensions = false; // also every extension no record lists
    // The text number of the channel / column choice's caption; 0 for none.
    int choiceCaption = 0;
    // Content that may be another format's: whether the bytes its reader read into
    // LoadedDataFile::raw look like it.
    bool (*contentMatch)(std::span<const uint8_t> bytes) = nullptr;
    DataFileKind contentKind = DataFileKind::Raw; // the format they may be
    int contentQuestion = 0; // text asking whether to read it so ("%1": the file name)
    int contentNote = 0;     // text telling it was not ("%1": the name)
    // Reads the file at `path` into `loaded` (its problem and error when it cannot).
    void (*read)(const std::string& path, const DataLoadPolicy& policy,
                 LoadedDataFile& loaded) = nullptr;
};

// Every format, in the order of the open dialog's groups.
std::span<const DataFileFormat> DataFileFormats();
const DataFileFormat& FormatOfPath(std::string_view path);
const DataFileFormat& FormatOfKind(DataFileKind kind);

// The open-file dialog's filter (data_file_kind.h) with the group names of `texts`.
std::string DataFileFilter(const TextLookup& texts);
