/*
 * Serves the single additional parameter, the offset at kOffsetIndex, to the entry and the model,
 * and keeps the polarity and filter switches. Every provider method checks the index first and
 * answers false or 0 for any other index. SetEntered is the only path that changes the entered
 * offset: it shows the value and writes the setting. Polarity and filter changes go to the
 * settings, the view and the model. RestartIfRunning then tells the host, and asks for a restart
 * only while output runs with autoStart set. Create rebuilds this state from the settings and must
 * run once before use.
 */
#include "app/params/extended_parameters.h"

#include "resources/strings/russian_words.h"

#include <cmath>

namespace {

// Built-in words for the volt and the prefixes milli and micro, where the text table
// has none (its words are the same in Russian).
constexpr int kWordVolt = 18;
constexpr int kWordMilli = 13;
constexpr int kWordMicro = 12;

bool IsOffset(int index) {
    return index == ExtendedParameters::kOffsetIndex;
}

} // namespace

ExtendedParameters::ExtendedParameters(params::Settings& settings, ParameterModel& model,
                                       AuxiliaryHost& host, ExtendedParametersView& view)
    : settings_(settings), model_(model), host_(host), view_(view) {}

void ExtendedParameters::Create() {
    RefillList();
    entered_ = 0;
    // These are the prefix exponents for volt, milli and micro, in the same order as the three
    // names GetUnitNames returns.
    exponents_ = {0, -3, -6};
    // An Offset of 0 leaves the entered value unchanged; Enter0 must not stay blank.
    if (!SetEntered(kOffsetIndex, settings_.offset)) {
        view_.ShowEntered(FormatVolts(entered_));
    }

    const int stored = settings_.polarity;
    // Any other stored value, including an out-of-range one, becomes bipolar.
    SetPolarity(stored == polarity::Positive || stored == polarity::Negative ? stored
                                                                             : polarity::Bipolar);

    if (settings_.filterActive) {
        // The flag is cleared first because ToggleFilter inverts it. Toggling from false sets it
        // back to true and also pushes it to the model and the view, which a plain assignment
        // would not do.
        settings_.filterActive = false;
        ToggleFilter();
    } else {
        view_.ShowFilter(false);
    }

    SetPolarityControlsVisible(model_.Params().type != signal_type::File);
}

bool ExtendedParameters::GetLimits(int /*signalType*/, int index, AdditionalLimits& limits) {
    if (!IsOffset(index)) {
        return false;
    }
    // The limits come from the model's range for the offset kind; the signal type argument is not
    // used.
    const ValueRange range = model_.LimitsOf(kind::Offset);
    limits.isSigned = true;
    limits.maximum = range.maximum;
    limits.minimum = range.minimum;
    limits.unitIndex = kVoltUnitIndex;
    return true;
}

bool ExtendedParameters::GetPrefixExponents(int index, std::array<int8_t, 3>& exponents) {
    if (!IsOffset(index)) {
        return false;
    }
    exponents = exponents_;
    return true;
}

bool ExtendedParameters::GetUnitNames(int index, std::array<std::string, 3>& names) {
    if (!IsOffset(index)) {
        return false;
    }
    const std::string volt = Word(text_id::Volt, kWordVolt);
    names = {volt, Word(text_id::PrefixMilli, kWordMilli) + volt,
             Word(text_id::PrefixMicro, kWordMicro) + volt};
    return true;
}

double ExtendedParameters::GetEntered(int index) {
    return IsOffset(index) ? entered_ : 0;
}

bool ExtendedParameters::SetEntered(int index, double value) {
    // A value that is not a number must never reach the board nor the settings file.
    if (!IsOffset(index) || !std::isfinite(value) || value == entered_) {
        return false;
    }
    entered_ = value;
    view_.ShowEntered(FormatVolts(value));
    settings_.offset = value;
    return true;
}

void ExtendedParameters::SetReal(int index, double value) {
    if (IsOffset(index)) {
        realised_ = value;
    }
}

void ExtendedParameters::ShowReal(int index) {
    if (IsOffset(index)) {
        view_.ShowRealised(FormatRealisedVolts(realised_));
        // This remembers that a realised value is on screen, so ShowValuesAgain redraws it only in
        // that case.
        realisedShown_ = true;
    }
}

void ExtendedParameters::ShowValuesAgain() {
    view_.ShowEntered(FormatVolts(entered_));
    if (realisedShown_) {
        view_.ShowRealised(FormatRealisedVolts(realised_));
    }
}

void ExtendedParameters::SelectParameter() {
    if (selectedRow_ < 0) {
        return;
    }
    // Rows map to kinds starting at the offset, so row 0 selects kind::Offset.
    host_.SelectParameter(kind::Offset + selectedRow_);
}

void ExtendedParameters::SelectNextParameter() {
    // With one row, (0 + 1) % 1 is 0, so the next row is always row 0, and a missing selection
    // also starts at 0.
    selectedRow_ = selectedRow_ < 0 ? 0 : (selectedRow_ + 1) % RowCount();
    SelectParameter();
}

void ExtendedParameters::SetSelectedRow(int row) {
    // A row outside the list, such as 1 or -2, becomes -1, which SelectParameter ignores.
    selectedRow_ = row >= 0 && row < RowCount() ? row : -1;
}

bool ExtendedParameters::KeyDown(int virtualKey) {
    if (virtualKey != kMultiplyKey) {
        return false;
    }
    SelectNextParameter();
    return true;
}

void ExtendedParameters::ToggleFilter() {
    settings_.filterActive = !settings_.filterActive;
    model_.Params().filter = settings_.filterActive;
    view_.ShowFilter(settings_.filterActive);
    RestartIfRunning();
}

void ExtendedParameters::SetPolarityControlsVisible(bool visible) {
    polarityControlsVisible_ = visible;
    view_.ShowPolarityControls(visible);
}

void ExtendedParameters::SetPolarity(int polarity) {
    settings_.polarity = polarity;
    view_.ShowPolarity(polarity);
    // The model stores it and re-applies the current amplitude (SetFileAmplitude(-1)
    // for the data file, else SetAmplitude(-1)), so that the realised values follow.
    model_.SetPolarity(polarity);
    RestartIfRunning();
}

void ExtendedParameters::RestartIfRunning() {
    host_.ParametersChanged();
    // ParametersChanged is called on every change, but a restart is scheduled only while output
    // runs and autoStart is on.
    if (host_.OutputRunning() && settings_.autoStart) {
        host_.ScheduleRestart();
    }
}

std::string ExtendedParameters::FormatVolts(double value) {
    return model_.Format(value, Word(text_id::Volt, kWordVolt));
}

std::string ExtendedParameters::Word(int textId, int builtInWord) const {
    std::string text = model_.Text(textId);
    return text.empty() ? RussianWord(builtInWord) : text;
}

std::string ExtendedParameters::FormatRealisedVolts(double value) {
    // A realised value: rounded to the digits shown, as the main window shows them.
    return FormatRealised(value, Word(text_id::Volt, kWordVolt),
                          [this](int id) { return model_.Text(id); });
}
