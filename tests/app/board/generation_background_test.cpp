// Starts in the background: the driver calls of a start are the ones a start always
// made, in the same order, now from the transfer thread; a Stop, a restart or a new
// start while a start is under way neither waits nor plays a stale buffer; and the
// realised values planned before a Start are the ones the Start shows and plays,
// deviating ones marked.

#include "tests/app/board/generation_rig.h"

#include <string>
#include <vector>

namespace gentest {
namespace {

using L = ParameterLabel;

// The journal lines since `from`, as "Operation key=value ..." with the keys given.
std::vector<std::string> Lines(const Rig& rig, size_t from) {
    std::vector<std::string> lines;
    const auto journal = rig.Journal();
    for (size_t i = from; i < journal.size(); ++i) {
        const boardsim::JournalEntry& entry = journal[i];
        std::string line = entry.operation;
        for (const char* key :
             {"code", "value", "mode", "clock", "attenuator", "filter", "format", "count"}) {
            if (!entry.Arg(key).empty()) {
                line += std::string(" ") + key + "=" + entry.Arg(key);
            }
        }
        lines.push_back(line + " -> " + std::to_string(entry.result));
    }
    return lines;
}

// The driver calls of a computed start, as the start has always made them: the
// synthesiser switch, the load the levels are computed for (50 ohms), the settings,
// the settings again with the library's clock, the samples in one call, the start.
TEST(BackgroundStart, TheJournalOfAStartIsTheSameCallsInTheSameOrder) {
    Rig rig;
    rig.Synthesised(signal_type::Sine, 1000, 2.0, 0.0, polarity::Bipolar);
    const size_t before = rig.JournalSize();
    rig.control->StartStop();
    ASSERT_EQ(rig.dialogs.ShownCount(), 0u);
    const std::string clock =
        std::to_string(static_cast<long long>(rig.control->LastSettings().clock));
    const std::string points = std::to_string(rig.control->PointCount());
    const std::string stage = std::to_string(rig.control->LastSettings().attenuator);
    EXPECT_EQ(Lines(rig, before),
              (std::vector<std::string>{
                  "Control code=0x7A5A0030 value=1 -> 1",
                  "Control code=0x7A5A00C0 value=50 -> 1",
                  "ApplySettings mode=1 clock=" + clock + " attenuator=" + stage + " filter=0 -> 1",
                  "ApplySettings mode=1 clock=" + clock + " attenuator=" + stage + " filter=0 -> 1",
                  "LoadSamples format=2 count=" + points + " -> 1",
                  "StartOutput clock=" + clock + " -> 1",
              }));
    EXPECT_EQ(rig.RecordCount(), 1u);
}

// Stop while the start is held inside LoadSamples: the stop returns at once; the
// job sees the abort, does not start the board, and is collected when it ends.
TEST(BackgroundStart, StopWhileLoadingNeitherWaitsNorPlays) {
    Rig rig(Gated());
    rig.Synthesised(signal_type::Sine, 1000, 2.0, 0.0, polarity::Bipolar);
    rig.gate->Close();
    rig.control->GenerationControl::StartStop(); // not waited for
    ASSERT_TRUE(rig.gate->WaitForLoads(1));
    EXPECT_TRUE(rig.control->Starting());
    EXPECT_EQ(rig.view.caption, "Starting...");

    rig.control->GenerationControl::StartStop(); // Stop
    EXPECT_FALSE(rig.control->Running());
    EXPECT_EQ(rig.view.caption, "Start");
    EXPECT_FALSE(rig.control->Starting());
    EXPECT_TRUE(rig.control->TransferRunning()) << "the stop did not wait for the thread";

    rig.gate->Open();
    ASSERT_TRUE(rig.FinishTransfer());
    EXPECT_TRUE(rig.Calls("StartOutput").empty());
    EXPECT_EQ(rig.RecordCount(), 0u);
    EXPECT_TRUE(rig.control->BoardStopped());
    EXPECT_EQ(rig.dialogs.ShownCount(), 0u);
}

// A restart (a change with auto start) while a start is under way: the first job
// is aborted, the new start waits for its end, and then plays the new signal; one
// job at a time, and never the old buffer after the new one.
TEST(BackgroundStart, ARestartDuringAStartPlaysTheNewSignalOnly) {
    Rig rig(Gated());
    rig.settings.autoStart = true;
    rig.Synthesised(signal_type::Sine, 1000, 2.0, 0.0, polarity::Bipolar);
    rig.gate->Close();
    rig.control->GenerationControl::StartStop();
    ASSERT_TRUE(rig.gate->WaitForLoads(1));

    rig.model.SetFrequency(5000);
    ASSERT_TRUE(rig.timers.IsTimerSet(timer_id::Restart));
    rig.control->GenerationControl::Restart();
    EXPECT_TRUE(rig.control->Running());
    EXPECT_TRUE(rig.control->TransferRunning()) << "the old job is still ending";

    rig.gate->Open();
    ASSERT_TRUE(rig.control->Settle()); // the old job collected, the new one run
    ASSERT_FALSE(rig.control->TransferRunning());
    EXPECT_EQ(rig.Calls("StartOutput").size(), 1u) << "only the new signal was started";
    const auto read = rig.Latest();
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_NEAR(rig.model.Params().realisedFrequency, 5000, 50);
    EXPECT_EQ(rig.view.caption, "Stop");
    EXPECT_TRUE(rig.control->Running());
}

// A start once more (remote control's trigger) while a single play is computed:
// the computation is cancelled before its samples reached the board, so the start
// that follows computes and loads them; it does not replay what the board held.
TEST(BackgroundStart, AStartDuringASinglePlayComputationComputesAgain) {
    Rig rig;
    rig.model.Params().playLoop = true;
    rig.Synthesised(signal_type::Sine, 1000, 2.0, 0.0, polarity::Bipolar);
    rig.control->StartStop();
    ASSERT_TRUE(rig.WatchUntilReleased());

    rig.model.SetFrequency(3000);
    rig.signal->holdWaitUntilCancel = true;
    rig.control->GenerationControl::StartStop();
    ASSERT_TRUE(rig.signal->WaitHeld());
    rig.signal->holdWaitUntilCancel = false;
    const size_t before = rig.JournalSize();
    rig.control->StartGeneration(); // waits for the aborted job and the start after it
    ASSERT_FALSE(rig.control->TransferRunning());
    EXPECT_EQ(rig.dialogs.ShownCount(), 0u);
    EXPECT_EQ(rig.signal->starts, 3);
    EXPECT_EQ(rig.Calls("LoadSamples", before).size(), 1u);
    EXPECT_EQ(rig.Calls("StartOutput", before).size(), 1u);
    EXPECT_NEAR(rig.model.Params().realisedFrequency, 3000, 30);
    ASSERT_TRUE(rig.WatchUntilReleased());
}

// Closing with the board left playing while a start is under way: the start is let
// finish, so the board plays.
TEST(BackgroundStart, CompleteStartLetsAStartUnderWayPlay) {
    Rig rig(Gated());
    rig.Synthesised(signal_type::Sine, 1000, 2.0, 0.0, polarity::Bipolar);
    rig.gate->Close();
    rig.control->GenerationControl::StartStop();
    ASSERT_TRUE(rig.gate->WaitForLoads(1));
    std::thread opener([&rig] { rig.gate->Open(); });
    rig.control->CompleteStart();
    opener.join();
    EXPECT_FALSE(rig.control->TransferRunning());
    EXPECT_EQ(rig.Calls("StartOutput").size(), 1u);
    EXPECT_FALSE(rig.control->BoardStopped());
}

// What the planner shows before a Start is what the Start shows and the board
// plays, for every synthesised kind.
struct KindCase {
    const char* name;
    int type;
    double frequency;
    double duration;
    int quality;
};

class PlannedValues : public testing::TestWithParam<KindCase> {};

TEST_P(PlannedValues, AreShownBeforeStartAndPlayedAfterIt) {
    const KindCase& c = GetParam();
    Rig rig;
    rig.Synthesised(c.type, c.frequency, 1.5, 0.25, polarity::Bipolar, c.duration);
    rig.model.Params().quality = c.quality;
    rig.control->Planner().Replan();
    const std::string frequency = rig.labels.Label(L::FreqRez);
    const std::string period = rig.labels.Label(L::PerRez);
    const std::string duration = rig.labels.Label(L::DurRez);
    const std::string range = rig.labels.Label(L::AmpRez);
    ASSERT_NE(frequency, "<unset>") << "planned before any start";
    EXPECT_TRUE(rig.Journal().size() == 0 || rig.Calls("ApplySettings").empty())
        << "planning calls no driver operation that changes the board";

    rig.control->StartStop();
    ASSERT_EQ(rig.dialogs.ShownCount(), 0u);
    EXPECT_EQ(rig.labels.Label(L::FreqRez), frequency);
    EXPECT_EQ(rig.labels.Label(L::PerRez), period);
    EXPECT_EQ(rig.labels.Label(L::DurRez), duration);
    EXPECT_EQ(rig.labels.Label(L::AmpRez), range);
    const auto read = rig.Latest();
    ASSERT_TRUE(read.record) << read.error;
    // The board's clock over the library's points per period.
    double perPeriod = 0;
    rig.signal->Query(QueryPointsPerPeriod, &perPeriod);
    ASSERT_GT(perPeriod, 0);
    EXPECT_DOUBLE_EQ(rig.model.Params().realisedFrequency, read.record->clock / perPeriod);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlannedValues,
    testing::Values(KindCase{"Sine", signal_type::Sine, 12345.6, 0, QualitySynthesiser},
                    KindCase{"SineClose", signal_type::Sine, 7777000, 0, QualityNearest},
                    KindCase{"Pulse", signal_type::Pulse, 2000, 0.0001, QualityMaxPoints},
                    KindCase{"Meander", signal_type::Meander, 33333, 0, QualityNearest},
                    KindCase{"Triangle", signal_type::Triangle, 33333, 0, QualitySynthesiser},
                    KindCase{"RisingSaw", signal_type::RisingSaw, 777, 0, QualityWholeMemory},
                    KindCase{"FallingSaw", signal_type::FallingSaw, 50000, 0, QualityNearest},
                    KindCase{"Constant", signal_type::Constant, 1000, 0, QualitySynthesiser}),
    [](const testing::TestParamInfo<KindCase>& kind) { return std::string(kind.param.name); });

// A realised value further than 0.1 % from the entered one is marked with how far.
TEST(PlannedValues, DeviatingValuesAreMarkedWithHowFar) {
    Rig rig;
    rig.Synthesised(signal_type::Sine, 7777000, 1.0, 0.0, polarity::Bipolar);
    rig.model.Params().quality = QualityNearest;
    rig.control->Planner().Replan();
    const std::string hint = rig.labels.Deviation(L::FreqRez);
    EXPECT_EQ(hint.rfind("The board plays ", 0), 0u) << hint;
    EXPECT_NE(hint.find(" % from the entered value"), std::string::npos) << hint;
    EXPECT_FALSE(rig.labels.Deviation(L::PerRez).empty());

    // 1 kHz from a 100 MHz table: exact, unmarked.
    rig.model.SetFrequency(1000);
    rig.control->Planner().Replan();
    EXPECT_EQ(rig.labels.Deviation(L::FreqRez), "");
    EXPECT_EQ(rig.labels.Deviation(L::PerRez), "");
}

} // namespace
} // namespace gentest
