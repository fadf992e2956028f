// Which reader a file name chooses, which raw bytes look like text, and what the
// open dialog offers.

#include "app/files/data_file_kind.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(DataFileKind, TheExtensionChoosesTheReader) {
    const std::vector<std::pair<const char*, DataFileKind>> cases = {
        {"/data/samples.dat", DataFileKind::Raw},
        {"samples.DAT", DataFileKind::Raw},
        {"/data/no-extension", DataFileKind::Raw},
        {"/data/.wav", DataFileKind::Raw}, // a hidden file named "wav"
        {"/data.wav/samples", DataFileKind::Raw},
        {"/data/scope.csv", DataFileKind::Text},
        {"/data/scope.TXT", DataFileKind::Text},
        {"/data/tone.wav", DataFileKind::Sound},
        {"/data/tone.Flac", DataFileKind::Sound},
        {"/data/tone.aiff", DataFileKind::Sound},
        {"/data/tone.aif", DataFileKind::Sound},
        {"/data/tone.ogg", DataFileKind::Sound},
        {"/data/tone.raw", DataFileKind::Raw}, // headerless: the raw reader's
    };
    for (const auto& [path, kind] : cases) {
        EXPECT_EQ(KindOfPath(path), kind) << path;
    }
}

TEST(DataFileKind, TheDialogOffersEverySupportedFileFirstThenEachKind) {
    const std::string filter =
        DataFileFilter("All supported files", "Sound files", "CSV and text files");
    // The first group, the one the dialog opens with, lists every kind: a folder of
    // sound and CSV files does not look empty.
    const std::string first = filter.substr(0, filter.find(";;"));
    EXPECT_TRUE(first.starts_with("All supported files (*.dat ")) << first;
    for (const char* pattern :
         {"*.dat", "*.wav", "*.flac", "*.aiff", "*.aif", "*.ogg", "*.au", "*.csv", "*.txt"}) {
        EXPECT_NE(first.find(pattern), std::string::npos) << pattern;
    }
    EXPECT_NE(filter.find(";;Dat(*.dat);;Sound files ("), std::string::npos) << filter;
    EXPECT_TRUE(filter.ends_with(";;CSV and text files (*.csv *.txt);;All files (*)")) << filter;
    for (const char* pattern : {"*.wav", "*.flac", "*.aiff", "*.aif", "*.ogg", "*.au"}) {
        EXPECT_NE(filter.find(pattern), std::string::npos) << pattern;
    }
    EXPECT_EQ(filter.find("*.raw"), std::string::npos);
    const auto& extensions = SoundExtensions();
    EXPECT_TRUE(std::is_sorted(extensions.begin(), extensions.end()));
    EXPECT_EQ(std::adjacent_find(extensions.begin(), extensions.end()), extensions.end());
}

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(DataFileKind, TextIsPrintableCharactersAndLineEnds) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"time,volts\r\n0,1.5\r\n", true},
        {"1\t2\n", true},
        {"Напряжение, В\n1,5\n", true}, // UTF-8 letters are printable
        {"µs;V\n", true},
        {"", false},
        {std::string("1,2\n\0\0", 6), false}, // a zero byte
        {"1,2\x1b[0m\n", false},              // an escape
        {"\xFF\x3F\xFF\x3F", false},          // two samples 0x3FFF
        {"abc\xD0", false},                   // a UTF-8 letter cut short
        {"\xC0\xAF", false},                  // an overlong form
        {"\xED\xA0\x80", false},              // a surrogate
        {"\xC2\x85", false},                  // a C1 control character
        {"\xF4\x90\x80\x80", false},          // beyond U+10FFFF
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(LooksLikeText(Bytes(text)), expected) << text;
    }
}

} // namespace
