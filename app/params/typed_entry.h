#pragma once
// What the main window's typed-value field does with a text, without its widget:
// the unit of the parameter being entered, the text the field opens with, and the
// commit of a typed text through the numeric entry (EntryController::ApplyTyped)
// with the note the status bar shows.
//
// Main thread only (it drives the entry and the parameter model).

#include "app/params/entry_controller.h"
#include "app/params/parameter_model.h"
#include "app/params/typed_value.h"

#include <optional>
#include <string>
#include <string_view>

// The unit of `kind`: V for the amplitude and the offset (the one additional
// parameter), Hz for the frequency (and the sample clock of the file type), s for
// the period and the duration, none for the block start and size.
TypedUnit UnitOfKind(ParameterKind kind);

// The unit's text in the current language ("" for counts), and an example of a
// typed value with a prefix ("33.333 kHz", "2.5 mV", "100 µs", "1000").
std::string UnitText(const ParameterModel& model, TypedUnit unit);
std::string TypedExample(const ParameterModel& model, TypedUnit unit);

// The chosen kind's stored value as the field first shows it (selected, so that
// typing replaces it): with prefix and unit as the labels show values, whole
// numbers for counts. Empty without a chosen kind.
std::string TypedFieldText(ParameterModel& model, const EntryController& entry);

// `v` as a field of `unit` shows it: with prefix and unit as the labels show values,
// a whole number for counts.
std::string TypedValueText(const ParameterModel& model, TypedUnit unit, double v);

// A text read as F2 reads it: the value, or what was expected (the note for the
// operator, with an example) when the text cannot be read.
struct TypedReading {
    std::optional<double> value;
    std::string expected;
};
TypedReading ReadTypedText(const ParameterModel& model, std::string_view text, TypedUnit unit);

struct TypedCommit {
    bool accepted = false; // false: the text stays in the field
    // For the status bar: what was expected (refused), or what became of the value
    // (limited or rounded); empty when it was applied as typed.
    std::string notice;
};

// Reads `text` in the chosen kind's unit and applies it through the entry.
TypedCommit CommitTypedText(ParameterModel& model, EntryController& entry, std::string_view text);
