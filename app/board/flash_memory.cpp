/*
 * Writes the first samples of the loaded file block, with the board settings that play them, into
 * the board's flash, and erases that flash, each after the operator answers Yes. Before building
 * the image, Write stops the output through GenerationControl: the board, the library's
 * computation and the transfer job. The FlashImage points at the converted samples only for its
 * one FlashWrite control call. Erase sends the same control with no image. Both reset lastResult_
 * to 0 on entry, so any early return leaves 0.
 */
#include "app/board/flash_memory.h"

#include "app/board/generation_texts.h"
#include "app/params/file_conversion.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Returns the larger of the two magnitudes, with ties taking plus. With off 1 and a 2, plus is 3
// and minus is 1, giving 3. With off -1 and a 2, plus is 1 and minus is 3, giving 3.
double PeakOf(double off, double a) {
    const double plus = std::fabs(off + a);
    const double minus = std::fabs(off - a);
    return minus <= plus ? plus : minus;
}

} // namespace

FlashMemory::FlashMemory(GenerationControl& generation, GenerationContext context)
    : generation_(generation), context_(std::move(context)) {}

void FlashMemory::MenuOpened() {
    IADCDevice* device = context_.board.Device();
    if (device == nullptr) {
        return;
    }
    int32_t erasable = 0;
    // erasable starts at 0, so a call that returns 1 without setting it leaves Erase disabled.
    const int32_t result = device->Control(ctl::FlashErasable, &erasable);
    context_.view.SetFlashEraseEnabled(result == 1 && erasable == 1);
}

void FlashMemory::Write() {
    lastResult_ = 0;
    try {
        WriteSteps();
    } catch (...) {
        context_.report.SetLocation(__LINE__, gen_code::Output, kGenerationUnit);
        context_.report.ShowError(Text(gen_text::Exception), Text(gen_text::Error));
    }
}

void FlashMemory::WriteSteps() {
    // Only a block of a loaded data file can be written: the operator is told so
    // rather than asked for a write that would do nothing.
    const SignalParameters& shown = context_.model.Params();
    if (shown.type != signal_type::File || !shown.fileLoaded) {
        context_.dialogs.Inform(Text(gen_text::FlashFileOnly), Text(gen_text::Attention),
                                params::DialogIcon::Information);
        return;
    }
    const auto answer =
        context_.dialogs.Ask(Text(gen_text::AskWrite), Text(gen_text::Attention),
                             params::DialogButtons::YesNo, params::DialogIcon::Question);
    if (answer != params::DialogAnswer::Yes) {
        return;
    }
    // The order is the board, then the library's computation, then the transfer job.
    generation_.StopBoard();
    if (context_.signal != nullptr) {
        context_.signal->Cancel();
    }
    generation_.AbortTransfer();
    // The transfer may have started the board before it saw the abort.
    generation_.StopBoard();
    // The board is stopped now: the Start/Stop button must say so.
    generation_.ReleaseButton();

    ParameterModel& model = context_.model;
    SignalParameters& p = model.Params();
    if (!p.withinVoltageLimits) {
        // ReportOverflow shows the overflow message and drops a pending restart.
        generation_.ReportOverflow();
        return;
    }
    context_.timers.KillTimer(timer_id::Restart);
    IADCDevice* device = context_.board.Device();
    if (!context_.board.Opened() || device == nullptr) {
        context_.report.SetLocation(__LINE__, gen_code::Output, kGenerationUnit);
        context_.report.ShowError(Text(gen_text::UnknownError), Text(gen_text::Error));
        return;
    }
    if (!context_.board.Found()) {
        context_.dialogs.Warn(Text(gen_text::NoBoard), Text(gen_text::Error));
        return;
    }
    // Checked again because the question box and the stops above let other events run.
    if (!p.fileLoaded) {
        return;
    }

    // The attenuator follows the signal's peak magnitude: with offset 1 and amplitude 2, the peak
    // is 3.
    p.attenuator = model.SelectAttenuator(PeakOf(model.Offset(), p.amplitude));
    if (context_.signal != nullptr) {
        context_.signal->Cancel();
    }

    if (context_.board.Tables().synthesiser) {
        p.quality = QualitySynthesiser;
    }
    const FileSampleLayout layout = FileLayoutOf(context_.settings);
    // 8-bit data give two flash samples per file word.
    const int32_t words = layout.data16 ? kFlashSamples : kFlashSamples / 2;
    // The count is capped by min(blockSize, words). A block of 1000 gives 500 words for 16-bit
    // data and 250 words for 8-bit data.
    const std::vector<int16_t> samples =
        ConvertFileBlock(context_.fileData, p.blockStart, std::min(p.blockSize, words),
                         FileConversionOf(model, layout), true);
    if (samples.empty()) {
        return; // the block lies outside the loaded data
    }

    // Reset so that no field of the previous image survives.
    image_ = FlashImage{};
    image_.type = FlashImageType;
    image_.size = static_cast<int32_t>(sizeof(FlashImage));
    image_.settings = BoardSettings{
        BoardSettingsType,
        static_cast<int32_t>(sizeof(BoardSettings)),
        BoardModeOf(p.playLoop, context_.settings.dacUseExt, context_.settings.dacStartMode),
        p.sampleClock,
        p.fileAttenuator,
        p.filter ? 1 : 0};
    image_.synthesiser = p.quality == QualitySynthesiser ? 1 : 0;
    image_.count = static_cast<int32_t>(samples.size());
    image_.samples = samples.data();
    TellLoadImpedance(*device, model);
    const int32_t result = device->Control(ctl::FlashWrite, &image_);
    // The samples live in a local vector. The pointer is cleared so that LastImage never points at
    // freed memory.
    image_.samples = nullptr;
    lastResult_ = result;

    if (result > 0) {
        context_.dialogs.Inform(Text(gen_text::WriteDone), gen_literal::OkCaption,
                                params::DialogIcon::None);
    } else {
        context_.dialogs.Inform(Text(gen_text::WriteError), "", params::DialogIcon::None);
    }
}

void FlashMemory::Erase() {
    lastResult_ = 0;
    const auto answer =
        context_.dialogs.Ask(Text(gen_text::AskErase), Text(gen_text::Attention),
                             params::DialogButtons::YesNo, params::DialogIcon::Question);
    if (answer != params::DialogAnswer::Yes) {
        return;
    }
    IADCDevice* device = context_.board.Device();
    // Erase needs neither a stopped output nor a loaded file. Without a driver, nothing is shown
    // and lastResult_ stays 0.
    if (device == nullptr) {
        return;
    }
    // Erase is the FlashWrite control with no image. As with Write, an answer above 0 counts as
    // done.
    const int32_t result = device->Control(ctl::FlashWrite, nullptr);
    lastResult_ = result;
    if (result > 0) {
        context_.dialogs.Inform(Text(gen_text::EraseDone), gen_literal::OkCaption,
                                params::DialogIcon::None);
    } else {
        context_.dialogs.Inform(Text(gen_text::EraseError), Text(gen_text::Attention),
                                params::DialogIcon::None);
    }
}
