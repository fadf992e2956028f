// The modulation as the operator reads it, in the real text table: each mode's
// realised values with the rounding of the values shown, the carrier suppressed,
// what would fit when nothing does, and the summary of the main window.

#include "app/params/modulation_text.h"
#include "resources/strings/text_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ModulationTextTest : public ::testing::Test {
protected:
    void SetUp() override { english_.Load(TextTable::kEnglish); }
    TextLookup Texts() {
        return [this](int id) { return english_.Text(id); };
    }
    TextTable english_;
};

ModulationPlan Planned(int mode) {
    ModulationPlan plan;
    plan.mode = mode;
    plan.planned = true;
    plan.carrier = 99999.9996; // rounds to the digits shown
    plan.modulating = 1000.0004;
    return plan;
}

} // namespace

TEST_F(ModulationTextTest, EachModeSaysWhatPlays) {
    ModulationPlan am = Planned(modulation_mode::Am);
    am.depth = 79.96;
    ModulationPlan dssc = am;
    dssc.suppressed = true;
    ModulationPlan fm = Planned(modulation_mode::Fm);
    fm.deviation = 2500;
    ModulationPlan pm = Planned(modulation_mode::Pm);
    pm.deviation = 90;
    ModulationPlan fsk = Planned(modulation_mode::Fsk);
    fsk.hop = 120000;
    fsk.modulating = 10;
    ModulationPlan pwm = Planned(modulation_mode::Pwm);
    pwm.deviation = 1e-5;
    const struct {
        ModulationPlan plan;
        const char* expected;
    } cases[] = {
        {am, "AM 80.0 % at 1.00000 kHz on 100.000 kHz"},
        {dssc, "AM 80.0 % with suppressed carrier at 1.00000 kHz on 100.000 kHz"},
        {fm, "FM \u00B12.50000 kHz at 1.00000 kHz on 100.000 kHz"},
        {pm, "PM \u00B190.0\u00B0 at 1.00000 kHz on 100.000 kHz"},
        {fsk, "FSK 100.000 kHz and 120.000 kHz at 10.0000 Hz"},
        {pwm, "PWM \u00B110.0000 \u00B5s at 1.00000 kHz on 100.000 kHz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModulationPlayedText(c.plan, Texts()), c.expected);
        EXPECT_EQ(ModulationFitText(c.plan, Texts()), "");
        EXPECT_EQ(ModulationSummary(c.plan, Texts()), std::string("Modulation: ") + c.expected);
    }
    // Unbroken: each number keeps its unit.
    EXPECT_EQ(ModulationPlayedText(am, Texts(), true),
              "AM 80.0\u00A0% at 1.00000\u00A0kHz on 100.000\u00A0kHz");
}

TEST_F(ModulationTextTest, NothingFitsSaysTheLimitsThatExist) {
    ModulationPlan plan;
    plan.mode = modulation_mode::Fm;
    plan.highestFrequency = 1e7;
    plan.lowestFrequency = 0.0095;
    EXPECT_EQ(ModulationPlayedText(plan, Texts()), "");
    EXPECT_EQ(ModulationFitText(plan, Texts()),
              "The modulation does not fit this board. It fits with frequencies up to 10.0000 "
              "MHz. It fits with a modulating frequency from 9.50000 mHz.");
    plan.highestFrequency = 0;
    EXPECT_EQ(ModulationFitText(plan, Texts()),
              "The modulation does not fit this board. It fits with a modulating frequency from "
              "9.50000 mHz.");
    EXPECT_EQ(ModulationSummary(plan, Texts()), "Modulation: does not fit, nothing plays");
    // Off: nothing to say.
    EXPECT_EQ(ModulationSummary(ModulationPlan{}, Texts()), "");
    EXPECT_EQ(ModulationFitText(ModulationPlan{}, Texts()), "");
}

// What a saved set says it holds: the entered values of its mode; a PWM duty
// deviation above 0 is its share of the carrier period, as it plays.
TEST_F(ModulationTextTest, EnteredTextShowsTheModesEnteredValues) {
    Modulation am;
    am.mode = modulation_mode::Am;
    am.am = {modulating_shape::Noise, 200};
    am.amDepth = 80;
    Modulation pwm;
    pwm.mode = modulation_mode::Pwm;
    pwm.pwm = {modulating_shape::Sine, 10};
    pwm.pwmDeviation = 2e-5;
    Modulation duty = pwm;
    duty.pwmDuty = 10;
    const struct {
        Modulation entered;
        const char* expected;
    } cases[] = {
        {am, "Modulation: AM 80.0 % at 200.000 Hz on 1.00000 kHz"},
        {pwm, "Modulation: PWM \u00B120.0000 \u00B5s at 10.0000 Hz on 1.00000 kHz"},
        {duty, "Modulation: PWM \u00B1100.000 \u00B5s at 10.0000 Hz on 1.00000 kHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModulationEnteredText(c.entered, 1000, Texts()), c.expected);
}
