// A column of numbers from CSV or text: the separators, the header, decimal commas,
// line ends, quotes and comments as spreadsheets and instruments write them; a row
// that is not a number, or lacks the column, stops the reading at its line.

#include "app/files/csv_numbers.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct GoodCase {
    const char* name;
    const char* text;
    int column;
    std::vector<double> values;
    int columns;
    std::vector<std::string> names;
};

class CsvGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(CsvGood, ReadsTheColumn) {
    const GoodCase& c = GetParam();
    const CsvRead read = ParseCsv(c.text, c.column, 1000);
    ASSERT_EQ(read.problem, CsvProblem::None) << "line " << read.line << " field " << read.field;
    EXPECT_EQ(read.values, c.values);
    EXPECT_EQ(read.rows, static_cast<int64_t>(c.values.size()));
    EXPECT_EQ(read.columns, c.columns);
    EXPECT_EQ(read.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvGood,
    ::testing::Values(
        GoodCase{"OneNumberPerRow", "1\n2.5\n-3\n", 1, {1, 2.5, -3}, 1, {}},
        GoodCase{"NoLastLineEnd", "0.5\n-0.5", 1, {0.5, -0.5}, 1, {}},
        GoodCase{"HeaderAndSecondColumn",
                 "time,volts\n0,1\n1e-3,-1\n",
                 2,
                 {1, -1},
                 2,
                 {"time", "volts"}},
        GoodCase{"FirstColumnOfTwo", "0,1\n1,-1\n", 1, {0, 1}, 2, {}},
        GoodCase{"SemicolonsAndDecimalCommas",
                 "t;U, V\n0;1,5\n1;-2,25\n",
                 2,
                 {1.5, -2.25},
                 2,
                 {"t", "U, V"}},
        GoodCase{"TabsAndDecimalCommas", "0\t0,125\r\n1\t-0,5\r\n", 2, {0.125, -0.5}, 2, {}},
        GoodCase{"OneColumnWithDecimalCommas", "Volts\n1,5\n-2,5\n", 1, {1.5, -2.5}, 1, {"Volts"}},
        GoodCase{"CarriageReturnsAlone", "1\r2\r3\r", 1, {1, 2, 3}, 1, {}},
        GoodCase{
            "ByteOrderMarkAndBlanks", "\xEF\xBB\xBF  v \n 1 \n\n  \n 2\n", 1, {1, 2}, 1, {"v"}},
        GoodCase{
            "CommentsAreNoRows", "# made by a scope\nv\n# unit: V\n4\n5\n", 1, {4, 5}, 1, {"v"}},
        GoodCase{"QuotedFields", "\"a\",\"b, c\"\n\"1.5\",\"-2\"\n", 2, {-2}, 2, {"a", "b, c"}},
        GoodCase{
            "SignsAndExponents", "+1\n-2E-3\n.5\n3.\n1e2\n", 1, {1, -0.002, 0.5, 3, 100}, 1, {}},
        GoodCase{"ShortRowsBeyondTheColumnAreFine",
                 "a;b;c\n1;2\n3;4;5\n",
                 2,
                 {2, 4},
                 3,
                 {"a", "b", "c"}}),
    [](const auto& c) { return std::string(c.param.name); });

struct BadCase {
    const char* name;
    const char* text;
    int column;
    CsvProblem problem;
    int64_t line;
    std::string field;
};

class CsvBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(CsvBad, StopsAtTheLineOfTheFault) {
    const BadCase& c = GetParam();
    const CsvRead read = ParseCsv(c.text, c.column, 1000);
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_EQ(read.line, c.line);
    EXPECT_EQ(read.field, c.field);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvBad,
    ::testing::Values(
        BadCase{"WordAfterTheHeader", "volts\n1\n2\nthree\n4\n", 1, CsvProblem::NotANumber, 4,
                "three"},
        BadCase{"LinesCountBlanksAndComments", "v\n\n1\n# note\nx\n", 1, CsvProblem::NotANumber, 5,
                "x"},
        BadCase{"UnitInTheField", "1\n2 V\n", 1, CsvProblem::NotANumber, 2, "2 V"},
        BadCase{"EmptyField", "a,b\n1,2\n3,\n", 2, CsvProblem::NotANumber, 3, ""},
        BadCase{"Infinity", "1\ninf\n", 1, CsvProblem::NotANumber, 2, "inf"},
        BadCase{"NotANumberWord", "1\nnan\n", 1, CsvProblem::NotANumber, 2, "nan"},
        BadCase{"TwoDecimalSeparators", "a;b\n1;1,5.2\n", 2, CsvProblem::NotANumber, 2, "1,5.2"},
        BadCase{"ColumnMissingInALine", "a;b\n1;2\n3\n", 2, CsvProblem::NoColumn, 3, ""},
        BadCase{"ColumnBeyondTheFile", "1;2\n3;4\n", 3, CsvProblem::NoColumn, 1, ""}),
    [](const auto& c) { return std::string(c.param.name); });

// The first row is a header only when its field is not a number: a second row of
// words is a fault.
INSTANTIATE_TEST_SUITE_P(Headers, CsvBad,
                         ::testing::Values(BadCase{"OnlyTheFirstRowMayBeAHeader",
                                                   "Volts\nUnit: V\n1\n", 1, CsvProblem::NotANumber,
                                                   2, "Unit: V"}),
                         [](const auto& c) { return std::string(c.param.name); });

// What the commas of a file without tabs or semicolons are, decided from its rows.
struct CommaCase {
    const char* name;
    const char* text;
    int column;
    CommaReading reading;
    std::vector<double> values;
    int columns;
    bool ambiguous;
};

class CsvCommas : public ::testing::TestWithParam<CommaCase> {};

TEST_P(CsvCommas, AreReadAsTheRowsOrTheCallerSay) {
    const CommaCase& c = GetParam();
    const CsvRead read = ParseCsv(c.text, c.column, 100, c.reading);
    ASSERT_EQ(read.problem, CsvProblem::None) << read.line << " " << read.field;
    EXPECT_EQ(read.values, c.values);
    EXPECT_EQ(read.columns, c.columns);
    EXPECT_EQ(read.commaAmbiguous, c.ambiguous);
}

constexpr const char* kDecimalPairs = "1,5\n-2,5\n0,25\n-0,75\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvCommas,
    ::testing::Values(
        // Every row two integer-looking fields: one column of decimal commas, said to
        // be ambiguous; the second column asked for reads them as separators.
        CommaCase{"DecimalCommasOfOneColumn",
                  kDecimalPairs,
                  1,
                  CommaReading::Auto,
                  {1.5, -2.5, 0.25, -0.75},
                  1,
                  true},
        CommaCase{"ASecondColumnMakesThemSeparators",
                  kDecimalPairs,
                  2,
                  CommaReading::Auto,
                  {5, 5, 25, 75},
                  2,
                  true},
        CommaCase{"SeparatorsWhenAsked",
                  kDecimalPairs,
                  1,
                  CommaReading::Separator,
                  {1, -2, 0, -0.0},
                  2,
                  true},
        CommaCase{"DecimalWhenAsked", "1,5,7\n", 1, CommaReading::Decimal, {}, 1, false},
        // Not ambiguous: a header names two columns, a row without a comma, a point,
        // a second comma.
        CommaCase{"AHeaderWithACommaNamesColumns",
                  "time,volts\n1,5\n2,5\n",
                  2,
                  CommaReading::Auto,
                  {5, 5},
                  2,
                  false},
        CommaCase{"AHeaderWithoutACommaIsOneColumn",
                  "volts\n1,5\n2\n",
                  1,
                  CommaReading::Auto,
                  {1.5, 2},
                  1,
                  false},
        CommaCase{"ARowWithoutACommaMakesThemDecimal",
                  "1,5\n2\n",
                  1,
                  CommaReading::Auto,
                  {1.5, 2},
                  1,
                  false},
        CommaCase{"PointsMakeThemSeparators",
                  "1.5,2.5\n3,4\n",
                  1,
                  CommaReading::Auto,
                  {1.5, 3},
                  2,
                  false},
        CommaCase{"TwoCommasMakeThemSeparators",
                  "1,2,3\n4,5,6\n",
                  3,
                  CommaReading::Auto,
                  {3, 6},
                  3,
                  false}),
    [](const auto& c) { return std::string(c.param.name); });

// UTF-16 text (with or without its byte-order mark) is not read, and says so.
TEST(CsvNumbers, Utf16TextIsRefusedAsSuch) {
    using namespace std::string_literals;
    for (const std::string& text : {"\xFF\xFE"
                                    "1\0\n\0"
                                    "2\0\n\0"s,
                                    "1\0\n\0"
                                    "2\0\n\0"s,
                                    "\xFE\xFF\0"
                                    "1\0\n"s}) {
        EXPECT_EQ(ParseCsv(text, 1, 100).problem, CsvProblem::Utf16);
    }
}

TEST(CsvNumbers, RowsBeyondTheLimitAreCheckedAndCountedButNotKept) {
    std::string text = "v\n";
    for (int i = 0; i < 50; ++i) {
        text += std::to_string(i) + "\n";
    }
    const CsvRead read = ParseCsv(text, 1, 20);
    ASSERT_EQ(read.problem, CsvProblem::None);
    EXPECT_EQ(read.values.size(), 20u);
    EXPECT_EQ(read.rows, 50);
    EXPECT_TRUE(read.Cut());

    const CsvRead bad = ParseCsv(text + "x\n", 1, 20);
    EXPECT_EQ(bad.problem, CsvProblem::NotANumber);
    EXPECT_EQ(bad.line, 52);
}

TEST(CsvNumbers, ALongBadFieldIsCutForTheMessage) {
    const std::string field(500, 'z');
    const CsvRead read = ParseCsv("1\n" + field + "\n", 1, 10);
    EXPECT_EQ(read.problem, CsvProblem::NotANumber);
    EXPECT_EQ(read.field, std::string(40, 'z'));
}

// Rows shaped to make a reader slow or big: quotes after blanks and a letter (each
// quote once made the reader look over the blanks again: hours for a large file),
// and a header of a million columns (once a string kept for each, several times).
TEST(CsvNumbers, HostileRowsAreReadInOnePassWithTheirNamesLimited) {
    std::string quotes = std::string(400000, ' ') + "a" + std::string(400000, '"') + "\n1\n2\n";
    const CsvRead quoted = ParseCsv(quotes, 1, 10);
    EXPECT_EQ(quoted.problem, CsvProblem::None);
    EXPECT_EQ(quoted.values, (std::vector<double>{1, 2}));

    std::string wide = "time";
    for (int i = 0; i < 1000000; ++i) {
        wide += ",v";
    }
    wide += "\n";
    for (int row = 0; row < 3; ++row) {
        wide += std::to_string(row) + std::string(1000000, ',') + "\n";
    }
    const CsvRead read = ParseCsv(wide, 1, 10);
    ASSERT_EQ(read.problem, CsvProblem::None);
    EXPECT_EQ(read.columns, 1000001);
    EXPECT_EQ(read.names.size(), kMaxColumnNames);
    EXPECT_EQ(read.names.front(), "time");
    EXPECT_EQ(read.values, (std::vector<double>{0, 1, 2}));
}

// Rows without quotes are read by a faster path than quoted ones: a file written
// both ways, with blanks around the fields, every separator and some short rows,
// must read alike, whichever column is chosen.
TEST(CsvNumbers, RowsReadAlikeWithAndWithoutQuotes) {
    std::mt19937 random(5);
    for (const char separator : {',', ';', '\t'}) {
        std::string plain;
        std::string quoted;
        for (int row = 0; row < 400; ++row) {
            const int fields = row % 37 == 5 ? 2 : 4; // a few short rows
            for (int f = 0; f < fields; ++f) {
                const std::string number =
                    std::to_string(static_cast<int>(random() % 20001) - 10000) + "." +
                    std::to_string(random() % 1000) + (f == 3 ? "e-2" : "");
                const std::string blank = random() % 3 == 0 ? " " : "";
                const std::string separatorText = f + 1 < fields ? std::string(1, separator) : "";
                plain += blank + number + blank + separatorText;
                quoted += blank + "\"" + number + "\"" + blank + separatorText;
            }
            plain += row % 2 == 0 ? "\n" : "\r\n";
            quoted += row % 2 == 0 ? "\n" : "\r\n";
        }
        for (const int column : {1, 2, 3, 4}) {
            const CsvRead a = ParseCsv(plain, column, 1000);
            const CsvRead b = ParseCsv(quoted, column, 1000);
            EXPECT_EQ(a.values, b.values) << "separator " << int{separator} << " column " << column;
            EXPECT_EQ(a.rows, b.rows);
            EXPECT_EQ(a.problem, b.problem);
            EXPECT_EQ(a.line, b.line);
            EXPECT_EQ(a.columns, b.columns);
            if (column <= 2) {
                EXPECT_EQ(a.problem, CsvProblem::None);
                EXPECT_EQ(a.rows, 400);
            } else {
                EXPECT_EQ(a.problem, CsvProblem::NoColumn); // the first short row
                EXPECT_EQ(a.line, 6);
            }
        }
    }
}

TEST(CsvNumbers, AFileWithoutRowsHasNoValues) {
    for (const char* text : {"", "\n\n", "# only a comment\n", "header only\n"}) {
        const CsvRead read = ParseCsv(text, 1, 10);
        EXPECT_EQ(read.problem, CsvProblem::None) << text;
        EXPECT_TRUE(read.values.empty()) << text;
    }
}

} // namespace
