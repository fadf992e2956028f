#pragma once
// ShapeWindow: the shape window, a tool window opened from the windows menu. A thin
// view over ShapeEntry (app/params/shape_entry.h): the triangle's symmetry, the
// meander's duty cycle, the pulse's edge times, the start phase of the periodic
// types and the PRBS's sequence, each with its label, a field that takes typed
// values (Enter or leaving the field applies the text; one that cannot be read
// stays, with a note of what was expected) and, beside it, what the board plays of
// it. Only the rows of the current signal type show.
//
// Main thread only.

#include "app/params/shape_entry.h"

#include <QWidget>

#include <array>
#include <memory>

class QFormLayout;
class QLabel;
class QLineEdit;
class TForm1;

class ShapeWindow final : public QWidget, public ShapeView {
    Q_OBJECT

public:
    explicit ShapeWindow(TForm1& main);
    ~ShapeWindow() override;

    ShapeEntry& Entry() { return *entry_; }
    void SetTexts();
    // Hides the window when it is visible, else shows it (beside the main window
    // and the other windows shown, the first time).
    void ToggleVisible();

    // The widgets, for tests that drive them as an operator does.
    QLineEdit* Field(ShapeField field) const { return fields_[Index(field)]; }
    QLabel* PlayedLabel(ShapeField field) const { return played_[Index(field)]; }
    QLabel* NoteLabel() const { return note_; }
    QLabel* LabelOf(ShapeField field) const;

    // --- ShapeView ---
    void ShowShape(const std::array<Row, kShapeFieldCount>& rows) override;

private:
    static std::size_t Index(ShapeField field) { return static_cast<std::size_t>(field); }
    void Commit(ShapeField field);
    void ShowNote(const QString& text);

    TForm1& main_;
    std::unique_ptr<ShapeEntry> entry_;
    QFormLayout* form_ = nullptr;
    std::array<QWidget*, kShapeFieldCount> rows_{};
    std::array<QLineEdit*, kShapeFieldCount> fields_{};
    std::array<QLabel*, kShapeFieldCount> played_{};
    QLabel* note_ = nullptr;
    bool anyRow_ = false;
};
