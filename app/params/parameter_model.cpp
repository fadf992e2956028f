/*
 * Holds the signal's output parameters (amplitude, offset, frequency or period, duration, sample
 * clock and file block), fits each entered value to the open board's limits, and shows the entered
 * and realised values on the ParameterView labels. Each setter ignores non-finite input and an
 * unchanged value; -1 shows the current value again. After an effective change a setter marks a
 * recompute and calls restartIfRunning. OpenBoard must come before amplitudes are realised,
 * because SetAmplitude does nothing until the scale is known. shown_ records how each label was
 * last drawn, so ShowLabelsAgain can redraw it in a new language.
 */
#include "app/params/parameter_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// Peak voltage of a signal of amplitude a around offset off: the larger of
// |off + a| and |off - a|.
double PeakOf(double off, double a) {
    // Example: off 1, a 2 gives |3| and |-1|, so the peak is 3; on a tie the plus side is
    // returned.
    const double plus = std::fabs(off + a);
    const double minus = std::fabs(off - a);
    return minus <= plus ? plus : minus;
}

// Limits v to lo .. hi, the upper bound first.
double Limit(double v, double lo, double hi) {
    // Because the upper bound is applied first, lo wins when lo > hi: v 4, lo 5, hi 3 goes to 3
    // and then to 5.
    if (v > hi) {
        v = hi;
    }
    if (v < lo) {
        v = lo;
    }
    return v;
}

// trunc(v) as an int64 (the block setters compare and add in 64 bits).
int64_t TruncSamples(double v) {
    // NaN is mapped to 0 here because converting NaN to an integer is undefined behaviour.
    if (std::isnan(v)) {
        return 0;
    }
    // Clamping to ±4e18 keeps the truncated value inside the int64 range. It also leaves headroom
    // for the start + size sums in the block setters.
    constexpr double bound = 4.0e18;
    return static_cast<int64_t>(std::trunc(Limit(v, -bound, bound)));
}

// Saturates rather than wraps: anything above INT32_MAX becomes INT32_MAX, and anything below
// INT32_MIN becomes INT32_MIN.
int32_t ToInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(v);
}

// Rounds an odd value toward zero: 7 gives 6 and -7 gives -6, since -7 % 2 is -1 in C++. Even
// values come back unchanged.
int64_t RoundDownToEven(int64_t v) {
    return v - (v % 2 != 0 ? (v > 0 ? 1 : -1) : 0);
}

} // namespace

// The load sees the board's maximum voltage through a divider with 50 in series: maxVoltage × r /
// (r + 50), so 10 V into 50 gives 5 V. A maximum that is not a finite positive number gives 0.
double FullScaleOf(double maxVoltage, double rLoad) {
    if (!(maxVoltage > 0) || !std::isfinite(maxVoltage)) {
        return 0;
    }
    // The negated test also catches NaN; a negative or NaN load is treated as 50.
    if (!(rLoad >= 0)) {
        rLoad = 50;
    }
    // The arithmetic runs in float, so the result carries float precision even for double inputs.
    // An infinite load returns the undivided maximum.
    const auto v0 = static_cast<float>(maxVoltage);
    if (std::isinf(rLoad)) {
        return v0;
    }
    const auto r = static_cast<float>(rLoad);
    return static_cast<double>(v0 * r / (r + 50.0f));
}

// Every marker starts as a preview marker in the block colour at position 0. Marker 0 then takes
// the cursor colour, and marker 2 is put on the last sample of the initial block. Marker 1 moves
// only in ShowBlock.
ParameterModel::ParameterModel(ParameterView& view, TextLookup texts)
    : view_(view), texts_(std::move(texts)) {
    for (auto& marker : markers_) {
        marker = {kPreviewMarkerKind, kBlockColour, kBlockColour, 0.0f, 0};
    }
    markers_[0].colour = kCursorColour;
    markers_[0].secondColour = kCursorColour;
    markers_[2].position = static_cast<float>(params_.blockStart + params_.blockSize - 1);
}

// Indexes records_ by the numeric value of the enum.
WaveformLimits& ParameterModel::Record(WaveformRecord record) {
    return records_[static_cast<std::size_t>(record)];
}

const WaveformLimits& ParameterModel::Record(WaveformRecord record) const {
    return records_[static_cast<std::size_t>(record)];
}

// Every record and the current parameters that hold the synthesiser mode fall back to
// QualityNearest; other modes are left alone.
void ParameterModel::DropSynthesiserQuality() {
    for (auto& record : records_) {
        if (record.quality == QualitySynthesiser) {
            record.quality = QualityNearest;
        }
    }
    if (params_.quality == QualitySynthesiser) {
        params_.quality = QualityNearest;
    }
}

// Writes the symmetric range ±fullScale into every record and into the current limits_. The
// amplitude itself is not clamped here; ChangeLoadImpedance does that.
void ParameterModel::ApplyAmplitudeLimits(double fullScale) {
    scale_.fullScale = fullScale;
    for (auto& record : records_) {
        record.limits.amplitudeMax = fullScale;
        record.limits.amplitudeMin = -fullScale;
    }
    limits_.amplitudeMax = fullScale;
    limits_.amplitudeMin = -fullScale;
}

// The amplitude limits are written into the records first, so that copying the current type's
// record into limits_ afterwards brings the new full scale along with that record's other limits.
void ParameterModel::OpenBoard(const BoardValues& board, IADCDevice* device) {
    board_ = board;
    device_ = device;
    boardOpened_ = true;
    scale_.codeBits = board.codeBits;
    scale_.gains = board.gains;
    ApplyAmplitudeLimits(FullScaleOf(board.maxVoltage, settings_.rLoad));
    limits_ = Record(SignalTypeOf(params_.type).record).limits;
}

// The load is always stored, but limits change only once a board is open. Example: 10 V maximum
// and rLoad 50 give a 5 V full scale, so an amplitude of 8 drops to 5 and an offset of 12 drops to
// 10 (2 × 5).
void ParameterModel::ChangeLoadImpedance(double rLoad) {
    settings_.rLoad = rLoad;
    if (!boardOpened_) {
        return;
    }
    ApplyAmplitudeLimits(FullScaleOf(board_.maxVoltage, rLoad));
    const double maximum = limits_.amplitudeMax;
    if (params_.amplitude > maximum) {
        SetByKind(kind::Amplitude, maximum);
    }
    const double off = Offset();
    if (off > 2 * maximum) {
        SetAdditional(kind::Offset, 2 * maximum);
    } else if (off < -2 * maximum) {
        SetAdditional(kind::Offset, -2 * maximum);
    }
}

// An unknown type falls back to Constant. The mode comes from the type's record. The file type
// shows its sample clock again, and every other type shows its frequency.
void ParameterModel::SelectType(int type) {
    params_.type = IsSignalType(type) ? type : signal_type::Constant;
    params_.quality = Record(SignalTypeOf(params_.type).record).quality;
    params_.recomputeNeeded = true;
    if (params_.type == signal_type::File) {
        SetSampleClock(-1);
    } else {
        SetFrequency(-1);
    }
    // The constant, periodic and file types realise and show the amplitude each in
    // their own way (code for 0, output-range format, file attenuator), so a stage
    // or range left from the previous type must not stand.
    ReapplyAmplitude();
}

// The last sample index is kept only for a loaded file with a positive index; otherwise it is 0,
// which the block setters and LimitsOf rely on.
void ParameterModel::SetLoadedFile(bool loaded, int32_t lastSampleIndex) {
    params_.fileLoaded = loaded;
    params_.lastSampleIndex = loaded && lastSampleIndex > 0 ? lastSampleIndex : 0;
}

// Any value outside the numeric range Positive..Bipolar becomes Bipolar. The amplitude is then
// realised again, because the output range depends on polarity.
void ParameterModel::SetPolarity(int polarity) {
    params_.polarity = polarity >= polarity::Positive && polarity <= polarity::Bipolar
                           ? polarity
                           : polarity::Bipolar;
    params_.recomputeNeeded = true;
    ReapplyAmplitude();
}

// A failed formatting sets formattingFailed_ rather than stopping the display.
std::string ParameterModel::Format(double value, std::string_view unit) {
    return FormatValue(value, unit, texts_, &formattingFailed_);
}

// Recording the form, value and unit lets ShowLabelsAgain rebuild this label text in another
// language.
void ParameterModel::Show(ParameterLabel label, double value, int unitId) {
    Shown(label) = {ShownLabel::Form::Value, value, unitId, {}};
    view_.SetLabel(label, Format(value, Text(unitId)));
}

void ParameterModel::ShowText(ParameterLabel label, const std::string& text) {
    Shown(label) = {ShownLabel::Form::Text, 0, 0, text};
    view_.SetLabel(label, text);
}

void ParameterModel::ShowRealisedValue(ParameterLabel label, double value, int unitId) {
    Shown(label) = {ShownLabel::Form::Realised, value, unitId, {}};
    view_.SetLabel(label, FormatRealised(value, Text(unitId), texts_, &formattingFailed_));
}

// Each label is redrawn from the form it was last drawn in. Text labels are left as they are.
// NotPlayable labels are only noted in the loop, because ShowNotPlayable redraws all three
// realised labels together and then makes the hint pass below unnecessary.
void ParameterModel::ShowLabelsAgain() {
    bool notPlayable = false;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const auto label = static_cast<ParameterLabel>(i);
        const ShownLabel shown = shown_[i];
        switch (shown.form) {
        case ShownLabel::Form::Value:
            Show(label, shown.value, shown.unitId);
            break;
        case ShownLabel::Form::Realised:
            ShowRealisedValue(label, shown.value, shown.unitId);
            break;
        case ShownLabel::Form::OutputRange:
            ShowOutputRange(shown.value);
            break;
        case ShownLabel::Form::NotPlayable:
            notPlayable = true;
            break;
        case ShownLabel::Form::Text:
        case ShownLabel::Form::Nothing:
            break; // no words of a language in it
        }
    }
    if (notPlayable) {
        ShowNotPlayable();
        return;
    }
    // The hints of the realised values in the new language too.
    for (const auto& [label, k] : {std::pair{ParameterLabel::FreqRez, kind::Frequency},
                                   std::pair{ParameterLabel::PerRez, kind::Period},
                                   std::pair{ParameterLabel::DurRez, kind::Duration}}) {
        if (Shown(label).form == ShownLabel::Form::Realised) {
            ShowRealised(k);
        }
    }
}

// Without a restartIfRunning callback, a change only marks the recompute.
void ParameterModel::Restart() {
    if (restartIfRunning) {
        restartIfRunning();
    }
}

// When an additional parameter set is attached, it owns the offset, and params_.offset is only a
// mirror of it (see SetAdditional).
double ParameterModel::Offset() const {
    return additional_ != nullptr ? additional_->GetEntered(kind::Offset) : params_.offset;
}

// The entered offset is converted to a board code at the current attenuator stage and back, so the
// result shows the quantised level. For the file type, or before the scale is known, the entered
// value is returned.
double ParameterModel::RealisedOffset() const {
    const double entered = Offset();
    if (params_.type == signal_type::File || !scale_.Known()) {
        return entered;
    }
    const int stage = params_.attenuator;
    return scale_.Volts(scale_.Code(entered, stage), stage);
}

// Returns the intersection of the board's amplitude range and the operator's MinVolts..MaxVolts.
ValueRange ParameterModel::OutputBounds() const {
    return {std::max(limits_.amplitudeMin, settings_.minVolts),
            std::min(limits_.amplitudeMax, settings_.maxVolts)};
}

double ParameterModel::DataSpan() const {
    const double vMax = limits_.amplitudeMax;
    const int stage = scale_.FileStage(PeakOf(Offset(), params_.amplitude), vMax);
    return scale_.Gain(stage) * vMax;
}

ValueRange ParameterModel::LimitsOf(ParameterKind k) const {
    switch (k) {
    case kind::Amplitude:
        return {0, limits_.amplitudeMax};
    case kind::Frequency:
        return params_.type == signal_type::File
                   ? SampleClockLimits()
                   : ValueRange{limits_.frequencyMin, limits_.frequencyMax};
    case kind::Period:
        return {limits_.periodMin, limits_.periodMax};
    case kind::Duration:
        return {limits_.durationMin, limits_.durationMax};
    case kind::BlockStart:
        return {0, params_.fileLoaded ? std::max(0, params_.lastSampleIndex - 1) : 0.0};
    case kind::BlockSize:
        return {2, params_.fileLoaded ? static_cast<double>(params_.lastSampleIndex) + 1 : 2.0};
    case kind::Offset: {
        const double fullScale = HasBoard() ? FullScale() : limits_.amplitudeMax;
        return {-2 * fullScale, 2 * fullScale};
    }
    // A kind with no limits here gets a default-constructed range.
    default:
        return {};
    }
}

double ParameterModel::ValueOf(ParameterKind k) const {
    switch (k) {
    case kind::Amplitude:
        return params_.amplitude;
    case kind::Frequency:
        return params_.type == signal_type::File ? params_.sampleClock : params_.frequency;
    case kind::Period:
        return params_.period;
    case kind::Duration:
        return params_.duration;
    case kind::BlockStart:
        return params_.blockStart;
    case kind::BlockSize:
        return params_.blockSize;
    default:
        if (additional_ != nullptr) {
            return additional_->GetEntered(k);
        }
        return k == kind::Offset ? params_.offset : 0;
    }
}

// Before OpenBoard sets the scale this returns without storing anything. RealiseAmplitude must run
// before ShowOutputRange, because the range is built from realisedAmplitude.
void ParameterModel::SetAmplitude(double v) {
    if (!std::isfinite(v)) {
        return;
    }
    if (!scale_.Known()) {
        return;
    }
    if (v == params_.amplitude) {
        return;
    }
    if (v == -1) {
        v = params_.amplitude;
    }
    params_.amplitude = v;
    params_.recomputeNeeded = true;
    Show(ParameterLabel::AmpMain, v, text_id::Volt);
    RealiseAmplitude();
    ShowOutputRange(v);
    Restart();
}

// The attenuator stage is chosen from the peak of offset plus amplitude, not from the amplitude
// alone. The constant type is coded differently, so the type is passed along.
void ParameterModel::RealiseAmplitude() {
    const double a = params_.amplitude;
    const int stage = scale_.SelectAttenuator(PeakOf(Offset(), a));
    const int32_t code = scale_.AmplitudeCode(a, stage, params_.type == signal_type::Constant);
    params_.attenuator = stage;
    params_.amplitudeCode = code;
    params_.realisedAmplitude = scale_.Volts(code, stage);
}

// The file amplitude needs no board scale and is not realised as a code; RangeOf picks the file's
// attenuator stage from it instead.
void ParameterModel::SetFileAmplitude(double v) {
    if (!std::isfinite(v)) {
        return;
    }
    if (v == params_.amplitude) {
        return;
    }
    if (v == -1) {
        v = params_.amplitude;
    }
    params_.amplitude = v;
    params_.recomputeNeeded = true;
    Show(ParameterLabel::AmpMain, v, text_id::Volt);
    ShowOutputRange(v);
    Restart();
}

// Only the file branch uses x; the other types build their range from realisedAmplitude.
OutputRange ParameterModel::RangeOf(double x) const {
    // The levels the board plays: around the offset it realises.
    const double off = RealisedOffset();
    const double vMin = limits_.amplitudeMin;
    const double vMax = limits_.amplitudeMax;
    OutputRange range;
    if (params_.type == signal_type::File) {
        // Example: offset 1 and span 4 give low -3 and high 4, because 5 is clamped to the span.
        range.fileStage = scale_.FileStage(PeakOf(off, x), vMax);
        const double span = scale_.Gain(range.fileStage) * vMax;
        range.low = Limit(off - span, -span, span);
        range.high = Limit(off + span, -span, span);
    } else if (params_.type == signal_type::Constant) {
        const double ar = params_.realisedAmplitude;
        const double v =
            Limit(params_.polarity == polarity::Negative ? off - ar : off + ar, vMin, vMax);
        range.low = v;
        range.high = v;
    } else {
        const double ar = params_.realisedAmplitude;
        switch (params_.polarity) {
        case polarity::Positive:
            range.high = off + ar;
            range.low = off;
            break;
        case polarity::Negative:
            range.high = off;
            range.low = off - ar;
            break;
        default:
            // Bipolar example: offset 1 and realised amplitude 2 give levels -1 to 3, each then
            // clamped to the amplitude limits.
            range.high = off + ar;
            range.low = off - ar;
            break;
        }
        range.low = Limit(range.low, vMin, vMax);
        range.high = Limit(range.high, vMin, vMax);
    }
    return range;
}

OutputRange ParameterModel::RealisedRange() const {
    return RangeOf(params_.type == signal_type::File ? params_.amplitude
                                                     : params_.realisedAmplitude);
}

// For a data file, this is where the file attenuator stage is stored. The constant type shows one
// level; every other type shows "low / high". The x recorded in shown_ lets the same range be
// drawn again in another language.
void ParameterModel::ShowOutputRange(double x) {
    const std::string volt = Text(text_id::Volt);
    const OutputRange range = RangeOf(x);
    std::string text;
    if (params_.type == signal_type::File) {
        params_.fileAttenuator = range.fileStage;
    }
    // The realised levels, rounded as every realised value is.
    const auto realised = [&](double v) {
        return FormatRealised(v, volt, texts_, &formattingFailed_);
    };
    if (params_.type == signal_type::Constant) {
        text = realised(range.low);
    } else {
        text = realised(range.low) + " / " + realised(range.high);
    }
    Shown(ParameterLabel::AmpRez) = {ShownLabel::Form::OutputRange, x, 0, {}};
    view_.SetLabel(ParameterLabel::AmpRez, text);
    // The realised amplitude against the entered one (a data file has no such).
    view_.MarkDeviation(ParameterLabel::AmpRez,
                        params_.type == signal_type::File
                            ? std::string()
                            : DeviationHint(params_.amplitude, params_.realisedAmplitude, volt));
    // The flag compares the realised levels against the operator's limits, not against the
    // board's.
    params_.withinVoltageLimits =
        range.low >= settings_.minVolts && range.high <= settings_.maxVolts;
}

// The period follows as 1/v, so 1000 Hz gives 0.001 s. A frequency of 0 leaves the old period in
// place. Both main labels are redrawn.
void ParameterModel::SetFrequency(double v) {
    if (!std::isfinite(v)) {
        return;
    }
    if (v == params_.frequency) {
        return;
    }
    if (v == -1) {
        v = params_.frequency;
    }
    params_.frequency = v;
    if (v != 0) {
        params_.period = 1 / v;
    }
    params_.recomputeNeeded = true;
    Show(ParameterLabel::FreqMain, params_.frequency, text_id::Hertz);
    Show(ParameterLabel::PerMain, params_.period, text_id::Second);
    Restart();
}

// Mirror of SetFrequency: 0.002 s gives 500 Hz, and a zero period leaves the frequency as it was.
void ParameterModel::SetPeriod(double v) {
    if (!std::isfinite(v)) {
        return;
    }
    if (v == params_.period) {
        return;
    }
    if (v == -1) {
        v = params_.period;
    }
    if (v != 0) {
        params_.frequency = 1 / v;
    }
    params_.period = v;
    params_.recomputeNeeded = true;
    Show(ParameterLabel::PerMain, params_.period, text_id::Second);
    Show(ParameterLabel::FreqMain, params_.frequency, text_id::Hertz);
    Restart();
}

void ParameterModel::SetDuration(double v) {
    if (!std::isfinite(v)) {
        return;
    }
    if (v == params_.duration) {
        return;
    }
    if (v == -1) {
        v = params_.duration;
    }
    params_.duration = v;
    params_.recomputeNeeded = true;
    Show(ParameterLabel::DurMain, v, text_id::Second);
    Restart();
}

// The shape is checked before the comparison, so an input that checks to the current shape changes
// nothing.
void ParameterModel::SetShape(const WaveShape& shape) {
    const WaveShape checked = CheckedWaveShape(shape);
    if (checked == params_.shape) {
        return;
    }
    params_.shape = checked;
    params_.recomputeNeeded = true;
    Restart();
}

// The entered clock is shown at once. The realised clock is the nearest one the device offers,
// chosen among up to three answers.
void ParameterModel::SetSampleClock(double v) {
    if (!std::isfinite(v)) {
        return;
    }
    if (v == params_.sampleClock) {
        return;
    }
    if (v == -1) {
        v = params_.sampleClock;
    }
    params_.sampleClock = v;
    params_.recomputeNeeded = true;
    Show(ParameterLabel::FreqMain, v, text_id::Hertz);

    // The nearest clock each source can make; a failed call or an answer that is
    // not a positive number offers no candidate.
    bool found = false;
    double best = v;
    auto ask = [&](int32_t code, bool onlyWhenNearer) {
        // The clock is passed by pointer, preset to the entered value, and whatever it holds after
        // a call returning 1 is taken as that source's answer.
        double clock = v;
        if (device_->Control(code, &clock) != 1 || !(clock > 0) || !std::isfinite(clock)) {
            return;
        }
        // The first valid answer is always taken. Example: for 1000, an alternative answer of 990
        // and a nearest answer of 1010 tie at 10, and the non-strict test picks 1010. A
        // synthesiser answer of 1005 would then win, being strictly nearer.
        if (!found || (onlyWhenNearer ? std::fabs(v - clock) < std::fabs(v - best)
                                      : std::fabs(v - clock) <= std::fabs(v - best))) {
            best = clock;
            found = true;
        }
    };
    if (device_ != nullptr) {
        ask(ctl::NearestClockAlt, true);
        // Code 65 wins unless 66 is strictly nearer.
        ask(ctl::NearestClock, false);
        if (board_.synthesiser) {
            ask(ctl::NearestSynthClock, true);
        }
    }
    // Without an answer FreqRez shows the entered clock.
    params_.realisedSampleClock = best;
    ShowRealised(kind::Frequency);
    Restart();
}

// The last sample is summed in 64 bits and shown as 0 when negative. The preview is told after the
// markers move, so it draws the new block.
void ParameterModel::ShowBlock() {
    view_.SetLabel(ParameterLabel::StartBlockMain, std::to_string(params_.blockStart));
    view_.SetLabel(ParameterLabel::SizeBlockMain, std::to_string(params_.blockSize));
    markers_[1].position = static_cast<float>(params_.blockStart);
    const int64_t last = int64_t{params_.blockStart} + params_.blockSize - 1;
    markers_[2].position = static_cast<float>(last < 0 ? 0 : last);
    if (previewChanged) {
        previewChanged();
    }
}

// The comparison uses the truncated value, so 10.7 against a start of 10 changes nothing. -1 shows
// the current start again.
void ParameterModel::SetBlockStart(double v) {
    if (!std::isfinite(v)) {
        return;
    }
    int64_t start = TruncSamples(v);
    if (start == params_.blockStart) {
        return;
    }
    if (v == -1) {
        start = params_.blockStart;
    }
    // A block never starts before the first sample.
    if (start < 0) {
        start = 0;
    }
    // The block is fitted into the loaded file; before a file is loaded the
    // operator's block (from the settings) stays as it is until there is one.
    const int64_t total = int64_t{params_.lastSampleIndex} + 1;
    int64_t size = params_.blockSize;
    // Example with 1000 samples: start 995 and size 100 shrink the size to 5 and then to even 4,
    // ending at 998. Start 999 leaves room for 1 sample, raised to 2; that still overruns, so the
    // start goes to 0.
    if (params_.fileLoaded && total < start + size) {
        size = total - start;
        if (size < 2) {
            size = 2;
        }
        size = RoundDownToEven(size);
        if (total < start + size) {
            start = 0;
        }
    }
    if (size < 2) {
        size = 2;
    }
    params_.blockStart = ToInt32(start);
    params_.blockSize = ToInt32(size);
    params_.recomputeNeeded = true;
    ShowBlock();
    Restart();
}

// With a loaded file, the start moves back first so the requested size fits. The size is then made
// even, at least 2, and capped by the board memory. Example with 1000 samples: start 900 and size
// 301 give start 699 and size 300.
void ParameterModel::SetBlockSize(double v) {
    if (!std::isfinite(v)) {
        return;
    }
    int64_t size = TruncSamples(v);
    if (size == params_.blockSize) {
        return;
    }
    if (v == -1) {
        size = params_.blockSize;
    }
    const int64_t total = int64_t{params_.lastSampleIndex} + 1;
    int64_t start = params_.blockStart;
    if (params_.fileLoaded && total < start + size) {
        start = total - size;
        if (start < 0) {
            start = 0;
        }
    }
    size = RoundDownToEven(size);
    if (size < 2) {
        size = 2;
    }
    if (board_.memory > 0 && size > board_.memory) {
        size = std::max<int64_t>(2, RoundDownToEven(board_.memory));
    }
    // A block larger than the loaded file would be read past its end: it shrinks
    // to the file's even length.
    if (params_.fileLoaded && total < start + size) {
        size = std::max<int64_t>(2, RoundDownToEven(total - start));
    }
    params_.blockStart = ToInt32(start);
    params_.blockSize = ToInt32(size);
    params_.recomputeNeeded = true;
    ShowBlock();
    Restart();
}

void ParameterModel::SetAdditional(ParameterKind k, double v) {
    if (!std::isfinite(v)) {
        return;
    }
    bool changed = false;
    if (additional_ != nullptr) {
        changed = additional_->SetEntered(k, v);
        if (changed && k == kind::Offset) {
            params_.offset = additional_->GetEntered(k);
        }
    } else if (k == kind::Offset && v != params_.offset) {
        params_.offset = v;
        changed = true;
    }
    if (changed) {
        params_.recomputeNeeded = true;
    }
    // The range is redrawn even when nothing changed. For a data file, only an offset redraws it,
    // and the preview is told first.
    if (params_.type != signal_type::File) {
        ShowOutputRange(params_.amplitude);
    } else if (k == kind::Offset) {
        if (previewChanged) {
            previewChanged();
        }
        ShowOutputRange(params_.amplitude);
    }
    if (changed) {
        Restart();
    }
}

// Amplitude and frequency go to the file setters when the type is File. Every kind not listed is
// handed to SetAdditional.
void ParameterModel::SetByKind(ParameterKind k, double v) {
    const bool file = params_.type == signal_type::File;
    switch (k) {
    case kind::Amplitude:
        file ? SetFileAmplitude(v) : SetAmplitude(v);
        break;
    case kind::Frequency:
        file ? SetSampleClock(v) : SetFrequency(v);
        break;
    case kind::Period:
        SetPeriod(v);
        break;
    case kind::Duration:
        SetDuration(v);
        break;
    case kind::BlockStart:
        SetBlockStart(v);
        break;
    case kind::BlockSize:
        SetBlockSize(v);
        break;
    default:
        SetAdditional(k, v);
        break;
    }
}

void ParameterModel::ReapplyAmplitude() {
    if (params_.type == signal_type::File) {
        SetFileAmplitude(-1);
    } else {
        SetAmplitude(-1);
    }
}

// The period is not set separately, since SetFrequency also shows it. The offset is left to
// SetAdditional.
void ParameterModel::ShowAll() {
    ReapplyAmplitude();
    // The frequency place shows the sample clock only for the file type.
    SetByKind(kind::Frequency, -1);
    SetDuration(-1);
    SetBlockStart(-1);
    SetBlockSize(-1);
}

// An entered value of zero, or a non-finite value, gives no hint. Otherwise the values are
// compared as realised text, so a difference too small to read is not marked. DeviationInPpm picks
// the ppm wording.
std::string ParameterModel::DeviationHint(double entered, double realised, std::string_view unit) {
    if (entered == 0 || !std::isfinite(entered) || !std::isfinite(realised)) {
        return {};
    }
    // One rule for every realised value: marked when it reads differently.
    if (FormatRealised(realised, unit, texts_) == FormatRealised(entered, unit, texts_)) {
        return {};
    }
    return FillText(Text(DeviationInPpm(entered, realised) ? text_id::RealisedDeviationPpm
                                                           : text_id::RealisedDeviation),
                    {FormatRealised(realised, unit, texts_), DeviationAmount(entered, realised)});
}

// Recording NotPlayable makes ShowLabelsAgain call this again after a language change, instead of
// redrawing the values.
void ParameterModel::ShowNotPlayable() {
    const std::string text = Text(text_id::NotPlayable);
    const std::string hint = Text(text_id::NotPlayableHint);
    for (const ParameterLabel label :
         {ParameterLabel::FreqRez, ParameterLabel::PerRez, ParameterLabel::DurRez}) {
        Shown(label) = {ShownLabel::Form::NotPlayable, 0, 0, {}};
        view_.SetLabel(label, text);
        view_.MarkDeviation(label, hint);
    }
}

// Only periodic types get frequency and period hints, and only the pulse type gets a duration
// hint. A zero realised frequency shows a period of 0 with no hint.
void ParameterModel::ShowRealised(ParameterKind k) {
    const bool periodic =
        params_.type != signal_type::Constant && params_.type != signal_type::File;
    switch (k) {
    case kind::Amplitude:
        ShowOutputRange(params_.realisedAmplitude);
        break;
    case kind::Frequency:
        if (params_.type == signal_type::File) {
            // The sample clock the board plays the file at.
            ShowRealisedValue(ParameterLabel::FreqRez, params_.realisedSampleClock, text_id::Hertz);
            view_.MarkDeviation(ParameterLabel::FreqRez,
                                DeviationHint(params_.sampleClock, params_.realisedSampleClock,
                                              Text(text_id::Hertz)));
            break;
        }
        ShowRealisedValue(ParameterLabel::FreqRez, params_.realisedFrequency, text_id::Hertz);
        view_.MarkDeviation(ParameterLabel::FreqRez,
                            periodic ? DeviationHint(params_.frequency, params_.realisedFrequency,
                                                     Text(text_id::Hertz))
                                     : std::string());
        break;
    case kind::Period: {
        const double f = params_.realisedFrequency;
        ShowRealisedValue(ParameterLabel::PerRez, f != 0 ? 1 / f : 0, text_id::Second);
        view_.MarkDeviation(ParameterLabel::PerRez,
                            periodic && f != 0
                                ? DeviationHint(params_.period, 1 / f, Text(text_id::Second))
                                : std::string());
        break;
    }
    case kind::Duration:
        ShowRealisedValue(ParameterLabel::DurRez, params_.realisedDuration, text_id::Second);
        view_.MarkDeviation(
            ParameterLabel::DurRez,
            params_.type == signal_type::Pulse
                ? DeviationHint(params_.duration, params_.realisedDuration, Text(text_id::Second))
                : std::string());
        break;
    default:
        // Any other kind is shown by the additional parameter set when one is attached, and
        // otherwise nothing is shown.
        if (additional_ != nullptr) {
            additional_->ShowReal(k);
        }
        break;
    }
}
