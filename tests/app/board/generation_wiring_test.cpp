// Generation control fed by the start-up's own board session: the board information
// read at start-up reaches the signal library and the board through
// SessionBoardLink, and the start-up core's output interface drives generation.

#include "app/board/generation_wiring.h"
#include "tests/app/board/generation_rig.h"

namespace gentest {
namespace {

// Fake indicators that keep only the start-enabled state; a decision whose startEnabled is empty
// leaves the previous value in place.
class Indicators final : public board::BoardIndicators {
public:
    void ApplyDisplay(const board::DisplayDecision& decision) override {
        if (decision.startEnabled) {
            startEnabled = *decision.startEnabled;
        }
    }
    bool StartEnabled() const override { return startEnabled; }
    bool startEnabled = false;
};

// Fake poll timer whose whole state is one flag, which StartPoll and StopPoll set and clear.
class Poll final : public board::PollTimer {
public:
    void StartPoll() override { active = true; }
    void StopPoll() override { active = false; }
    bool PollActive() const override { return active; }
    bool active = false;
};

TEST(GenerationWiring, StartUpBoardSessionDrivesGeneration) {
    TestRegistry registry;
    WriteText(registry.File(), RegistryText());
    simtest::SimFolder sim;
    quorvel::ComponentLibrary undulan =
        quorvel::OpenComponent(quorvel::CategoryBaseLibrary, "UndulaN");
    auto* signal = static_cast<IUndula*>(undulan.Create("IUndula"));
    ASSERT_NE(signal, nullptr) << undulan.Reason();

    params::ScriptedDialogs dialogs;
    params::ErrorReport report{dialogs, [] {}, {"Error", "Unknown error"}};
    Indicators indicators;
    Poll poll;
    // The session reports errors through `report`, so a failure shows up as a scripted dialog that
    // is counted later.
    board::BoardSession session(report, EnglishTexts, indicators, poll);
    session.SetKind(DeviceKind::Pci);
    // The driver has to be loaded before ReadInformation, and the link below reads the board
    // information that call fills in.
    ASSERT_TRUE(session.LoadDriver("KORD77PCI")) << session.DriverReason();
    int baseNumber = 0;
    ASSERT_EQ(session.ReadInformation(signal, baseNumber), board::BoardSession::ReadResult::Done);
    ASSERT_TRUE(session.BoardFound());

    bool tuner = false;
    // The link calls the lambda on each TunerPresent, so changing `tuner` takes effect at once
    // without building a new link, as the next lines show.
    SessionBoardLink link(session, [&tuner] { return tuner; });
    EXPECT_EQ(link.Device(), session.Driver());
    EXPECT_TRUE(link.Opened());
    EXPECT_TRUE(link.Found());
    const BoardTables tables = link.Tables();
    EXPECT_EQ(tables.clockCount, 16); // 15 clocks and the extra entry
    ASSERT_NE(tables.clocks, nullptr);
    EXPECT_EQ(tables.clocks[0], 1e8);
    EXPECT_EQ(tables.memory, 1 << 20);
    EXPECT_TRUE(tables.synthesiser);
    EXPECT_FALSE(link.TunerPresent());
    tuner = true;
    EXPECT_TRUE(link.TunerPresent());
    // Reset so that the generation below runs as if no tuner were present.
    tuner = false;

    FakeParameterView labels;
    ParameterModel model(labels, EnglishTexts);
    // The model is opened with this session's board values, so the parameters are checked against
    // the same board that the link describes.
    model.OpenBoard(session.Information().ModelValues(), session.Driver());
    params::Settings settings = params::DefaultSettings({0, 0, 400, 300});
    FakeView view;
    FakeTimers timers;
    std::vector<uint8_t> fileData;
    {
        GenerationControl generation(GenerationContext{
            model, settings, link, signal, dialogs, report, EnglishTexts, view, timers, fileData});
        GenerationOutput output(generation);
        // The test drives generation only through the OutputControl interface that the start-up
        // core uses.
        board::OutputControl& core = output;
        EXPECT_TRUE(core.AllocateBuffer(tables.memory));
        // The buffer holds the board memory plus 1024 reserve samples: 1048576 + 1024 = 1049600.
        EXPECT_EQ(generation.Buffer().size(), static_cast<size_t>(tables.memory) + 1024);

        model.SelectType(signal_type::Sine);
        model.SetFrequency(1000);
        model.SetAmplitude(2.0);
        core.StartStop();
        EXPECT_TRUE(core.Running());
        // The computation, the load and the start run on the transfer thread (it may
        // already have ended here on a busy machine); the window collects the job
        // when it has ended.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Poll every millisecond for at most 20 seconds; the ASSERT below fails on a timeout
        // rather than hanging the test.
        while (!generation.TransferDone() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(generation.TransferDone());
        EXPECT_GE(timers.wakes.load(), 1) << "the thread told the window that it ended";
        // The finished job is collected on the main thread, and TransferFinished is true only
        // after this.
        generation.FollowTransfer();
        EXPECT_TRUE(core.TransferFinished());
        EXPECT_FALSE(core.BoardStopped());
        EXPECT_EQ(dialogs.ShownCount(), 0u);
        const auto read = sim.Latest();
        ASSERT_TRUE(read.record) << read.error;
        EXPECT_EQ(read.record->codes.size(), static_cast<size_t>(generation.PointCount()));
        // The largest code times volts per code, halved, must match the realised amplitude to
        // within one code's voltage.
        const auto high = *std::max_element(read.record->codes.begin(), read.record->codes.end());
        EXPECT_NEAR(high * read.record->voltsPerCode / 2, model.Params().realisedAmplitude,
                    read.record->voltsPerCode);
        EXPECT_NEAR(model.Params().realisedFrequency, 1000, 10);

        // Stopping the board leaves the Start/Stop state as it was; only the second StartStop
        // clears Running.
        core.StopBoard();
        EXPECT_TRUE(core.BoardStopped());
        EXPECT_TRUE(core.Running()); // the button is the Start/Stop action's
        core.StartStop();
        EXPECT_FALSE(core.Running());
        // The transfer is ended and generation shut down before the scope destroys them.
        core.EndTransfer();
        generation.Shutdown();
    }
    session.ReleaseDriver();
}

} // namespace
} // namespace gentest
