#pragma once
// SweepBurstWindow: the sweep-and-burst window, a tool window opened from the
// windows menu. A thin view over SweepBurstEntry (app/params/sweep_burst_entry.h):
// the mode (off, sweep, burst), the sweep's stop frequency, time and spacing, the
// burst's periods and period, and what the board plays of them. A number is taken
// when Enter is pressed or the box loses the focus; a choice at once.
//
// Main thread only.

#include "app/params/sweep_burst_entry.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QSpinBox;
class TForm1;

class SweepBurstWindow final : public QWidget, public SweepBurstView {
    Q_OBJECT

public:
    explicit SweepBurstWindow(TForm1& main);
    ~SweepBurstWindow() override;

    SweepBurstEntry& Entry() { return *entry_; }
    // Captions and choices in the current language.
    void SetTexts();
    // Hides the window when it is visible, else shows it (beside the main window the
    // first time).
    void ToggleVisible();

    // The widgets, for tests that drive them as an operator does.
    QComboBox* ModeBox() const { return mode_; }
    QDoubleSpinBox* StopBox() const { return stop_; }
    QDoubleSpinBox* TimeBox() const { return time_; }
    QComboBox* SpacingBox() const { return spacing_; }
    QSpinBox* CyclesBox() const { return cycles_; }
    QDoubleSpinBox* PeriodBox() const { return period_; }
    QLabel* PlayedLabel() const { return played_; }
    QLabel* NoteLabel() const { return note_; }

    // --- SweepBurstView ---
    void ShowEntered(const SweepBurst& entered, bool playsWithType) override;
    void ShowPlayed(const std::string& played, const std::string& fit) override;

private:
    void SetRowVisible(QWidget* field, bool visible);

    TForm1& main_;
    std::unique_ptr<SweepBurstEntry> entry_;
    QFormLayout* form_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLabel* startNote_ = nullptr;
    QDoubleSpinBox* stop_ = nullptr;
    QDoubleSpinBox* time_ = nullptr;
    QComboBox* spacing_ = nullptr;
    QSpinBox* cycles_ = nullptr;
    QDoubleSpinBox* period_ = nullptr;
    QLabel* played_ = nullptr;
    QLabel* note_ = nullptr;
    bool placed_ = false;
};
