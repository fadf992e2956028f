#pragma once
// Text numbers of the sound and CSV data files: the open dialog's groups, the file
// settings window's choice and description, the load's questions, notes and errors.
// Refer to them only by these names.

namespace data_file_text {
// The saved signals' "%1 is beyond this board: %2 applied instead", also said of a
// sound file's rate beyond the board's clocks.
inline constexpr int BeyondBoard = 240;
inline constexpr int SoundFiles = 268;       // open dialog: "Sound files"
inline constexpr int TextFiles = 269;        // open dialog: "CSV and text files"
inline constexpr int SupportedFiles = 325;   // open dialog: "All supported files"
inline constexpr int Channel = 270;          // the choice's caption for a sound file
inline constexpr int Column = 271;           // the choice's caption for a CSV file
inline constexpr int ChoiceHint = 272;       // hint of the channel / column choice
inline constexpr int SoundClock = 273;       // "Sample rate %1, played at %2"
inline constexpr int TextVolts = 274;        // "%1 values in volts, peak %2"
inline constexpr int LooksLikeText = 275;    // question: load a text-like raw file as CSV?
inline constexpr int SoundUnreadable = 276;  // "Cannot read the sound file \"%1\": %2"
inline constexpr int NotANumber = 277;       // "Line %1, column %2: a number was expected."
inline constexpr int NoColumnInLine = 278;   // "Line %1 has no column %2."
inline constexpr int TooFewSamples = 279;    // fewer than two samples
inline constexpr int PeakBeyondOutput = 280; // "The peak %1 is beyond the output's %2."
inline constexpr int SamplesCut = 281;       // "Only the first %1 of %2 samples were loaded."
inline constexpr int SamplesLimited = 282;   // "%1 samples beyond full scale were limited."
inline constexpr int NoSuchChannel = 283;    // "The file has %1 channels: channel %2 ..."
inline constexpr int NoSuchColumn = 284;     // "The file has %1 columns: column %2 ..."
inline constexpr int CannotRead = 285;       // "Cannot read \"%1\"."
inline constexpr int TooLarge = 286;         // "\"%1\" is larger than %2 MiB."
inline constexpr int LoadedAsRaw = 287;      // remote: a text-like raw file loaded as samples
inline constexpr int Utf16Text = 305;          // "\"%1\" is UTF-16 text, which is not read ..."
inline constexpr int OddSamples = 306;         // the last of %1 samples is not played
inline constexpr int CommasDecimal = 307;      // ambiguous commas read as decimal commas
inline constexpr int CommasSeparate = 308;     // ambiguous commas read between columns
inline constexpr int CommasCaption = 309;      // the file settings window's choice: "Commas"
inline constexpr int CommasDecimalItem = 310;  // its item: decimal commas, one column
inline constexpr int CommasSeparateItem = 311; // its item: between columns
} // namespace data_file_text
