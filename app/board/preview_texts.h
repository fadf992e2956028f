#pragma once
// The preview window's words without its widgets: the legend of a picture, what
// the cursor points at, and the names and values of the measurements, in the
// language of the lookup. Values keep their number and unit on one line (a
// no-break space between them), so that a narrow window wraps the legend between
// values, never inside one.

#include "app/board/plan_preview.h"
#include "app/params/format_value.h"
#include "app/params/signal_measurements.h"

#include <array>
#include <cstdint>
#include <string>

namespace preview_text {
inline constexpr int SweepLegend = 326;    // "%1 — %2; sample clock %3, points: %4"
inline constexpr int ConstantLegend = 327; // "%1: %2, sample clock %3, points: %4"
inline constexpr int FileLegend = 328;     // "Data file: sample clock %1, block of %2 ..."
inline constexpr int High = 329;
inline constexpr int Low = 330;
inline constexpr int PeakToPeak = 331;
inline constexpr int Mean = 332;
inline constexpr int Rms = 333;
inline constexpr int Frequency = 334;
inline constexpr int Period = 335;
inline constexpr int Time = 336;
inline constexpr int Level = 337;
inline constexpr int FrequencyLaw = 338;
inline constexpr int TimeIn = 339;
inline constexpr int TimeOut = 340;
inline constexpr int LevelIn = 341;
inline constexpr int LevelOut = 342;
inline constexpr int Whole = 343;
inline constexpr int ZoomHint = 344;
} // namespace preview_text

// A value with its unit that does not break: FormatRealised with a no-break space.
std::string UnbrokenValue(double value, int unitId, const TextLookup& texts);

// The legend of a synthesised signal's picture: the type and what it plays (a
// plain signal its frequency and periods, a sweep or burst what it sweeps or
// bursts, the constant level its level), the sample clock and the points.
std::string PreviewLegend(const PreviewPicture& picture, const TextLookup& texts);
// The legend of a data file's block: the clock it plays at, its samples and start.
std::string FilePreviewLegend(double clock, int32_t blockSize, int32_t blockStart,
                              const TextLookup& texts);

// The cursor's place: "Time: 1.25000 ms    Level: 998.047 mV".
std::string CursorReadout(double seconds, double volts, const TextLookup& texts);

// The measurements as the window lists them: name and value, in this order: high,
// low, peak-to-peak, mean, RMS, frequency, period ("—" where there is none).
struct MeasurementText {
    int nameId;
    std::string value;
};
std::array<MeasurementText, 7> MeasurementTexts(const SignalMeasurements& m,
                                                const TextLookup& texts);
