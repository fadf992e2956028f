/*
 * Builds the preview window's texts from a lookup of text numbers, passing each value through
 * UnbrokenValue and filling numbered templates with FillText. PreviewLegend picks its template by
 * what the plan holds: sweep or burst first, then modulation, then the constant level, else a
 * plain signal. The measurement list keeps a fixed order of seven entries.
 */
#include "app/board/preview_texts.h"

#include "app/params/modulation_text.h"
#include "app/params/sweep_burst_text.h"

#include <algorithm>
#include <string_view>

namespace {

// Text numbers of the names of the synthesised types (0-6).
constexpr int kTypeNames[7] = {151, 152, 153, 154, 155, 156, 157};
constexpr std::string_view kNoValue = "\xE2\x80\x94"; // —

// With no lookup, every text comes out empty rather than failing, units and templates included.
std::string Text(const TextLookup& texts, int id) {
    return texts ? texts(id) : std::string();
}

} // namespace

std::string UnbrokenValue(double value, int unitId, const TextLookup& texts) {
    return WithNoBreakSpaces(FormatRealised(value, Text(texts, unitId), texts));
}

std::string PreviewLegend(const PreviewPicture& picture, const TextLookup& texts) {
    const PreviewFacts& facts = picture.facts;
    // The type is clamped into the table's range, so a type of 9 takes the name at index 6 and a
    // negative one the first.
    const std::string type = Text(texts, kTypeNames[std::clamp(facts.type, 0, 6)]);
    const std::string clock = UnbrokenValue(facts.clock, text_id::Hertz, texts);
    const std::string points = std::to_string(facts.points);
    // A sweep or burst wins over a modulation; both fill the same four-field template, and only
    // the summary differs.
    if (facts.sweepBurst.mode != sweep_mode::Off) {
        return FillText(Text(texts, preview_text::SweepLegend),
                        {type, SweepBurstSummary(facts.sweepBurst, texts, true), clock, points});
    }
    if (facts.modulation.mode != modulation_mode::Off) {
        return FillText(Text(texts, preview_text::SweepLegend),
                        {type, ModulationSummary(facts.modulation, texts, true), clock, points});
    }
    if (facts.type == 0) {
        // The constant level has a level, not a frequency.
        return FillText(
            Text(texts, preview_text::ConstantLegend),
            {type, UnbrokenValue(picture.measurements.mean, text_id::Volt, texts), clock, points});
    }
    // A plain signal's template has a fifth field, the whole periods in the buffer.
    return FillText(Text(texts, 298), {type, UnbrokenValue(facts.frequency, text_id::Hertz, texts),
                                       clock, points, std::to_string(facts.periods)});
}

std::string FilePreviewLegend(double clock, int32_t blockSize, int32_t blockStart,
                              const TextLookup& texts) {
    return FillText(Text(texts, preview_text::FileLegend),
                    {UnbrokenValue(clock, text_id::Hertz, texts), std::to_string(blockSize),
                     std::to_string(blockStart)});
}

std::string CursorReadout(double seconds, double volts, const TextLookup& texts) {
    return Text(texts, preview_text::Time) + ": " + UnbrokenValue(seconds, text_id::Second, texts) +
           "    " + Text(texts, preview_text::Level) + ": " +
           UnbrokenValue(volts, text_id::Volt, texts);
}

std::array<MeasurementText, 7> MeasurementTexts(const SignalMeasurements& m,
                                                const TextLookup& texts) {
    const auto volts = [&](double v) {
        // Invalid measurements show the dash for every level instead of numbers.
        return m.valid ? UnbrokenValue(v, text_id::Volt, texts) : std::string(kNoValue);
    };
    // Frequency and period also need a positive frequency, so a signal with no period found shows
    // the dash for both even when its levels are valid.
    const bool periodic = m.valid && m.frequency > 0;
    return {{
        {preview_text::High, volts(m.high)},
        {preview_text::Low, volts(m.low)},
        {preview_text::PeakToPeak, volts(m.peakToPeak)},
        {preview_text::Mean, volts(m.mean)},
        {preview_text::Rms, volts(m.rms)},
        {preview_text::Frequency,
         periodic ? UnbrokenValue(m.frequency, text_id::Hertz, texts) : std::string(kNoValue)},
        {preview_text::Period,
         periodic ? UnbrokenValue(m.period, text_id::Second, texts) : std::string(kNoValue)},
    }};
}
