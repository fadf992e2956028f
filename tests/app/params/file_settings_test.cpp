// FileSettings: the data-width group that leaves Data16 on, the check boxes, the
// close permission, and Accept and Cancel completing the load.

#include "app/files/data_file_texts.h"
#include "app/params/file_settings.h"
#include "tests/app/params/aux_fakes.h"
#include "tests/app/params/param_model_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the data-width choice a fixed "16 bit" label and leaves every other id to EnglishText, so
// the choice list can be compared with a known string.
std::string Texts(int id) {
    return id == file_settings_text::SixteenBit ? "16 bit" : EnglishText(id);
}

// Members are built in declaration order, so each object exists before the later ones that take
// it: the model takes the labels, the entry takes the model, and the window, built last, takes all
// of them.
class FileSettingsTest : public ::testing::Test {
protected:
    // A loaded file of `words` 16-bit words on a board with `memory` samples; the
    // entry edits `current`.
    void Load(int32_t words, int32_t memory, ParameterKind current) {
        BoardValues board;
        board.maxVoltage = 10;
        board.gains = {1, 0.1};
        board.memory = memory;
        model.OpenBoard(board, nullptr);
        model.SelectType(signal_type::File);
        // The second argument is the last sample index, so `words` 16-bit words give indices 0 to
        // words - 1; with 1000 words the preview ends at 999.
        model.SetLoadedFile(true, words - 1);
        entry.ChooseKind(current);
        // The window is created only after the board, signal type, file and edited kind are set,
        // so it starts from that state.
        window.Create();
        // Host calls made during setup are dropped, so the tests see only what Accept or Cancel
        // ask of the host.
        host.calls.clear();
    }

    params::Settings settings;
    FakeParameterView labels;
    ParameterModel model{labels, EnglishText};
    FakeEntryView entryView;
    EntryController entry{model, entryView};
    FakeFileLoadHost host;
    FileSettings window{settings, model, entry, host, Texts};
};

// Create turns data16 on whatever the settings held, and "16 bit" is the only choice.
TEST_F(FileSettingsTest, Data16OffInTheSettingsEndsOnAtCreation) {
    settings.data16 = false;
    window.Create();
    EXPECT_TRUE(settings.data16);
    EXPECT_EQ(window.Choices(), std::vector<std::string>{"16 bit"});
    EXPECT_EQ(window.SelectedChoice(), 0);
    EXPECT_TRUE(window.NullBitsEnabled());
}

TEST_F(FileSettingsTest, EveryLanguageChangeTurnsData16OnAgain) {
    window.Create();
    settings.data16 = false;
    window.SetTexts();
    EXPECT_TRUE(settings.data16);
    EXPECT_EQ(window.SelectedChoice(), 0);
}

TEST_F(FileSettingsTest, CheckBoxesStartFromTheSettings) {
    settings.nonSigned = true;
    settings.nullBits = false;
    window.Create();
    EXPECT_TRUE(window.NonSignedChecked());
    EXPECT_FALSE(window.NullBitsChecked());
    EXPECT_FALSE(window.CanClose());
}

TEST_F(FileSettingsTest, InEightBitModeNullBitsIsDisabledAndKeepsItsSetting) {
    settings.nullBits = true;
    window.Create();
    // A selection of -1 turns data16 off and disables the null-bits box. While it is disabled,
    // setting that box leaves nullBits unchanged.
    window.SelectChoice(-1); // nothing chosen: not 16-bit
    EXPECT_FALSE(settings.data16);
    EXPECT_FALSE(window.NullBitsEnabled());
    window.SetWithoutSyncBits(false);
    EXPECT_TRUE(settings.nullBits);
    // With one choice, index 5 is limited to 0. That turns data16 back on, and the box then writes
    // nullBits again.
    window.SelectChoice(5); // limited to the last choice
    EXPECT_EQ(window.SelectedChoice(), 0);
    EXPECT_TRUE(settings.data16);
    window.SetWithoutSyncBits(false);
    EXPECT_FALSE(settings.nullBits);
}

TEST_F(FileSettingsTest, CancelAfterUnsignedKeepsTheSettingAndDoesNotCompleteTheLoad) {
    Load(1000, 1 << 20, kind::Amplitude);
    // The block size is taken before Cancel so the test can show that Cancel does not change it.
    const int32_t size = model.Params().blockSize;
    window.SetUnsigned(true);
    EXPECT_TRUE(settings.nonSigned);
    window.Cancel();
    EXPECT_TRUE(settings.nonSigned);
    EXPECT_TRUE(window.CanClose());
    // Cancel keeps the unsigned setting and only restores the windows; it does not go on with the
    // start.
    EXPECT_EQ(host.calls, std::vector<std::string>{"RestoreWindows"});
    EXPECT_EQ(model.Params().blockSize, size);
}

TEST_F(FileSettingsTest, CloseIsRefusedUntilAcceptOrCancel) {
    Load(100, 1 << 20, kind::Amplitude);
    EXPECT_FALSE(window.CanClose());
    window.Accept();
    EXPECT_TRUE(window.CanClose());
    // This clears the close permission as a new load would, so closing is refused again until the
    // next Accept or Cancel.
    window.ClearClosePermission(); // the next load
    EXPECT_FALSE(window.CanClose());
}

TEST_F(FileSettingsTest, AcceptSetsTheBlockToTheWholeFileAndPreparesThePreview) {
    Load(1000, 1 << 20, kind::Amplitude);
    settings.autoView = true;
    window.Accept();
    EXPECT_EQ(model.Params().blockSize, 1000);
    EXPECT_EQ(model.Params().blockStart, 0);
    EXPECT_TRUE(model.Params().fileLoaded);
    EXPECT_EQ(labels.Label(ParameterLabel::SizeBlockMain), "1000");
    // The order is fixed: windows restored, flash write on, preview range, preview shown, then the
    // start continues.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"RestoreWindows", "FlashWrite on", "SetPreviewRange",
                                        "ShowPreview", "ContinueStartAfterLoad"}));
    ASSERT_TRUE(host.range.has_value());
    EXPECT_EQ(host.range->firstX, 0);
    EXPECT_EQ(host.range->lastX, 999);
    EXPECT_EQ(host.range->lowY, -9192);
    EXPECT_EQ(host.range->highY, 9191);
    EXPECT_EQ(host.range->lowY2, -9192);
    EXPECT_EQ(host.range->highY2, 9191);
    // Marker 0 is the cursor, marker 1 follows the block start and marker 2 the block's last
    // sample, here 0, 0 and 999.
    const auto& markers = model.Markers();
    EXPECT_EQ(markers[0].position, 0);
    EXPECT_EQ(markers[1].position, 0);
    EXPECT_EQ(markers[2].position, 999);
    EXPECT_EQ(markers[0].colour, kCursorColour);
    EXPECT_EQ(markers[2].colour, kBlockColour);
}

TEST_F(FileSettingsTest, AcceptWithoutViewerOrAutoViewLeavesThePreviewAlone) {
    Load(100, 1 << 20, kind::Amplitude);
    settings.autoView = false;
    window.Accept();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"RestoreWindows", "FlashWrite on",
                                                    "SetPreviewRange", "ContinueStartAfterLoad"}));
    host.calls.clear();
    // With no viewer, Accept sets no preview range and shows no preview, even with autoView on.
    host.viewer = false;
    settings.autoView = true;
    window.Accept();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"RestoreWindows", "FlashWrite on",
                                                    "ContinueStartAfterLoad"}));
}

struct BlockSizeCase {
    int32_t words;
    int32_t memory;
    // For example, 1001 words on a board with 1 << 20 samples give 1001, which is made even as
    // 1000.
    int32_t expected; // min(W, memory), even
};

class AcceptBlockSizeTest : public FileSettingsTest,
                            public ::testing::WithParamInterface<BlockSizeCase> {};

TEST_P(AcceptBlockSizeTest, BlockSizeAsCurrentParameterTakesTheBarMaximum) {
    const BlockSizeCase& c = GetParam();
    Load(c.words, c.memory, kind::BlockSize);
    window.Accept();
    EXPECT_EQ(model.Params().blockSize, c.expected);
    // When block size is the edited kind, Accept moves the entry bar to its highest position, and
    // the box and label show the kept size.
    EXPECT_EQ(entryView.barPosition, entryView.barHighest); // the bar at its maximum
    EXPECT_EQ(entry.Kind(), kind::BlockSize);
    EXPECT_DOUBLE_EQ(entry.BoxValue(), c.expected); // the entry shows what was kept
    EXPECT_EQ(labels.Label(ParameterLabel::SizeBlockMain), std::to_string(c.expected));
}

// The cases are a whole file that fits, a file limited by a 512-sample memory, and an odd count
// rounded down to even.
INSTANTIATE_TEST_SUITE_P(Sizes, AcceptBlockSizeTest,
                         ::testing::Values(BlockSizeCase{1000, 1 << 20, 1000},
                                           BlockSizeCase{1000, 512, 512},
                                           BlockSizeCase{1001, 1 << 20, 1000}));

TEST_F(FileSettingsTest, AcceptWithBlockStartCurrentRangesTheStartOverTheNewFile) {
    Load(300, 1 << 20, kind::BlockStart);
    window.Accept();
    EXPECT_EQ(entryView.minBar, "0");
    // 300 words give a last index of 299, so the start ranges from 0 to 298.
    EXPECT_EQ(entryView.maxBar, "298"); // lastSampleIndex - 1
    EXPECT_EQ(model.Params().blockSize, 300);
    EXPECT_EQ(model.Params().blockStart, 0);
}

TEST_F(FileSettingsTest, AcceptKeepsAStartThatStillFits) {
    Load(1000, 1 << 20, kind::Amplitude);
    model.SetBlockStart(10);
    window.Accept();
    // The whole file does not fit after sample 10: the block shrinks to what does.
    EXPECT_EQ(model.Params().blockStart, 10);
    // From start 10, only 1000 - 10 = 990 samples remain, so the block ends at 10 + 990 - 1 = 999.
    EXPECT_EQ(model.Params().blockSize, 990);
    EXPECT_EQ(model.Markers()[1].position, 10);
    EXPECT_EQ(model.Markers()[2].position, 999);
}

// A sound or CSV block is signed 16-bit: its source fixes the layout, and the
// box stays off whatever is clicked; a raw file's source frees it again.
TEST_F(FileSettingsTest, ASoundOrCsvSourceFixesTheLayoutUntilARawFileComes) {
    settings.nonSigned = true;
    window.Create();
    window.SelectChoice(-1);
    ASSERT_FALSE(settings.data16);

    // A column source forces data16 on and nonSigned off, and it disables the box so later clicks
    // change nothing.
    window.SetSource(
        {true, data_file_text::Column, {"1: time", "2: volts"}, 1, "2 values in volts"});
    EXPECT_TRUE(settings.data16);
    EXPECT_FALSE(settings.nonSigned);
    EXPECT_FALSE(window.NonSignedChecked());
    EXPECT_FALSE(window.NonSignedEnabled());
    window.SetUnsigned(true);
    EXPECT_FALSE(settings.nonSigned);
    EXPECT_FALSE(window.NonSignedChecked());

    // An empty source enables the box again, and clicks reach nonSigned once more.
    window.SetSource({});
    EXPECT_TRUE(window.NonSignedEnabled());
    window.SetUnsigned(true);
    EXPECT_TRUE(settings.nonSigned);
}

TEST_F(FileSettingsTest, AnotherChannelOrColumnIsAskedOfTheHostByNumber) {
    window.Create();
    window.SetSource({true, data_file_text::Channel, {"1", "2", "3"}, 0, {}});
    host.calls.clear();
    // Index 2 is sent to the host as number 3. Index 0 is the source already loaded, and 3 and -1
    // lie outside the three choices, so those three send nothing.
    window.PickSourceChoice(2);
    window.PickSourceChoice(0);  // the one loaded: nothing to read
    window.PickSourceChoice(3);  // beyond the choices
    window.PickSourceChoice(-1); // none
    EXPECT_EQ(host.calls, std::vector<std::string>{"ChooseSource 3"});
    // The host shows the new source when it read it; until then the choice stands.
    EXPECT_EQ(window.Source().chosen, 0);
}

} // namespace
