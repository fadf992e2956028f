// The flash memory menu with the simulated USB board (flash of 500 samples): what
// Write stores (the board's flash record is the oracle), Erase, the enabling of the
// Erase item, and a Write while the output runs.

#include "tests/app/board/generation_rig.h"

#include <algorithm>
#include <string>

namespace gentest {
namespace {

using params::DialogAnswer;
using params::DialogKind;

Rig UsbRig() {
    return Rig(Driver("KORD77USB"));
}

std::vector<boardsim::JournalEntry> FlashCalls(const Rig& rig, size_t from = 0) {
    return rig.Calls("Control", from, ctl::FlashWrite);
}

struct WriteCase {
    const char* name;
    bool data16;
    int32_t blockStart;
    int32_t blockSize;
    int32_t written; // samples in the image
};

class FlashWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(FlashWrite, WritesAtMost500SamplesOfTheBlock) {
    const WriteCase& c = GetParam();
    Rig rig = UsbRig();
    rig.settings.data16 = c.data16;
    rig.model.SetAdditional(kind::Offset, 0.5);
    rig.LoadFile(Bytes(RampWords(4000)), c.blockStart, c.blockSize, 1e6, 3.0);
    ASSERT_EQ(rig.model.Params().blockSize, c.blockSize);
    rig.dialogs.ScriptAnswer(DialogAnswer::Yes);

    rig.flash->Write();

    const auto shown = rig.dialogs.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, DialogKind::Ask);
    EXPECT_EQ(shown[0].text, "Do you really wish to write on flash?");
    EXPECT_EQ(shown[0].caption, "Attention!");
    EXPECT_EQ(shown[1].text, "Write succesful.");
    EXPECT_EQ(shown[1].caption, "\xD0\x9E\xD0\x9A");

    const FlashImage& image = rig.flash->LastImage();
    EXPECT_EQ(image.type, 4);
    EXPECT_EQ(image.size, static_cast<int32_t>(sizeof(FlashImage)));
    EXPECT_EQ(image.count, c.written);
    EXPECT_EQ(image.settings.type, 2);
    EXPECT_EQ(image.settings.size, 28);
    EXPECT_EQ(image.settings.mode, 1);
    const double clock = image.settings.clock; // a packed field: copied, not bound
    EXPECT_EQ(clock, 1e6);
    EXPECT_EQ(image.settings.attenuator, rig.model.Params().fileAttenuator);
    EXPECT_EQ(image.synthesiser, 1); // the board has a synthesiser
    ASSERT_EQ(FlashCalls(rig).size(), 1u);
    EXPECT_EQ(FlashCalls(rig)[0].Arg("count"), std::to_string(c.written));

    const auto read = boardsim::ReadFlashRecord(rig.SimFolder());
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(read.record->state, "written");
    // The flash takes signed left-justified words; the offset code is
    // 4 x trunc(8192 x 0.5 V / 5 V) = 3276 at stage 0. 16-bit signed data: s + 3276,
    // a sum above 0x7FFC becomes 0x7FFC plus the word's two sync bits. 8-bit signed
    // data: one word per byte, b x 256 + 3276 limited to 0x7F00. A positive offset
    // reaches only the upper limits.
    ASSERT_EQ(rig.model.Params().fileAttenuator, 0);
    constexpr int32_t offsetCode = 3276;
    std::vector<int16_t> expected;
    const std::vector<int16_t> words = RampWords(4000);
    const auto start = static_cast<size_t>(c.blockStart);
    for (size_t i = 0; i < static_cast<size_t>(c.written); ++i) {
        if (c.data16) {
            const int32_t s = words[start + i];
            const int32_t sum = s + offsetCode;
            expected.push_back(static_cast<int16_t>(sum > 0x7FFC ? 0x7FFC + (s & 3) : sum));
        } else {
            const int32_t b = static_cast<int8_t>(rig.fileData[2 * start + i]);
            expected.push_back(static_cast<int16_t>(std::min(b * 256 + offsetCode, 0x7F00)));
        }
    }
    EXPECT_EQ(read.record->words, expected);
    EXPECT_EQ(read.record->codes.size(), static_cast<size_t>(c.written));
    if (c.data16) {
        // The offset is in the flash: the first sample plays the file's value plus
        // 0.5 V at the load.
        const int32_t fileCode = RampWords(4000)[static_cast<size_t>(c.blockStart)] >> 2;
        const double added =
            (read.record->codes.front() - fileCode) * read.record->voltsPerCode / 2;
        EXPECT_NEAR(added, 0.5, read.record->voltsPerCode);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, FlashWrite,
                         testing::Values(WriteCase{"Block2000Writes500", true, 100, 2000, 500},
                                         WriteCase{"Block120WritesAll", true, 0, 120, 120},
                                         WriteCase{"Block500", true, 10, 500, 500},
                                         WriteCase{"EightBitBlock", false, 0, 400, 500},
                                         WriteCase{"EightBitSmallBlock", false, 0, 100, 200}),
                         [](const testing::TestParamInfo<WriteCase>& write) {
                             return std::string(write.param.name);
                         });

TEST(Flash, WriteAnsweredNoSendsNothing) {
    Rig rig = UsbRig();
    rig.LoadFile(Bytes(RampWords(1000)), 0, 200, 1e6);
    const size_t before = rig.JournalSize();
    rig.dialogs.ScriptAnswer(DialogAnswer::No);
    rig.flash->Write();
    EXPECT_EQ(rig.dialogs.ShownCount(), 1u);
    EXPECT_EQ(rig.JournalSize(), before);
}

// Only a loaded data file's block can be written: without one (a synthesised
// signal, or the file type with no file) the operator is told why, before any
// question, and nothing reaches the board.
TEST(Flash, WriteWithoutAFileSaysWhyInsteadOfAsking) {
    for (const bool fileType : {false, true}) {
        Rig rig = UsbRig();
        if (fileType) {
            rig.model.SelectType(signal_type::File);
        } else {
            rig.Synthesised(signal_type::Sine, 1000, 1.0, 0.0, polarity::Bipolar);
        }
        const size_t before = rig.JournalSize();
        rig.flash->Write();
        const auto shown = rig.dialogs.Shown();
        ASSERT_EQ(shown.size(), 1u) << fileType;
        EXPECT_EQ(shown[0].kind, DialogKind::Inform);
        EXPECT_EQ(shown[0].text, "Only a block of a loaded data file can be written to the flash.");
        EXPECT_TRUE(FlashCalls(rig).empty());
        EXPECT_EQ(rig.JournalSize(), before);
    }
}

TEST(Flash, FailedWriteShowsWriteError) {
    Rig rig = UsbRig();
    rig.State("fail.Control.0x7A5A0090 = 0\n");
    rig.LoadFile(Bytes(RampWords(1000)), 0, 200, 1e6);
    rig.dialogs.ScriptAnswer(DialogAnswer::Yes);
    rig.flash->Write();
    const auto shown = rig.dialogs.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Write error.");
    EXPECT_EQ(shown[1].caption, "");
}

TEST(Flash, WriteOutOfTheVoltageLimitsShowsOverflow) {
    Rig rig = UsbRig();
    rig.model.SetSettings(ModelSettings{-1.0, 1.0, 50});
    rig.LoadFile(Bytes(RampWords(1000)), 0, 200, 1e6, 4.0);
    ASSERT_FALSE(rig.model.Params().withinVoltageLimits);
    rig.dialogs.ScriptAnswer(DialogAnswer::Yes);
    rig.flash->Write();
    const auto shown = rig.dialogs.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Owerflow");
    EXPECT_TRUE(FlashCalls(rig).empty());
    EXPECT_FALSE(rig.control->Running()); // a released button is not pressed by it
}

// Write while the output runs: the board is stopped first and stays stopped; the
// Start/Stop button follows the board and shows Start again.
TEST(Flash, WriteWhileRunningStopsTheBoard) {
    Rig rig = UsbRig();
    rig.LoadFile(Bytes(RampWords(3000)), 0, 2000, 1e6);
    rig.control->StartStop();
    ASSERT_TRUE(rig.FinishTransfer());
    int32_t playing = 0;
    rig.Device()->Control(ctl::Playing, &playing);
    ASSERT_EQ(playing, 1);

    const size_t before = rig.JournalSize();
    rig.dialogs.ScriptAnswer(DialogAnswer::Yes);
    rig.flash->Write();
    const auto journal = rig.Journal();
    size_t stop = journal.size();
    size_t write = journal.size();
    for (size_t i = before; i < journal.size(); ++i) {
        if (journal[i].operation == "StopOutput" && stop == journal.size()) {
            stop = i;
        }
        if (journal[i].operation == "Control" && journal[i].Code() == ctl::FlashWrite) {
            write = i;
        }
    }
    ASSERT_LT(stop, journal.size());
    ASSERT_LT(write, journal.size());
    EXPECT_LT(stop, write);
    EXPECT_TRUE(rig.control->BoardStopped());
    EXPECT_FALSE(rig.control->Running());
    EXPECT_EQ(rig.view.face, StartFace::Start);
    EXPECT_EQ(rig.view.caption, "Start");
    EXPECT_EQ(rig.view.writeEnabled, std::optional<bool>(true));
    rig.Device()->Control(ctl::Playing, &playing);
    EXPECT_EQ(playing, 0);
    EXPECT_TRUE(rig.Calls("StartOutput", before).empty());
}

// Write while a transfer is under way: the transfer is aborted and waited for.
TEST(Flash, WriteAbortsARunningTransfer) {
    Rig rig(Driver("KORD77USB"));
    rig.LoadFile(Bytes(RampWords(3000)), 0, 2000, 1e6);
    rig.control->StartStop();
    rig.dialogs.ScriptAnswer(DialogAnswer::Yes);
    rig.flash->Write();
    EXPECT_FALSE(rig.control->TransferRunning());
    EXPECT_FALSE(rig.view.progressVisible);
    EXPECT_TRUE(rig.control->BoardStopped());
    int32_t playing = 1;
    rig.Device()->Control(ctl::Playing, &playing);
    EXPECT_EQ(playing, 0);
    ASSERT_EQ(FlashCalls(rig).size(), 1u);
}

// A Write that aborts a single play's transfer leaves part of the block on the
// board: the next single play sends the whole block again, it does not replay that
// part.
TEST(Flash, AnAbortedTransferIsSentAgainNotReplayed) {
    RigOptions options = Driver("KORD77USB");
    options.gatedDevice = true;
    Rig rig(options);
    rig.model.Params().playLoop = true;
    rig.LoadFile(Bytes(RampWords(6000)), 0, 5000, 1e6);
    rig.gate->Close();
    rig.control->StartStop();
    ASSERT_TRUE(rig.gate->WaitForLoads(1));
    rig.gate->openOnStop = true; // the first chunk completes after the Write's stop
    rig.dialogs.ScriptAnswer(DialogAnswer::Yes);
    rig.flash->Write();
    ASSERT_FALSE(rig.control->TransferRunning());
    ASSERT_FALSE(rig.control->Running());
    ASSERT_TRUE(rig.Calls("StartOutput").empty());

    rig.control->StartStop();
    ASSERT_TRUE(rig.FinishTransfer());
    ASSERT_TRUE(rig.control->Running());
    const auto read = rig.Latest();
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(read.record->codes.size(), 5000u);
    EXPECT_EQ(rig.Calls("LoadSamples").size(), 1u + 5u);
}

TEST(Flash, EraseAnsweredNoSendsNothing) {
    Rig rig = UsbRig();
    const size_t before = rig.JournalSize();
    rig.dialogs.ScriptAnswer(DialogAnswer::No);
    rig.flash->Erase();
    const auto shown = rig.dialogs.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Do you really wish to erase flash?");
    EXPECT_EQ(shown[0].caption, "Attention!");
    EXPECT_EQ(rig.JournalSize(), before);
}

// The Erase item follows what the board says when the menu opens; Erase clears the
// flash.
TEST(Flash, EraseItemFollowsTheFlashAndEraseClearsIt) {
    Rig rig = UsbRig();
    rig.flash->MenuOpened();
    EXPECT_EQ(rig.view.eraseEnabled, false);

    rig.LoadFile(Bytes(RampWords(1000)), 0, 200, 1e6);
    rig.dialogs.ScriptAnswer(DialogAnswer::Yes);
    rig.flash->Write();
    rig.flash->MenuOpened();
    EXPECT_EQ(rig.view.eraseEnabled, true);

    rig.dialogs.Reset();
    rig.dialogs.ScriptAnswer(DialogAnswer::Yes);
    rig.flash->Erase();
    const auto shown = rig.dialogs.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Flash erase succesful");
    EXPECT_EQ(shown[1].caption, "\xD0\x9E\xD0\x9A");
    const auto read = boardsim::ReadFlashRecord(rig.SimFolder());
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(read.record->state, "erased");
    rig.flash->MenuOpened();
    EXPECT_EQ(rig.view.eraseEnabled, false);
}

TEST(Flash, EraseFailureAndBoardsWithoutFlash) {
    Rig rig; // PCI: no flash memory
    rig.flash->MenuOpened();
    EXPECT_EQ(rig.view.eraseEnabled, false);
    rig.dialogs.ScriptAnswer(DialogAnswer::Yes);
    rig.flash->Erase();
    const auto shown = rig.dialogs.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Erase error.");
    EXPECT_EQ(shown[1].caption, "Attention!");
}

// Without a driver the Erase item keeps its state and Erase does nothing.
TEST(Flash, WithoutADriver) {
    Rig rig = UsbRig();
    rig.board.device = nullptr;
    rig.view.eraseEnabled = true;
    rig.flash->MenuOpened();
    EXPECT_EQ(rig.view.eraseEnabled, true);
    rig.dialogs.ScriptAnswer(DialogAnswer::Yes);
    rig.flash->Erase();
    EXPECT_EQ(rig.dialogs.ShownCount(), 1u);
}

} // namespace
} // namespace gentest
