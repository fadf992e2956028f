// EntryController: choosing a kind, ApplyEntry/CommitEntry into the parameter model,
// digit and exponent steps, the keys, whole-number mode and the track bar.

#include "app/params/entry_controller.h"
#include "tests/app/params/param_model_fakes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

// Fixture with a ParameterModel and an EntryController over fake views. The one FakeAdditional is
// given to both the model and the controller, so the Offset tests read what the controller
// entered.
class EntryTest : public ::testing::Test {
protected:
    EntryTest() {
        model.SetAdditionalParameters(&offset);
        entry.SetAdditionalParameters(&offset);
        // Counts calls to the start/stop callback, which the Enter and key-code tests check.
        entry.startStop = [this] { ++startStops; };
        BoardValues board;
        board.maxVoltage = 10; // 5 V full scale
        board.gains = {1, 0.1, 0.01};
        board.memory = 1 << 20;
        // Every test starts with this board opened and the Pulse type selected. The limits the
        // tests expect, such as 5 V amplitude and 10 MHz frequency, follow from this setup.
        model.OpenBoard(board, nullptr);
        model.SelectType(signal_type::Pulse);
    }

    // Stores `value` for kind k and makes k the entry's kind.
    void Choose(ParameterKind k, double value) {
        // The value is stored before ChooseKind, so the boxes show it as soon as the kind is
        // chosen.
        model.SetByKind(k, value);
        entry.ChooseKind(k);
    }

    // Selects the File type with a loaded file. With the default last sample index of 99,
    // BlockStart ranges 0 to 98 and BlockSize ranges 2 to 100.
    void ChooseFileKind(ParameterKind k, int32_t lastSampleIndex = 99) {
        model.SelectType(signal_type::File);
        model.SetLoadedFile(true, lastSampleIndex);
        entry.ChooseKind(k);
    }

    // Fake label view the model writes into.
    FakeParameterView labels;
    FakeAdditional offset{5};
    // Members are initialised in declaration order, so labels and offset exist before model, and
    // model and view exist before entry.
    ParameterModel model{labels, EnglishText};
    // Records what the controller shows: digits, exponent, focus, point, bar and labels.
    FakeEntryView view;
    EntryController entry{model, view};
    int startStops = 0;
};

// Expected labels, bar range, unit keys and unit exponents for one kind.
struct KindCase {
    ParameterKind kind;
    const char* minBar;
    const char* maxBar;
    const char* unit;
    int barLowest;
    std::array<const char*, 3> keys;
    std::array<int, 3> exponents;
};

class ChooseKindTest : public EntryTest, public ::testing::WithParamInterface<KindCase> {};

// Every kind in these cases gets a logarithmic bar from 0 to 200, focus on Num1 and no sign.
TEST_P(ChooseKindTest, SetsLimitsUnitsAndBar) {
    const KindCase& c = GetParam();
    entry.ChooseKind(c.kind);
    EXPECT_EQ(entry.Kind(), c.kind);
    EXPECT_EQ(view.minBar, c.minBar);
    EXPECT_EQ(view.maxBar, c.maxBar);
    EXPECT_EQ(view.unit, c.unit);
    EXPECT_EQ(view.barLowest, c.barLowest);
    EXPECT_EQ(view.barHighest, 200);
    EXPECT_TRUE(entry.Bar().logScale);
    EXPECT_EQ(view.unitKeys, (std::array<std::string, 3>{c.keys[0], c.keys[1], c.keys[2]}));
    EXPECT_EQ(entry.UnitExponents(), c.exponents);
    EXPECT_EQ(view.focus, 1);
    EXPECT_FALSE(entry.SignedKind());
}

// The period range is the inverse of the frequency range: 1/10 MHz = 100 ns and 1/25 mHz = 40 s.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ChooseKindTest,
    ::testing::Values(
        KindCase{kind::Amplitude, "0.00000 V", "5.00000 V", "V", 0, {"V", "mV", "µV"}, {0, -3, -6}},
        KindCase{kind::Frequency,
                 "25.0000 mHz",
                 "10.0000 MHz",
                 "Hz",
                 0,
                 {"Hz", "kHz", "MHz"},
                 {0, 3, 6}},
        KindCase{kind::Period, "100.000 ns", "40.0000 s", "s", 0, {"s", "ms", "µs"}, {0, -3, -6}},
        KindCase{
            kind::Duration, "0.00000 s", "40.0000 s", "s", 0, {"s", "ms", "µs"}, {0, -3, -6}}));

// The label cuts rather than rounds: 6103.515625 Hz shows as "6.10351 kHz".
TEST_F(EntryTest, TheFileTypesFrequencyPlaceIsTheSampleClock) {
    ChooseFileKind(kind::Frequency);
    EXPECT_EQ(view.minBar, "6.10351 kHz");
    EXPECT_EQ(view.maxBar, "100.000 MHz");
    EXPECT_EQ(entry.Minimum(), 6103.515625);
    EXPECT_EQ(entry.Maximum(), 1e8);
    entry.ToMaximum();
    EXPECT_EQ(model.Params().sampleClock, 1e8);
    // 1e8 shows as "001.00" × 10^8.
    EXPECT_EQ(view.Digits(), "001.00");
    EXPECT_EQ(view.Exponent(), "8");
}

// Period and Amplitude hide the bar, Offset shows it, and Duration leaves it as it was.
TEST_F(EntryTest, TheBarHidesExceptForTheDuration) {
    view.barVisible = true;
    entry.ChooseKind(kind::Duration);
    EXPECT_TRUE(view.barVisible);
    entry.ChooseKind(kind::Period);
    EXPECT_FALSE(view.barVisible);
    entry.ChooseAdditional(kind::Offset);
    EXPECT_TRUE(view.barVisible);
    entry.ChooseKind(kind::Duration);
    EXPECT_TRUE(view.barVisible); // left as it was
    entry.ChooseKind(kind::Amplitude);
    EXPECT_FALSE(view.barVisible);
}

struct ShowCase {
    ParameterKind kind;
    double value;
    const char* digits;
    const char* exponent;
};

class ShowKindTest : public EntryTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowKindTest, ShowsTheStoredValue) {
    Choose(GetParam().kind, GetParam().value);
    EXPECT_EQ(view.Digits(), GetParam().digits);
    EXPECT_EQ(view.Exponent(), GetParam().exponent);
    EXPECT_FALSE(view.minus);
}

// 0.5 shows as 005.00 × 10^-1, 123.45 needs exponent 0, and 0 shows as 000.00 × 10^0.
INSTANTIATE_TEST_SUITE_P(Values, ShowKindTest,
                         ::testing::Values(ShowCase{kind::Amplitude, 0.5, "005.00", "-1"},
                                           ShowCase{kind::Frequency, 1e7, "001.00", "7"},
                                           ShowCase{kind::Frequency, 123.45, "123.45", "0"},
                                           ShowCase{kind::Period, 1e-7, "001.00", "-7"},
                                           ShowCase{kind::Duration, 0, "000.00", "0"}));

// Clear gives the minimum of 0.025 Hz wherever the focus is, and returns the focus to Num1 and the
// bar to 0.
TEST_F(EntryTest, EscOnTheFrequencyGivesTheMinimum) {
    Choose(kind::Frequency, 300);
    entry.SetFocusPosition(4);
    entry.Clear();
    EXPECT_EQ(model.Params().frequency, 0.025);
    EXPECT_EQ(view.Digits(), "025.00");
    EXPECT_EQ(view.Exponent(), "-3");
    EXPECT_EQ(view.focus, 1);
    EXPECT_EQ(view.barPosition, 0);
}

// 9 + 1 in Num1 wraps to 0, and the carry has no digit to go to, so it is lost: 999.99 becomes
// 099.99.
TEST_F(EntryTest, UpOnNum1LosesTheCarry) {
    Choose(kind::Frequency, 999.99);
    entry.StepDigitUp(1);
    EXPECT_EQ(view.Digits(), "099.99");
    EXPECT_NEAR(model.Params().frequency, 99.99, 1e-9);
}

// A step on Num5 carries through every digit (199.99 → 200.00) and borrows back the same way.
TEST_F(EntryTest, DigitStepsCarryAndBorrow) {
    Choose(kind::Frequency, 199.99);
    entry.StepDigitUp(5);
    EXPECT_EQ(view.Digits(), "200.00");
    EXPECT_NEAR(model.Params().frequency, 200, 1e-9);
    entry.StepDigitDown(5);
    EXPECT_EQ(view.Digits(), "199.99");
    EXPECT_NEAR(model.Params().frequency, 199.99, 1e-9);
    entry.StepDigitDown(1);
    EXPECT_EQ(view.Digits(), "099.99");
    EXPECT_NEAR(model.Params().frequency, 99.99, 1e-9);
}

TEST_F(EntryTest, DownOnNum5FromZeroGivesTheAmplitudeMinimum) {
    Choose(kind::Amplitude, 0.001); // "001.00" x 10^-3
    entry.StepDigitDown(3);
    EXPECT_EQ(view.Digits(), "000.00");
    EXPECT_EQ(model.Params().amplitude, 0);
    // The bar is set to -1 so the test can see that the step writes the bar position again.
    view.barPosition = -1;
    // "000.00": the borrow runs out of Num1; not 999.99 (which would be limited to
    // the 5 V maximum) but the minimum.
    entry.StepDigitDown(5);
    EXPECT_FALSE(entry.Underflow());
    EXPECT_EQ(view.Digits(), "000.00");
    EXPECT_EQ(view.Exponent(), "0");
    EXPECT_EQ(model.Params().amplitude, 0);
    EXPECT_EQ(view.barPosition, 0);
}

// 005.00 × 10^-1 stepped down on Num1 borrows out of Num1, which gives the minimum of 0.025 Hz
// rather than a wrapped value.
TEST_F(EntryTest, BorrowOutOfNum1GivesTheFrequencyMinimum) {
    Choose(kind::Frequency, 0.5); // "005.00" x 10^-1
    entry.StepDigitDown(1);
    EXPECT_EQ(model.Params().frequency, 0.025);
    EXPECT_EQ(view.Digits(), "025.00");
    EXPECT_EQ(view.Exponent(), "-3");
}

// Frequency is not a signed kind, so Sign changes neither the minus flag nor the value.
TEST_F(EntryTest, UnsignedKindsNeverTurnNegative) {
    Choose(kind::Frequency, 1);
    entry.SetFocusPosition(2);
    entry.Sign();
    EXPECT_FALSE(view.minus);
    EXPECT_EQ(model.Params().frequency, 1);
}

// Offset is signed: a step down from 0 on Num5 gives -0.01 (the minus flag plus the digits
// 000.01), and a step up returns it to 0.
TEST_F(EntryTest, SignedStepsCrossZeroBothWays) {
    entry.ChooseAdditional(kind::Offset);
    EXPECT_TRUE(entry.SignedKind());
    EXPECT_EQ(view.Digits(), "000.00");
    entry.StepDigitDown(5);
    EXPECT_TRUE(view.minus);
    EXPECT_EQ(view.Digits(), "000.01");
    EXPECT_NEAR(offset.entered, -0.01, 1e-12);
    entry.StepDigitUp(5);
    EXPECT_FALSE(view.minus);
    EXPECT_EQ(offset.entered, 0);

    // Num3 up once and Num5 up five times give 001.05.
    entry.StepDigitUp(3);
    for (int i = 0; i < 5; ++i) {
        entry.StepDigitUp(5);
    }
    EXPECT_EQ(view.Digits(), "001.05");
    EXPECT_NEAR(offset.entered, 1.05, 1e-12);
    entry.StepDigitDown(3);
    EXPECT_NEAR(offset.entered, 0.05, 1e-12);
    // Down with zeros up to the units digit: negative, one unit further out.
    entry.StepDigitDown(3);
    EXPECT_TRUE(view.minus);
    EXPECT_EQ(view.Digits(), "001.05");
    EXPECT_NEAR(offset.entered, -1.05, 1e-12);
    // Up: the units digit becomes 0 and the sign goes.
    entry.StepDigitUp(3);
    EXPECT_FALSE(view.minus);
    EXPECT_NEAR(offset.entered, 0.05, 1e-12);

    entry.StepDigitDown(3);
    entry.StepDigitUp(4); // -1.05 -> -0.95
    EXPECT_TRUE(view.minus);
    EXPECT_NEAR(offset.entered, -0.95, 1e-12);
    // A negative number with zeros up to the stepped digit turns positive, the
    // mirror of the down step, instead of borrowing out of Num1 (which would give
    // the minimum, -10 V).
    entry.StepDigitUp(3);
    EXPECT_FALSE(view.minus);
    EXPECT_EQ(view.Digits(), "001.95");
    EXPECT_NEAR(offset.entered, 1.95, 1e-12);
}

// In a digit box, Sign negates the value at once and keeps the focus.
TEST_F(EntryTest, SignTogglesOnSignedKindsAndNegatesTheExponentBox) {
    offset.entered = 2;
    entry.ChooseAdditional(kind::Offset);
    entry.SetFocusPosition(3);
    entry.Sign();
    EXPECT_TRUE(view.minus);
    EXPECT_EQ(offset.entered, -2);
    EXPECT_EQ(entry.Focus(), 3);

    entry.SetFocusPosition(EntryController::kExponentBox);
    // Unit key 1 selects the second unit exponent for Offset, -3 (mV).
    entry.UnitKey(1); // -3: -2 mV
    EXPECT_NEAR(offset.entered, -0.002, 1e-15);
    entry.Sign();
    EXPECT_EQ(view.Exponent(), "3");
    EXPECT_NEAR(offset.entered, -0.002, 1e-15); // applied with the next change
    entry.StepDigitUp(5);                       // "001.99" x 10^3, negative: limited to the minimum
    EXPECT_EQ(offset.entered, -10);
}

// The point goes 6 minus the focus digits from the right: focus 5 gives 1 (1234.5) and focus 2
// gives 4 (1.2345). Num1 and the exponent box change nothing.
TEST_F(EntryTest, MovingThePointChangesTheValue) {
    Choose(kind::Frequency, 123.45);
    entry.SetFocusPosition(5);
    entry.DecimalPoint();
    EXPECT_EQ(view.point, 1);
    EXPECT_EQ(view.Digits(), "1234.5");
    EXPECT_NEAR(model.Params().frequency, 1234.5, 1e-9);
    entry.SetFocusPosition(2);
    entry.DecimalPoint();
    EXPECT_EQ(view.point, 4);
    EXPECT_NEAR(model.Params().frequency, 1.2345, 1e-12);
    // Nothing on Num1 or the exponent box.
    entry.SetFocusPosition(1);
    entry.DecimalPoint();
    entry.SetFocusPosition(6);
    entry.DecimalPoint();
    EXPECT_EQ(view.point, 4);
}

// A digit typed in the exponent box becomes the exponent, so 1 × 10^7, and the focus wraps to
// Num1.
TEST_F(EntryTest, TypingOnTheExponentSetsItAndWrapsTheFocus) {
    Choose(kind::Frequency, 1);
    entry.SetFocusPosition(EntryController::kExponentBox);
    entry.TypeDigit(7);
    EXPECT_EQ(view.Exponent(), "7");
    EXPECT_EQ(model.Params().frequency, 1e7);
    EXPECT_EQ(view.focus, 1);
}

// A 9 typed into Num1 of 001.00 makes 901 V; that is limited to 5 V, the bar goes to its top of
// 200, and the focus moves on to Num2.
TEST_F(EntryTest, TypingAValueAboveTheMaximumShowsTheMaximum) {
    Choose(kind::Amplitude, 1);
    entry.TypeDigit(9); // Num1: 901 V
    EXPECT_EQ(model.Params().amplitude, 5);
    EXPECT_EQ(view.Digits(), "005.00");
    EXPECT_EQ(view.barPosition, 200);
    EXPECT_EQ(view.focus, 2);
}

// Backspace restores only the box the last digit was typed into and moves the focus back to it.
TEST_F(EntryTest, BackspaceUndoesTheLastTypedDigit) {
    Choose(kind::Frequency, 25);
    entry.TypeDigit(1); // "125.00"
    EXPECT_EQ(model.Params().frequency, 125);
    EXPECT_EQ(view.focus, 2);
    entry.Backspace();
    EXPECT_EQ(view.Digits(), "025.00");
    EXPECT_EQ(model.Params().frequency, 25);
    EXPECT_EQ(view.focus, 1);

    // Boxes that were not typed keep their digits.
    entry.SetFocusPosition(4);
    entry.Backspace();
    EXPECT_EQ(view.Digits(), "025.00");
    EXPECT_EQ(view.focus, 3);

    // A digit typed into the exponent box is undone from Num1, where typing left
    // the focus.
    entry.SetFocusPosition(EntryController::kExponentBox);
    entry.TypeDigit(2);
    EXPECT_EQ(model.Params().frequency, 2500);
    entry.Backspace();
    EXPECT_EQ(view.Exponent(), "0");
    EXPECT_EQ(model.Params().frequency, 25);
    EXPECT_EQ(view.focus, EntryController::kExponentBox);
}

// The arrow goes one past the exponent of the maximum; the limit then shows 1e8 again.
// StepExponent with true stops at the bound.
TEST_F(EntryTest, ExponentArrowsGoPastTheBoundsAndImagesDoNot) {
    ChooseFileKind(kind::Frequency);
    entry.ToMaximum(); // 1e8 = "001.00" x 10^8
    entry.SetFocusPosition(EntryController::kExponentBox);
    entry.ArrowUp(); // 10^9: above the maximum, which shows again
    EXPECT_EQ(model.Params().sampleClock, 1e8);
    EXPECT_EQ(view.Exponent(), "8");
    EXPECT_EQ(view.barPosition, 200);
    entry.StepExponent(+1, true);
    EXPECT_EQ(view.Exponent(), "8");
    EXPECT_EQ(model.Params().sampleClock, 1e8);
}

// At 10^-9, StepExponent with true stops, but the arrow and the wheel over the exponent box go on
// to -10 and -11.
TEST_F(EntryTest, ExponentArrowsGoBelowTheLowestExponent) {
    Choose(kind::Duration, 1e-9); // "001.00" x 10^-9
    EXPECT_EQ(view.Exponent(), "-9");
    entry.StepExponent(-1, true); // the image stops at -9
    EXPECT_EQ(view.Exponent(), "-9");
    EXPECT_DOUBLE_EQ(model.Params().duration, 1e-9);
    entry.SetFocusPosition(EntryController::kExponentBox);
    entry.ArrowDown(); // the arrow does not
    EXPECT_EQ(view.Exponent(), "-10");
    EXPECT_DOUBLE_EQ(model.Params().duration, 1e-10);
    entry.Wheel(EntryController::kExponentBox, false);
    EXPECT_EQ(view.Exponent(), "-11");
}

// Each unit key sets the exponent listed for its unit (6, 3, 0) and keeps the digits, so 2 becomes
// 2e6 and then 2e3.
TEST_F(EntryTest, UnitKeysSetTheirExponent) {
    Choose(kind::Frequency, 2);
    entry.KeyboardCode(18); // KeyM: MHz
    EXPECT_EQ(view.Exponent(), "6");
    EXPECT_EQ(model.Params().frequency, 2e6);
    entry.KeyboardCode(19); // KeyK: kHz
    EXPECT_EQ(model.Params().frequency, 2e3);
    entry.KeyboardCode(20); // KeyO: Hz
    EXPECT_EQ(model.Params().frequency, 2);
}

// Codes 1 to 9 type digits and 10 types 0; 11 clears, 12 is Backspace, 13 starts or stops, and 16
// places the point. Codes 14 and 15 leave the frequency as it was.
TEST_F(EntryTest, KeyboardCodesReachTheirOperations) {
    Choose(kind::Frequency, 25);
    entry.KeyboardCode(3); // digit 3 into Num1
    EXPECT_EQ(model.Params().frequency, 325);
    entry.KeyboardCode(10); // digit 0 into Num2
    EXPECT_EQ(model.Params().frequency, 305);
    entry.KeyboardCode(12); // Backspace: Num2 back to 2
    EXPECT_EQ(model.Params().frequency, 325);
    entry.SetFocusPosition(4);
    entry.KeyboardCode(16); // point at Num4: unchanged position r = 2
    EXPECT_EQ(view.point, 2);
    entry.KeyboardCode(14);
    entry.KeyboardCode(15);
    EXPECT_EQ(model.Params().frequency, 325);
    EXPECT_EQ(startStops, 0);
    entry.KeyboardCode(13);
    EXPECT_EQ(startStops, 1);
    entry.KeyboardCode(11); // clear
    EXPECT_EQ(model.Params().frequency, 0.025);
}

// Enter(false) leaves the pending exponent unapplied but still starts or stops. Enter(true)
// commits 005.00 × 10^1 = 50 V, which is limited to 5 V.
TEST_F(EntryTest, EnterCommitsInABoxAndStartsOrStops) {
    Choose(kind::Amplitude, 0.5);
    entry.SetFocusPosition(EntryController::kExponentBox);
    entry.Sign(); // "1": not applied yet
    entry.Enter(false);
    EXPECT_EQ(model.Params().amplitude, 0.5);
    EXPECT_EQ(startStops, 1);
    entry.Enter(true);
    EXPECT_EQ(model.Params().amplitude, 5); // 50 V, limited
    EXPECT_EQ(startStops, 2);
}

// Choosing Frequency drops the pending 50 V entry, while choosing Duration commits it first
// (limited to 5 V).
TEST_F(EntryTest, PeriodAndDurationCommitThePendingEntryFirst) {
    Choose(kind::Amplitude, 0.5);
    entry.SetFocusPosition(EntryController::kExponentBox);
    entry.Sign(); // pending: "005.00" x 10^1
    entry.ChooseKind(kind::Frequency);
    EXPECT_EQ(model.Params().amplitude, 0.5);

    Choose(kind::Amplitude, 0.5);
    entry.SetFocusPosition(EntryController::kExponentBox);
    entry.Sign();
    entry.ChooseKind(kind::Duration);
    EXPECT_EQ(model.Params().amplitude, 5);
}

// The block kinds use five whole-number digits with no point, no units and a linear bar. The point
// the frequency had (r = 1) comes back when a non-block kind is chosen.
TEST_F(EntryTest, WholeNumberModeForTheBlockKinds) {
    Choose(kind::Frequency, 123.45);
    entry.SetFocusPosition(5);
    entry.DecimalPoint(); // r = 1
    ChooseFileKind(kind::BlockStart);
    EXPECT_TRUE(entry.WholeNumberMode());
    EXPECT_EQ(view.point, 0);
    EXPECT_EQ(view.Digits(), "00000");
    EXPECT_EQ(view.minBar, "0");
    EXPECT_EQ(view.maxBar, "98");
    EXPECT_EQ(view.unit, "");
    EXPECT_EQ(view.unitKeys, (std::array<std::string, 3>{"", "", ""}));
    EXPECT_EQ(entry.UnitExponents(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_FALSE(entry.Bar().logScale);
    EXPECT_EQ(view.barHighest, BarMapping::kLinearTop);

    entry.ChooseKind(kind::BlockSize);
    EXPECT_EQ(view.minBar, "2");
    EXPECT_EQ(view.maxBar, "100");
    EXPECT_EQ(view.Digits(), "00002");
    EXPECT_EQ(view.Exponent(), "0");
    entry.SetFocusPosition(4);
    entry.DecimalPoint(); // whole numbers: no point
    EXPECT_EQ(view.point, 0);
    entry.SetFocusPosition(4);
    // Typing 3 into Num4 of "00002" gives "00032".
    entry.TypeDigit(3); // "00032"
    EXPECT_EQ(model.Params().blockSize, 32);

    entry.ChooseKind(kind::Amplitude); // the point before the block kinds returns
    EXPECT_FALSE(entry.WholeNumberMode());
    EXPECT_EQ(view.point, 1);
}

// With no file loaded, BlockSize is fixed at 2 and BlockStart at 0, with a bar step of 1.
TEST_F(EntryTest, BlockKindsWithoutAFile) {
    model.SelectType(signal_type::File);
    entry.ChooseKind(kind::BlockSize);
    EXPECT_EQ(entry.Minimum(), 2);
    EXPECT_EQ(entry.Maximum(), 2);
    EXPECT_EQ(static_cast<double>(entry.Bar().step), 1.0);
    entry.ChooseKind(kind::BlockStart);
    EXPECT_EQ(entry.Maximum(), 0);
}

// A press at 112 of 224 maps to position 100. Since 1.03^200 − 1 ≈ 368.3558, position 200 gives
// exactly the 1e7 maximum, and position 100 gives a proportionally smaller value.
TEST_F(EntryTest, BarPositionsGiveValues) {
    Choose(kind::Frequency, 100);
    entry.ToMinimum();
    EXPECT_EQ(model.Params().frequency, 0.025);
    EXPECT_EQ(view.barPosition, 0);
    entry.ToMaximum();
    EXPECT_EQ(model.Params().frequency, 1e7);
    EXPECT_EQ(view.barPosition, 200);
    entry.BarPressed(112, 224); // position 100
    EXPECT_EQ(view.barPosition, 100);
    const double expected = 1e7 / 368.3558 * (std::pow(1.03, 100) - 1);
    EXPECT_NEAR(model.Params().frequency, expected, expected * 1e-4);
    // What is committed is what the digits show.
    EXPECT_EQ(model.Params().frequency, entry.BoxValue());
}

TEST_F(EntryTest, BlockBarRoundsToWholeSamplesHalvesDown) {
    // A last sample index of 1073741824 makes the BlockStart maximum 1073741823, one less than the
    // index, as 99 gives 98.
    ChooseFileKind(kind::BlockStart, 2147483646 / 2 + 1); // maximum 1073741823
    // One position is 0.5 of a sample.
    entry.BarMoved(3);
    EXPECT_EQ(model.Params().blockStart, 1); // 1.5 -> 1
    entry.BarMoved(5);
    EXPECT_EQ(model.Params().blockStart, 2); // 2.5 -> 2
    entry.BarMoved(6);
    EXPECT_EQ(model.Params().blockStart, 3);
}

// Offset runs from -10 to 10 V on a linear bar based at -10. The entered -2.5 shows as the minus
// flag with 025.00 × 10^-1, and the bar's position must match PositionOf(-2.5).
TEST_F(EntryTest, AdditionalParameterUsesTheExtendedWindowsLimits) {
    offset.entered = -2.5;
    entry.ChooseAdditional(kind::Offset);
    EXPECT_EQ(entry.Kind(), kind::Offset);
    EXPECT_EQ(view.minBar, "-10.000 V");
    EXPECT_EQ(view.maxBar, "10.0000 V");
    EXPECT_EQ(view.unit, "V");
    EXPECT_EQ(view.unitKeys, (std::array<std::string, 3>{"V", "mV", "µV"}));
    EXPECT_EQ(entry.UnitExponents(), (std::array<int, 3>{0, -3, -6}));
    EXPECT_TRUE(view.minus);
    EXPECT_EQ(view.Digits(), "025.00");
    EXPECT_EQ(view.Exponent(), "-1");
    EXPECT_TRUE(view.barFocused);
    EXPECT_EQ(entry.Bar().base, -10);
    EXPECT_EQ(view.barLowest, 0);
    EXPECT_EQ(view.barHighest, BarMapping::kLinearTop);
    EXPECT_EQ(view.barPosition, entry.Bar().PositionOf(-2.5));
    entry.ToMinimum();
    EXPECT_EQ(offset.entered, -10);
    entry.ToMaximum();
    // NEAR because the top of the linear bar gives 10 only within 1e-6.
    EXPECT_NEAR(offset.entered, 10, 1e-6);
}

// The wheel over the bar and the bar keys step the last digit (0.01); Wheel(3) steps Num3 by 1;
// with the focus on Num2 the arrows step by 10.
TEST_F(EntryTest, WheelAndBarKeysStepTheLastDigit) {
    Choose(kind::Frequency, 123.45);
    entry.WheelOverBar(true);
    EXPECT_NEAR(model.Params().frequency, 123.46, 1e-9);
    entry.BarKey(false);
    EXPECT_NEAR(model.Params().frequency, 123.45, 1e-9);
    entry.Wheel(3, true);
    EXPECT_NEAR(model.Params().frequency, 124.45, 1e-9);
    entry.SetFocusPosition(2);
    entry.ArrowUp();
    EXPECT_NEAR(model.Params().frequency, 134.45, 1e-9);
    entry.ArrowDown();
    EXPECT_NEAR(model.Params().frequency, 124.45, 1e-9);
    entry.Wheel(2, false);
    EXPECT_NEAR(model.Params().frequency, 114.45, 1e-9);
}

// Focus wraps both ways between Num1 and the exponent box.
TEST_F(EntryTest, FocusMovesCyclically) {
    entry.ChooseKind(kind::Frequency);
    entry.FocusLeft();
    EXPECT_EQ(view.focus, EntryController::kExponentBox);
    entry.FocusRight();
    EXPECT_EQ(view.focus, 1);
    entry.FocusRight();
    EXPECT_EQ(view.focus, 2);
}

// A typed value through the digit entry's setter: limited, made a value the five
// digits hold, and what became of it.
struct TypedCase {
    // Test name suffix, used by the name generator at the end of the suite.
    const char* name;
    ParameterKind kind;
    double typed;
    // The value expected to be applied after limiting and rounding to five digits.
    double applied;
    // What happened to the typed value: None, Rounded, AboveMaximum or BelowMinimum.
    EntryController::TypedNote note;
    const char* digits;
    const char* exponent;
};

class ApplyTypedTest : public EntryTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(ApplyTypedTest, AppliesWhatTheEntryHolds) {
    const TypedCase& c = GetParam();
    // Block kinds need a loaded file; a last sample index of 199999 puts 1234 and 1000 inside
    // their ranges. Offset is chosen as the additional parameter, and every other kind starts from
    // 1.
    if (c.kind == kind::BlockStart || c.kind == kind::BlockSize) {
        ChooseFileKind(c.kind, 199999);
    } else if (c.kind == kind::Offset) {
        entry.ChooseAdditional(c.kind);
    } else {
        Choose(c.kind, 1);
    }
    const EntryController::TypedResult result = entry.ApplyTyped(c.typed);
    EXPECT_EQ(result.note, c.note);
    EXPECT_DOUBLE_EQ(result.applied, c.applied);
    EXPECT_DOUBLE_EQ(model.ValueOf(c.kind), c.applied);
    EXPECT_EQ(view.Digits(), c.digits);
    EXPECT_EQ(view.Exponent(), c.exponent);
    // The boxes hold the stored value: Enter in a box changes nothing.
    entry.Enter(true);
    EXPECT_DOUBLE_EQ(model.ValueOf(c.kind), c.applied);
}

using Note = EntryController::TypedNote;
// Five digits keep 33333.4 as 333.33 × 10^2 = 33333 and 123456 as 123.46 × 10^3. 999.996 rounds to
// 1000, which needs 001.00 × 10^3. For BlockSize, 1001 becomes 00001 × 10^3 = 1000.
INSTANTIATE_TEST_SUITE_P(
    Values, ApplyTypedTest,
    ::testing::Values(
        TypedCase{"Frequency", kind::Frequency, 33333, 33333, Note::None, "333.33", "2"},
        TypedCase{"Amplitude", kind::Amplitude, 0.0025, 0.0025, Note::None, "025.00", "-4"},
        TypedCase{"SixDigitsRoundDown", kind::Frequency, 33333.4, 33333, Note::Rounded, "333.33",
                  "2"},
        TypedCase{"SixDigitsRoundUp", kind::Frequency, 123456, 123460, Note::Rounded, "123.46",
                  "3"},
        TypedCase{"RoundingUpTakesADigit", kind::Frequency, 999.996, 1000, Note::Rounded, "001.00",
                  "3"},
        TypedCase{"AboveTheMaximum", kind::Frequency, 1e9, 1e7, Note::AboveMaximum, "001.00", "7"},
        TypedCase{"BelowTheMinimum", kind::Frequency, 0.001, 0.025, Note::BelowMinimum, "025.00",
                  "-3"},
        TypedCase{"NegativeAmplitude", kind::Amplitude, -0.5, 0, Note::BelowMinimum, "000.00", "0"},
        TypedCase{"NegativeOffset", kind::Offset, -0.5, -0.5, Note::None, "005.00", "-1"},
        TypedCase{"BlockStartWholeSamples", kind::BlockStart, 1234.4, 1234, Note::Rounded, "01234",
                  "0"},
        TypedCase{"BlockSizeEven", kind::BlockSize, 1001, 1000, Note::Rounded, "00001", "3"}),
    [](const ::testing::TestParamInfo<TypedCase>& typed) { return std::string(typed.param.name); });

// Before any kind is chosen, ApplyTyped returns None and changes nothing. A NaN leaves the stored
// 100, which is also what it reports as applied.
TEST_F(EntryTest, ATypedValueNeedsAKindAndANumber) {
    model.SetFrequency(100);
    EXPECT_EQ(entry.ApplyTyped(5).note, EntryController::TypedNote::None);
    EXPECT_EQ(model.Params().frequency, 100); // no kind chosen yet
    entry.ChooseKind(kind::Frequency);
    const auto result = entry.ApplyTyped(std::nan(""));
    EXPECT_EQ(result.applied, 100);
    EXPECT_EQ(model.Params().frequency, 100);
}

} // namespace
