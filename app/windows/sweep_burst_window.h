#pragma once
// SweepBurstWindow: the sweep, burst and modulation window, a tool window opened
// from the windows menu. A thin view over SweepBurstEntry
// (app/params/sweep_burst_entry.h): the mode (off, sweep, burst, AM, FM, PM, FSK,
// PWM: one at a time), the sweep's stop frequency, time and spacing, the burst's
// periods and period, the modulation's depth or deviation, modulating shape and
// frequency, and what the board plays of them. Every field has a
// label; the value fields show their values with prefix and unit and take typed
// values as F2 does ("20k", "100m", "2,5 ms"): Enter or leaving the field applies
// the text, a text that cannot be read stays with a note of what was expected. A
// choice applies at once. The window grows so that its notes show whole.
//
// Main thread only.

#include "app/params/sweep_burst_entry.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class TForm1;

class SweepBurstWindow final : public QWidget, public SweepBurstView {
    Q_OBJECT

public:
    explicit SweepBurstWindow(TForm1& main);
    ~SweepBurstWindow() override;

    SweepBurstEntry& Entry() { return *entry_; }
    // Captions and choices in the current language.
    void SetTexts();
    // Hides the window when it is visible, else shows it (beside the main window
    // and the other windows shown, the first time).
    void ToggleVisible();

    // The widgets, for tests that drive them as an operator does.
    QComboBox* ModeBox() const { return mode_; }
    QLineEdit* StopBox() const { return Field(SweepField::StopFrequency); }
    QLineEdit* TimeBox() const { return Field(SweepField::SweepTime); }
    QComboBox* SpacingBox() const { return spacing_; }
    QLineEdit* CyclesBox() const { return Field(SweepField::Cycles); }
    QLineEdit* PeriodBox() const { return Field(SweepField::BurstPeriod); }
    QLineEdit* FieldBox(SweepField field) const { return Field(field); }
    QComboBox* ShapeBox() const { return shape_; }
    QCheckBox* SuppressedBox() const { return suppressed_; }
    QLabel* PlayedLabel() const { return played_; }
    QLabel* NoteLabel() const { return note_; }
    // The label of a field (a row of the form).
    QLabel* LabelOf(QWidget* field) const;

    // --- SweepBurstView ---
    void ShowEntered(const SweepBurst& entered, const Modulation& modulation, int mode,
                     bool playsWithType) override;
    void ShowPlayed(const std::string& played, const std::string& fit) override;
    void ShowSwitched(const std::string& text) override;

private:
    QLineEdit* Field(SweepField field) const { return fields_[static_cast<std::size_t>(field)]; }
    // Applies the text of `field` (Enter, or the focus left it).
    void Commit(SweepField field);
    void SetRowVisible(QWidget* field, bool visible);
    // The note under the fields: a refusal, the type's note or what would fit.
    void ShowNote(const QString& text);
    // The notes shown now: the mode turned off, and the type's note or what fits.
    void ShowNotes();
    // Grows (or shrinks) to what the rows and notes need now.
    void FitContents();

    TForm1& main_;
    std::unique_ptr<SweepBurstEntry> entry_;
    QFormLayout* form_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLabel* startNote_ = nullptr;
    QLabel* carrierNote_ = nullptr;
    std::array<QLineEdit*, kSweepFieldCount> fields_{};
    QComboBox* spacing_ = nullptr;
    QComboBox* shape_ = nullptr;
    QCheckBox* suppressed_ = nullptr;
    QLabel* played_ = nullptr;
    QLabel* note_ = nullptr;
    QString typeNote_;     // the note of the type, or what would fit
    QString switchedNote_; // the mode the last change turned off
};
