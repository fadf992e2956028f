// Sound and CSV files through File / Load in the running program, as the operator
// loads them: the file dialog (scripted), the file settings window with its channel
// or column choice (keys) and Accept (a click), then Start (a click). The simulated
// board's play record is the oracle: it holds the expected words sample for sample,
// at the file's rate, and a CSV file's numbers come out as volts at the load the
// record states.

#include "app/files/sound_file.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Preview.h"
#include "tests/app/files/sound_maker.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"

#include <QtTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace windowtest;

namespace {

// A float sample as a word: the range -1 .. 1 onto the codes -8192 .. 8191, nearest
// code (halves away from zero), beyond the range the nearer end.
int16_t FloatWord(float sample) {
    // The range -1 .. 1 maps onto codes by scaling the magnitude by 8192 and rounding half up. For
    // example, 0.5 gives 4096 and the word 16384. The two ends are taken whole, so 1.25 gives 8191
    // and -1.25 gives -8192.
    const double x = sample;
    long code = 0;
    if (x >= 1) {
        code = 8191;
    } else if (x <= -1) {
        code = -8192;
    } else {
        const double scaled = std::fabs(x) * 8192;
        code = static_cast<long>(std::floor(scaled + 0.5));
        // Only positive values just below 1 can round up to 8192 (0.99995 gives floor(8192.09) =
        // 8192), so they are held at 8191. Negative values reach -8192 only through the branch for
        // -1 and below.
        code = std::min(code, 8191L);
        code = x < 0 ? -code : code;
    }
    // The 14-bit code times 4 fills the 16-bit word: 8191 gives 32764 and -8192 gives -32768, both
    // in range. The play checks below divide a word by 4 to get its code back.
    return static_cast<int16_t>(code * 4);
}

// Pairs of bytes are read little-endian, so {0x34, 0x12} gives 0x1234. The cast turns a high byte
// of 0x80 or more into a negative word. A trailing odd byte is dropped.
std::vector<int16_t> Words(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        words.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return words;
}

// The file is written in binary mode, so "\r\n" endings stay byte for byte. The returned path
// string is what the file dialog gets scripted with.
std::string WriteText(Run& run, const std::string& name, const std::string& text) {
    const std::filesystem::path path = run.env.Folder() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// File / Load of `path` through the menu; true when the file settings window came up
// alone.
bool OpenFile(Run& run, const std::string& path) {
    // The path is scripted before File / Load is triggered, so the dialog that the menu action
    // opens gets it.
    run.dialogs.ScriptOpenFile(path);
    run.Form().N6->trigger();
    // Success means the file settings window replaced the main window. A warning or a refused file
    // leaves the main window up, and the result is false.
    return run.windows->FileSettings()->isVisible() && !run.Main().isVisible();
}

// Agree ends the file settings window. Afterwards the main window is visible again and the loaded
// block is in FileData.
void Accept(Run& run) {
    QTest::mouseClick(run.windows->FileSettings()->Form().Agree, Qt::LeftButton);
}

Ui::TForm7& FileWindow(Run& run) {
    return run.windows->FileSettings()->Form();
}

// The newest play record; an empty record (and a failed check) when there is none.
boardsim::OutputRecord Played(Run& run) {
    // The reader's error goes to the log, so a missing record says why. The empty record returned
    // then makes the caller's comparisons of words and codes fail.
    const auto read = boardsim::ReadLatestRecord(run.env.SimFolder());
    if (!read.record) {
        qWarning("no play record: %s", read.error.c_str());
        return {};
    }
    return *read.record;
}

// One sound-file case. Samples are stored interleaved by channel, and `expected` lists only the
// picked channel's words, in the order the board must play them.
struct SoundCase {
    const char* name;
    const char* file;
    int format;
    int rate;
    int channels;
    int pick;                      // channel chosen in the window (1 = left as loaded)
    std::vector<int16_t> shorts;   // interleaved, for integer formats
    std::vector<float> floats;     // interleaved, for float formats
    std::vector<int16_t> expected; // the words of the chosen channel
};

std::vector<SoundCase> SoundCases() {
    std::vector<SoundCase> cases;
    // Every 2731st value: all of the range, odd and even low bits.
    std::vector<int16_t> sweep;
    // Stepping by 2731 modulo 65536 and shifting by -32768 spreads values over the whole int16
    // range: i = 0 gives -32768 and i = 1 gives -30037. The largest product, 1499 * 2731, fits in
    // int.
    for (int i = 0; i < 1500; ++i) {
        sweep.push_back(static_cast<int16_t>((i * 2731) % 65536 - 32768));
    }
    // Both extremes are added explicitly, which makes 1502 samples.
    sweep.push_back(32767);
    sweep.push_back(-32768); // an even count: the block is the whole file
    std::vector<int16_t> sweepWords;
    for (const int16_t s : sweep) {
        sweepWords.push_back(soundtest::ExpectedWord(s));
    }
    // The WAV and FLAC cases share the same sweep and expected words, so only the container and
    // the rate (48000 against 96000) differ between them.
    cases.push_back({"16-bit WAV",
                     "tone.wav",
                     SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                     48000,
                     1,
                     1,
                     sweep,
                     {},
                     sweepWords});
    cases.push_back({"FLAC",
                     "tone.flac",
                     SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                     96000,
                     1,
                     1,
                     sweep,
                     {},
                     sweepWords});

    std::vector<float> wave;
    std::vector<int16_t> waveWords;
    for (int i = 0; i < 800; ++i) {
        // The 1.25 factor drives the peaks past ±1, so FloatWord's clamping branches are
        // exercised. 800 samples keeps the count even.
        wave.push_back(static_cast<float>(1.25 * std::sin(i / 20.0))); // beyond 1 at the peaks
        waveWords.push_back(FloatWord(wave.back()));
    }
    cases.push_back({"float WAV",
                     "float.wav",
                     SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                     44100,
                     1,
                     1,
                     {},
                     wave,
                     waveWords});

    std::vector<int16_t> stereo;
    std::vector<int16_t> rightWords;
    for (int i = 0; i < 600; ++i) {
        // Left and right alternate in the vector, and stereo.back() is the right sample just
        // pushed. At i = 599 left is 29950 and right is -599 * 37 - 3 = -22166.
        stereo.push_back(static_cast<int16_t>(i * 50));      // left: a ramp up
        stereo.push_back(static_cast<int16_t>(-i * 37 - 3)); // right: a ramp down
        rightWords.push_back(soundtest::ExpectedWord(stereo.back()));
    }
    // pick = 2 makes the test press Down once in the channel list to reach the right channel.
    cases.push_back({"stereo WAV, right channel picked",
                     "stereo.wav",
                     SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                     22050,
                     2,
                     2,
                     stereo,
                     {},
                     rightWords});
    return cases;
}

} // namespace

class DataFilesWindowTest : public QObject {
    Q_OBJECT

private slots:
    void soundFilePlaysSampleForSampleAtItsRate_data();
    void soundFilePlaysSampleForSampleAtItsRate();
    void csvVoltsPlayAtTheLoad_data();
    void csvVoltsPlayAtTheLoad();
    void csvColumnIsChosenInTheFileSettingsWindow();
    void decimalCommasPlayTheirVoltsAndTheWindowChoosesTheReading();
    void badCsvRowIsReportedWithItsLine();
    void corruptSoundFileIsRefusedWithLibsndfilesReason();
    void textLikeRawFileIsOfferedAsCsv_data();
    void textLikeRawFileIsOfferedAsCsv();
    void soundBlockReachesEveryConsumerAsTheSameRawFileWould();
};

// Rows carry only an index. The test function rebuilds SoundCases() and takes that entry, so both
// calls must produce the same list in the same order.
void DataFilesWindowTest::soundFilePlaysSampleForSampleAtItsRate_data() {
    QTest::addColumn<int>("index");
    const std::vector<SoundCase> cases = SoundCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        QTest::newRow(cases[i].name) << static_cast<int>(i);
    }
}

void DataFilesWindowTest::soundFilePlaysSampleForSampleAtItsRate() {
    QFETCH(int, index);
    const SoundCase c = SoundCases()[static_cast<size_t>(index)];
    Run run;
    // Unsigned raw data before: a sound file's block is signed whatever was set.
    run.Settings("Language = \"English\"\nNonSigned = 1\n");
    run.Start();
    const std::string path = (run.env.Folder() / c.file).string();
    QVERIFY(c.floats.empty()
                ? soundtest::WriteShorts(path, c.format, c.rate, c.channels, c.shorts)
                : soundtest::WriteFloats(path, c.format, c.rate, c.channels, c.floats));

    QVERIFY(OpenFile(run, path));
    Ui::TForm7& window = FileWindow(run);
    // NonSigned = 1 was set before, yet for a sound file the signed/unsigned box is both disabled
    // and cleared.
    QVERIFY(!window.IsNonSigned->isEnabled());
    QVERIFY(!window.IsNonSigned->isChecked());
    // The channel list shows only for files with more than one channel. The mono cases therefore
    // skip the picking below.
    QCOMPARE(window.SourceChoice->isVisible(), c.channels > 1);
    if (c.pick > 1) {
        QCOMPARE(window.SourceCaption->text(), QStringLiteral("Channel"));
        QCOMPARE(window.SourceChoice->count(), c.channels);
        QCOMPARE(window.SourceChoice->currentIndex(), 0);
        window.SourceChoice->setFocus();
        // Each Down press moves one channel: pick - 1 presses reach the 0-based index pick - 1.
        // The 1-based fileChannel setting follows at once, before Accept.
        for (int k = 1; k < c.pick; ++k) {
            QTest::keyClick(window.SourceChoice, Qt::Key_Down);
        }
        QCOMPARE(window.SourceChoice->currentIndex(), c.pick - 1);
        QCOMPARE(run.Main().Core().Settings().fileChannel, c.pick);
    }
    ParameterModel& model = Model(run);
    // The entered sample clock is exactly the file's rate. What the board can realise may differ,
    // and that is shown in FreqRez.
    QCOMPARE(model.Params().sampleClock, static_cast<double>(c.rate));
    const QString realised = run.Form().FreqRez->text();
    // Only the first line of SourceInfo is compared. It pairs the entered rate text with the
    // realised one.
    QCOMPARE(
        window.SourceInfo->text().section(QLatin1Char('\n'), 0, 0),
        QStringLiteral("Sample rate %1, played at %2").arg(run.Form().FreqMain->text(), realised));
    Accept(run);
    QVERIFY(run.Main().isVisible());
    QVERIFY(!run.Main().Core().Settings().nonSigned);
    // The block is already decoded after Accept, before any Start. Its little-endian bytes read
    // back as the expected words.
    QCOMPARE(Words(run.Main().FileData()), c.expected);

    QVERIFY(ClickStart(run));
    const boardsim::OutputRecord record = Played(run);
    QCOMPARE(record.words, c.expected);
    QCOMPARE(record.codes.size(), c.expected.size());
    // Each played code must equal its word divided by 4 (integer division truncating toward zero).
    for (size_t i = 0; i < c.expected.size(); ++i) {
        QCOMPARE(record.codes[i], static_cast<int16_t>(c.expected[i] / 4));
    }
    // The clock the board plays is the one shown beside the file's rate.
    QVERIFY2(std::fabs(LabelValue(realised, QStringLiteral("Hz")) - record.clock) <=
                 record.clock * 1e-5,
             qPrintable(realised + " against " + QString::number(record.clock)));
    // The recorded clock must equal the model's realised clock exactly, not only within the
    // label's rounding.
    QCOMPARE(record.clock, model.Params().realisedSampleClock);
    // Exactly one dialog was shown, which means no warning or question came up during the load.
    QCOMPARE(run.Shown().size(), size_t{1}); // the file dialog alone
}

void DataFilesWindowTest::csvVoltsPlayAtTheLoad_data() {
    QTest::addColumn<QString>("load");
    QTest::addColumn<double>("ohms");
    QTest::newRow("50 ohms") << QStringLiteral("50") << 50.0;
    QTest::newRow("75 ohms") << QStringLiteral("75") << 75.0;
    QTest::newRow("1 megohm") << QStringLiteral("1000000") << 1e6;
}

void DataFilesWindowTest::csvVoltsPlayAtTheLoad() {
    QFETCH(QString, load);
    QFETCH(double, ohms);
    Run run;
    // FileColumn = 2 preselects the second (voltage) column, which the list shows as index 1.
    run.Settings("Language = \"English\"\nFileColumn = 2\nRLoad = " + load.toStdString() + "\n");
    run.Start();
    // A spreadsheet's export: a header, semicolons, decimal commas; volts at the load.
    std::string text = "t, s;U, V\r\n";
    std::vector<double> volts;
    for (int i = 0; i < 700; ++i) {
        // Values are rounded to five decimals, so the six-digit std::to_string text holds them
        // exactly. For example, i = 1 gives 0.35 * sin(1/15) ≈ 0.0233160, stored as 0.02332 and
        // written "0,023320".
        volts.push_back(std::round(0.35 * std::sin(i / 15.0) * 1e5) / 1e5);
        std::string number = std::to_string(volts.back());
        // The single point of each number becomes a comma, matching the decimal-comma export
        // format.
        number[number.find('.')] = ',';
        text += std::to_string(i) + ";" + number + "\r\n";
    }
    // The peak, and an even count: the block is the whole file.
    volts.insert(volts.end(), {-0.35, 0.35});
    text += "700;-0,35\r\n701;0,35\r\n";
    QVERIFY(OpenFile(run, WriteText(run, "scope.csv", text)));
    QCOMPARE(FileWindow(run).SourceChoice->currentIndex(), 1);
    QCOMPARE(FileWindow(run).SourceChoice->itemText(1), QStringLiteral("2: U, V"));
    Accept(run);
    ParameterModel& model = Model(run);
    // The amplitude is taken from the file: 0.35 V is the largest magnitude in it.
    QCOMPARE(model.Params().amplitude, 0.35);
    QCOMPARE(run.Form().AmpMain->text(), QStringLiteral("350.000 mV"));

    QVERIFY(ClickStart(run));
    const boardsim::OutputRecord record = Played(run);
    QVERIFY(record.loadImpedance.has_value());
    QCOMPARE(*record.loadImpedance, ohms);
    QCOMPARE(record.attenuator, 1); // 0.35 V needs the tenth range
    QVERIFY(record.voltsPerCodeAtLoad.has_value());
    // A played sample may be off from its volts by half a code step. The 1.001 factor leaves room
    // for floating-point rounding at exactly half a step.
    const double halfStep = *record.voltsPerCodeAtLoad / 2;
    QCOMPARE(record.codes.size(), volts.size());
    for (size_t i = 0; i < volts.size(); ++i) {
        const double played = record.VoltsAtLoad(i);
        QVERIFY2(std::fabs(played - volts[i]) <= halfStep * 1.001,
                 qPrintable(QStringLiteral("sample %1: %2 V played for %3 V")
                                .arg(i)
                                .arg(played)
                                .arg(volts[i])));
    }
}

void DataFilesWindowTest::csvColumnIsChosenInTheFileSettingsWindow() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    // With the header "t,v", column 1 holds times 0..3 (peak 3 V) and column 2 the voltages (peak
    // 0.4 V). The window opens on column 1.
    QVERIFY(OpenFile(run, WriteText(run, "two.csv", "t,v\n0,0.4\n1,-0.25\n2,0.125\n3,0\n")));
    Ui::TForm7& window = FileWindow(run);
    QVERIFY(window.SourceChoice->isVisible());
    QCOMPARE(window.SourceCaption->text(), QStringLiteral("Column"));
    QCOMPARE(window.SourceChoice->currentIndex(), 0);
    QCOMPARE(window.SourceInfo->text(), QStringLiteral("4 values in volts, peak 3.00000 V"));

    window.SourceChoice->setFocus();
    QTest::keyClick(window.SourceChoice, Qt::Key_Down);
    QCOMPARE(window.SourceChoice->currentIndex(), 1);
    QCOMPARE(window.SourceInfo->text(), QStringLiteral("4 values in volts, peak 400.000 mV"));
    // The 1-based fileColumn setting follows the list as soon as the key is pressed, before
    // Accept.
    QCOMPARE(run.Main().Core().Settings().fileColumn, 2);
    Accept(run);

    QVERIFY(ClickStart(run));
    const boardsim::OutputRecord record = Played(run);
    QCOMPARE(record.codes.size(), size_t{4});
    const std::vector<double> volts = {0.4, -0.25, 0.125, 0};
    for (size_t i = 0; i < volts.size(); ++i) {
        QVERIFY(std::fabs(record.VoltsAtLoad(i) - volts[i]) <= *record.voltsPerCodeAtLoad / 2);
    }
}

// One column of decimal commas ("1,5" on each row) could be two integer columns: it
// plays 1.5, -2.5, 0.25 and -0.75 V, the window says how the commas were read and
// offers the other reading.
void DataFilesWindowTest::decimalCommasPlayTheirVoltsAndTheWindowChoosesTheReading() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    // Each row has one comma. Read as decimal commas the rows give 1.5, -2.5, 0.25 and -0.75 (peak
    // 2.5). Read as separators they give two integer columns.
    QVERIFY(OpenFile(run, WriteText(run, "commas.csv", "1,5\n-2,5\n0,25\n-0,75\n")));
    Ui::TForm7& window = FileWindow(run);
    QVERIFY(window.CommaChoice->isVisible());
    QCOMPARE(window.CommaCaption->text(), QStringLiteral("Commas"));
    QCOMPARE(window.CommaChoice->currentIndex(), 0);
    QVERIFY(!window.SourceChoice->isVisible());
    QVERIFY(window.SourceInfo->text().contains(QStringLiteral("Commas read as decimal commas")));

    window.CommaChoice->setFocus();
    QTest::keyClick(window.CommaChoice, Qt::Key_Down);
    QCOMPARE(window.CommaChoice->currentIndex(), 1);
    QVERIFY2(window.SourceChoice->isVisible(), "two columns now");
    // With commas read as separators, the first column holds 1, -2, 0 and -0, so its peak is 2.
    QVERIFY(window.SourceInfo->text().contains(QStringLiteral("peak 2.00000 V")));
    QTest::keyClick(window.CommaChoice, Qt::Key_Up);
    QCOMPARE(window.CommaChoice->currentIndex(), 0);
    QVERIFY2(window.SourceInfo->text().contains(QStringLiteral("peak 2.50000 V")),
             qPrintable(window.SourceInfo->text()));
    Accept(run);

    QVERIFY(ClickStart(run));
    const boardsim::OutputRecord record = Played(run);
    QCOMPARE(record.codes.size(), size_t{4});
    const std::vector<double> volts = {1.5, -2.5, 0.25, -0.75};
    for (size_t i = 0; i < volts.size(); ++i) {
        QVERIFY(std::fabs(record.VoltsAtLoad(i) - volts[i]) <= *record.voltsPerCodeAtLoad / 2);
    }
}

void DataFilesWindowTest::badCsvRowIsReportedWithItsLine() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    // A file is loaded first so the failed load below can be shown to leave that earlier block and
    // the loaded flag as they were.
    QVERIFY(LoadDataFile(run, 100, 0, 100, 1e6));
    const std::vector<uint8_t> before = run.Main().FileData();

    run.dialogs.ScriptOpenFile(WriteText(run, "bad.csv", "volts\n0.1\n0.2\n0,3 V\n0.4\n"));
    run.Form().N6->trigger();
    const auto shown = run.Shown();
    // shown[0] is the file dialog and shown[1] the warning. No file settings window comes up
    // between them.
    QCOMPARE(shown.size(), size_t{2});
    QCOMPARE(shown[1].kind, params::DialogKind::Warn);
    QCOMPARE(QString::fromStdString(shown[1].text),
             QStringLiteral("Line 4, column 1: a number was expected."));
    QCOMPARE(QString::fromStdString(shown[1].caption), QStringLiteral("Error"));
    // Nothing replaced: the window stays, the data loaded before stay.
    QVERIFY(!run.windows->FileSettings()->isVisible());
    QVERIFY(run.Main().isVisible());
    QCOMPARE(run.Main().FileData(), before);
    QVERIFY(Model(run).Params().fileLoaded);
}

void DataFilesWindowTest::corruptSoundFileIsRefusedWithLibsndfilesReason() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    // The length 16 is passed explicitly because the literal holds zero bytes, and construction
    // from a plain C string would stop at the first one.
    const std::string path =
        WriteText(run, "broken.wav", std::string("RIFF\x10\0\0\0WAVEdata", 16));
    // The expected reason is taken from libsndfile itself, and the warning must quote it verbatim
    // after the path.
    const std::string reason = soundtest::OpenFailure(path);
    QVERIFY(!reason.empty());
    run.dialogs.ScriptOpenFile(path);
    run.Form().N6->trigger();
    const auto shown = run.Shown();
    QCOMPARE(shown.size(), size_t{2});
    QCOMPARE(shown[1].kind, params::DialogKind::Warn);
    QCOMPARE(shown[1].text, "Cannot read the sound file \"" + path + "\": " + reason);
    QVERIFY(!run.windows->FileSettings()->isVisible());
    QVERIFY(!Model(run).Params().fileLoaded);
    QVERIFY(run.Main().FileData().empty());
}

void DataFilesWindowTest::textLikeRawFileIsOfferedAsCsv_data() {
    QTest::addColumn<bool>("asCsv");
    QTest::newRow("yes: the numbers") << true;
    QTest::newRow("no: raw samples") << false;
}

void DataFilesWindowTest::textLikeRawFileIsOfferedAsCsv() {
    QFETCH(bool, asCsv);
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    const std::string content = "0.25\r\n-0.5\r\n0.125\r\n0\r\n"; // even: 22 bytes, 4 numbers
    const std::string path = WriteText(run, "scope.dat", content);
    // The Yes or No is scripted before loading, because the text-file question is asked during
    // File / Load.
    run.dialogs.ScriptAnswer(asCsv ? params::DialogAnswer::Yes : params::DialogAnswer::No);
    QVERIFY(OpenFile(run, path));
    const auto shown = run.Shown();
    QCOMPARE(shown.size(), size_t{2});
    QCOMPARE(shown[1].kind, params::DialogKind::Ask);
    QCOMPARE(QString::fromStdString(shown[1].text),
             QStringLiteral("\"scope.dat\" looks like a text file, not 16-bit samples. Load it as "
                            "CSV numbers (volts at the output) instead?"));
    QCOMPARE(QString::fromStdString(shown[1].caption), QStringLiteral("Attention!"));
    // The signed/unsigned box is enabled only when the file is taken as raw samples. It is not
    // enabled for CSV numbers.
    QCOMPARE(FileWindow(run).IsNonSigned->isEnabled(), !asCsv);
    Accept(run);

    const std::vector<uint8_t>& data = run.Main().FileData();
    if (asCsv) {
        // As CSV the largest magnitude, 0.5 V, becomes the amplitude, and the block holds 4
        // numbers * 2 bytes = 8 bytes.
        QCOMPARE(Model(run).Params().amplitude, 0.5);
        QCOMPARE(data.size(), size_t{8});
        QVERIFY(ClickStart(run));
        const boardsim::OutputRecord record = Played(run);
        const std::vector<double> volts = {0.25, -0.5, 0.125, 0};
        QCOMPARE(record.codes.size(), volts.size());
        for (size_t i = 0; i < volts.size(); ++i) {
            QVERIFY(std::fabs(record.VoltsAtLoad(i) - volts[i]) <= *record.voltsPerCodeAtLoad / 2);
        }
    } else {
        // Refused as CSV, the file's 22 bytes are kept unchanged as 11 raw samples.
        QCOMPARE(data, std::vector<uint8_t>(content.begin(), content.end()));
    }
}

// Output, flash and preview take a sound file's block as they take a raw file of the
// same words read with the settings the sound file left (16-bit, signed), even when
// the operator had set unsigned data before.
void DataFilesWindowTest::soundBlockReachesEveryConsumerAsTheSameRawFileWould() {
    Run run;
    run.Settings("Language = \"English\"\nDeviceName = \"KORD77USB\"\nNonSigned = 1\n");
    run.Start();
    std::vector<int16_t> samples;
    for (int i = 0; i < 1200; ++i) {
        // The (i % 7) - 3 term varies the low bits on top of the sine. Its largest value, 30000 +
        // 3, fits in int16.
        samples.push_back(static_cast<int16_t>(30000 * std::sin(i / 40.0) + (i % 7) - 3));
    }
    const std::string wav = (run.env.Folder() / "tone.wav").string();
    QVERIFY(soundtest::WriteShorts(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 20000, 1, samples));

    struct Consumers {
        std::vector<int16_t> output; // the words sent
        std::vector<int16_t> codes;  // what the board plays of them
        std::vector<int16_t> flash;
        QImage preview;
    };
    // The consume lambda runs one load through every consumer: output via Start, then Stop, then
    // flash via menu N16 answered Yes, then the preview grab. If the file does not open, the empty
    // result it returns makes the comparisons below fail.
    const auto consume = [&run](const std::string& path) {
        Consumers seen;
        if (!OpenFile(run, path)) {
            return seen;
        }
        Accept(run);
        if (ClickStart(run)) {
            const boardsim::OutputRecord record = Played(run);
            seen.output = record.words;
            seen.codes = record.codes;
        }
        // Clicking the button again toggles it to Stop. Its result is not checked.
        ClickStart(run); // Stop
        run.dialogs.ScriptAnswer(params::DialogAnswer::Yes);
        run.Form().N16->trigger();
        if (const auto flash = boardsim::ReadFlashRecord(run.env.SimFolder()); flash.record) {
            seen.flash = flash.record->words;
        }
        seen.preview = run.windows->Preview()->PaintBox()->grab().toImage();
        return seen;
    };
    const Consumers sound = consume(wav);
    std::vector<int16_t> expected;
    for (const int16_t s : samples) {
        expected.push_back(soundtest::ExpectedWord(s));
    }
    QCOMPARE(sound.output, expected);
    QCOMPARE(sound.codes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(sound.codes[i], static_cast<int16_t>(expected[i] / 4));
    }
    // The flash record holds only the first 500 words of the block.
    QCOMPARE(sound.flash, std::vector<int16_t>(expected.begin(), expected.begin() + 500));
    QVERIFY(!sound.preview.isNull());

    // The sound file's decoded block is written out unchanged as a raw file. The second pass
    // therefore loads the same words, with the 16-bit signed settings the sound load left.
    const std::vector<uint8_t> bytes = run.Main().FileData();
    const std::string dat = WriteText(run, "same.dat", std::string(bytes.begin(), bytes.end()));
    const Consumers raw = consume(dat);
    QCOMPARE(raw.output, sound.output);
    QCOMPARE(raw.codes, sound.codes);
    QCOMPARE(raw.flash, sound.flash);
    // The previews must match pixel for pixel, not only be non-null.
    QVERIFY(raw.preview == sound.preview);
}

QTEST_MAIN(DataFilesWindowTest)
#include "data_files_window_test.moc"
