#pragma once
// What kind of data file a path names, and whether raw bytes look like text.
//
// The kind follows the file name's extension (any case):
//   - *.csv and *.txt are text: numbers in volts, read by csv_numbers.h;
//   - every extension of a format that libsndfile reads (wav, flac, aiff, aif, ogg,
//     au, caf, w64, ...) is a sound file, read by sound_file.h; libsndfile's
//     headerless "raw" format is not among them;
//   - anything else (*.dat and files without an extension) is a raw data file of
//     headerless samples, read as it always was (raw_data_file.h).
// The formats' records (data_file_formats.h) say so; KindOfPath and DataFileFilter
// are made from them there.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class DataFileKind {
    Raw,   // headerless 16-bit or 8-bit samples
    Sound, // a sound file libsndfile reads
    Text,  // CSV or plain text: numbers in volts
};

DataFileKind KindOfPath(std::string_view path);

// The extensions of the sound formats libsndfile reads (lower case, without the
// dot, sorted, no duplicates), with the common aliases "aif" and "ogg".
const std::vector<std::string>& SoundExtensions();

// Whether raw bytes look like text: at least one byte, and every byte a printable
// ASCII character, a tab, a line end (CR, LF) or part of a well-formed UTF-8
// character that is not a control character. Raw 16-bit samples almost always hold
// a zero byte or a byte that cannot begin or continue UTF-8.
bool LooksLikeText(std::span<const uint8_t> bytes);

// The open-file dialog's filter in Qt's form: every file the program reads by its
// extension first (the default, so a folder of sound and CSV files does not look
// empty), then raw data files, sound files, CSV and text files, and all files.
// `supportedName`, `soundName` and `textName` are the current language's names of
// the groups.
std::string DataFileFilter(std::string_view supportedName, std::string_view soundName,
                           std::string_view textName);
