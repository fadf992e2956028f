#pragma once
// Reading a column of numbers from a CSV or plain text file.
//
// The file: lines ended by LF, CR LF or CR (a UTF-8 byte-order mark at the start is
// skipped; UTF-16 text is not read and says so). Blank lines and lines whose first
// non-blank character is '#' are not rows. The first row decides a tab or a
// semicolon separator (a tab if it holds one, else a semicolon); a first row with
// none of them and no comma makes a file of one column.
//
// Commas are decided from the first rows (up to kCommaRows of them): they separate
// columns, unless every row but a header is one number with a decimal comma ("1,5",
// "-0,75", "2"), in which case the file is one column of such numbers. When every
// such row is exactly two integer-looking fields ("1,5" on each row) both readings
// give numbers: the file is then ambiguous (commaAmbiguous); it is read as one column
// of decimal commas, or as columns when a column beyond the first is asked for, and
// the caller may ask for either reading (CommaReading).
//
// A field may be quoted ("1.5", a doubled quote inside stands for one quote), and is
// trimmed of blanks.
//
// A number: a decimal number with an optional sign and exponent ("-1.25", "+3e-3",
// ".5"). In a file whose separator is not the comma, one comma in a field without a
// point is a decimal comma ("1,25"). Infinities and "nan" are not numbers.
//
// Rows: the first row is a header when its field in the chosen column is not a
// number; its fields then name the columns. Every later row must hold a number in
// the chosen column; the first one that does not ends the reading with its line
// number (1 = the first line of the file).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Files larger than this are not read as text: no data block comes from one.
inline constexpr std::size_t kMaxTextFileBytes = 64u << 20;
// Header names kept: as many columns as can be chosen (the rest are counted only).
inline constexpr std::size_t kMaxColumnNames = 65535;

// Rows that decide what the commas of a file are.
inline constexpr int kCommaRows = 100;

enum class CsvProblem {
    None,
    NotANumber, // `line` holds `field` where a number belongs
    NoColumn,   // `line` has fewer fields than the chosen column
    Utf16,      // the text is UTF-16, which is not read
};

// How the commas of a file without tabs or semicolons are read.
enum class CommaReading {
    Auto,      // decided from the first rows (see above)
    Decimal,   // one column of numbers with decimal commas
    Separator, // commas between columns
};

struct CsvRead {
    std::vector<double> values;     // the chosen column, at most maxValues numbers
    int64_t rows = 0;               // number rows of the file (read up to a problem)
    int columns = 0;                // fields of the first row; 0 for a file without rows
    std::vector<std::string> names; // the header's first kMaxColumnNames fields, or none
    char separator = 0;             // '\t', ';', ',' or 0 (one column)
    bool commaAmbiguous = false;    // the commas read either way (see above)

    CsvProblem problem = CsvProblem::None;
    int64_t line = 0;  // line of the problem
    std::string field; // the field that is not a number (at most 40 bytes of it)

    bool Cut() const { return rows > static_cast<int64_t>(values.size()); }
};

// The numbers of column `column` (1 = the first) of `text`, the first `maxValues` of
// them; the rows beyond are still checked and counted.
CsvRead ParseCsv(std::string_view text, int column, std::size_t maxValues,
                 CommaReading commas = CommaReading::Auto);

// Reads the number in `field` (trimmed, with a decimal comma when `decimalComma`).
// False when the field is not a number as described above.
bool ParseCsvNumber(std::string_view field, bool decimalComma, double& value);
