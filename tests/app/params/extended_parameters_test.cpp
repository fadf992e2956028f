// ExtendedParameters: the offset as additional parameter 6 for the parameter model
// and the numeric entry, the creation steps, polarity, filter and keys.

#include "app/params/entry_controller.h"
#include "app/params/extended_parameters.h"
#include "tests/app/params/aux_fakes.h"
#include "tests/app/params/param_model_fakes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

class ExtendedTest : public ::testing::Test {
protected:
    // The model is given ext so that it hands the offset kind to it;
    // ModelCommitGoesThroughTheWindowAndTheRealisedValueIsShown relies on this path.
    ExtendedTest() { model.SetAdditionalParameters(&ext); }

    // A board with `maxVoltage` volts without load; at the default 50 ohms the
    // voltage at the load (fullScale) is half of it.
    void OpenBoard(double maxVoltage) {
        BoardValues board;
        board.maxVoltage = maxVoltage;
        board.gains = {1, 0.1, 0.01};
        board.memory = 1 << 20;
        model.OpenBoard(board, nullptr);
    }

    params::Settings settings;
    FakeParameterView labels;
    ParameterModel model{labels, EnglishText};
    FakeAuxHost host;
    FakeExtendedView view;
    ExtendedParameters ext{settings, model, host, view};
};

TEST_F(ExtendedTest, SetEnteredTwiceChangesOnceAndWritesOffsetOnce) {
    // Index 6 is the offset. It returns true only when the value changes, and then it writes
    // settings.offset and the view once; the entered text has five decimals.
    EXPECT_TRUE(ext.SetEntered(6, 1.5));
    EXPECT_EQ(settings.offset, 1.5);
    EXPECT_EQ(view.entered, "1.50000 V");
    EXPECT_EQ(view.enteredWrites, 1);

    settings.offset = 99; // a second write would show
    EXPECT_FALSE(ext.SetEntered(6, 1.5));
    EXPECT_EQ(settings.offset, 99);
    EXPECT_EQ(view.enteredWrites, 1);
    // GetEntered returns ext's own stored value, not settings.offset, which was overwritten with
    // 99 above.
    EXPECT_EQ(ext.GetEntered(6), 1.5);
}

TEST_F(ExtendedTest, ValuesThatAreNoNumberNeverReachTheOffset) {
    ext.SetEntered(6, 2);
    // NaN and infinity are rejected with false, and both the stored value and settings.offset keep
    // 2.
    EXPECT_FALSE(ext.SetEntered(6, std::nan("")));
    EXPECT_FALSE(ext.SetEntered(6, INFINITY));
    EXPECT_EQ(ext.GetEntered(6), 2);
    EXPECT_EQ(settings.offset, 2);
}

TEST_F(ExtendedTest, OtherIndexesHaveNoEffect) {
    // Any index other than 6 returns false and leaves every output untouched. The outputs are
    // prefilled with odd values so that a write would show.
    EXPECT_FALSE(ext.SetEntered(5, 3));
    EXPECT_EQ(ext.GetEntered(5), 0);
    EXPECT_EQ(ext.GetEntered(6), 0);
    EXPECT_EQ(view.enteredWrites, 0);

    AdditionalLimits limits{false, 77, 66, 5};
    EXPECT_FALSE(ext.GetLimits(signal_type::Sine, 5, limits));
    EXPECT_EQ(limits.maximum, 77);
    EXPECT_EQ(limits.minimum, 66);
    EXPECT_EQ(limits.unitIndex, 5);
    EXPECT_FALSE(limits.isSigned);

    std::array<int8_t, 3> exponents{9, 9, 9};
    EXPECT_FALSE(ext.GetPrefixExponents(7, exponents));
    EXPECT_EQ(exponents, (std::array<int8_t, 3>{9, 9, 9}));
    std::array<std::string, 3> names{"a", "b", "c"};
    EXPECT_FALSE(ext.GetUnitNames(7, names));
    EXPECT_EQ(names[0], "a");

    ext.SetReal(5, 4);
    ext.ShowReal(5);
    EXPECT_EQ(ext.Realised(), 0);
    // "<unset>" is what the fake view holds when it has never been written, so ShowReal(5) wrote
    // nothing.
    EXPECT_EQ(view.realised, "<unset>");
}

TEST_F(ExtendedTest, LimitsAreTwiceTheVoltsAtTheLoad) {
    // The limits are ±2 × fullScale, here ±12. unitIndex 18 points into the text table at 150 +
    // 18, which holds "V".
    OpenBoard(12); // 12 V x 50 / (50 + 50) = 6 V at the load
    ASSERT_DOUBLE_EQ(model.FullScale(), 6);
    AdditionalLimits limits;
    ASSERT_TRUE(ext.GetLimits(signal_type::Sine, 6, limits));
    EXPECT_TRUE(limits.isSigned);
    EXPECT_DOUBLE_EQ(limits.maximum, 12);
    EXPECT_DOUBLE_EQ(limits.minimum, -12);
    EXPECT_EQ(limits.unitIndex, 18);
    EXPECT_EQ(model.Text(150 + limits.unitIndex), "V");
}

TEST_F(ExtendedTest, WithoutABoardTheAmplitudeLimitStandsForTheFullScale) {
    AdditionalLimits limits;
    ASSERT_TRUE(ext.GetLimits(signal_type::Sine, 6, limits));
    EXPECT_DOUBLE_EQ(limits.maximum, 10); // 2 x the 5 V kept without a driver
    EXPECT_DOUBLE_EQ(limits.minimum, -10);
}

// The units are the text table's, in its language (here English): no Cyrillic volt
// sign beside an English prefix.
TEST_F(ExtendedTest, UnitsArePrefixedVoltsInTheLanguageOfTheTexts) {
    std::array<std::string, 3> names;
    ASSERT_TRUE(ext.GetUnitNames(6, names));
    // Each unit pairs with its exponent: V with 0, mV with -3 and µV with -6.
    EXPECT_EQ(names, (std::array<std::string, 3>{"V", "mV", "µV"}));
    std::array<int8_t, 3> exponents{};
    ASSERT_TRUE(ext.GetPrefixExponents(6, exponents));
    EXPECT_EQ(exponents, (std::array<int8_t, 3>{0, -3, -6}));
}

TEST_F(ExtendedTest, TheNumericEntryTakesLimitsUnitsAndValueFromIt) {
    OpenBoard(12);
    ext.SetEntered(6, -1.25);
    FakeEntryView entryView;
    EntryController entry{model, entryView};
    entry.SetAdditionalParameters(&ext);
    // After ChooseAdditional(kind::Offset) the entry takes its limits, signedness, units,
    // exponents and box value from ext. The minimum bar shows three decimals.
    entry.ChooseAdditional(kind::Offset);
    EXPECT_DOUBLE_EQ(entry.Maximum(), 12);
    EXPECT_DOUBLE_EQ(entry.Minimum(), -12);
    EXPECT_TRUE(entry.SignedKind());
    EXPECT_EQ(entry.UnitCaptions(), (std::array<std::string, 3>{"V", "mV", "µV"}));
    EXPECT_EQ(entry.UnitExponents(), (std::array<int, 3>{0, -3, -6}));
    EXPECT_EQ(entryView.minBar, "-12.000 V");
    EXPECT_DOUBLE_EQ(entry.BoxValue(), -1.25);
}

TEST_F(ExtendedTest, ModelCommitGoesThroughTheWindowAndTheRealisedValueIsShown) {
    OpenBoard(12);
    // SetByKind goes through ext into settings and the view, and model.Offset() reads the same
    // value back.
    model.SetByKind(kind::Offset, 2.5);
    EXPECT_EQ(settings.offset, 2.5);
    EXPECT_EQ(model.Offset(), 2.5);
    EXPECT_EQ(view.entered, "2.50000 V");

    // The realised value is kept apart from the entered 2.5 and is shown with five decimals as
    // "2.49930 V".
    ext.SetReal(6, 2.4993);
    model.ShowRealised(kind::Offset);
    EXPECT_EQ(view.realised, "2.49930 V");
}

TEST_F(ExtendedTest, CreationShowsTheStoredOffset) {
    settings.offset = -0.5;
    ext.Create();
    EXPECT_EQ(ext.GetEntered(6), -0.5);
    // A magnitude under 1 V is shown in millivolts: -0.5 V becomes "-500.00 mV".
    EXPECT_EQ(view.entered, "-500.00 mV");
}

TEST_F(ExtendedTest, CreationWithOffsetZeroStillShowsTheEnteredValue) {
    ext.Create();
    // A stored offset of 0 is still written to the view at creation.
    EXPECT_EQ(view.entered, "0.00000 V");
    EXPECT_EQ(settings.offset, 0);
}

// setting is the number stored in Settings, and down is the polarity expected on the button, in
// Settings and in the model; 0, 1 and 2 map to Positive, Negative and Bipolar.
struct PolarityCase {
    int setting;
    int down;
};

class CreationPolarityTest : public ExtendedTest,
                             public ::testing::WithParamInterface<PolarityCase> {};

TEST_P(CreationPolarityTest, StoredPolarityPutsItsButtonDownAndReachesTheModel) {
    settings.polarity = GetParam().setting;
    model.Params().polarity = (GetParam().down + 1) % 3; // so that a change shows
    ext.Create();
    EXPECT_EQ(view.polarityDown, GetParam().down);
    EXPECT_EQ(settings.polarity, GetParam().down);
    EXPECT_EQ(model.Params().polarity, GetParam().down);
    // Create never reaches the host, so no restart is scheduled at start-up.
    EXPECT_TRUE(host.calls.empty()); // nothing runs at creation
}

INSTANTIATE_TEST_SUITE_P(Polarities, CreationPolarityTest,
                         ::testing::Values(PolarityCase{0, polarity::Positive},
                                           PolarityCase{1, polarity::Negative},
                                           PolarityCase{2, polarity::Bipolar}));

TEST_F(ExtendedTest, StartingWithTheFilterOnLeavesItOnWithTheButtonDown) {
    settings.filterActive = true;
    ext.Create();
    EXPECT_TRUE(settings.filterActive);
    EXPECT_TRUE(ext.Filter());
    EXPECT_EQ(view.filterDown, true);
    EXPECT_TRUE(model.Params().filter);
}

TEST_F(ExtendedTest, StartingWithTheFilterOffLeavesItOff) {
    ext.Create();
    EXPECT_FALSE(settings.filterActive);
    EXPECT_EQ(view.filterDown, false);
    EXPECT_FALSE(model.Params().filter);
}

TEST_F(ExtendedTest, DataFileAtStartHidesThePolarityControls) {
    // A File signal hides the polarity controls, while Sine shows them in the next test.
    model.SelectType(signal_type::File);
    ext.Create();
    EXPECT_FALSE(ext.PolarityControlsVisible());
    EXPECT_EQ(view.polarityControls, false);
}

TEST_F(ExtendedTest, SynthesisedSignalAtStartShowsThePolarityControls) {
    model.SelectType(signal_type::Sine);
    ext.Create();
    EXPECT_TRUE(ext.PolarityControlsVisible());
    EXPECT_EQ(view.polarityControls, true);
}

TEST_F(ExtendedTest, PolarityButtonRealisesTheAmplitudeAgain) {
    // AmpRez reads low / high. With offset 1 and amplitude 2 the starting polarity gives 1 - 2 and
    // 1 + 2, that is -1 / 3; Positive gives 1 / 3 and Negative gives -1 / 1.
    OpenBoard(16); // 8 V at the load: 2 V is exactly 2048 codes
    model.SelectType(signal_type::Sine);
    ext.SetEntered(6, 1);
    model.SetAmplitude(2);
    ASSERT_EQ(labels.Label(ParameterLabel::AmpRez), "-1.0000 V / 3.00000 V");

    ext.SetPolarity(polarity::Positive);
    EXPECT_EQ(labels.Label(ParameterLabel::AmpRez), "1.00000 V / 3.00000 V");
    ext.SetPolarity(polarity::Negative);
    EXPECT_EQ(labels.Label(ParameterLabel::AmpRez), "-1.0000 V / 1.00000 V");
    EXPECT_EQ(settings.polarity, polarity::Negative);
}

struct RestartCase {
    bool running;
    bool autoStart;
    int restarts;
};

class SwitchRestartTest : public ExtendedTest, public ::testing::WithParamInterface<RestartCase> {};

// Each SetPolarity and ToggleFilter schedules one restart only when the output runs and autoStart
// is on, which is why the count doubles after the toggle. The second toggle clears the filter in
// both settings and model.
TEST_P(SwitchRestartTest, PolarityAndFilterRestartOnlyARunningOutputWithAutoStart) {
    host.running = GetParam().running;
    settings.autoStart = GetParam().autoStart;
    ext.SetPolarity(polarity::Bipolar);
    EXPECT_EQ(host.Count("ScheduleRestart"), GetParam().restarts);
    ext.ToggleFilter();
    EXPECT_EQ(host.Count("ScheduleRestart"), 2 * GetParam().restarts);
    EXPECT_TRUE(settings.filterActive);
    ext.ToggleFilter();
    EXPECT_FALSE(settings.filterActive);
    EXPECT_FALSE(model.Params().filter);
}

INSTANTIATE_TEST_SUITE_P(Conditions, SwitchRestartTest,
                         ::testing::Values(RestartCase{true, true, 1}, RestartCase{true, false, 0},
                                           RestartCase{false, true, 0}));

TEST_F(ExtendedTest, MultiplyKeySelectsTheNextParameter) {
    // After RefillList there is a single row, parameter 6, but no row is selected yet, so
    // SelectParameter does nothing.
    ext.RefillList();
    ext.SelectParameter(); // no row selected: nothing
    EXPECT_TRUE(host.calls.empty());

    // Key 107 is not handled: KeyDown returns false and calls nothing.
    EXPECT_FALSE(ext.KeyDown(107)); // keypad plus
    EXPECT_TRUE(host.calls.empty());

    // With no row selected the multiply key picks row 0. Pressed again it wraps to that same only
    // row, and each press calls SelectParameter 6 on the host.
    EXPECT_TRUE(ext.KeyDown(ExtendedParameters::kMultiplyKey));
    EXPECT_EQ(ext.SelectedRow(), 0);
    EXPECT_TRUE(ext.KeyDown(ExtendedParameters::kMultiplyKey)); // wraps to the only row
    EXPECT_EQ(host.calls, (std::vector<std::string>{"SelectParameter 6", "SelectParameter 6"}));
}

} // namespace
