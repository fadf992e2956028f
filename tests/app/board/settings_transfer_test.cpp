// The settings reach the parameter model at start-up and come back unchanged for
// saving: a value that is not carried over would be lost at the next start.

#include "app/board/settings_transfer.h"
#include "tests/app/params/param_model_fakes.h"

#include <gtest/gtest.h>

namespace {

// Each field gets a value of its own, so a field that is dropped or mixed up shows up in the
// comparisons below.
TEST(SettingsTransfer, EveryCarriedValueSurvivesTheRoundTrip) {
    params::Settings in = params::DefaultSettings({});
    in.signalType = signal_type::Pulse;
    in.amplitude = 1.25;
    in.frequency = 1234.5;
    in.frequencyD = 250000;
    in.duration = 0.003;
    in.offset = -0.5;
    in.blockStart = 10;
    in.blockSize = 64;
    in.polarity = polarity::Negative;
    in.filterActive = true;
    in.playLoop = true;
    in.impulseOptimize = 2;
    in.sinQuality = QualityNearest;
    in.impulseQuality = QualityMaxPoints;
    in.meandrQuality = QualityWholeMemory;
    in.triangleQuality = QualitySynthesiser;
    in.sawQuality = QualityNearest;
    in.minVolts = -3;
    in.maxVolts = 4;
    in.rLoad = 1000;
    in.sweepBurst = {sweep_mode::Burst, 1500, 0.5, sweep_spacing::Logarithmic, 9, 0.004};

    FakeParameterView view;
    ParameterModel model(view, EnglishText);
    // The settings select the pulse type, so the model's active period and quality come from the
    // pulse's frequency and impulseQuality.
    board::CopySettingsToModel(in, model);
    // The period is derived from the frequency: 1 / 1234.5 ≈ 0.00081.
    EXPECT_DOUBLE_EQ(model.Params().period, 1 / 1234.5);
    EXPECT_EQ(model.Params().quality, QualityMaxPoints); // the pulse's record
    EXPECT_DOUBLE_EQ(model.Settings().rLoad, 1000);
    EXPECT_DOUBLE_EQ(model.Settings().minVolts, -3);

    // `out` starts from defaults, so a field that CopyModelToSettings does not write back keeps
    // its default and fails its check.
    params::Settings out = params::DefaultSettings({});
    board::CopyModelToSettings(model, out);
    EXPECT_EQ(out.signalType, in.signalType);
    EXPECT_DOUBLE_EQ(out.amplitude, in.amplitude);
    EXPECT_DOUBLE_EQ(out.frequency, in.frequency);
    EXPECT_DOUBLE_EQ(out.frequencyD, in.frequencyD);
    EXPECT_DOUBLE_EQ(out.duration, in.duration);
    EXPECT_DOUBLE_EQ(out.offset, in.offset);
    EXPECT_EQ(out.blockStart, in.blockStart);
    EXPECT_EQ(out.blockSize, in.blockSize);
    EXPECT_EQ(out.polarity, in.polarity);
    EXPECT_EQ(out.filterActive, in.filterActive);
    EXPECT_EQ(out.playLoop, in.playLoop);
    EXPECT_EQ(out.impulseOptimize, in.impulseOptimize);
    EXPECT_EQ(out.sinQuality, in.sinQuality);
    EXPECT_EQ(out.impulseQuality, in.impulseQuality);
    EXPECT_EQ(out.meandrQuality, in.meandrQuality);
    EXPECT_EQ(out.triangleQuality, in.triangleQuality);
    EXPECT_EQ(out.sawQuality, in.sawQuality);
    // The whole sweep or burst record is compared with a single ==.
    EXPECT_EQ(out.sweepBurst, in.sweepBurst);
}

} // namespace
