// The list of data file formats, walked: every format's file loads through
// LoadDataFile as the window loads it and as remote control loads it, every extension
// names its own format, and a raw file that looks like text is asked about in the
// window and reported by remote control.

#include "app/files/data_file_formats.h"
#include "app/files/data_file_texts.h"
#include "resources/strings/text_table.h"
#include "tests/app/files/sound_maker.h"
#include "tests/app/params/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

enum class Side { Window, Remote };

class DataFileFormatsTest : public ::testing::Test {
protected:
    DataFileFormatsTest() {
        english_.Load(TextTable::kEnglish);
        texts_ = [this](int id) { return english_.Text(id); };
    }

    // The window's policy answers every question with `answer` and records it; remote
    // control's names the file by `name` (the name the client gave) and asks nothing.
    DataLoadPolicy Policy(Side side, const std::string& name, bool answer = false) {
        DataLoadPolicy policy;
        policy.texts = texts_;
        policy.channel = 1;
        policy.column = 1;
        if (side == Side::Window) {
            policy.rule = ChoiceRule::FirstWhenMissing;
            policy.askReadAs = [this, answer](const std::string& question) {
                questions_.push_back(question);
                return answer;
            };
        } else {
            policy.rule = ChoiceRule::Strict;
            policy.name = name;
        }
        return policy;
    }

    // Loads `path` on `side`; remote control gets it by the name `name`, read from an
    // opened file that has no extension of its own, so that only the name can choose
    // the format.
    LoadedDataFile Load(Side side, const std::string& path, const std::string& name,
                        bool answer = false) {
        if (side == Side::Window) {
            return LoadDataFile(path, Policy(side, name, answer));
        }
        const std::string opened = folder_.File("opened");
        std::filesystem::copy_file(path, opened, std::filesystem::copy_options::overwrite_existing);
        return LoadDataFile(opened, Policy(side, name));
    }

    std::string Text(int id) { return english_.Text(id); }

    TempFolder folder_;
    TextTable english_;
    TextLookup texts_;
    std::vector<std::string> questions_;
};

// One small valid file of `format`, and what reading it must give.
struct Sample {
    std::string name;
    std::string raw;            // Raw: the bytes
    std::vector<int16_t> words; // Sound: the words
    double sampleRate = 0;      // Sound
    std::vector<double> volts;  // Text: the numbers
};

Sample WriteSample(const DataFileFormat& format, TempFolder& folder) {
    Sample sample;
    switch (format.kind) {
    case DataFileKind::Raw:
        // Zero bytes: raw samples that do not look like text.
        sample.name = "samples.dat";
        sample.raw = std::string("\x00\x10\xFC\xFF\x04\x00\x00\x80", 8);
        WriteBytes(folder.File(sample.name), sample.raw);
        break;
    case DataFileKind::Sound: {
        sample.name = "tone.wav";
        const std::vector<int16_t> shorts = {0, 16384, -32768, 32767, -3};
        EXPECT_TRUE(soundtest::WriteShorts(folder.File(sample.name),
                                           SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, shorts));
        for (const int16_t s : shorts) {
            sample.words.push_back(soundtest::ExpectedWord(s));
        }
        sample.sampleRate = 48000;
        break;
    }
    case DataFileKind::Text:
        sample.name = "scope.csv";
        WriteBytes(folder.File(sample.name), "volts\n0.5\n-1.25\n2\n");
        sample.volts = {0.5, -1.25, 2};
        break;
    }
    return sample;
}

TEST_F(DataFileFormatsTest, EveryFormatLoadsItsFileInTheWindowAndOverRemoteControl) {
    FileSampleLayout settings;
    settings.data16 = false;
    settings.nonSigned = true;
    settings.nullBits = true;
    for (const DataFileFormat& format : DataFileFormats()) {
        const Sample sample = WriteSample(format, folder_);
        ASSERT_EQ(&FormatOfPath(sample.name), &format) << sample.name;
        for (const Side side : {Side::Window, Side::Remote}) {
            SCOPED_TRACE(sample.name + (side == Side::Window ? " in the window" : " remotely"));
            questions_.clear();
            const LoadedDataFile loaded = Load(side, folder_.File(sample.name), sample.name);
            ASSERT_TRUE(loaded.Read()) << loaded.error;
            EXPECT_EQ(loaded.kind, format.kind);
            EXPECT_TRUE(loaded.error.empty());
            EXPECT_TRUE(questions_.empty());
            EXPECT_FALSE(loaded.readDespiteContent);
            EXPECT_TRUE(loaded.notes.empty());
            const FileSampleLayout layout = loaded.Layout(settings);
            switch (format.kind) {
            case DataFileKind::Raw:
                EXPECT_EQ(std::string(loaded.raw.bytes.begin(), loaded.raw.bytes.end()),
                          sample.raw);
                EXPECT_EQ(loaded.raw.fileBytes, sample.raw.size());
                // The file settings say how raw bytes are read.
                EXPECT_FALSE(layout.data16);
                EXPECT_TRUE(layout.nonSigned);
                break;
            case DataFileKind::Sound:
                EXPECT_EQ(loaded.imported.words, sample.words);
                EXPECT_EQ(loaded.imported.sampleRate, sample.sampleRate);
                EXPECT_EQ(loaded.imported.kind, DataFileKind::Sound);
                break;
            case DataFileKind::Text:
                EXPECT_EQ(loaded.imported.volts, sample.volts);
                EXPECT_EQ(loaded.imported.kind, DataFileKind::Text);
                break;
            }
            if (format.kind != DataFileKind::Raw) {
                // An imported block is signed 16-bit words; the sync bits as set.
                EXPECT_TRUE(layout.data16);
                EXPECT_FALSE(layout.nonSigned);
                EXPECT_TRUE(layout.nullBits);
            }
        }
    }
}

TEST_F(DataFileFormatsTest, AMissingFileOfEveryFormatIsNotReadAndSaysWhich) {
    for (const DataFileFormat& format : DataFileFormats()) {
        const std::string name = "missing." + format.extensions().front();
        for (const Side side : {Side::Window, Side::Remote}) {
            SCOPED_TRACE(name);
            const LoadedDataFile loaded = LoadDataFile(folder_.File(name), Policy(side, name));
            EXPECT_EQ(loaded.problem, ImportProblem::CannotRead);
            EXPECT_FALSE(loaded.Read());
            EXPECT_NE(loaded.error.find(name), std::string::npos) << loaded.error;
            EXPECT_TRUE(questions_.empty());
        }
    }
}

TEST_F(DataFileFormatsTest, AChannelOrColumnBeyondTheFileIsTheFirstInTheWindowAnErrorRemotely) {
    WriteBytes(folder_.File("two.csv"), "a;b\n1;2\n3;4\n");
    ASSERT_TRUE(soundtest::WriteShorts(folder_.File("stereo.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                       8000, 2, {400, -400, 800, -800}));
    for (const std::string name : {"two.csv", "stereo.wav"}) {
        SCOPED_TRACE(name);
        DataLoadPolicy window = Policy(Side::Window, name);
        window.channel = window.column = 3;
        const LoadedDataFile first = LoadDataFile(folder_.File(name), window);
        ASSERT_TRUE(first.Read()) << first.error;
        EXPECT_EQ(first.imported.chosen, 1);
        EXPECT_EQ(first.imported.choices, 2);

        DataLoadPolicy remote = Policy(Side::Remote, name);
        remote.channel = remote.column = 3;
        const LoadedDataFile refused = LoadDataFile(folder_.File(name), remote);
        EXPECT_EQ(refused.problem, ImportProblem::NoSuchChoice);
        EXPECT_FALSE(refused.error.empty());
    }
}

TEST_F(DataFileFormatsTest, ATextLikeRawFileIsAskedAboutInTheWindowAndReportedRemotely) {
    const std::string text = "1.5\n-2.25\n"; // an even count: raw reads whole samples
    WriteBytes(folder_.File("numbers.dat"), text);
    const std::string question =
        FillText(Text(data_file_text::LooksLikeText), {std::string("numbers.dat")});

    // Yes: the numbers, as a CSV file gives them.
    const LoadedDataFile yes =
        Load(Side::Window, folder_.File("numbers.dat"), "numbers.dat", /*answer=*/true);
    ASSERT_TRUE(yes.Read()) << yes.error;
    EXPECT_EQ(yes.kind, DataFileKind::Text);
    EXPECT_EQ(yes.imported.volts, (std::vector<double>{1.5, -2.25}));
    EXPECT_EQ(questions_, std::vector<std::string>{question});
    EXPECT_FALSE(yes.readDespiteContent);

    // No: the bytes as samples.
    questions_.clear();
    const LoadedDataFile no =
        Load(Side::Window, folder_.File("numbers.dat"), "numbers.dat", /*answer=*/false);
    ASSERT_TRUE(no.Read());
    EXPECT_EQ(no.kind, DataFileKind::Raw);
    EXPECT_EQ(std::string(no.raw.bytes.begin(), no.raw.bytes.end()), text);
    EXPECT_EQ(questions_.size(), 1u);
    EXPECT_TRUE(no.notes.empty());

    // Remote control asks no one: the bytes as samples, and a note of it.
    questions_.clear();
    const LoadedDataFile remote = Load(Side::Remote, folder_.File("numbers.dat"), "numbers.dat");
    ASSERT_TRUE(remote.Read());
    EXPECT_EQ(remote.kind, DataFileKind::Raw);
    EXPECT_EQ(std::string(remote.raw.bytes.begin(), remote.raw.bytes.end()), text);
    EXPECT_TRUE(remote.readDespiteContent);
    EXPECT_EQ(remote.notes, std::vector<std::string>{FillText(Text(data_file_text::LoadedAsRaw),
                                                              {std::string("numbers.dat")})});
    EXPECT_TRUE(questions_.empty());
}

TEST_F(DataFileFormatsTest, AFileReadAgainAsItsFormatIsNotAskedAgain) {
    // The window reads a raw file taken as CSV again for another column: as CSV.
    WriteBytes(folder_.File("numbers.dat"), "1;10\n2;20\n");
    DataLoadPolicy policy = Policy(Side::Window, "");
    policy.readAs = DataFileKind::Text;
    policy.column = 2;
    const LoadedDataFile loaded = LoadDataFile(folder_.File("numbers.dat"), policy);
    ASSERT_TRUE(loaded.Read()) << loaded.error;
    EXPECT_EQ(loaded.kind, DataFileKind::Text);
    EXPECT_EQ(loaded.imported.volts, (std::vector<double>{10, 20}));
    EXPECT_TRUE(questions_.empty());
}

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

TEST(DataFileFormats, EveryExtensionNamesItsOwnFormat) {
    const std::span<const DataFileFormat> formats = DataFileFormats();
    std::set<DataFileKind> kinds;
    int others = 0;
    for (const DataFileFormat& format : formats) {
        EXPECT_TRUE(kinds.insert(format.kind).second) << "two records of one kind";
        EXPECT_EQ(&FormatOfKind(format.kind), &format);
        EXPECT_FALSE(format.extensions().empty()) << format.catalogType;
        EXPECT_NE(format.read, nullptr) << format.catalogType;
        EXPECT_FALSE(format.catalogType.empty());
        others += format.takesOtherExtensions ? 1 : 0;
        for (const std::string& extension : format.extensions()) {
            for (const std::string& name : {"/data/f." + extension, "f." + Upper(extension)}) {
                EXPECT_EQ(&FormatOfPath(name), &format) << name;
                EXPECT_EQ(KindOfPath(name), format.kind) << name;
            }
        }
    }
    // Exactly one takes what no record names (and names without an extension).
    ASSERT_EQ(others, 1);
    const auto other = std::find_if(formats.begin(), formats.end(),
                                    [](const DataFileFormat& f) { return f.takesOtherExtensions; });
    EXPECT_EQ(&FormatOfPath("/data/f.unknown-extension"), &*other);
    EXPECT_EQ(&FormatOfPath("/data/noextension"), &*other);
}

} // namespace
