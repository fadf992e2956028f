// OptionsLogic: the number edits and their rules, the load impedance with its list
// and its effect on the limits, generation modes, external start, device type,
// language and interface switches.

#include "app/params/extended_parameters.h"
#include "app/params/options_logic.h"
#include "app/params/scripted_dialogs.h"
#include "tests/app/params/aux_fakes.h"
#include "tests/app/params/param_model_fakes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

namespace {

// --- Checking and showing numbers ---

struct NumberCase {
    // This is the edit's content exactly as typed, spaces and signs included.
    const char* text;
    // When this is false, a minus is rejected as a character, as "-1" shows.
    bool allowMinus;
    NumberCheck check;
    // The value is compared only for cases the check accepts.
    double value;
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

// The cases show two stages. Characters come first: a full stop, "e", a space, a plus, or a minus
// where none is allowed gives RejectedCharacter. Then the remaining text must convert: several
// commas, a lone or misplaced minus, or an empty text gives NotANumber.
TEST_P(NumberTextTest, CharactersThenConversion) {
    const NumberCase& c = GetParam();
    const NumberText result = CheckNumberText(c.text, c.allowMinus);
    EXPECT_EQ(result.check, c.check) << c.text;
    if (c.check == NumberCheck::Accepted) {
        EXPECT_DOUBLE_EQ(result.value, c.value) << c.text;
    }
}

// The comma is the decimal separator and the full stop is refused. Leading zeros and a bare ",5"
// are accepted, and "0012,250" reads as 12.25.
INSTANTIATE_TEST_SUITE_P(
    Rules, NumberTextTest,
    ::testing::Values(NumberCase{"-2,5", true, NumberCheck::Accepted, -2.5},
                      NumberCase{"-2.5", true, NumberCheck::RejectedCharacter, 0},
                      NumberCase{"2.5", false, NumberCheck::RejectedCharacter, 0},
                      NumberCase{"-1", true, NumberCheck::Accepted, -1},
                      NumberCase{"-1", false, NumberCheck::RejectedCharacter, 0},
                      NumberCase{"75", false, NumberCheck::Accepted, 75},
                      NumberCase{",5", false, NumberCheck::Accepted, 0.5},
                      NumberCase{"0012,250", false, NumberCheck::Accepted, 12.25},
                      NumberCase{"1e3", false, NumberCheck::RejectedCharacter, 0},
                      NumberCase{" 5", false, NumberCheck::RejectedCharacter, 0},
                      NumberCase{"+5", true, NumberCheck::RejectedCharacter, 0},
                      NumberCase{"1,2,3", false, NumberCheck::NotANumber, 0},
                      NumberCase{"-", true, NumberCheck::NotANumber, 0},
                      NumberCase{",", true, NumberCheck::NotANumber, 0},
                      NumberCase{"--1", true, NumberCheck::NotANumber, 0},
                      NumberCase{"1-", true, NumberCheck::NotANumber, 0},
                      NumberCase{"", true, NumberCheck::NotANumber, 0}));

TEST(NumberText, HugeDigitStringsAreNoNumber) {
    // A 1 followed by 400 zeros is beyond the largest double (about 1.8e308). It must come out as
    // NotANumber, not as infinity.
    const std::string huge = "1" + std::string(400, '0');
    EXPECT_EQ(CheckNumberText(huge, false).check, NumberCheck::NotANumber);
}

TEST(NumberText, TheCommaIsTheSeparatorWhateverTheLocale) {
    // The C and C++ global locales are both saved and restored before any expectation. A failing
    // check then cannot leave the German locale behind for later tests.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const std::locale savedCxx;
    // setlocale returns null when the locale is not installed. The flag then only adds a note to
    // the failure message; the checks still run.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const NumberText comma = CheckNumberText("-2,5", true);
    const std::string shown = PlainDecimal(-2.5);
    std::setlocale(LC_ALL, "en_US.UTF-8");
    const NumberText english = CheckNumberText("-2,5", true);
    std::setlocale(LC_ALL, saved.c_str());
    std::locale::global(savedCxx);
    EXPECT_EQ(comma.value, -2.5) << (german ? "" : "(no German locale installed)");
    EXPECT_EQ(english.value, -2.5);
    // PlainDecimal was called under the German locale, and a comma from it alone does not prove
    // independence. The English parse of the same text confirms it.
    EXPECT_EQ(shown, "-2,5");
}

// The output has no exponent (1e20 is written out) and no trailing ",0". The float 33.3f shows as
// "33,3", not its longer double expansion. The loop checks that each output parses back to exactly
// the same double.
TEST(PlainDecimal, ShortestTextThatReadsBack) {
    EXPECT_EQ(PlainDecimal(-10.0), "-10");
    EXPECT_EQ(PlainDecimal(-2.5), "-2,5");
    EXPECT_EQ(PlainDecimal(0.0), "0");
    EXPECT_EQ(PlainDecimal(75.0f), "75");
    EXPECT_EQ(PlainDecimal(33.3f), "33,3");
    EXPECT_EQ(PlainDecimal(1e20), "100000000000000000000");
    for (const double v : {-2.5, 0.1, 123.456, 1e-7}) {
        const NumberText back = CheckNumberText(PlainDecimal(v), true);
        EXPECT_EQ(back.check, NumberCheck::Accepted) << v;
        EXPECT_EQ(back.value, v);
    }
}

// --- The window's logic ---

class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() {
        // Before each test, the model gets the extended window and the settings' voltage limits
        // and load. Their defaults, -10 V, 10 V and 50 ohms, are what the later tests expect to
        // stay unchanged.
        model.SetAdditionalParameters(&ext);
        model.SetSettings({settings.minVolts, settings.maxVolts, settings.rLoad});
    }

    // 16 V without load: 8 V at 50 ohms, 2 V is exactly 2048 codes.
    void OpenBoard(double maxVoltage = 16) {
        BoardValues board;
        board.maxVoltage = maxVoltage;
        board.gains = {1, 0.1, 0.01};
        board.memory = 1 << 20;
        // The board is opened with no device, so only its values reach the model.
        model.OpenBoard(board, nullptr);
    }

    // The dialogs shown so far, as "text|caption".
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& d : dialogs.Shown()) {
            texts.push_back(d.text + "|" + d.caption);
        }
        return texts;
    }

    static std::string Texts(int id) {
        // Only id 17 is replaced, by the text the tests expect for a rejected number. Every other
        // id comes from EnglishText.
        return id == 17 ? "Enter the valid number" : EnglishText(id);
    }

    // Members are built in declaration order. Settings, labels, model, host and extView therefore
    // exist before ext and options take references to them, and ext exists before the constructor
    // body hands its address to the model.
    params::Settings settings;
    FakeParameterView labels;
    ParameterModel model{labels, Texts};
    FakeAuxHost host;
    FakeExtendedView extView;
    ExtendedParameters ext{settings, model, host, extView};
    params::ScriptedDialogs dialogs;
    OptionsLogic options{settings, model, host, dialogs, Texts};
};

TEST_F(OptionsTest, CommaTextSetsMinVolts) {
    // Key 13 is the carriage return. Only it, with a non-empty text, makes an edit act (see
    // EditsActOnlyOnEnterWithText).
    EXPECT_TRUE(options.MinimumVoltsKey(13, "-2,5"));
    EXPECT_EQ(settings.minVolts, -2.5);
    EXPECT_EQ(model.Settings().minVolts, -2.5);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(OptionsTest, FullStopIsRejectedWithMessage17AndNothingChanges) {
    // A refused text still reports the key as handled. It leaves both the settings and the model
    // at -10 and shows message 17 with an empty caption.
    EXPECT_TRUE(options.MinimumVoltsKey(13, "-2.5"));
    EXPECT_EQ(settings.minVolts, -10);
    EXPECT_EQ(model.Settings().minVolts, -10);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Enter the valid number|"});
}

TEST_F(OptionsTest, MaxVoltsTakesItsOwnMinusSign) {
    // The maximum edit also accepts a minus sign, so a negative maximum is stored as typed.
    options.MaximumVoltsKey(13, "-1");
    EXPECT_EQ(settings.maxVolts, -1);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(OptionsTest, EditsActOnlyOnEnterWithText) {
    // These three return false: a key other than 13, an empty text, and key 40. None of them
    // changes any value.
    EXPECT_FALSE(options.MinimumVoltsKey('5', "5"));
    EXPECT_FALSE(options.MaximumVoltsKey(13, ""));
    EXPECT_FALSE(options.LoadImpedanceKey(40, "5"));
    EXPECT_EQ(settings.minVolts, -10);
    EXPECT_EQ(settings.maxVolts, 10);
    EXPECT_EQ(settings.rLoad, 50);
    // A text of accepted characters that is no number changes nothing, silently.
    options.MinimumVoltsKey(13, "1,2,3");
    EXPECT_EQ(settings.minVolts, -10);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(OptionsTest, NewVoltageLimitsAreCheckedAgainstTheRealisedRange) {
    // Positive polarity with offset 1 (index 6) and amplitude 2 realises 1 V to 3 V. A maximum of
    // 2.5 is below 3 and fails; a maximum of exactly 3 passes, so the bound is inclusive; a
    // minimum of 1.5 is above 1 and fails.
    OpenBoard();
    model.SelectType(signal_type::Sine);
    settings.polarity = polarity::Positive;
    model.SetPolarity(polarity::Positive);
    ext.SetEntered(6, 1);
    model.SetAmplitude(2); // 1 V .. 3 V
    ASSERT_TRUE(model.Params().withinVoltageLimits);

    options.MaximumVoltsKey(13, "2,5");
    EXPECT_FALSE(model.Params().withinVoltageLimits);
    options.MaximumVoltsKey(13, "3");
    EXPECT_TRUE(model.Params().withinVoltageLimits);
    options.MinimumVoltsKey(13, "1,5");
    EXPECT_FALSE(model.Params().withinVoltageLimits);
}

// A board of 10 V without load gives 10 x 50 / (50 + 50) = 5 V at 50 ohms. At 75 ohms it gives 10
// x 75 / 125 = 6 V. That sets the amplitude to ±6, the full scale to 6 and the offset maximum to 2
// x 6 = 12, with one ReselectParameter call.
TEST_F(OptionsTest, LoadImpedance75With10VoltsGivesLimitsOfSixVolts) {
    OpenBoard(10);
    ASSERT_DOUBLE_EQ(model.Limits().amplitudeMax, 5);
    EXPECT_TRUE(options.LoadImpedanceKey(13, "75"));
    EXPECT_EQ(settings.rLoad, 75);
    EXPECT_DOUBLE_EQ(model.Limits().amplitudeMax, 6);
    EXPECT_DOUBLE_EQ(model.Limits().amplitudeMin, -6);
    EXPECT_DOUBLE_EQ(model.FullScale(), 6);
    AdditionalLimits offset;
    ext.GetLimits(model.Params().type, 6, offset);
    EXPECT_DOUBLE_EQ(offset.maximum, 12);
    EXPECT_EQ(host.calls, std::vector<std::string>{"ReselectParameter"});
}

// At 25 ohms the full scale drops to 10/3 V. Amplitude 4 is clamped to it, and offset -9 is
// clamped to -2 x 10/3, about -6.67, both in the extended window and in the settings.
TEST_F(OptionsTest, SmallerLoadBringsAmplitudeAndOffsetWithinTheNewLimits) {
    OpenBoard(10); // 5 V at 50 ohms
    model.SelectType(signal_type::Sine);
    model.SetAmplitude(4);
    ext.SetEntered(6, -9);
    options.LoadImpedanceKey(13, "25"); // 10 x 25 / 75 = 3.33 V
    const double fullScale = model.FullScale();
    EXPECT_NEAR(fullScale, 10.0 / 3, 1e-6);
    EXPECT_DOUBLE_EQ(model.Params().amplitude, fullScale);
    EXPECT_DOUBLE_EQ(ext.GetEntered(6), -2 * fullScale);
    EXPECT_DOUBLE_EQ(settings.offset, -2 * fullScale);
}

// A negative load is refused with message 17. The load, the limits and the host are all left
// untouched.
TEST_F(OptionsTest, NegativeLoadIsRejected) {
    OpenBoard(10);
    options.LoadImpedanceKey(13, "-75");
    EXPECT_EQ(settings.rLoad, 50);
    EXPECT_DOUBLE_EQ(model.Limits().amplitudeMax, 5);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Enter the valid number|"});
    EXPECT_TRUE(host.calls.empty());
}

// The list texts come from PlainDecimal, so 33.3f shows as "33,3". The edits show the stored load
// and the voltage limits. The stored device name selects row 1, and the true argument enables the
// synthesiser mode (compare SynthesiserModeIsOffWithoutASynthesiser).
TEST_F(OptionsTest, CreationFillsTheImpedanceListAndTheEdits) {
    settings.rezistList.ListAppend(75);
    settings.rezistList.ListAppend(33.3f);
    settings.rLoad = 600;
    settings.minVolts = -2.5;
    settings.deviceName = "KORD77USB";
    options.Create(true);
    EXPECT_EQ(options.ImpedanceList(), (std::vector<std::string>{"75", "33,3"}));
    EXPECT_EQ(options.Edit3Text(), "600");
    EXPECT_EQ(options.Edit1Text(), "-2,5");
    EXPECT_EQ(options.Edit2Text(), "10");
    EXPECT_EQ(options.DeviceRow(), 1);
    EXPECT_EQ(options.FamilyRow(), 0);
    EXPECT_EQ(options.StartTypeRow(), 0);
    EXPECT_TRUE(options.SynthesiserModeEnabled());
}

// Choosing the second entry applies 75 as if it had been typed and entered. The edit, the load and
// the limits all change.
TEST_F(OptionsTest, ChoosingAListEntryActsAsEnter) {
    OpenBoard(10);
    settings.rezistList.ListAppend(50);
    settings.rezistList.ListAppend(75);
    options.Create(false);
    options.ChooseListedImpedance(1);
    EXPECT_EQ(options.Edit3Text(), "75");
    EXPECT_EQ(settings.rLoad, 75);
    EXPECT_DOUBLE_EQ(model.Limits().amplitudeMax, 6);
}

// A new impedance goes to the front of both the shown list and the stored list, and row 0 is
// selected and copied into the edit. It is not applied as the load.
TEST_F(OptionsTest, PlusPutsTheNumberInFrontAndSelectsIt) {
    settings.rezistList.ListAppend(50);
    options.Create(false);
    options.AddImpedance("150");
    EXPECT_EQ(options.ImpedanceList(), (std::vector<std::string>{"150", "50"}));
    EXPECT_EQ(settings.rezistList.Values(), (std::vector<float>{150, 50}));
    EXPECT_EQ(options.ImpedanceSelected(), 0);
    EXPECT_EQ(options.Edit3Text(), "150");
    EXPECT_EQ(settings.rLoad, 50); // the list only

    // The empty text is ignored silently, while "-5" is refused with message 17. That is why only
    // one dialog appears and the count stays at 2.
    options.AddImpedance("");   // nothing
    options.AddImpedance("-5"); // an impedance the list could never apply
    EXPECT_EQ(settings.rezistList.Count(), 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Enter the valid number|"});

    options.RemoveSelectedImpedance(); // removes the selected entry 0
    EXPECT_EQ(options.ImpedanceList(), std::vector<std::string>{"50"});
    EXPECT_EQ(options.Edit3Text(), "50");
}

// Each row shows the stored mode of its record as a radio: whole memory checks 2 and max points
// checks 1 (row 1 is the pulse, row 4 the saw). The empty selection falls back to row 0, whose
// unchanged sine record checks radio 3.
TEST_F(OptionsTest, FamilyRowShowsItsStoredMode) {
    model.Record(WaveformRecord::Pulse).quality = QualityWholeMemory;
    model.Record(WaveformRecord::Saw).quality = QualityMaxPoints;
    options.SelectFamily(1);
    EXPECT_EQ(options.CheckedRadio(), 2);
    options.SelectFamily(4);
    EXPECT_EQ(options.CheckedRadio(), 1);
    options.SelectFamily(-1); // empty selection: row 0
    EXPECT_EQ(options.FamilyRow(), 0);
    EXPECT_EQ(options.CheckedRadio(), 3);
}

// For the row of the current type, a choice updates the setting, the record and the current
// parameters. It also schedules one restart, because the output is running with automatic start.
// The same choice again, or a choice for another row, schedules nothing.
TEST_F(OptionsTest, ModeOfTheCurrentFamilyBecomesCurrentAndRestarts) {
    options.Create(true);
    model.SelectType(signal_type::Sine);
    host.running = true;
    settings.autoStart = true;
    options.SelectFamily(0);
    options.ChooseFamilyMode(0);
    EXPECT_EQ(settings.sinQuality, QualityNearest);
    EXPECT_EQ(model.Record(WaveformRecord::Sine).quality, QualityNearest);
    EXPECT_EQ(model.Params().quality, QualityNearest);
    EXPECT_EQ(host.Count("ScheduleRestart"), 1);

    options.ChooseFamilyMode(0); // no change of the current mode: no restart
    EXPECT_EQ(host.Count("ScheduleRestart"), 1);

    options.SelectFamily(2); // meander: stored, not current
    options.ChooseFamilyMode(2);
    EXPECT_EQ(settings.meandrQuality, QualityWholeMemory);
    EXPECT_EQ(model.Params().quality, QualityNearest);
    EXPECT_EQ(host.Count("ScheduleRestart"), 1);
}

// Row 4 stores the saw mode and also applies it when the current type is the falling saw.
TEST_F(OptionsTest, SawRowGovernsTheFallingSawToo) {
    options.Create(true);
    model.SelectType(signal_type::FallingSaw);
    options.SelectFamily(4);
    options.ChooseFamilyMode(1);
    EXPECT_EQ(settings.sawQuality, QualityMaxPoints);
    EXPECT_EQ(model.Params().quality, QualityMaxPoints);
}

// Without a synthesiser, choosing radio 3 changes nothing. The sine mode stays at QualityNearest,
// shown as radio 0.
TEST_F(OptionsTest, SynthesiserModeIsOffWithoutASynthesiser) {
    options.Create(false);
    EXPECT_FALSE(options.SynthesiserModeEnabled());
    options.ChooseFamilyMode(0);
    options.ChooseFamilyMode(3);
    EXPECT_EQ(settings.sinQuality, QualityNearest);
    EXPECT_EQ(options.CheckedRadio(), 0);
}

// External start sets dacUseExt to 2, enables the start type and marks a recompute. The edges
// store 4 for rising and 0 for falling. Each of the four changes schedules one restart, because
// the output runs with automatic start.
TEST_F(OptionsTest, ExternalStartAndItsEdge) {
    host.running = true;
    settings.autoStart = true;
    model.Params().recomputeNeeded = false;
    options.SetExternalStart(true);
    EXPECT_EQ(settings.dacUseExt, 2);
    EXPECT_TRUE(options.ExternalStartChecked());
    EXPECT_TRUE(options.StartTypeEnabled());
    EXPECT_TRUE(model.Params().recomputeNeeded);
    options.SetStartEdge(StartEdge::Rising);
    EXPECT_EQ(settings.dacStartMode, 4);
    options.SetStartEdge(StartEdge::Falling);
    EXPECT_EQ(settings.dacStartMode, 0);
    options.SetExternalStart(false);
    EXPECT_EQ(settings.dacUseExt, 0);
    EXPECT_FALSE(options.StartTypeEnabled());
    EXPECT_EQ(host.Count("ScheduleRestart"), 4);
}

// PutSettings reads dacUseExt 2 back as a checked box without rewriting it. It shows dacStartMode
// 4 as row 1 and the stored load in the edit.
TEST_F(OptionsTest, PutSettingsShowsTheExternalStart) {
    settings.dacUseExt = 2;
    settings.dacStartMode = 4;
    settings.rLoad = 75;
    options.PutSettings();
    EXPECT_TRUE(options.ExternalStartChecked());
    EXPECT_EQ(settings.dacUseExt, 2);
    EXPECT_TRUE(options.StartTypeEnabled());
    EXPECT_EQ(options.StartTypeRow(), 1);
    EXPECT_EQ(options.Edit3Text(), "75");
}

// Changing the device stops a running output before the driver is reloaded. After three choices
// only two reloads have happened, so the empty selection is held to that count.
TEST_F(OptionsTest, DeviceChangeStopsTheOutputAndReloadsTheDriver) {
    host.running = true;
    options.ChooseDevice(1);
    EXPECT_EQ(settings.deviceName, "KORD77USB");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"StartStop", "ReloadDriver"}));
    options.ChooseDevice(0);
    EXPECT_EQ(settings.deviceName, "KORD77PCI");
    EXPECT_EQ(options.DeviceRow(), 0);
    EXPECT_EQ(host.Count("StartStop"), 1); // stopped already
    options.ChooseDevice(-1);
    EXPECT_EQ(host.Count("ReloadDriver"), 2);
}

// Row 1 sets English with language id 1033. Each real choice applies the language once, and the
// empty selection applies nothing.
TEST_F(OptionsTest, LanguageRowsSwitchEveryWindow) {
    options.ChooseLanguage(1);
    EXPECT_TRUE(settings.english);
    EXPECT_EQ(settings.LanguageId(), 1033);
    EXPECT_EQ(options.LanguageRow(), 1);
    options.ChooseLanguage(0);
    EXPECT_FALSE(settings.english);
    EXPECT_EQ(host.Count("ApplyLanguage"), 2);
    options.ChooseLanguage(-1);
    EXPECT_EQ(host.Count("ApplyLanguage"), 2);
}

// Each setter copies its box's state straight into the settings, with no other effect checked.
TEST_F(OptionsTest, InterfaceSwitchesFollowTheirBoxes) {
    options.SetInformation(true);
    options.SetAutoStart(true);
    options.SetAutoView(false);
    EXPECT_TRUE(settings.information);
    EXPECT_TRUE(settings.autoStart);
    EXPECT_FALSE(settings.autoView);
}

} // namespace
