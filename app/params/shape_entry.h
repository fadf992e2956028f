#pragma once
// ShapeEntry: the shape window without its widgets. It holds the shape values of
// the periodic types in the parameter model (SignalParameters::shape): the
// triangle's symmetry, the meander's duty cycle, the pulse's edge times, the start
// phase and the PRBS's sequence length. Each typed text is read as F2 reads values
// ("1u" is 1 µs), applied within its limits (a value beyond one is applied at the
// limit and the operator is told), planned again and played at once when the output
// runs with AutoStart, as every parameter is. Beside each value the view shows what
// the board plays of it (the planner's ShapePlan).
//
// Main thread only.

#include "app/params/format_value.h"
#include "app/params/parameter_model.h"
#include "app/params/wave_shape.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The window's fields, in its order.
enum class ShapeField { Symmetry, DutyCycle, LeadingEdge, TrailingEdge, StartPhase, Sequence };
inline constexpr std::size_t kShapeFieldCount = 6;

// Texts of the shape window (the text table, both languages).
namespace shape_text {
inline constexpr int Caption = 347;      // "Shape": window and menu item
inline constexpr int Symmetry = 348;     // "Symmetry, %"
inline constexpr int DutyCycle = 349;    // "Duty cycle, %"
inline constexpr int LeadingEdge = 350;  // "Leading edge"
inline constexpr int TrailingEdge = 351; // "Trailing edge"
inline constexpr int StartPhase = 352;   // "Start phase, °"
inline constexpr int Sequence = 353;     // "Sequence, PN"
inline constexpr int Played = 354;       // "Plays %1"
inline constexpr int NoShape = 355;      // the type has no shape values
inline constexpr int NotANumber = 356;   // "A number is expected, such as %1"
} // namespace shape_text

class ShapeView {
public:
    struct Row {
        bool shown = false;  // the current type has this value
        std::string entered; // the value as its field shows it
        std::string played;  // "Plays 25.0 %", or "" when the board plays it as entered
    };
    virtual void ShowShape(const std::array<Row, kShapeFieldCount>& rows) = 0;

protected:
    ShapeView() = default;
    ShapeView(const ShapeView&) = default;
    ShapeView& operator=(const ShapeView&) = default;
    ~ShapeView() = default;
};

class ShapeEntry {
public:
    // `notice` puts a line into the main window's status bar.
    ShapeEntry(ParameterModel& model, ShapeView& view, TextLookup texts,
               std::function<void(const std::string&)> notice);

    // Whether signal type `type` has the value of `field`.
    static bool Applies(ShapeField field, int type);

    // A text typed into `field` and confirmed; false (and `refused` says what was
    // expected, the status bar too) when it cannot be read. The text the field shows
    // for the stored value keeps it as it is.
    struct FieldResult {
        bool accepted = false;
        std::string refused;
    };
    FieldResult SetFieldText(ShapeField field, std::string_view text);
    // The stored value as its field shows it ("25", "1.00000 µs", "15").
    std::string FieldText(ShapeField field) const;
    // What the board plays of `field` ("" when it plays the value as entered or the
    // type has no such value).
    std::string PlayedText(ShapeField field) const;

    // Shows every row again (the type, the plan or the language changed).
    void ShowAgain();

private:
    ParameterModel& model_;
    ShapeView& view_;
    TextLookup texts_;
    std::function<void(const std::string&)> notice_;
};
