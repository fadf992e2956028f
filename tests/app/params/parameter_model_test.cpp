// ParameterModel: setters and their labels, the amplitude realisation, the output
// range, the sample clock, the block and the additional parameter.

#include "app/params/parameter_model.h"
#include "tests/app/params/param_model_fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using L = ParameterLabel;

// Fixture shared by every model test: it owns a fake view that counts label writes and a model
// bound to it, and counts how often the model asks for a restart or a preview redraw, so each test
// can check both what was shown and what was triggered.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The model reports restarts and preview changes only through these two callbacks, so
        // counting their calls is how the tests check that a change asked for a restart or a
        // redraw, or that an unchanged value did not.
        model.restartIfRunning = [this] { ++restarts; };
        model.previewChanged = [this] { ++previews; };
    }

    // 16 V without load into 50 ohms: 8 V full scale, 1/1024 V per code at 14 bits.
    void OpenBoard(std::vector<double> gains = {1, 0.5}, double v0 = 16,
                   IADCDevice* device = nullptr, bool synthesiser = false) {
        BoardValues board;
        board.maxVoltage = v0;
        board.codeBits = 14;
        board.gains = std::move(gains);
        // 1 << 20 is 1048576 samples, far above any block used with this helper, so the memory
        // bound seen in BlockSizeIsLimitedByTheBoardMemory never trims these blocks.
        board.memory = 1 << 20;
        board.synthesiser = synthesiser;
        // With no device the model has nothing to ask for a realisable clock, and the tests below
        // show the entered clock as the realised one in that case.
        model.OpenBoard(board, device);
    }

    // A quiet start: nothing pending, nothing counted.
    void Settle() {
        // Opening the board and the first setters leave recomputeNeeded set and the counters
        // raised; clearing them lets a test see whether the next call alone sets them again.
        model.Params().recomputeNeeded = false;
        restarts = 0;
        previews = 0;
        view.writes = 0;
    }

    FakeParameterView view;
    // Declared after view, so by the language's member order the view already exists when the
    // model is built with a reference to it.
    ParameterModel model{view, EnglishText};
    int restarts = 0;
    int previews = 0;
};

// The expected values follow v * R / (R + 50): 16 V into 50 ohms gives 16 * 50 / 100 = 8 V. The
// 100-ohm case is compared against the float product 10 * 100 / 150, so a double computation of
// 20/3 would not match exactly.
TEST(FullScaleOf, DividesWithFiftyOhmsInSinglePrecision) {
    EXPECT_EQ(FullScaleOf(10, 50), 5.0);
    EXPECT_EQ(FullScaleOf(16, 50), 8.0);
    EXPECT_EQ(FullScaleOf(10, 100), static_cast<double>(10.0f * 100.0f / 150.0f));
    EXPECT_EQ(FullScaleOf(10, 0), 0.0);
    // An infinite load divides nothing away, so the whole 10 V is the full scale.
    EXPECT_EQ(FullScaleOf(10, std::numeric_limits<double>::infinity()), 10.0);
    // Loads that cannot be count as the default; voltages that cannot give nothing.
    EXPECT_EQ(FullScaleOf(10, -50), 5.0);
    EXPECT_EQ(FullScaleOf(10, std::nan("")), 5.0);
    EXPECT_EQ(FullScaleOf(std::nan(""), 50), 0.0);
    EXPECT_EQ(FullScaleOf(-3, 50), 0.0);
}

// Before a board is open the limit is 5. Opening one gives 8 V, symmetric as -8..8, copied into
// the model's limits and into each waveform record's limits alike.
TEST_F(ModelTest, OpeningTheBoardSetsTheAmplitudeLimitsEverywhere) {
    EXPECT_EQ(model.Limits().amplitudeMax, 5); // no board yet
    OpenBoard();
    EXPECT_EQ(model.FullScale(), 8);
    EXPECT_EQ(model.Limits().amplitudeMax, 8);
    EXPECT_EQ(model.Limits().amplitudeMin, -8);
    for (int r = 0; r < kWaveformRecordCount; ++r) {
        EXPECT_EQ(model.Record(static_cast<WaveformRecord>(r)).limits.amplitudeMax, 8);
        EXPECT_EQ(model.Record(static_cast<WaveformRecord>(r)).limits.amplitudeMin, -8);
    }
    // 1e7 Hz and 1e-7 s are the reciprocal pair, so the top frequency and the shortest period
    // describe the same bound.
    EXPECT_EQ(model.Limits().frequencyMax, 1e7);
    EXPECT_EQ(model.Limits().periodMin, 1e-7);
}

// One entered frequency with the expected texts of its frequency and period labels.
struct FrequencyCase {
    double frequency;
    const char* freqMain;
    const char* perMain;
};

class FrequencyLabels : public ModelTest, public ::testing::WithParamInterface<FrequencyCase> {};

// The period label shows the reciprocal of the entered frequency to six significant digits: 1 /
// 0.026 = 38.46153… s reads "38.4615 s".
TEST_P(FrequencyLabels, ShowFrequencyAndPeriod) {
    model.SetFrequency(GetParam().frequency);
    EXPECT_EQ(view.Label(L::FreqMain), GetParam().freqMain);
    EXPECT_EQ(view.Label(L::PerMain), GetParam().perMain);
}

// The cases cover a value near the lowest frequency, the top frequency 1e7 and a value where both
// labels change unit prefix (kHz and ms).
INSTANTIATE_TEST_SUITE_P(Edges, FrequencyLabels,
                         ::testing::Values(FrequencyCase{0.026, "26.0000 mHz", "38.4615 s"},
                                           FrequencyCase{1e7, "10.0000 MHz", "100.000 ns"},
                                           FrequencyCase{1000, "1.00000 kHz", "1.00000 ms"}));

TEST_F(ModelTest, MinimumFrequencyShowsAfterMinusOne) {
    // Since -1 shows the stored value, the frequency stored from the start is 0.025 Hz, whose
    // period 1 / 0.025 reads 40 s.
    model.SetFrequency(-1); // the stored 0.025 Hz
    EXPECT_EQ(view.Label(L::FreqMain), "25.0000 mHz");
    EXPECT_EQ(view.Label(L::PerMain), "40.0000 s");
}

// A zero cannot be inverted, so it is stored on its own side while the other side keeps its last
// value. After 200 Hz the period stays 1 / 200 = 0.005 s; after a 0.01 s period the frequency
// stays 100 Hz.
TEST_F(ModelTest, FrequencyZeroKeepsThePeriodAndPeriodZeroKeepsTheFrequency) {
    model.SetFrequency(200);
    model.SetFrequency(0);
    EXPECT_EQ(model.Params().frequency, 0);
    EXPECT_EQ(model.Params().period, 0.005);
    EXPECT_EQ(view.Label(L::FreqMain), "0.00000 Hz");
    EXPECT_EQ(view.Label(L::PerMain), "5.00000 ms");

    model.SetPeriod(0.01);
    EXPECT_EQ(model.Params().frequency, 100);
    model.SetPeriod(0);
    EXPECT_EQ(model.Params().period, 0);
    EXPECT_EQ(model.Params().frequency, 100);
    EXPECT_EQ(view.Label(L::FreqMain), "100.000 Hz");
    EXPECT_EQ(view.Label(L::PerMain), "0.00000 s");
}

// After Settle, entering each stored value again must write no label, ask no restart and leave
// recomputeNeeded clear. The period 0.02 s is 1 / 50, the period already stored with the 50 Hz
// frequency.
TEST_F(ModelTest, TheStoredValueAgainChangesNothing) {
    OpenBoard();
    model.SetAmplitude(2);
    model.SetFrequency(50);
    model.SetDuration(0.001);
    Settle();
    model.SetAmplitude(2);
    model.SetFrequency(50);
    model.SetPeriod(0.02);
    model.SetDuration(0.001);
    model.SetSampleClock(model.Params().sampleClock);
    model.SetBlockStart(0);
    model.SetBlockSize(2.9); // truncated: the stored 2
    EXPECT_EQ(view.writes, 0);
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(model.Params().recomputeNeeded);
}

// Five calls each change something, including -1, so five restarts are expected. The period 1 s
// differs from the 0.1 s left by 10 Hz, so it also counts as a change.
TEST_F(ModelTest, EveryChangeMarksRecomputationAndAsksForARestart) {
    OpenBoard();
    Settle();
    model.SetAmplitude(1);
    EXPECT_TRUE(model.Params().recomputeNeeded);
    model.SetFrequency(10);
    model.SetPeriod(1);
    model.SetDuration(0.5);
    model.SetFrequency(-1); // shows again and restarts too
    EXPECT_EQ(restarts, 5);
}

// With gains {1, 0.5} and 8 V full scale, stage 0 reaches 8 V and stage 1 reaches 4 V. The lowest
// stage that still holds the peak is taken, and the code is the amplitude divided by one step of
// that stage, 0.5 / 1024 V.
TEST_F(ModelTest, AmplitudeIsRealisedWithTheStageAndCode) {
    OpenBoard({1, 0.5});
    model.SelectType(signal_type::Sine);
    model.SetAmplitude(2); // peak 2 V fits stage 1 (4 V): 2 / (1/1024) / 0.5
    EXPECT_EQ(model.Params().attenuator, 1);
    EXPECT_EQ(model.Params().amplitudeCode, 4096);
    EXPECT_EQ(model.Params().realisedAmplitude, 2.0);
    EXPECT_EQ(view.Label(L::AmpMain), "2.00000 V");
    // The range text is low / high. A sine at zero offset spans -2..2 V, and the negative text
    // drops one digit to keep the same number of characters as "2.00000 V".
    EXPECT_EQ(view.Label(L::AmpRez), "-2.0000 V / 2.00000 V");

    model.SetAmplitude(0.3);
    EXPECT_EQ(model.Params().amplitudeCode, 614); // trunc(614.4)
    // The code is truncated, not rounded: 614 steps of 0.5 / 1024 V give 0.2998046875 V, just
    // under the entered 0.3 V.
    EXPECT_DOUBLE_EQ(model.Params().realisedAmplitude, 614 * 0.5 / 1024);
}

// On a sine an entered zero is realised as code 1, the smallest step, 0.5 / 1024 ≈ 0.000488 V.
// Selecting the constant type realises the amplitude again, this time as code 0, and its range
// label holds a single value.
TEST_F(ModelTest, AmplitudeZeroIsOneStepOnPeriodicTypesAndZeroOnTheConstant) {
    OpenBoard({1, 0.5});
    model.SelectType(signal_type::Sine);
    model.SetAmplitude(1);
    model.SetAmplitude(0);
    EXPECT_EQ(model.Params().amplitudeCode, 1);
    EXPECT_DOUBLE_EQ(model.Params().realisedAmplitude, 0.5 / 1024);

    model.SelectType(signal_type::Constant);
    EXPECT_EQ(model.Params().amplitudeCode, 0);
    EXPECT_EQ(model.Params().realisedAmplitude, 0.0);
    EXPECT_EQ(view.Label(L::AmpRez), "0.00000 V");
}

// With an empty gains table SetAmplitude stores nothing, writes no label (the fake still reads
// "<unset>") and asks no restart. The file type still works and shows the full scale, -8..8 V, as
// its range whatever amplitude was entered.
TEST_F(ModelTest, WithoutAnAttenuatorTableAmplitudeEntriesAreIgnored) {
    OpenBoard({});
    Settle();
    model.SetAmplitude(2);
    EXPECT_EQ(model.Params().amplitude, 0);
    EXPECT_EQ(view.Label(L::AmpMain), "<unset>");
    EXPECT_EQ(restarts, 0);
    // The file type needs no table.
    model.SelectType(signal_type::File);
    model.SetFileAmplitude(2);
    EXPECT_EQ(view.Label(L::AmpMain), "2.00000 V");
    EXPECT_EQ(view.Label(L::AmpRez), "-8.0000 V / 8.00000 V");
}

// type is passed to SelectType as a raw number; in the cases below 0 gives a single value and 1
// gives a low / high pair.
struct RangeCase {
    int type;
    int polarity;
    double offset;
    double amplitude;
    const char* text;
};

class OutputRange : public ModelTest, public ::testing::WithParamInterface<RangeCase> {};

// FakeAdditional acts as the extended window, and its entered value is the offset that shifts the
// range.
TEST_P(OutputRange, ShowsTheRealisedRangeWithinTheAmplitudeLimits) {
    const RangeCase& c = GetParam();
    OpenBoard({1, 0.5});
    FakeAdditional offset(8);
    offset.entered = c.offset;
    model.SetAdditionalParameters(&offset);
    model.SelectType(c.type);
    model.SetPolarity(c.polarity);
    model.SetAmplitude(c.amplitude);
    EXPECT_EQ(view.Label(L::AmpRez), c.text);
}

// Positive gives offset..offset+amplitude, 1..3. Negative gives offset-amplitude..offset, -1..1.
// Bipolar gives offset±amplitude, -1..3. Ends are clipped to the ±8 V limits: 7±3 becomes 4..8 and
// -7-3 becomes -8..-7. Single values are offset+amplitude for positive (3) and offset-amplitude
// for negative (-1); bipolar 7+3 = 10 is clipped to 8.
INSTANTIATE_TEST_SUITE_P(
    Polarities, OutputRange,
    ::testing::Values(RangeCase{1, polarity::Positive, 1, 2, "1.00000 V / 3.00000 V"},
                      RangeCase{1, polarity::Negative, 1, 2, "-1.0000 V / 1.00000 V"},
                      RangeCase{1, polarity::Bipolar, 1, 2, "-1.0000 V / 3.00000 V"},
                      RangeCase{1, polarity::Bipolar, 7, 3, "4.00000 V / 8.00000 V"},
                      RangeCase{1, polarity::Negative, -7, 3, "-8.0000 V / -7.0000 V"},
                      RangeCase{0, polarity::Positive, 1, 2, "3.00000 V"},
                      RangeCase{0, polarity::Negative, 1, 2, "-1.0000 V"},
                      RangeCase{0, polarity::Bipolar, 7, 3, "8.00000 V"}));

// New settings change only withinVoltageLimits, never the range text. With {-10, 2.5, 50} the high
// end 3 V lies above 2.5, and ReapplyAmplitude re-runs the realisation so the flag reflects the
// new settings.
TEST_F(ModelTest, OffsetOneVoltRangeAgainstMaxVolts) {
    OpenBoard({1, 0.5});
    FakeAdditional offset(8);
    offset.entered = 1;
    model.SetAdditionalParameters(&offset);
    model.SelectType(signal_type::Sine);
    model.SetPolarity(polarity::Positive);
    model.SetAmplitude(2);
    EXPECT_EQ(view.Label(L::AmpRez), "1.00000 V / 3.00000 V");
    EXPECT_TRUE(model.Params().withinVoltageLimits);

    model.SetSettings({-10, 2.5, 50});
    model.ReapplyAmplitude();
    EXPECT_EQ(view.Label(L::AmpRez), "1.00000 V / 3.00000 V");
    EXPECT_FALSE(model.Params().withinVoltageLimits);

    model.SetSettings({1.5, 10, 50}); // the low end (the offset, 1 V) is below
    model.ReapplyAmplitude();
    EXPECT_FALSE(model.Params().withinVoltageLimits);
}

// Gains {1, 0.1, 0.01} at 5 V full scale give stage ranges of 5, 0.5 and 0.05 V. The file range is
// the stage's own range, so 0.3 V on stage 1 reads ±500 mV rather than ±0.3.
TEST_F(ModelTest, FileTypeRangeFollowsTheUnmultipliedStage) {
    OpenBoard({1, 0.1, 0.01}, 10); // 5 V full scale
    model.SelectType(signal_type::File);
    model.SetFileAmplitude(0.3);
    EXPECT_EQ(model.Params().fileAttenuator, 1);
    EXPECT_EQ(view.Label(L::AmpRez), "-500.00 mV / 500.000 mV");

    FakeAdditional offset(5);
    model.SetAdditionalParameters(&offset);
    Settle();
    // The stage must hold offset plus file amplitude, 0.2 + 0.3 = 0.5 V, and fits stage 1 exactly.
    // The low end moves up by the offset to -0.3 V while the high end stays at 0.5 V. Because the
    // file type is selected, the change asks for one preview.
    model.SetAdditional(kind::Offset, 0.2); // peak 0.5 V still fits stage 1
    EXPECT_EQ(model.Params().fileAttenuator, 1);
    EXPECT_EQ(view.Label(L::AmpRez), "-300.00 mV / 500.000 mV");
    EXPECT_EQ(previews, 1);

    model.SetFileAmplitude(0.04); // peak 0.24 V: stage 1 still
    EXPECT_EQ(model.Params().fileAttenuator, 1);
    model.SetAdditional(kind::Offset, 0);
    // With the offset back at 0 the peak is 0.04 V, which fits stage 2's 0.05 V.
    EXPECT_EQ(model.Params().fileAttenuator, 2); // peak 0.04 V: stage 2
}

// File amplitude 4 V needs stage 0 (5 V). Once 0.03 V has been entered on the sine, the file type
// re-realised on selection fits it into stage 2, whose 0.05 V range becomes the shown ±50 mV.
TEST_F(ModelTest, SwitchingTypeRealisesTheAmplitudeForTheNewType) {
    OpenBoard({1, 0.1, 0.01}, 10);
    model.SelectType(signal_type::File);
    model.SetFileAmplitude(4);
    EXPECT_EQ(model.Params().fileAttenuator, 0);
    model.SelectType(signal_type::Sine);
    model.SetAmplitude(0.03);
    // Back to the file: the stage follows the amplitude entered meanwhile.
    model.SelectType(signal_type::File);
    EXPECT_EQ(model.Params().fileAttenuator, 2);
    EXPECT_EQ(view.Label(L::AmpRez), "-50.000 mV / 50.0000 mV");
}

// SelectType takes the quality from the type's record, and the falling saw reads the Saw record.
// The file type gets QualitySynthesiser whatever the records hold and shows the sample clock (1
// MHz here) in the frequency place. An unknown type number falls back to the constant type.
TEST_F(ModelTest, SelectTypeTakesTheRecordQualityAndShowsTheFrequencyPlace) {
    model.Record(WaveformRecord::Sine).quality = QualityNearest;
    model.Record(WaveformRecord::Saw).quality = QualityWholeMemory;
    model.Params().sampleClock = 1e6;
    model.SelectType(signal_type::Sine);
    EXPECT_EQ(model.Params().quality, QualityNearest);
    EXPECT_EQ(view.Label(L::FreqMain), "25.0000 mHz");
    model.SelectType(signal_type::FallingSaw);
    EXPECT_EQ(model.Params().quality, QualityWholeMemory);
    model.SelectType(signal_type::File);
    EXPECT_EQ(model.Params().quality, QualitySynthesiser);
    EXPECT_EQ(view.Label(L::FreqMain), "1.00000 MHz");
    EXPECT_EQ(view.Label(L::FreqRez), "1.00000 MHz"); // no driver: the same text
    model.SelectType(12);
    EXPECT_EQ(model.Params().type, signal_type::Constant);
}

// The selected type's quality and its record are set to QualityNearest, while the Sine record, not
// the selected one, keeps QualityMaxPoints.
TEST_F(ModelTest, BoardsWithoutASynthesiserDropQualityThree) {
    model.Record(WaveformRecord::Sine).quality = QualityMaxPoints;
    model.SelectType(signal_type::Pulse);
    model.DropSynthesiserQuality();
    EXPECT_EQ(model.Params().quality, QualityNearest);
    EXPECT_EQ(model.Record(WaveformRecord::Pulse).quality, QualityNearest);
    EXPECT_EQ(model.Record(WaveformRecord::Sine).quality, QualityMaxPoints);
}

// answers maps each code the fake device is asked for to the clock it returns; a code absent from
// the map is a failed request. name becomes the test's name.
struct ClockCase {
    const char* name;
    std::map<int32_t, double> answers;
    bool synthesiser;
    const char* freqRez;
};

class SampleClock : public ModelTest, public ::testing::WithParamInterface<ClockCase> {};

// The realised label shows whichever answer lies nearest the entered 10000 Hz. A tie between codes
// 66 and 65 goes to 65, and code 67 is asked only on a board with a synthesiser and wins only when
// strictly nearer.
TEST_P(SampleClock, ShowsTheNearestRealisableClock) {
    FakeClockDevice device;
    device.answers = GetParam().answers;
    OpenBoard({1}, 16, &device, GetParam().synthesiser);
    model.SelectType(signal_type::File);
    model.SetSampleClock(10000);
    EXPECT_EQ(view.Label(L::FreqMain), "10.0000 kHz");
    EXPECT_EQ(view.Label(L::FreqRez), GetParam().freqRez);
}

// TieGoesTo65: both answers lie 100 Hz away, so 9900 wins. Nearer66Wins: 50 against 100.
// SynthesiserStrictlyNearer: 10001 is 1 Hz away and wins, but 10100 in SynthesiserTieLoses only
// ties 66 and loses. A negative answer is no candidate, and with no answer at all the entered
// clock is shown.
INSTANTIATE_TEST_SUITE_P(
    Sources, SampleClock,
    ::testing::Values(
        ClockCase{"TieGoesTo65", {{66, 10100}, {65, 9900}}, false, "9.90000 kHz"},
        ClockCase{"Nearer66Wins", {{66, 10050}, {65, 9900}}, false, "10.0500 kHz"},
        ClockCase{"Nearer65Wins", {{66, 10500}, {65, 9900}}, false, "9.90000 kHz"},
        ClockCase{"SynthesiserStrictlyNearer",
                  {{66, 10100}, {65, 9900}, {67, 10001}},
                  true,
                  "10.0010 kHz"},
        ClockCase{
            "SynthesiserTieLoses", {{66, 10100}, {65, 9900}, {67, 10100}}, true, "9.90000 kHz"},
        ClockCase{"SynthesiserNotAskedWithoutOne",
                  {{66, 10100}, {65, 9900}, {67, 10000}},
                  false,
                  "9.90000 kHz"},
        ClockCase{"Failed65LeavesTheOther", {{66, 10100}}, false, "10.1000 kHz"},
        ClockCase{"NoAnswerShowsTheEntered", {}, false, "10.0000 kHz"},
        ClockCase{"NonsenseAnswerIsNoCandidate", {{66, -5}, {65, 9000}}, false, "9.00000 kHz"}),
    [](const auto& test) { return std::string(test.param.name); });

// Entering 10020 asks 66, 65, 67 in that order, and 10000 wins at 20 Hz away against 80 and 80.
// Once the board is closed no code is asked and the entered clock is shown as realised.
TEST_F(ModelTest, SampleClockAsksTheCodesInOrder) {
    FakeClockDevice device;
    device.answers = {{66, 10100}, {65, 9900}, {67, 10000}};
    OpenBoard({1}, 16, &device, true);
    model.SelectType(signal_type::File);
    device.calls.clear();
    model.SetSampleClock(10020);
    EXPECT_EQ(device.calls, (std::vector<int32_t>{66, 65, 67}));
    EXPECT_EQ(model.Params().realisedSampleClock, 10000);
    model.CloseBoard();
    device.calls.clear();
    model.SetSampleClock(30000);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(view.Label(L::FreqRez), "30.0000 kHz");
}

// lastSampleIndex is the index of the file's last sample; start and size are written straight into
// Params before the setter runs, and setStart chooses which setter gets value.
struct BlockCase {
    const char* name;
    int32_t lastSampleIndex;
    int32_t start;
    int32_t size;
    bool setStart; // else set the size
    double value;
    int32_t expectedStart;
    int32_t expectedSize;
};

class Block : public ModelTest, public ::testing::WithParamInterface<BlockCase> {};

// After either setter the block has an even size of at least 2 and ends at or before the last
// sample. Both labels and markers 1 and 2, on the block's first and last sample, follow it, and
// each call asks for one preview.
TEST_P(Block, KeepsTheBlockEvenAndInsideTheFile) {
    const BlockCase& c = GetParam();
    OpenBoard();
    model.SetLoadedFile(true, c.lastSampleIndex);
    model.Params().blockStart = c.start;
    model.Params().blockSize = c.size;
    if (c.setStart) {
        model.SetBlockStart(c.value);
    } else {
        model.SetBlockSize(c.value);
    }
    EXPECT_EQ(model.Params().blockStart, c.expectedStart);
    EXPECT_EQ(model.Params().blockSize, c.expectedSize);
    EXPECT_EQ(view.Label(L::StartBlockMain), std::to_string(c.expectedStart));
    EXPECT_EQ(view.Label(L::SizeBlockMain), std::to_string(c.expectedSize));
    EXPECT_EQ(model.Markers()[1].position, static_cast<float>(c.expectedStart));
    EXPECT_EQ(model.Markers()[2].position,
              static_cast<float>(c.expectedStart + c.expectedSize - 1));
    EXPECT_EQ(previews, 1);
}

// SizeMovesTheStartBack: start 90 with size 20 would end at 109, so the start moves to 80, which
// ends at 99. SizeBeyondAShortFile: indices 0..4 are 5 samples, so 7 becomes 6 and then 4.
// StartNearTheEnd: 97..99 is 3 samples, so the size drops to the even 2. A start at or beyond the
// last sample goes to 0 with size 2, any other negative start goes to 0, and -1 keeps the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, Block,
    ::testing::Values(BlockCase{"SizeSevenBecomesSix", 99, 0, 2, false, 7, 0, 6},
                      BlockCase{"SizeOneBecomesTwo", 99, 0, 4, false, 1, 0, 2},
                      BlockCase{"SizeIsTruncated", 99, 0, 2, false, 9.99, 0, 8},
                      BlockCase{"SizeMovesTheStartBack", 99, 90, 2, false, 20, 80, 20},
                      BlockCase{"SizeBeyondAShortFileShrinks", 4, 0, 2, false, 7, 0, 4},
                      BlockCase{"StartBeyondTheEndGoesToZero", 99, 0, 6, true, 150, 0, 2},
                      BlockCase{"StartAtTheLastSampleGoesToZero", 99, 0, 6, true, 99, 0, 2},
                      BlockCase{"StartNearTheEndShrinksTheSize", 99, 0, 6, true, 97, 97, 2},
                      BlockCase{"StartInsideKeepsTheSize", 99, 0, 6, true, 50, 50, 6},
                      BlockCase{"NegativeStartIsTheFirstSample", 99, 10, 6, true, -7, 0, 6},
                      BlockCase{"MinusOneKeepsTheStart", 99, 10, 6, true, -1, 10, 6}),
    [](const auto& test) { return std::string(test.param.name); });

// 1001 samples of memory limit a 5000 request to the even 1000, even though the file holds 500001
// samples.
TEST_F(ModelTest, BlockSizeIsLimitedByTheBoardMemory) {
    BoardValues board;
    board.maxVoltage = 10;
    board.gains = {1};
    board.memory = 1001;
    model.OpenBoard(board, nullptr);
    model.SetLoadedFile(true, 500000);
    model.SetBlockSize(5000);
    EXPECT_EQ(model.Params().blockSize, 1000);
}

// With an extended window set, SetAdditional writes the offset into it, and Offset reads it back.
// The sine at amplitude 1 then spans 2±1 = 1..3 V. An unchanged value asks no restart, and unlike
// frequency, -1 is stored as an offset of -1 V.
TEST_F(ModelTest, AdditionalChangesGoToTheExtendedWindow) {
    OpenBoard();
    FakeAdditional offset(8);
    model.SetAdditionalParameters(&offset);
    model.SelectType(signal_type::Sine);
    model.SetAmplitude(1);
    Settle();
    model.SetAdditional(kind::Offset, 2);
    EXPECT_EQ(offset.entered, 2);
    EXPECT_EQ(model.Offset(), 2);
    EXPECT_TRUE(model.Params().recomputeNeeded);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(view.Label(L::AmpRez), "1.00000 V / 3.00000 V");
    EXPECT_EQ(previews, 0); // not the file type

    Settle();
    model.SetAdditional(kind::Offset, 2); // unchanged: no restart
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(model.Params().recomputeNeeded);
    model.SetAdditional(kind::Offset, -1); // a valid offset, not "keep"
    EXPECT_EQ(offset.entered, -1);
}

// Without the extended window the offset lives in Params().offset, and ValueOf returns 0 for a
// kind that holds no value here.
TEST_F(ModelTest, WithoutTheExtendedWindowTheOffsetFieldIsUsed) {
    OpenBoard();
    model.SetAdditional(kind::Offset, 1.5);
    EXPECT_EQ(model.Params().offset, 1.5);
    EXPECT_EQ(model.Offset(), 1.5);
    EXPECT_EQ(model.ValueOf(kind::Offset), 1.5);
    EXPECT_EQ(model.ValueOf(7), 0);
}

// ShowRealised writes the realised label of one kind: the period is 1 / 1000 = 1 ms, the pulse
// range is ±1 V at zero offset, and the offset kind is passed on to the extended window. A
// realised frequency of 0 shows a 0 s period instead of inverting it.
TEST_F(ModelTest, ShowRealisedWritesTheRealisedLabels) {
    OpenBoard({1, 0.5});
    FakeAdditional offset(8);
    model.SetAdditionalParameters(&offset);
    model.SelectType(signal_type::Pulse);
    model.Params().realisedFrequency = 1000;
    model.Params().realisedDuration = 2e-4;
    model.Params().realisedAmplitude = 1;
    model.ShowRealised(kind::Frequency);
    model.ShowRealised(kind::Period);
    model.ShowRealised(kind::Duration);
    model.ShowRealised(kind::Amplitude);
    model.ShowRealised(kind::Offset);
    EXPECT_EQ(view.Label(L::FreqRez), "1.00000 kHz");
    EXPECT_EQ(view.Label(L::PerRez), "1.00000 ms");
    EXPECT_EQ(view.Label(L::DurRez), "200.000 µs");
    EXPECT_EQ(view.Label(L::AmpRez), "-1.0000 V / 1.00000 V");
    EXPECT_EQ(offset.shownReal, std::vector<int>{kind::Offset});

    model.Params().realisedFrequency = 0;
    model.ShowRealised(kind::Period);
    EXPECT_EQ(view.Label(L::PerRez), "0.00000 s");
}

// One rule for the marks: a realised value is marked when its text (rounded to the
// digits shown) differs from the entered value's; the hint says how far, in ppm
// below 0.01 %.
struct MarkCase {
    const char* name;
    // The realised frequency forced into Params before the labels are shown; the entered frequency
    // is always 1000 Hz.
    double realisedFrequency;
    const char* freqRez;
    const char* perRez;
    const char* freqHint; // "" unmarked; else a piece of the hint
    const char* perHint;
};

class DeviationMarks : public ModelTest, public ::testing::WithParamInterface<MarkCase> {};

// An empty expected hint means the label must carry no deviation text; otherwise the expected
// piece must appear somewhere inside the hint.
TEST_P(DeviationMarks, MarkWhatReadsDifferently) {
    const MarkCase& c = GetParam();
    OpenBoard();
    model.SelectType(signal_type::Sine);
    model.SetFrequency(1000);
    model.Params().realisedFrequency = c.realisedFrequency;
    model.ShowRealised(kind::Frequency);
    model.ShowRealised(kind::Period);
    EXPECT_EQ(view.Label(L::FreqRez), c.freqRez);
    EXPECT_EQ(view.Label(L::PerRez), c.perRez);
    const auto check = [](const std::string& hint, const char* expected) {
        if (*expected == '\0') {
            EXPECT_EQ(hint, "");
        } else {
            EXPECT_NE(hint.find(expected), std::string::npos) << hint;
        }
    };
    check(view.Deviation(L::FreqRez), c.freqHint);
    check(view.Deviation(L::PerRez), c.perHint);
}

// TwentyPpm: 1000.02 Hz is +20 ppm, and its period 1 / 1000.02 = 999.980 µs is -20 ppm. 1001.5 Hz
// is +1500 ppm, above 0.01 %, so it reads as +0.150 % and its period, 998.502 µs, as -0.150 %.
INSTANTIATE_TEST_SUITE_P(
    OneKilohertz, DeviationMarks,
    ::testing::Values(
        // Both off by less than a ppm: both read as entered (the period rounds up to
        // the next unit instead of reading 999.999 µs).
        MarkCase{"BelowTheShownDigits", 1000.0005, "1.00000 kHz", "1.00000 ms", "", ""},
        MarkCase{"Exact", 1000, "1.00000 kHz", "1.00000 ms", "", ""},
        MarkCase{"TwentyPpm", 1000.02, "1.00002 kHz", "999.980 µs", ": +20.0 ppm from",
                 ": -20.0 ppm from"},
        MarkCase{"FifteenHundredthsOfAPercent", 1001.5, "1.00150 kHz", "998.502 µs",
                 "The board plays 1.00150 kHz: +0.150 % from", "-0.150 % from"}),
    [](const auto& test) { return std::string(test.param.name); });

// Only code 65 answers. (47973.6 - 48000) / 48000 = -0.00055 reads as -0.0550 %. Later, an entered
// 48000.0001 and a realised 48000 both read 48.0000 kHz, so no mark remains.
TEST_F(ModelTest, AFileClockTheBoardCannotMakeIsMarked) {
    FakeClockDevice device;
    device.answers = {{65, 47973.6}};
    OpenBoard({1}, 16, &device);
    model.SelectType(signal_type::File);
    model.SetSampleClock(48000);
    EXPECT_EQ(view.Label(L::FreqRez), "47.9736 kHz");
    EXPECT_NE(view.Deviation(L::FreqRez).find("47.9736 kHz: -0.0550 % from"), std::string::npos)
        << view.Deviation(L::FreqRez);
    // After a language change (labels shown again) it is still the clock, marked.
    model.ShowLabelsAgain();
    EXPECT_EQ(view.Label(L::FreqRez), "47.9736 kHz");
    EXPECT_FALSE(view.Deviation(L::FreqRez).empty());

    device.answers = {{65, 48000}};
    model.SetSampleClock(48000.0001); // reads as 48.0000 kHz
    EXPECT_EQ(view.Deviation(L::FreqRez), "");
}

// ShowNotPlayable puts "not playable" with a hint into the frequency, period and duration realised
// labels. ShowLabelsAgain keeps it, and only the next ShowRealised replaces it with the realised
// value.
TEST_F(ModelTest, NotPlayableReplacesStaleRealisedValuesUntilTheNextPlan) {
    OpenBoard();
    model.SelectType(signal_type::Sine);
    model.Params().realisedFrequency = 1000.08;
    model.ShowRealised(kind::Frequency);
    model.ShowNotPlayable();
    for (const L label : {L::FreqRez, L::PerRez, L::DurRez}) {
        EXPECT_EQ(view.Label(label), "not playable");
        EXPECT_FALSE(view.Deviation(label).empty());
    }
    model.ShowLabelsAgain(); // a language change keeps it
    EXPECT_EQ(view.Label(L::FreqRez), "not playable");
    model.ShowRealised(kind::Frequency);
    EXPECT_EQ(view.Label(L::FreqRez), "1.00008 kHz");
}

// Lowering the load shrinks the full scale and pulls the stored values inside it: the 4 V
// amplitude becomes 2 V. The offset is bounded here at twice the full scale, ±4 V at 2 V and ±10 V
// at 5 V, so 5 becomes 4 and -9 becomes -4.
TEST_F(ModelTest, LoadImpedanceChangeBringsAmplitudeAndOffsetInside) {
    OpenBoard({1, 0.5}, 10); // 5 V
    FakeAdditional offset(5);
    offset.entered = 5;
    model.SetAdditionalParameters(&offset);
    model.SelectType(signal_type::Sine);
    model.SetAmplitude(4);
    model.ChangeLoadImpedance(12.5); // 10 x 12.5 / 62.5 = 2 V
    EXPECT_EQ(model.FullScale(), 2);
    EXPECT_EQ(model.Limits().amplitudeMax, 2);
    EXPECT_EQ(model.Record(WaveformRecord::Pulse).limits.amplitudeMin, -2);
    EXPECT_EQ(model.Params().amplitude, 2);
    EXPECT_EQ(offset.entered, 4);

    offset.entered = -9;
    model.ChangeLoadImpedance(50); // back to 5 V: -9 lies within +-10
    EXPECT_EQ(offset.entered, -9);
    model.ChangeLoadImpedance(12.5);
    EXPECT_EQ(offset.entered, -4);
}

// ShowAll writes each stored value without the caller setting one. The period label is 1 / 50 = 20
// ms, and the block labels show the default start 0 and size 2.
TEST_F(ModelTest, ShowAllShowsEveryStoredValue) {
    OpenBoard();
    model.Params().amplitude = 1;
    model.Params().frequency = 50;
    model.Params().duration = 0.002;
    model.ShowAll();
    EXPECT_EQ(view.Label(L::AmpMain), "1.00000 V");
    EXPECT_EQ(view.Label(L::FreqMain), "50.0000 Hz");
    EXPECT_EQ(view.Label(L::FreqRez), "<unset>"); // the file type's place is not shown
    EXPECT_EQ(view.Label(L::PerMain), "20.0000 ms");
    EXPECT_EQ(view.Label(L::DurMain), "2.00000 ms");
    EXPECT_EQ(view.Label(L::StartBlockMain), "0");
    EXPECT_EQ(view.Label(L::SizeBlockMain), "2");
}

// On the file type the frequency kind sets the sample clock and leaves the frequency at 0.025 Hz.
// On the sine it sets the frequency, and a 0.1 s period gives 10 Hz.
TEST_F(ModelTest, DispatchByKindFollowsTheType) {
    OpenBoard();
    model.SelectType(signal_type::File);
    model.SetByKind(kind::Frequency, 50000);
    EXPECT_EQ(model.Params().sampleClock, 50000);
    EXPECT_EQ(model.Params().frequency, 0.025);
    model.SetByKind(kind::Amplitude, 1);
    EXPECT_EQ(model.Params().amplitude, 1);
    model.SelectType(signal_type::Sine);
    model.SetByKind(kind::Frequency, 20);
    EXPECT_EQ(model.Params().frequency, 20);
    model.SetByKind(kind::Period, 0.1);
    EXPECT_EQ(model.Params().frequency, 10);
    model.SetByKind(kind::Duration, 0.01);
    EXPECT_EQ(model.Params().duration, 0.01);
    model.SetByKind(kind::Offset, 0.5);
    EXPECT_EQ(model.Offset(), 0.5);
}

// Formatting infinity returns an empty text and sets a flag that stays set until
// ClearFormattingFailed clears it.
TEST_F(ModelTest, AFormattingFailureSetsTheFlag) {
    EXPECT_FALSE(model.FormattingFailed());
    EXPECT_EQ(model.Format(std::numeric_limits<double>::infinity(), "s"), "");
    EXPECT_TRUE(model.FormattingFailed());
    model.ClearFormattingFailed();
    EXPECT_FALSE(model.FormattingFailed());
}

// Every setter given NaN or an infinity returns without storing, writing a label or asking a
// restart. The defaults stay in place, and since nothing is formatted the failure flag stays
// clear.
TEST_F(ModelTest, ValuesThatAreNotNumbersAreIgnored) {
    OpenBoard();
    model.SelectType(signal_type::Pulse);
    Settle();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {nan, inf, -inf}) {
        model.SetAmplitude(v);
        model.SetFrequency(v);
        model.SetPeriod(v);
        model.SetDuration(v);
        model.SetBlockStart(v);
        model.SetBlockSize(v);
        model.SetAdditional(kind::Offset, v);
    }
    model.SelectType(signal_type::File);
    Settle();
    model.SetFileAmplitude(nan);
    model.SetSampleClock(inf);
    EXPECT_EQ(view.writes, 0);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(model.Params().frequency, 0.025);
    EXPECT_EQ(model.Params().sampleClock, kDefaultMinSampleClock);
    EXPECT_EQ(model.Params().offset, 0);
    EXPECT_FALSE(model.FormattingFailed());
}

// Markers 1 and 2 start at 0 and 1, the first and last sample of the default block at start 0 with
// size 2.
TEST_F(ModelTest, MarkersStartAsTheViewerExpects) {
    const auto& m = model.Markers();
    EXPECT_EQ(m[0].kind, kPreviewMarkerKind);
    EXPECT_EQ(m[0].colour, 0xFF0000);
    EXPECT_EQ(m[0].secondColour, 0xFF0000);
    EXPECT_EQ(m[1].colour, 0x00FF00);
    EXPECT_EQ(m[2].secondColour, 0x00FF00);
    EXPECT_EQ(m[1].position, 0.0f);
    EXPECT_EQ(m[2].position, 1.0f);
    EXPECT_EQ(m[2].reserved, 0);
}

} // namespace
