#pragma once
// Sound files and CSV files as data blocks: read (ImportDataFile), then made into
// the same 16-bit block a raw data file of signed 16-bit samples with clear
// synchronisation bits would be (MakeDataBlock), so that every consumer of the
// loaded data (preview, output, flash, the remote DATA commands) takes it as it
// takes such a raw file. The file settings must then say so: 16-bit data
// (`Data16` on), signed (`NonSigned` off); `NullBits` may stay as the operator set
// it, since the two low bits are clear either way (DataBlockLayout).
//
// Sound file: one channel becomes the block (sound_file.h tells how its range maps
// onto the codes); the file's sample rate becomes the file sample clock FrequencyD.
//
// CSV file: the numbers are volts at the output (at the load in force). The file
// type's amplitude is set to their peak, which makes the file attenuator stage the
// finest one whose range holds the peak (with the offset); each number v then
// becomes
//
//     code = clamp(round(v / span * 8192), -8192, 8191),  word = code * 4
//
// where span = amplitude maximum (the full scale at the load) x gain of that stage:
// the volts the board plays for the code 8192. So the board plays the numbers to
// within half a code step (the peak of a full-scale file to within one step); the
// offset of the extended parameters window is added as to any data file. A later
// change of the amplitude or the offset that moves the file to another stage plays
// the codes at that stage's range, as for every data file.

#include "app/files/csv_numbers.h"
#include "app/files/data_file_kind.h"
#include "app/params/convert_samples.h"
#include "app/params/format_value.h"
#include "app/params/parameter_model.h"

#include <cstdint>
#include <string>
#include <vector>

// When the wanted channel or column is beyond the file's: an error (remote
// control, which loads with the settings as they stand), or the first one (the
// window, where the operator sees the choice and can change it).
enum class ChoiceRule { Strict, FirstWhenMissing };

// Why a file gives no data.
enum class ImportProblem {
    None,
    CannotRead,   // missing, not a regular file, unreadable, too large for text
    Corrupt,      // libsndfile refused it, or a row is not a number or lacks the column
    NoSuchChoice, // the channel or column asked for is beyond the file's (Strict)
    TooFew,       // fewer than two samples
    NoMemory,     // a raw data file's buffer could not be made (LoadDataFile)
};

// A sound or CSV file as read, before it meets the program's amplitude.
struct ImportedData {
    DataFileKind kind = DataFileKind::Sound;
    ImportProblem problem = ImportProblem::None;
    std::string error;              // why the file cannot be loaded; empty when read
    std::vector<int16_t> words;     // sound: the block's words
    std::vector<double> volts;      // CSV: the numbers
    double sampleRate = 0;          // sound: frames per second
    int choices = 0;                // channels (sound) or columns (CSV) of the file
    std::vector<std::string> names; // CSV: the header's column names (may be empty)
    int chosen = 1;                 // the channel or column read (1 = the first)
    int64_t fileSamples = 0;        // samples of that channel or column in the file
    int64_t limited = 0;            // sound: samples limited to the full range
    bool commaAmbiguous = false;    // CSV: its commas read either way (csv_numbers.h)
    bool commaDecimal = false;      // CSV: they were read as decimal commas

    bool Read() const { return error.empty(); }
    int64_t Samples() const;
    // The largest magnitude of the CSV numbers.
    double Peak() const;
};

// Reads the sound (kind Sound) or CSV (kind Text) file at `path`, channel or column
// `choice`; the commas of a CSV file are read as `commas` says. The error texts come
// from `texts` (data_file_texts.h) and name the file `shown` (`path` when empty); they
// never quote the file's content.
ImportedData ImportDataFile(const std::string& path, DataFileKind kind, int choice, ChoiceRule rule,
                            const TextLookup& texts, const std::string& shown = {},
                            CommaReading commas = CommaReading::Auto);

// The word of `volts` for a range of `span` volts (see above).
int16_t VoltsWord(double volts, double span);

struct DataBlock {
    std::string error;              // why no block was made; empty when made
    std::vector<uint8_t> bytes;     // little-endian 16-bit words
    std::string description;        // what the file gave: its clock or its volts
    std::vector<std::string> notes; // what the operator should know (samples cut, ...)
};

// Sets what the file says in the model, whose type must be the file type: the
// sample clock of a sound file (a rate beyond the board's clock limits takes the
// nearer limit, with a note), the amplitude of a CSV file (a peak beyond the
// amplitude maximum is an error and changes nothing); then makes the block. Notes
// also tell how ambiguous commas were read and that the last of an odd number of
// samples is not played (the board plays blocks of an even size).
DataBlock MakeDataBlock(ParameterModel& model, const ImportedData& data, const TextLookup& texts);

// Why MakeDataBlock would refuse `data` (the file's error, or a CSV peak beyond the
// amplitude maximum, which is the same for every signal type); empty when it would
// make the block. Changes nothing.
std::string DataBlockProblem(ParameterModel& model, const ImportedData& data,
                             const TextLookup& texts);

// The file settings a sound or CSV block must be read with; `nullBits` as set.
FileSampleLayout DataBlockLayout(bool nullBits);
