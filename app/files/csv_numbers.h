#pragma once
// Reading a column of numbers from a CSV or plain text file.
//
// The file: lines ended by LF, CR LF or CR (a UTF-8 byte-order mark at the start is
// skipped). Blank lines and lines whose first non-blank character is '#' are not
// rows. The first row decides the separator: a tab if it holds one, else a
// semicolon, else a comma; a first row with none of them makes a file of one column.
// A field may be quoted ("1.5", a doubled quote inside stands for one quote), and is
// trimmed of blanks.
//
// A number: a decimal number with an optional sign and exponent ("-1.25", "+3e-3",
// ".5"). In a file whose separator is not the comma, one comma in a field without a
// point is a decimal comma ("1,25"); so a spreadsheet with decimal commas must write
// semicolons or tabs between its columns, as spreadsheets do. Infinities and "nan"
// are not numbers.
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

enum class CsvProblem {
    None,
    NotANumber, // `line` holds `field` where a number belongs
    NoColumn,   // `line` has fewer fields than the chosen column
};

struct CsvRead {
    std::vector<double> values;     // the chosen column, at most maxValues numbers
    int64_t rows = 0;               // number rows of the file (read up to a problem)
    int columns = 0;                // fields of the first row; 0 for a file without rows
    std::vector<std::string> names; // the header's first kMaxColumnNames fields, or none
    char separator = 0;             // '\t', ';', ',' or 0 (one column)

    CsvProblem problem = CsvProblem::None;
    int64_t line = 0;  // line of the problem
    std::string field; // the field that is not a number (at most 40 bytes of it)

    bool Cut() const { return rows > static_cast<int64_t>(values.size()); }
};

// The numbers of column `column` (1 = the first) of `text`, the first `maxValues` of
// them; the rows beyond are still checked and counted.
CsvRead ParseCsv(std::string_view text, int column, std::size_t maxValues);

// Reads the number in `field` (trimmed, with a decimal comma when `decimalComma`).
// False when the field is not a number as described above.
bool ParseCsvNumber(std::string_view field, bool decimalComma, double& value);
