// The configuration reader: normalisation of the raw text, key lookup and the Get
// operations, enumeration and the file size limit.

#include "app/params/config_reader.h"
#include "app/params/config_text.h"
#include "tests/app/params/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using params::ConfigReader;
using params::NormaliseConfigText;

// One normalisation row. name labels the instance in test output, raw is the file text, and
// normalised is the exact byte string expected, zero bytes included.
struct NormaliseCase {
    const char* name;
    std::string raw;
    std::string normalised;
};

// gtest prints a parameter through this, so a failing row shows its name instead of bytes full of
// control characters.
std::ostream& operator<<(std::ostream& out, const NormaliseCase& c) {
    return out << c.name;
}

class Normalise : public ::testing::TestWithParam<NormaliseCase> {};

// The size check holds the rule that normalisation only replaces bytes one for one, so positions
// in the normalised text match positions in the raw text.
TEST_P(Normalise, GivesTheExpectedBytes) {
    const NormaliseCase& c = GetParam();
    const std::string text = NormaliseConfigText(c.raw);
    EXPECT_EQ(text, c.normalised);
    EXPECT_EQ(text.size(), c.raw.size());
}

using namespace std::string_literals;

// Rows whose expectation holds a zero byte need the s suffix, since a plain literal would end at
// that byte. In ControlBytesAndCrBecomeBlanks, the tab, the '=' and the CR before the LF each
// become a blank, and the LF becomes the zero byte that ends the line: A, three blanks, zero. In
// OneBackslashContinues, the backslash and the LF both become blanks, so no line end is left and B
// joins the line.
INSTANTIATE_TEST_SUITE_P(
    Table, Normalise,
    ::testing::Values(
        NormaliseCase{"LowerCaseAndEquals", "frequency=25", "FREQUENCY 25"},
        NormaliseCase{"KeptCharacters", "A_z+-.09", "A_Z+-.09"},
        NormaliseCase{"QuotedTextKeepsCase", "Language = \"English\" //\n",
                      "LANGUAGE    English    \0"s},
        NormaliseCase{"ControlBytesAndCrBecomeBlanks", "A\t=\r\n", "A   \0"s},
        NormaliseCase{"ZeroByteOutsideQuotesIsBlank", "A\0B"s, "A B"},
        NormaliseCase{"HighBytesOutsideQuotesAreBlanks", "X\xC3\xA9Y", "X  Y"},
        NormaliseCase{"HighBytesInsideQuotesStay", "\"\xC3\xA9\"", " \xC3\xA9 "},
        NormaliseCase{"BracketsAndCommasAreBlanks", "(1,2)[3]", " 1 2  3 "},
        NormaliseCase{"OneBackslashContinues", "A = 1 \\\nB", "A   1   B"},
        NormaliseCase{"OneSlashContinues", "A = 1 /\nB", "A   1   B"},
        NormaliseCase{"TwoSlashesEndTheLine", "A = 1 //\nB", "A   1   \0B"s},
        NormaliseCase{"ThreeSlashesEndTheLine", "a/b/c\nd", "A B C\0D"s},
        NormaliseCase{"SlashCountRestartsOnEachLine", "a/\nb/\nc", "A  B  C"},
        NormaliseCase{"SlashInsideQuotesDoesNotCount", "X = \"a/b\"\nY", "X    a/b \0Y"s},
        NormaliseCase{"SlashInsideCommentDoesNotCount", "X = 1 ; a/b\nY", "X   1      \0Y"s},
        NormaliseCase{"SemicolonStartsComment", "A = 3 ; old 4", "A   3        "},
        NormaliseCase{"ColonStartsComment", "T = 10:20", "T   10   "},
        NormaliseCase{"SemicolonInsideQuotesStartsComment", "S = \"ab;cd\" x", "S    ab      "},
        NormaliseCase{"ColonInsideQuotesStays", "S = \"a:b\"", "S    a:b "},
        NormaliseCase{"QuoteStateEndsWithTheLine", "X = \"open\nY = b", "X    open\0Y   B"s},
        NormaliseCase{"CommentEndsWithTheLine", "A;x\nb", "A  \0B"s},
        // A carriage return that no line feed follows ends the line.
        NormaliseCase{"LoneCrEndsTheLine", "a=1\rb=2\r", "A 1\0B 2\0"s},
        NormaliseCase{"LoneCrEndsQuotesAndComments", "X = \"o\rY;c\rZ", "X    o\0Y  \0Z"s},
        NormaliseCase{"OneSlashContinuesOverALoneCr", "A = 1 \\\rB", "A   1   B"},
        NormaliseCase{"CrBeforeLfIsABlank", "a\r\nb", "A \0B"s},
        // A CR LF file converted once more: CR CR LF, or LF CR, is one line end.
        NormaliseCase{"CrCrLfIsOneLineEnd", "a\r\r\nb", "A  \0B"s},
        NormaliseCase{"LfCrIsOneLineEnd", "a\n\rb\n\r", "A\0 B\0 "s},
        NormaliseCase{"OneSlashContinuesOverCrCrLf", "A = 1 \\\r\r\nB", "A   1     B"},
        NormaliseCase{"OneSlashContinuesOverLfCr", "A = 1 \\\n\rB", "A   1    B"},
        NormaliseCase{"TwoLoneCrsAreTwoLineEnds", "a\r\rb", "A\0\0B"s}));

// Opens the reader on text held in memory, so the lookup tests need no files.
ConfigReader ReaderOf(std::string_view text) {
    ConfigReader reader;
    reader.OpenBytes(text);
    return reader;
}

// Each key form reaches its entry. Normalisation upper-cases frequency, and blanks are skipped on
// both sides: the text has Device Name while the key is DeviceName, and the key is sin quality
// with blanks around it while the text is SinQuality.
TEST(ConfigReader, FindsKeysWithoutRegardToCaseAndBlanks) {
    const auto reader = ReaderOf("frequency=25\r\nDevice Name = 7\r\nSinQuality = 1\r\n");
    double frequency = 0;
    EXPECT_EQ(reader.GetDouble("Frequency", frequency), 1);
    EXPECT_EQ(frequency, 25);
    int device = 0;
    EXPECT_EQ(reader.GetInt("DeviceName", device), 1);
    EXPECT_EQ(device, 7);
    int quality = 0;
    EXPECT_EQ(reader.GetInt("  sin quality  ", quality), 1);
    EXPECT_EQ(quality, 1);
}

TEST(ConfigReader, KeyMustEndAtAWordEnd) {
    // "Frequency" is not found in "FrequencyD", nor inside "XFrequency"
    const auto reader = ReaderOf("FrequencyD = 7\nXFrequency = 3\nFrequency = 5\n");
    double value = 0;
    EXPECT_EQ(reader.GetDouble("Frequency", value), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(reader.GetDouble("FrequencyD", value), 1);
    EXPECT_EQ(value, 7);
}

// Lookups take a key from any word of a line full of blanks, as before the runs
// of blanks were skipped: spaced keys, keys after long blank runs, and a key
// whose match fails deep inside a blank run and then succeeds further on.
TEST(ConfigReader, KeysAreFoundAcrossLongRunsOfBlanks) {
    const std::string blanks(20000, ' '); // six runs: under the file size limit
    // The first line is all comment. The second spells DEVX with blanks between its letters and
    // holds 5. The third splits DEVICE NAME across two long blank runs. A Device Name match that
    // starts at D E V on the second line fails inside the blank run before X, then succeeds on the
    // third line.
    ConfigReader reader = ReaderOf(";" + blanks + "\n" + blanks + "D E V" + blanks + "X 5\nDEV" +
                                   blanks + "ICE NAME" + blanks + "= 7\n");
    int value = 0;
    EXPECT_EQ(reader.GetInt("Device Name", value), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(reader.GetInt("DEVX", value), 1) << "blanks between key letters are ignored";
    EXPECT_EQ(value, 5);
    EXPECT_EQ(reader.GetInt("EVICENAME", value), 0) << "a match starts at a word";
}

TEST(ConfigReader, FirstMatchWinsAndCommentLinesAreSkipped) {
    // The semicolon turns the first line into blanks, so the first A left is the one holding 2,
    // and A = 3 is never read.
    const auto reader = ReaderOf("; A = 1\nA = 2\nA = 3\n");
    int value = 0;
    EXPECT_EQ(reader.GetInt("A", value), 1);
    EXPECT_EQ(value, 2);
}

// result is the expected return of GetDouble, 1 when a value is read and 0 when none is. value is
// what the variable must hold afterwards.
struct ValueCase {
    const char* text;
    int result;
    double value;
};

class GetDoubleOfLine : public ::testing::TestWithParam<ValueCase> {};

TEST_P(GetDoubleOfLine, ReadsTheValue) {
    const ValueCase& c = GetParam();
    const auto reader = ReaderOf(c.text);
    // The start value and the default are both -99, so every refused row expects -99, whether the
    // default was written or the variable was left alone.
    double value = -99;
    EXPECT_EQ(reader.GetDouble("Value", value, -99), c.result) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
}

// 2K reads as 2 times 1024. 0x10 reads as 16. In 10:20 the colon starts a comment, leaving 10.
// 1.2.3 and English are not numbers and give 0. In the last three rows, the zero byte ending the
// Value line stops the search for a value. A lone backslash removes that line end, so 5 is read,
// while // keeps it.
INSTANTIATE_TEST_SUITE_P(
    Table, GetDoubleOfLine,
    ::testing::Values(ValueCase{"Value = -1.5E-1", 1, -0.15}, ValueCase{"Value = 2K", 1, 2048},
                      ValueCase{"Value = 0x10", 1, 16}, ValueCase{"Value = 3 ; old 4", 1, 3},
                      ValueCase{"Value = 10:20", 1, 10}, ValueCase{"value=\"7\"", 1, 7},
                      ValueCase{"Value = 1.2.3", 0, -99}, ValueCase{"Value = ; 5", 0, -99},
                      ValueCase{"Value = English", 0, -99}, ValueCase{"Other = 5", 0, -99},
                      // an empty value is not a number, even when the next line holds one
                      ValueCase{"Value =\nOther = 5", 0, -99}, ValueCase{"Value = \\\n 5", 1, 5},
                      ValueCase{"Value = //\n 5", 0, -99}));

// A default of zero means no default, so the variable keeps 42 or 4.5. Any other default is
// written when the key is absent, though the return stays 0.
TEST(ConfigReader, DefaultsApplyOnlyWhenNotZero) {
    const auto reader = ReaderOf("Other = 1\n");
    int i = 42;
    EXPECT_EQ(reader.GetInt("Missing", i, 0), 0);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(reader.GetInt("Missing", i, 7), 0);
    EXPECT_EQ(i, 7);
    double d = 4.5;
    EXPECT_EQ(reader.GetDouble("Missing", d, 0.0), 0);
    EXPECT_EQ(d, 4.5);
    EXPECT_EQ(reader.GetDouble("Missing", d, 1.5), 0);
    EXPECT_EQ(d, 1.5);
}

TEST(ConfigReader, GetIntRoundsAndRefusesWhatIsNoInt) {
    // 2.5 rounds up to 3. 4294967297 is 2 to the 32 plus 1, beyond 32 bits, so it is refused and
    // value keeps 5. 0xFFFFFFFF fits in 32 bits and reads as -1.
    const auto reader = ReaderOf("A = 2.5\nB = 4294967297\nC = 0xFFFFFFFF\n");
    int value = 0;
    EXPECT_EQ(reader.GetInt("A", value), 1);
    EXPECT_EQ(value, 3);
    value = 5;
    EXPECT_EQ(reader.GetInt("B", value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(reader.GetInt("C", value), 1);
    EXPECT_EQ(value, -1);
}

TEST(ConfigReader, GetStringCopiesTheRestOfTheLine) {
    // Empty yields an empty string with result 1 rather than the X of the next line, because the
    // copy stops at its own line end. The quotes around Kord 77 become blanks, and trailing blanks
    // are trimmed.
    const auto reader =
        ReaderOf("Language = English\nName = \"Kord 77\"  //\nEmpty =\nNext = \"X\" ; note\n");
    std::string text;
    EXPECT_EQ(reader.GetString("Language", text, 150), 1);
    EXPECT_EQ(text, "ENGLISH"); // unquoted text reads as upper case
    EXPECT_EQ(reader.GetString("Name", text, 150), 1);
    EXPECT_EQ(text, "Kord 77"); // quotes keep the case; trailing blanks go
    EXPECT_EQ(reader.GetString("Name", text, 4), 1);
    EXPECT_EQ(text, "Kor"); // at most size - 1 bytes
    EXPECT_EQ(reader.GetString("Empty", text, 150), 1);
    EXPECT_EQ(text, ""); // not the next line's value
    EXPECT_EQ(reader.GetString("Next", text, 150), 1);
    EXPECT_EQ(text, "X"); // the comment is gone
}

TEST(ConfigReader, GetStringDefaultForAnAbsentKey) {
    // The default string is written only when one is passed, and the lookup returns 0 for the
    // absent key either way.
    const auto reader = ReaderOf("A = 1\n");
    std::string text = "unchanged";
    EXPECT_EQ(reader.GetString("Missing", text, 30), 0);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(reader.GetString("Missing", text, 30, "KORD77USB"), 0);
    EXPECT_EQ(text, "KORD77USB");
}

TEST(ConfigReader, GetDoubleListReadsAContinuedLine) {
    // List continues over a backslash and CR LF, giving four values, and a span of three caps the
    // count at 3. Short stops at its //, so the 3 4 on the next line is never read. Broken stops
    // at x and returns the 2 values before it.
    const auto reader = ReaderOf("List = 50.0 75.0 \\\r\n       100.0 150.0 //\r\n"
                                 "Short = 1 2 //\r\n 3 4\r\n"
                                 "Broken = 1 2 x 4\r\n");
    std::array<double, 8> values{};
    EXPECT_EQ(reader.GetDoubleList("List", values), 4);
    EXPECT_EQ(values[0], 50.0);
    EXPECT_EQ(values[3], 150.0);
    EXPECT_EQ(reader.GetDoubleList("List", std::span(values).first(3)), 3);
    EXPECT_EQ(reader.GetDoubleList("Short", values), 2);  // "//" ends the line
    EXPECT_EQ(reader.GetDoubleList("Broken", values), 2); // stops at the first failure
    EXPECT_EQ(reader.GetDoubleList("Missing", values), 0);
}

// The list the program writes over two lines, in a file whose CR LF line ends were
// converted once more, keeps all its values.
TEST(ConfigReader, AContinuedListSurvivesConvertedLineEnds) {
    // Each converted ending, CR CR LF and LF CR, must count as a single line end. Only then does
    // the backslash still join 600.0 to the list, so five values come back.
    for (const std::string end : {"\r\r\n", "\n\r"}) {
        const auto reader =
            ReaderOf("RezistCount = 5" + end + "RezistList = 50.0 75.0 100.0 150.0 \\" + end +
                     "             600.0 //" + end);
        std::array<double, 8> values{};
        EXPECT_EQ(reader.GetDoubleList("RezistList", values), 5);
        EXPECT_EQ(values[4], 600.0);
    }
}

// A reader that was never opened returns -1 from every Get, writes neither results nor defaults,
// and has no lines to enumerate.
TEST(ConfigReader, WithoutDataEveryGetReturnsMinusOne) {
    ConfigReader reader;
    EXPECT_FALSE(reader.HasData());
    std::string text = "kept";
    int i = 3;
    double d = 2.5;
    std::array<double, 2> values{};
    EXPECT_EQ(reader.GetString("A", text, 10, "default"), -1);
    EXPECT_EQ(reader.GetInt("A", i, 9), -1);
    EXPECT_EQ(reader.GetDouble("A", d, 9), -1);
    EXPECT_EQ(reader.GetDoubleList("A", values), -1);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(reader.NextLine());
}

TEST(ConfigReader, NextLineEnumeratesLinesWithContent) {
    // Of the six raw lines only two have content: the empty line, the comment-only line and the
    // blank line are skipped. The backslash joins b = 2 and c into one normalised line: B, three
    // blanks, 2, four blanks, C.
    auto reader = ReaderOf("A = 1\n\n; only a comment\n  \nb = 2 \\\n c\n");
    std::vector<std::string> lines;
    while (const auto line = reader.NextLine()) {
        lines.emplace_back(*line);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "A   1");
    EXPECT_EQ(lines[1], "B   2    C");
    // RewindLines restarts the enumeration at the first line with content.
    reader.RewindLines();
    EXPECT_EQ(reader.NextLine().value_or(""), "A   1");
}

TEST(ConfigReader, CloseDropsTheText) {
    // After Close, the reader behaves like one that was never opened, and lookups return -1.
    auto reader = ReaderOf("A = 1\n");
    ASSERT_TRUE(reader.HasData());
    reader.Close();
    int value = 0;
    EXPECT_EQ(reader.GetInt("A", value), -1);
}

// Each test gets its own TempFolder, so the files one test writes are kept apart from the others.
class ConfigReaderFile : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(ConfigReaderFile, ReadsAFile) {
    const std::string path = folder.File("generator.cfg");
    // The file is written as the program writes it, with a CR LF line end and a trailing // after
    // the value.
    WriteBytes(path, "Amplitude = 5.000000 //\r\n");
    ConfigReader reader(path);
    double amplitude = 0;
    EXPECT_EQ(reader.GetDouble("Amplitude", amplitude), 1);
    EXPECT_EQ(amplitude, 5.0);
}

TEST_F(ConfigReaderFile, MissingEmptyOrFolderGivesNoData) {
    ConfigReader reader;
    // Open fails for a missing path, an empty file and a folder.
    EXPECT_FALSE(reader.Open(folder.File("missing.cfg")));
    WriteBytes(folder.File("empty.cfg"), "");
    EXPECT_FALSE(reader.Open(folder.File("empty.cfg")));
    EXPECT_FALSE(reader.Open(folder.Path()));
}

TEST_F(ConfigReaderFile, FilesOfTheLimitOrLargerAreIgnored) {
    const std::string head = "Amplitude = 5\r\n";
    // Builds a file of exactly size bytes: the Amplitude line followed by spaces, which add no
    // keys.
    const auto fileOfSize = [&](std::size_t size) {
        std::string bytes = head;
        bytes.resize(size, ' ');
        return bytes;
    };
    const std::string path = folder.File("generator.cfg");
    ConfigReader reader;
    WriteBytes(path, fileOfSize(ConfigReader::MaxFileSize - 1));
    EXPECT_TRUE(reader.Open(path));
    // A failed Open leaves the reader without data. The text from the previous successful Open is
    // gone, so the lookup returns -1.
    WriteBytes(path, fileOfSize(ConfigReader::MaxFileSize));
    EXPECT_FALSE(reader.Open(path));
    double amplitude = 1;
    EXPECT_EQ(reader.GetDouble("Amplitude", amplitude), -1);
    WriteBytes(path, fileOfSize(ConfigReader::MaxFileSize * 4));
    EXPECT_FALSE(reader.Open(path));

    // the same limit for text already in memory
    EXPECT_TRUE(reader.OpenBytes(fileOfSize(ConfigReader::MaxFileSize - 1)));
    EXPECT_FALSE(reader.OpenBytes(fileOfSize(ConfigReader::MaxFileSize)));
}

} // namespace
