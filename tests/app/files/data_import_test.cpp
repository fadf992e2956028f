// Sound and CSV files made into data blocks for the parameter model of an opened
// board: a CSV file's numbers become codes at the range that holds their peak (the
// amplitude is set to it), so that the codes times the range's volts per code give
// the numbers back; a sound file's rate becomes the file sample clock (limited to
// the board's clocks, with a note); every refusal says why in the operator's words.

#include "app/files/data_file_texts.h"
#include "app/files/data_import.h"
#include "app/files/sound_file.h"
#include "resources/strings/text_table.h"
#include "tests/app/files/sound_maker.h"
#include "tests/app/params/param_model_fakes.h"
#include "tests/app/params/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

class DataImport : public ::testing::Test {
protected:
    DataImport() {
        // The lookup captures this and reads english_ on each call, so the table must be loaded
        // before any text is asked for.
        english_.Load(TextTable::kEnglish);
        texts_ = [this](int id) { return english_.Text(id); };
        // The model is built in the body rather than in the initialiser list because texts_ only
        // gets its lambda on the line above.
        model_ = std::make_unique<ParameterModel>(view_, texts_);
        // 16 V without load into 50 ohms: 8 V full scale; stages x1, x0.1, x0.01.
        BoardValues board;
        board.maxVoltage = 16;
        board.codeBits = 14;
        board.gains = {1, 0.1, 0.01};
        board.memory = 1 << 20;
        // Each test starts from this board with the file signal type selected. A test that reopens
        // the board must select the type again, as ClockLimitsThatMakeNoRangeLimitNothing does.
        model_->OpenBoard(board, nullptr);
        model_->SelectType(signal_type::File);
    }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder_.File(name);
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete when the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    ImportedData Import(const std::string& path, DataFileKind kind, int choice,
                        ChoiceRule rule = ChoiceRule::Strict) {
        // The default Strict rule refuses a column or channel that does not exist.
        // FirstWhenMissing falls back to the first one instead.
        return ImportDataFile(path, kind, choice, rule, texts_);
    }
    // An AIFF file whose COMM chunk states an infinite sample rate (libsndfile reads
    // it as 67108864 Hz).
    std::string AiffWithInfiniteRate() {
        const std::string path = folder_.File("infinite.aiff");
        EXPECT_TRUE(soundtest::WriteShorts(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1000, 1,
                                           {100, 200, 300, 400}));
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // The COMM chunk is found by searching for its identifier. In the AIFF layout its sample
        // rate field starts 16 bytes after that identifier: id 4, size 4, channels 2, frames 4,
        // sample size 2.
        const std::size_t comm = bytes.find("COMM");
        EXPECT_NE(comm, std::string::npos);
        // The explicit length of 10 keeps the embedded zero bytes, which a plain literal
        // constructor would stop at.
        const std::string infinity("\x7F\xFF\x80\0\0\0\0\0\0\0", 10);
        // Only the 10-byte rate field is overwritten. The chunk sizes stay the same, so the rest
        // of the file is still well formed.
        bytes.replace(comm + 16, 10, infinity);
        // The ifstream is closed by its scope above before the same path is truncated and
        // rewritten here.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
    static std::vector<int16_t> Words(const std::vector<uint8_t>& bytes) {
        std::vector<int16_t> words;
        // Bytes are paired little-endian, low byte first. A trailing odd byte is ignored.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            words.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        }
        return words;
    }

    TempFolder folder_;
    TextTable english_;
    TextLookup texts_;
    FakeParameterView view_;
    // model_ is declared last, so it is destroyed before view_ and texts_, which it was
    // constructed with.
    std::unique_ptr<ParameterModel> model_;
};

struct VoltsCase {
    const char* name;
    std::vector<double> volts;
    double offset;
    // The finest stage is chosen when everything fits. AllZero therefore lands on stage 2.
    int stage;   // the finest stage whose range holds |offset| + peak
    // The span is the 8 V full scale times the stage's gain: 8, 0.8 or 0.08.
    double span; // volts of that stage for the code 8192
};

class CsvVolts : public DataImport, public ::testing::WithParamInterface<VoltsCase> {};

TEST_P(CsvVolts, TheCodesPlayTheNumbersAtTheRangeOfThePeak) {
    const VoltsCase& c = GetParam();
    // The offset is set before the import because the range must hold the offset plus the peak,
    // not the peak alone.
    model_->SetAdditional(kind::Offset, c.offset);
    std::string text = "volts\n";
    for (const double v : c.volts) {
        text += std::to_string(v) + "\n";
    }
    const ImportedData data = Import(Write("volts.csv", text), DataFileKind::Text, 1);
    ASSERT_TRUE(data.Read()) << data.error;
    const DataBlock block = MakeDataBlock(*model_, data, texts_);
    ASSERT_TRUE(block.error.empty()) << block.error;
    // An even count plays every sample. An odd count gives exactly one note, which names the total
    // count.
    if (c.volts.size() % 2 == 0) {
        EXPECT_TRUE(block.notes.empty());
    } else {
        // The board plays blocks of an even size: the note says what is left out.
        EXPECT_EQ(block.notes, std::vector<std::string>{
                                   "The board plays an even number of samples: the last of the " +
                                   std::to_string(c.volts.size()) + " samples is not played."});
    }

    double peak = 0;
    for (const double v : c.volts) {
        peak = std::max(peak, std::fabs(v));
    }
    // The amplitude is set to the exact peak of the absolute values, with no rounding to a code.
    EXPECT_EQ(model_->Params().amplitude, peak);
    EXPECT_EQ(model_->Params().fileAttenuator, c.stage);
    const std::vector<int16_t> words = Words(block.bytes);
    ASSERT_EQ(words.size(), c.volts.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The two low bits of each word must stay clear. The code is held in the 14 high bits.
        EXPECT_EQ(words[i] & 3, 0);
        // What the board plays for the code, at the load.
        const double played = (words[i] / 4) * c.span / 8192;
        // The allowed error is half of one code's volts, plus a tiny margin for floating-point
        // error.
        EXPECT_NEAR(played, c.volts[i], c.span / 8192 / 2 + 1e-12) << "sample " << i;
    }
    EXPECT_EQ(block.description, std::to_string(c.volts.size()) + " values in volts, peak " +
                                     model_->Format(peak, "V"));
}

// How each case picks its stage. FullRange peaks at 8, which fits only the 8 V stage. TenthRange
// peaks at 0.5, which is at most 0.8. HundredthRange peaks at 0.07, which is at most 0.08.
// OffsetWidensTheRange has 1 + 0.5 = 1.5 > 0.8, forcing stage 0.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CsvVolts,
    ::testing::Values(VoltsCase{"FullRange", {7.5, -8, 0.001, 3}, 0, 0, 8},
                      VoltsCase{"TenthRange", {0.5, -0.25, 0.1, 0, 0.0123}, 0, 1, 0.8},
                      VoltsCase{"HundredthRange", {0.05, -0.07, 0.00001}, 0, 2, 0.08},
                      VoltsCase{"OffsetWidensTheRange", {0.5, -0.25}, 1, 0, 8},
                      VoltsCase{"AllZero", {0, 0, 0}, 0, 2, 0.08}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(DataImport, VoltsWordRoundsAndLimits) {
    // 0.4 / 0.8 * 8192 = 4096 codes, and the word is the code shifted left by two bits, that is
    // times 4.
    EXPECT_EQ(VoltsWord(0.4, 0.8), 4096 * 4);
    // +0.8 would be code 8192, which the 14-bit signed range cannot hold, so it is limited to
    // 8191. The negative end, -8192, fits.
    EXPECT_EQ(VoltsWord(0.8, 0.8), 8191 * 4) << "the range's own peak is one code short";
    EXPECT_EQ(VoltsWord(-0.8, 0.8), -8192 * 4);
    // 1.5 codes rounds to 2, and -1.5 rounds to -2, so the rounding is symmetric about zero.
    EXPECT_EQ(VoltsWord(0.8 * 1.5 / 8192, 0.8), 2 * 4) << "a half code rounds away from zero";
    EXPECT_EQ(VoltsWord(-0.8 * 1.5 / 8192, 0.8), -2 * 4);
    // Values far out of range are limited rather than wrapped. NaN gives code 0.
    EXPECT_EQ(VoltsWord(1e300, 0.8), 8191 * 4);
    EXPECT_EQ(VoltsWord(std::nan(""), 0.8), 0);
    EXPECT_EQ(VoltsWord(1, 0), 0) << "no range, no code";
}

TEST_F(DataImport, APeakBeyondTheOutputIsRefusedAndChangesNothing) {
    // A known amplitude of 2 is set first so the test can show that a refused import leaves it
    // untouched.
    model_->SetFileAmplitude(2);
    const ImportedData data = Import(Write("big.csv", "1\n-9\n"), DataFileKind::Text, 1);
    ASSERT_TRUE(data.Read()) << data.error;
    const DataBlock block = MakeDataBlock(*model_, data, texts_);
    // The peak of 9 is compared with the output's 8 V full scale. The error carries no bytes and
    // makes no model change.
    EXPECT_EQ(block.error, "The peak 9.00000 V is beyond the output's 8.00000 V.");
    EXPECT_TRUE(block.bytes.empty());
    EXPECT_EQ(model_->Params().amplitude, 2);
}

TEST_F(DataImport, ASoundFilesRateBecomesTheFileSampleClock) {
    const std::string path = folder_.File("tone.wav");
    const std::vector<int16_t> samples = {0, 12000, -12000, 32767};
    ASSERT_TRUE(soundtest::WriteShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, samples));
    const ImportedData data = Import(path, DataFileKind::Sound, 1);
    ASSERT_TRUE(data.Read()) << data.error;
    const DataBlock block = MakeDataBlock(*model_, data, texts_);
    ASSERT_TRUE(block.error.empty()) << block.error;
    EXPECT_TRUE(block.notes.empty());
    // The file's rate is written into the model's sample clock as a side effect of MakeDataBlock.
    EXPECT_EQ(model_->Params().sampleClock, 44100);
    // Without a driver to ask, the realised clock is the entered one.
    EXPECT_EQ(block.description, "Sample rate 44.1000 kHz, played at 44.1000 kHz");
    std::vector<int16_t> expected;
    for (const int16_t s : samples) {
        expected.push_back(soundtest::ExpectedWord(s));
    }
    // Sound samples use the same 14-high-bit rounding as soundtest::ExpectedWord. They are not
    // scaled to a voltage range.
    EXPECT_EQ(Words(block.bytes), expected);
}

TEST_F(DataImport, ARateBeyondTheBoardsClocksTakesTheNearerLimitWithANote) {
    const std::string path = folder_.File("slow.wav");
    ASSERT_TRUE(
        soundtest::WriteShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000, 1, {1, 2, 3, 4}));
    const DataBlock block = MakeDataBlock(*model_, Import(path, DataFileKind::Sound, 1), texts_);
    ASSERT_TRUE(block.error.empty()) << block.error;
    // 1 kHz lies below the board's lowest clock, so the lower limit is the nearer one and is
    // applied.
    EXPECT_EQ(model_->Params().sampleClock, model_->Board().minClock);
    EXPECT_EQ(block.notes, std::vector<std::string>{
                               "1.00000 kHz is beyond this board: 6.10351 kHz applied instead"});
}

TEST_F(DataImport, ClockLimitsThatMakeNoRangeLimitNothing) {
    // A driver that tells no clocks (0) or the lowest above the highest.
    const std::string path = folder_.File("tone.wav");
    ASSERT_TRUE(
        soundtest::WriteShorts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, {1, 2, 3, 4}));
    // The two cases are no limits at all, and a low limit above the high one. Neither case should
    // clamp or note the 48 kHz rate.
    for (const auto& [low, high] : {std::pair{0.0, 0.0}, std::pair{1e6, 1e3}}) {
        BoardValues board = model_->Board();
        board.minClock = low;
        board.maxClock = high;
        // Reopening the board replaces the clock limits. Without SelectType after it, the file
        // type would not be selected.
        model_->OpenBoard(board, nullptr);
        model_->SelectType(signal_type::File);
        const DataBlock block =
            MakeDataBlock(*model_, Import(path, DataFileKind::Sound, 1), texts_);
        ASSERT_TRUE(block.error.empty()) << block.error;
        EXPECT_TRUE(block.notes.empty()) << low << " " << high;
        EXPECT_EQ(model_->Params().sampleClock, 48000) << low << " " << high;
    }
}

TEST_F(DataImport, EveryRefusalSaysWhyInTheOperatorsWords) {
    const std::string stereo = folder_.File("stereo.wav");
    ASSERT_TRUE(soundtest::WriteShorts(stereo, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2,
                                       {1, 2, 3, 4, 5, 6}));
    const std::string corrupt = Write("corrupt.wav", "RIFF....WAVEjunk");
    // The corrupt case's expected text is libsndfile's own reason for this file, taken from a
    // direct open attempt.
    const std::string reason = soundtest::OpenFailure(corrupt);
    ASSERT_FALSE(reason.empty());
    struct Case {
        std::string path;
        DataFileKind kind;
        int choice;
        ImportProblem problem;
        std::string error;
    };
    const std::vector<Case> cases = {
        {Write("bad.csv", "v\n1\n2\nx\n"), DataFileKind::Text, 1, ImportProblem::Corrupt,
         "Line 4, column 1: a number was expected."},
        {Write("short.csv", "a;b\n1;2\n3\n"), DataFileKind::Text, 2, ImportProblem::Corrupt,
         "Line 3 has no column 2."},
        {Write("two.csv", "1;2\n3;4\n"), DataFileKind::Text, 3, ImportProblem::NoSuchChoice,
         "The file has 2 columns: column 3 does not exist."},
        {Write("one.csv", "volts\n1.5\n"), DataFileKind::Text, 1, ImportProblem::TooFew,
         "The file holds fewer than two samples."},
        {folder_.File("missing.csv"), DataFileKind::Text, 1, ImportProblem::CannotRead,
         "Cannot read \"" + folder_.File("missing.csv") + "\"."},
        {folder_.File("missing.wav"), DataFileKind::Sound, 1, ImportProblem::CannotRead,
         "Cannot read \"" + folder_.File("missing.wav") + "\"."},
        {folder_.Path(), DataFileKind::Sound, 1, ImportProblem::CannotRead,
         "Cannot read \"" + folder_.Path() + "\"."},
        {stereo, DataFileKind::Sound, 3, ImportProblem::NoSuchChoice,
         "The file has 2 channels: channel 3 does not exist."},
        {corrupt, DataFileKind::Sound, 1, ImportProblem::Corrupt,
         "Cannot read the sound file \"" + corrupt + "\": " + reason},
        {Write("wide.csv", std::string("\xFF\xFE"
                                       "1\0\n\0"
                                       "2\0\n\0",
                                       10)),
         DataFileKind::Text, 1, ImportProblem::Corrupt,
         "\"" + folder_.File("wide.csv") +
             "\" is UTF-16 text, which is not read: save it as UTF-8 (or plain ASCII) text."},
        {AiffWithInfiniteRate(), DataFileKind::Sound, 1, ImportProblem::Corrupt,
         "Cannot read the sound file \"" + folder_.File("infinite.aiff") +
             "\": the sample rate in its header is not a usable number of hertz"},
    };
    // Each refusal must appear twice, identically: in the import result, and again in the data
    // block made from that failed import.
    for (const Case& c : cases) {
        const ImportedData data = Import(c.path, c.kind, c.choice);
        EXPECT_EQ(data.problem, c.problem) << c.path;
        EXPECT_EQ(data.error, c.error) << c.path;
        EXPECT_EQ(MakeDataBlock(*model_, data, texts_).error, c.error) << c.path;
    }
}

// A column of decimal commas plays its volts (not the integers either side of the
// comma); the note says how the commas were read. An odd number of samples, of a
// sound file too, says that the last one is not played.
TEST_F(DataImport, DecimalCommasPlayTheirVoltsAndAnOddCountIsTold) {
    // Every line holds one comma and no other separator, so the default reading takes the commas
    // as decimal points and flags the reading as ambiguous.
    const ImportedData data =
        Import(Write("commas.csv", "1,5\n-2,5\n0,25\n-0,75\n"), DataFileKind::Text, 1);
    ASSERT_TRUE(data.Read()) << data.error;
    EXPECT_EQ(data.volts, (std::vector<double>{1.5, -2.5, 0.25, -0.75}));
    EXPECT_TRUE(data.commaAmbiguous);
    const DataBlock block = MakeDataBlock(*model_, data, texts_);
    ASSERT_TRUE(block.error.empty()) << block.error;
    // The peak of the absolute values, |-2.5|, becomes the amplitude.
    EXPECT_EQ(model_->Params().amplitude, 2.5);
    EXPECT_EQ(block.notes, std::vector<std::string>{
                               "Commas read as decimal commas (one column); the file settings "
                               "window can read them as column separators."});
    // Reading the commas as separators takes column 1, the integer part. "-0,75" gives -0.0, which
    // compares equal to 0.
    const ImportedData columns =
        ImportDataFile(folder_.File("commas.csv"), DataFileKind::Text, 1, ChoiceRule::Strict,
                       texts_, {}, CommaReading::Separator);
    EXPECT_EQ(columns.volts, (std::vector<double>{1, -2, 0, -0.0}));

    const std::string odd = folder_.File("odd.wav");
    ASSERT_TRUE(
        soundtest::WriteShorts(odd, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, {100, 200, 300}));
    // The note about an odd count of 3 samples comes from the block stage for sound files too.
    const DataBlock sound = MakeDataBlock(*model_, Import(odd, DataFileKind::Sound, 1), texts_);
    ASSERT_TRUE(sound.error.empty()) << sound.error;
    EXPECT_EQ(sound.notes, std::vector<std::string>{"The board plays an even number of samples: "
                                                    "the last of the 3 samples is not played."});
}

TEST_F(DataImport, TheWindowFallsBackToTheFirstChannelOrColumn) {
    const std::string stereo = folder_.File("stereo.wav");
    ASSERT_TRUE(soundtest::WriteShorts(stereo, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2,
                                       {100, 200, 300, 400}));
    // Channel 5 does not exist in a two-channel file. FirstWhenMissing picks channel 1 and still
    // reports both channels.
    const ImportedData sound = Import(stereo, DataFileKind::Sound, 5, ChoiceRule::FirstWhenMissing);
    ASSERT_TRUE(sound.Read()) << sound.error;
    EXPECT_EQ(sound.chosen, 1);
    EXPECT_EQ(sound.choices, 2);
    // The interleaved frames are (100, 200) and (300, 400), so channel 1 is 100 and 300.
    EXPECT_EQ(sound.words, (std::vector<int16_t>{100, 300}));

    // The header row names the columns. Column 4 falls back to column 1, "t".
    const ImportedData text = Import(Write("two.csv", "t;v\n1;2\n3;4\n"), DataFileKind::Text, 4,
                                     ChoiceRule::FirstWhenMissing);
    ASSERT_TRUE(text.Read()) << text.error;
    EXPECT_EQ(text.chosen, 1);
    EXPECT_EQ(text.choices, 2);
    EXPECT_EQ(text.names, (std::vector<std::string>{"t", "v"}));
    EXPECT_EQ(text.volts, (std::vector<double>{1, 3}));
}

TEST_F(DataImport, AFileLongerThanABlockIsCutWithANote) {
    std::string text;
    // Three samples more than a block holds are written. The limit is even, so only the cut note
    // is expected, not the odd-count note.
    for (int64_t i = 0; i < kMaxDataSamples + 3; ++i) {
        text += i % 2 == 0 ? "0.5\n" : "-0.5\n";
    }
    const ImportedData data = Import(Write("long.csv", text), DataFileKind::Text, 1);
    ASSERT_TRUE(data.Read()) << data.error;
    const DataBlock block = MakeDataBlock(*model_, data, texts_);
    ASSERT_TRUE(block.error.empty()) << block.error;
    // Each sample is stored as a 2-byte word, so the block's byte count is twice the number of
    // samples kept.
    EXPECT_EQ(block.bytes.size(), static_cast<std::size_t>(kMaxDataSamples) * 2);
    EXPECT_EQ(block.notes, std::vector<std::string>{"Only the first 524288 of 524291 samples "
                                                    "were loaded."});
}

} // namespace
