/*
 * Drives the typed-value field through the parameter model and the numeric entry. It picks each
 * kind's unit, the text the field opens with, and the examples in refusals. A commit first
 * compares the text with the opening text, then reads it with ParseTypedValue in the kind's unit.
 * It applies the value through EntryController::ApplyTyped and turns the returned note into a
 * status-bar line. A negative Kind() means no kind is chosen, which yields empty results.
 */
#include "app/params/typed_entry.h"

#include "app/params/panel_texts.h"
#include "app/params/signal_types.h"

#include <cmath>
#include <cstdio>

namespace {

// A count as it is typed: a whole number without exponent when it has one.
std::string CountText(double v) {
    char buffer[64];
    // Whole numbers below 1e15 print without fraction or exponent (1000 gives "1000"); anything
    // else uses six significant digits (2.5 gives "2.5", 1e20 gives "1e+20").
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.6g", v);
    }
    return buffer;
}

} // namespace

std::string TypedValueText(const ParameterModel& model, TypedUnit unit, double v) {
    if (unit == TypedUnit::None) {
        return CountText(v);
    }
    // FormatValue gets a lookup that reads texts from the model, so the prefix and unit follow the
    // current language.
    return FormatValue(v, UnitText(model, unit), [&model](int id) { return model.Text(id); });
}

TypedReading ReadTypedText(const ParameterModel& model, std::string_view text, TypedUnit unit) {
    TypedReading reading;
    reading.value = ParseTypedValue(text, unit);
    if (!reading.value) {
        // A count's note carries only the example; the other units carry both the unit text and an
        // example.
        reading.expected =
            unit == TypedUnit::None
                ? FillText(model.Text(panel_text::TypedExpectedCount), {TypedExample(model, unit)})
                : FillText(model.Text(panel_text::TypedExpected),
                           {UnitText(model, unit), TypedExample(model, unit)});
    }
    return reading;
}

TypedUnit UnitOfKind(ParameterKind kind) {
    switch (kind) {
    case kind::Amplitude:
        return TypedUnit::Volt;
    case kind::Frequency:
        return TypedUnit::Hertz;
    case kind::Period:
    case kind::Duration:
        return TypedUnit::Second;
    case kind::BlockStart:
    case kind::BlockSize:
        return TypedUnit::None;
    // Every kind not listed above is treated as volts.
    default:
        // The additional parameters: the offset, in volts, is the only one.
        return TypedUnit::Volt;
    }
}

std::string UnitText(const ParameterModel& model, TypedUnit unit) {
    switch (unit) {
    case TypedUnit::Volt:
        return model.Text(text_id::Volt);
    case TypedUnit::Hertz:
        return model.Text(text_id::Hertz);
    case TypedUnit::Second:
        return model.Text(text_id::Second);
    case TypedUnit::Ohm:
        return "\xCE\xA9"; // the program's texts have no ohm
    case TypedUnit::None:
        break;
    }
    return {};
}

std::string TypedExample(const ParameterModel& model, TypedUnit unit) {
    switch (unit) {
    case TypedUnit::Volt:
        return "2.5 " + model.Text(text_id::PrefixMilli) + UnitText(model, unit);
    case TypedUnit::Hertz:
        return "33.333 " + model.Text(text_id::PrefixKilo) + UnitText(model, unit);
    case TypedUnit::Second:
    case TypedUnit::Ohm:
        return "100 " + model.Text(text_id::PrefixMicro) + UnitText(model, unit);
    case TypedUnit::None:
        break;
    }
    return "1000";
}

std::string TypedFieldText(ParameterModel& model, const EntryController& entry) {
    if (entry.Kind() < 0) {
        return {};
    }
    return TypedValueText(model, UnitOfKind(entry.Kind()), model.ValueOf(entry.Kind()));
}

TypedCommit CommitTypedText(ParameterModel& model, EntryController& entry, std::string_view text) {
    TypedCommit commit;
    if (entry.Kind() < 0) {
        return commit;
    }
    // The text the field opened with, unchanged, is the stored value as shown (cut to
    // the digits shown): Enter on it keeps the stored value.
    if (text == TypedFieldText(model, entry)) {
        commit.accepted = true;
        return commit;
    }
    const TypedUnit unit = UnitOfKind(entry.Kind());
    const TypedReading reading = ReadTypedText(model, text, unit);
    // accepted stays false, so the text remains in the field and the notice says what was
    // expected.
    if (!reading.value) {
        commit.notice = reading.expected;
        return commit;
    }
    const std::optional<double>& value = reading.value;
    // Accepted even when the entry limits or rounds the value; the note below then says so.
    commit.accepted = true;
    const EntryController::TypedResult result = entry.ApplyTyped(*value);
    int noteId = 0;
    switch (result.note) {
    case EntryController::TypedNote::AboveMaximum:
        noteId = panel_text::TypedAboveMaximum;
        break;
    case EntryController::TypedNote::BelowMinimum:
        noteId = panel_text::TypedBelowMinimum;
        break;
    case EntryController::TypedNote::Rounded:
        noteId = panel_text::TypedRounded;
        break;
    case EntryController::TypedNote::None:
        // Applied as typed: the notice stays empty.
        return commit;
    }
    // With AboveMaximum, typed 20e6 and applied 10e6, the note fills TypedAboveMaximum with both
    // values formatted in Hz.
    commit.notice = FillText(model.Text(noteId), {TypedValueText(model, unit, *value),
                                                  TypedValueText(model, unit, result.applied)});
    return commit;
}
