// The plan of a Start and of the realised values with a sweep or a burst: the
// extension is handed to the signal object before the request, and turned off for a
// plain request so that an object that planned a sweep plans the plain signal again;
// a library without the extension still plans every plain signal; the realised
// values of a sweep follow the board's clock.

#include "app/board/signal_plan.h"
#include "tests/app/params/param_model_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A signal object that records its calls and answers the extension as told.
class RecordingSignal final : public IUndula {
public:
    int32_t Prepare(UndulaRequest* request, float, float, const double*, int32_t, int32_t, uint8_t,
                    int32_t* pointCount, uint8_t) override {
        calls.push_back("Prepare");
        *pointCount = extension.mode == ExtensionOff ? 1000 : (fits ? 100000 : 0);
        request->realisedFrequency = 1000;
        return extension.mode == ExtensionOff || fits ? 1 : -2;
    }
    int32_t Start(UndulaRequest*, int32_t, int32_t, double, UndulaCompletion, void*,
                  int32_t) override {
        return 1;
    }
    int32_t Query(int32_t code, void* data) override {
        calls.push_back("Query " + std::to_string(code));
        switch (code) {
        case QuerySetExtension:
            if (!knowsExtension) {
                return -1;
            }
            extension = *static_cast<const UndulaExtension*>(data);
            return 1;
        case QueryExtensionResult: {
            if (!knowsExtension) {
                return -1;
            }
            auto* result = static_cast<UndulaExtensionResult*>(data);
            *result = UndulaExtensionResult{};
            result->size = sizeof *result;
            result->mode = extension.mode;
            result->result = fits ? 1 : -2;
            result->clock = fits ? 100000 : 0;
            result->startFrequency = fits ? extension.startFrequency : 0;
            result->stopFrequency = fits ? extension.stopFrequency : 0;
            result->sweepPoints = fits ? 100000 : 0;
            result->longestTime = 10.5;
            result->highestFrequency = 1e7;
            return 1;
        }
        case QuerySampleClock:
            *static_cast<double*>(data) = 100000;
            return 1;
        case QueryPointsPerPeriod:
            *static_cast<double*>(data) = 100;
            return 1;
        default:
            return 1;
        }
    }
    int32_t Cancel() override { return 1; }

    bool knowsExtension = true;
    bool fits = true;
    UndulaExtension extension{};
    std::vector<std::string> calls;
};

class SignalPlanTest : public ::testing::Test {
protected:
    SignalPlanTest() : model_(view_, EnglishText) {
        model_.SelectType(signal_type::Sine);
        model_.SetFrequency(1000);
        board_.clocks = clocks_;
        board_.clockCount = 2;
        board_.minClock = 1000;
        board_.maxClock = 1e8;
        board_.memory = 1 << 20;
    }
    SignalPlan Plan() {
        request_ = MakeSignalRequest(model_);
        return PlanSignal(signal_, request_, board_);
    }

    FakeParameterView view_;
    ParameterModel model_;
    RecordingSignal signal_;
    SignalRequest request_;
    double clocks_[2] = {1e8, 5e7};
    BoardTables board_;
};

} // namespace

TEST_F(SignalPlanTest, TheExtensionGoesFirstAndIsTurnedOffForAPlainSignal) {
    model_.Params().sweepBurst = {sweep_mode::Sweep, 10000, 1, sweep_spacing::Logarithmic, 5, 0.01};
    SignalPlan plan = Plan();
    ASSERT_EQ(plan.step, PlanStep::Planned);
    ASSERT_GE(signal_.calls.size(), 2u);
    EXPECT_EQ(signal_.calls[0], "Query 200");
    EXPECT_EQ(signal_.extension.mode, ExtensionSweep);
    EXPECT_EQ(signal_.extension.startFrequency, 1000); // the main window's frequency
    EXPECT_EQ(signal_.extension.stopFrequency, 10000);
    EXPECT_EQ(signal_.extension.spacing, SpacingLogarithmic);
    EXPECT_EQ(plan.extension.mode, ExtensionSweep);

    // The board plays the library's clock as a float: the start follows it.
    EXPECT_DOUBLE_EQ(RealisedFrequency(100000.f * 1.001f, plan),
                     1000 * static_cast<double>(100000.f * 1.001f) / 100000);
    const SweepBurstPlan shown = SweepBurstPlanOf(plan, 100000.f);
    EXPECT_TRUE(shown.planned);
    EXPECT_EQ(shown.mode, sweep_mode::Sweep);
    EXPECT_DOUBLE_EQ(shown.sweepTime, 1.0);

    // The same object, the mode off: the request alone.
    model_.Params().sweepBurst.mode = sweep_mode::Off;
    plan = Plan();
    EXPECT_EQ(plan.step, PlanStep::Planned);
    EXPECT_EQ(signal_.extension.mode, ExtensionOff);
    EXPECT_EQ(plan.extension.mode, 0);
    EXPECT_EQ(plan.points, 1000);
}

TEST_F(SignalPlanTest, AModeTheTypeDoesNotPlayIsNotHandedOver) {
    model_.SelectType(signal_type::Pulse);
    model_.Params().sweepBurst.mode = sweep_mode::Sweep;
    EXPECT_EQ(Plan().step, PlanStep::Planned);
    EXPECT_EQ(signal_.extension.mode, ExtensionOff);
    model_.Params().sweepBurst.mode = sweep_mode::Burst;
    Plan();
    EXPECT_EQ(signal_.extension.mode, ExtensionBurst);
    EXPECT_EQ(signal_.extension.cycles, 5);
    model_.SelectType(signal_type::Constant);
    Plan();
    EXPECT_EQ(signal_.extension.mode, ExtensionOff);
}

TEST_F(SignalPlanTest, NothingFittingKeepsWhatWouldFit) {
    signal_.fits = false;
    model_.Params().sweepBurst.mode = sweep_mode::Sweep;
    const SignalPlan plan = Plan();
    EXPECT_EQ(plan.step, PlanStep::PrepareFailed);
    const SweepBurstPlan shown = SweepBurstPlanOf(plan, 0);
    EXPECT_FALSE(shown.planned);
    EXPECT_DOUBLE_EQ(shown.longestTime, 10.5);
    EXPECT_DOUBLE_EQ(shown.highestFrequency, 1e7);
}

TEST_F(SignalPlanTest, ALibraryWithoutTheExtensionPlansPlainSignalsOnly) {
    signal_.knowsExtension = false;
    EXPECT_EQ(Plan().step, PlanStep::Planned);
    model_.Params().sweepBurst.mode = sweep_mode::Sweep;
    EXPECT_EQ(Plan().step, PlanStep::QueryFailed);
}
