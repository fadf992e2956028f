/*
 * Connects the shape window's fields to the WaveShape values held in the parameter model. Typed
 * text is parsed (edge times in seconds, the other fields as plain numbers), then limited by
 * CheckedWaveShape and stored with SetShape, and every row is redrawn. A notice goes out when the
 * text cannot be read or the applied value differs from the typed one. ValueOf and SetValue map
 * each ShapeField to its WaveShape member, and Applies decides which rows the current signal type
 * shows.
 */
#include "app/params/shape_entry.h"

#include "app/params/typed_entry.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// "%1 is beyond this board: %2 applied instead"
constexpr int kValueLimitedNotice = 240;

// The six types that give a start phase; the PRBS type is not among them, so its row has no phase.
bool Periodic(int type) {
    switch (type) {
    case signal_type::Sine:
    case signal_type::Pulse:
    case signal_type::Meander:
    case signal_type::Triangle:
    case signal_type::RisingSaw:
    case signal_type::FallingSaw:
        return true;
    default:
        return false;
    }
}

// Only the two edge times carry a unit; they are read and shown through the typed-value helpers in
// seconds.
bool TimeField(ShapeField field) {
    return field == ShapeField::LeadingEdge || field == ShapeField::TrailingEdge;
}

// A share or an angle as its field shows it: up to four decimals, no trailing zeros.
std::string Plain(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string shown = text;
    // "%.4f" then trimmed: 25 gives "25.0000", then "25.", then "25"; 12.5 gives "12.5".
    while (!shown.empty() && shown.back() == '0') {
        shown.pop_back();
    }
    if (!shown.empty() && shown.back() == '.') {
        shown.pop_back();
    }
    // A tiny negative such as -0.00001 prints as "-0.0000" and trims to "-0", which is shown as
    // "0".
    return shown == "-0" ? "0" : shown;
}

double ValueOf(const WaveShape& s, ShapeField field) {
    switch (field) {
    case ShapeField::Symmetry:
        return s.rampSymmetry;
    case ShapeField::DutyCycle:
        return s.dutyCycle;
    case ShapeField::LeadingEdge:
        return s.leadingEdge;
    case ShapeField::TrailingEdge:
        return s.trailingEdge;
    case ShapeField::StartPhase:
        return s.startPhase;
    case ShapeField::Sequence:
        return s.prbsOrder;
    }
    // Reached only for a value outside the enum.
    return 0;
}

void SetValue(WaveShape& s, ShapeField field, double v) {
    switch (field) {
    case ShapeField::Symmetry:
        s.rampSymmetry = v;
        break;
    case ShapeField::DutyCycle:
        s.dutyCycle = v;
        break;
    case ShapeField::LeadingEdge:
        s.leadingEdge = v;
        break;
    case ShapeField::TrailingEdge:
        s.trailingEdge = v;
        break;
    case ShapeField::StartPhase:
        s.startPhase = v;
        break;
    case ShapeField::Sequence:
        // The sequence order is an integer, so 15.4 is stored as 15. SetFieldText then sees the
        // applied 15 differ from the typed 15.4 and sends the limited notice.
        s.prbsOrder = static_cast<int>(std::lround(v));
        break;
    }
}

} // namespace

ShapeEntry::ShapeEntry(ParameterModel& model, ShapeView& view, TextLookup texts,
                       std::function<void(const std::string&)> notice)
    : model_(model), view_(view), texts_(std::move(texts)), notice_(std::move(notice)) {}

bool ShapeEntry::Applies(ShapeField field, int type) {
    switch (field) {
    case ShapeField::Symmetry:
        return type == signal_type::Triangle;
    case ShapeField::DutyCycle:
        return type == signal_type::Meander;
    case ShapeField::LeadingEdge:
    case ShapeField::TrailingEdge:
        return type == signal_type::Pulse;
    case ShapeField::StartPhase:
        return Periodic(type);
    case ShapeField::Sequence:
        return type == signal_type::Prbs;
    }
    return false;
}

std::string ShapeEntry::FieldText(ShapeField field) const {
    const double v = ValueOf(model_.Params().shape, field);
    return TimeField(field) ? TypedValueText(model_, TypedUnit::Second, v) : Plain(v);
}

std::string ShapeEntry::PlayedText(ShapeField field) const {
    const SignalParameters& p = model_.Params();
    const ShapePlan& plan = p.shapePlan;
    // Empty when the type lacks this value or the plan has no shape data.
    if (!Applies(field, p.type) || !plan.shaped) {
        return {};
    }
    std::string shown;
    switch (field) {
    case ShapeField::Symmetry:
        shown = Plain(plan.symmetry) + " %";
        break;
    case ShapeField::DutyCycle:
        shown = Plain(plan.dutyCycle) + " %";
        break;
    case ShapeField::LeadingEdge:
    case ShapeField::TrailingEdge: {
        const double v = field == ShapeField::LeadingEdge ? plan.leadingEdge : plan.trailingEdge;
        shown = FormatRealised(v, texts_(text_id::Second), texts_);
        break;
    }
    // StartPhase and Sequence never get a played text.
    default:
        return {};
    }
    return FillText(texts_(shape_text::Played), {shown});
}

ShapeEntry::FieldResult ShapeEntry::SetFieldText(ShapeField field, std::string_view text) {
    FieldResult result;
    // The field's own text for the stored value is accepted without parsing. This keeps the
    // four-decimal display rounding from being written back.
    if (text == FieldText(field)) {
        result.accepted = true;
        return result;
    }
    std::optional<double> value;
    if (TimeField(field)) {
        const TypedReading reading = ReadTypedText(model_, text, TypedUnit::Second);
        value = reading.value;
        result.refused = reading.expected;
    } else {
        // "PN15" is the sequence 15; a share or an angle is a plain number.
        std::string_view number = text;
        // The prefix is stripped only when digits follow it. A bare "PN" is parsed unchanged.
        if (field == ShapeField::Sequence && number.size() > 2 &&
            (number.substr(0, 2) == "PN" || number.substr(0, 2) == "pn")) {
            number.remove_prefix(2);
        }
        value = ParseTypedValue(number, TypedUnit::None);
        // The refusal text is prepared before parsing and cleared below once a value is read.
        result.refused = FillText(texts_(shape_text::NotANumber), {FieldText(field)});
    }
    if (!value) {
        if (notice_) {
            notice_(result.refused);
        }
        return result;
    }
    result.accepted = true;
    result.refused.clear();
    WaveShape changed = model_.Params().shape;
    SetValue(changed, field, *value);
    const WaveShape checked = CheckedWaveShape(changed);
    const double applied = ValueOf(checked, field);
    // An exact comparison, so any change made by CheckedWaveShape or by rounding is reported.
    if (applied != *value && notice_) {
        const auto shown = [&](double v) {
            return TimeField(field) ? TypedValueText(model_, TypedUnit::Second, v) : Plain(v);
        };
        notice_(FillText(texts_(kValueLimitedNotice), {shown(*value), shown(applied)}));
    }
    // Stored only after the limits are applied, so the model never holds an unchecked shape.
    model_.SetShape(checked);
    ShowAgain();
    return result;
}

void ShapeEntry::ShowAgain() {
    const int type = model_.Params().type;
    std::array<ShapeView::Row, kShapeFieldCount> rows;
    // Rows follow the enum order. kShapeFieldCount must equal the enum's six members, or rows go
    // missing or get invalid fields.
    for (std::size_t i = 0; i < kShapeFieldCount; ++i) {
        const auto field = static_cast<ShapeField>(i);
        rows[i] = {Applies(field, type), FieldText(field), PlayedText(field)};
    }
    view_.ShowShape(rows);
}
