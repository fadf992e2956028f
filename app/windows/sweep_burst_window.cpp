/*
 * Builds the sweep, burst and modulation window. It holds a mode combo and two notes on where the
 * start frequency and the carrier come from. It has a line edit for each SweepField, with a
 * spacing combo after the sweep time and a suppressed-carrier box and shape combo after the AM
 * depth, then a played row and a red note row. A SweepBurstEntry, given this window as its view,
 * holds the values. The window passes edits and choices to it and is redrawn through ShowEntered,
 * ShowPlayed and ShowSwitched. The bottom note joins a note of a switch with a note about the type
 * or about what would fit.
 */
#include "app/windows/sweep_burst_window.h"

#include "app/windows/Gen.h"
#include "app/windows/window_placement.h"

#include "app/params/modulation_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>

namespace {

// The fields in the order of SweepField, their object names and the text numbers
// of their labels.
constexpr SweepField kFields[] = {
    SweepField::StopFrequency, SweepField::SweepTime,    SweepField::Cycles,
    SweepField::BurstPeriod,   SweepField::AmDepth,      SweepField::ModulatingFrequency,
    SweepField::FmDeviation,   SweepField::PmDeviation,  SweepField::FskHop,
    SweepField::FskRate,       SweepField::PwmDeviation, SweepField::PwmDuty};
// Entry i of each of these tables belongs to kFields[i].
constexpr const char* kFieldNames[] = {"Stop",    "Time",       "Cycles",       "Period",
                                       "AmDepth", "Modulating", "FmDeviation",  "PmDeviation",
                                       "FskHop",  "FskRate",    "PwmDeviation", "PwmDuty"};
constexpr int kFieldLabels[] = {
    sweep_text::StopFrequency,    sweep_text::SweepTime,         sweep_text::Cycles,
    sweep_text::BurstPeriod,      modulation_text::AmDepth,      modulation_text::Frequency,
    modulation_text::FmDeviation, modulation_text::PmDeviation,  modulation_text::FskHop,
    modulation_text::FskRate,     modulation_text::PwmDeviation, modulation_text::PwmDuty};
// kFields must hold one entry per SweepField.
static_assert(std::size(kFields) == kSweepFieldCount);
// The narrowest the window gets, pixels: room for a value and a wrapped note.
constexpr int kMinimumWidth = 320;

} // namespace

SweepBurstWindow::SweepBurstWindow(TForm1& main) : QWidget(nullptr, Qt::Tool), main_(main) {
    setObjectName(QStringLiteral("SweepBurstWindow"));
    setMinimumWidth(kMinimumWidth);
    form_ = new QFormLayout(this);
    // The window is as tall as its rows and notes need, never cut.
    form_->setSizeConstraint(QLayout::SetMinimumSize);
    // Labels stay beside their fields instead of wrapping above them.
    form_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // Each labelled row is later found through labelForField, which is how SetTexts fills the
    // label.
    const auto row = [this](QWidget* field, const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        label->setBuddy(field);
        form_->addRow(label, field);
    };
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("Mode"));
    // window_mode::Count empty items are added here; SetTexts names them, so an item's index is
    // its mode.
    for (int i = 0; i < window_mode::Count; ++i) {
        mode_->addItem(QString());
    }
    row(mode_, "Mode");
    startNote_ = new QLabel(this);
    startNote_->setObjectName(QStringLiteral("StartNote"));
    startNote_->setWordWrap(true);
    // A row with no label spans the form's width.
    form_->addRow(startNote_);
    carrierNote_ = new QLabel(this);
    carrierNote_->setObjectName(QStringLiteral("CarrierNote"));
    carrierNote_->setWordWrap(true);
    form_->addRow(carrierNote_);
    // Fields are created in kFields order. The spacing combo goes right after the sweep time, and
    // the suppressed box and shape combo right after the AM depth.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(kFieldNames[i]));
        fields_[i] = field;
        const SweepField which = kFields[i];
        connect(field, &QLineEdit::editingFinished, this, [this, which] { Commit(which); });
        row(field, kFieldNames[i]);
        if (which == SweepField::SweepTime) {
            spacing_ = new QComboBox(this);
            spacing_->setObjectName(QStringLiteral("Spacing"));
            // Index 0 is linear and 1 is logarithmic, matching what SetTexts writes and what
            // SetSpacing receives.
            spacing_->addItems({QString(), QString()});
            row(spacing_, "Spacing");
        } else if (which == SweepField::AmDepth) {
            suppressed_ = new QCheckBox(this);
            suppressed_->setObjectName(QStringLiteral("Suppressed"));
            form_->addRow(suppressed_);
            shape_ = new QComboBox(this);
            shape_->setObjectName(QStringLiteral("Shape"));
            // One item for each modulating shape up to and including Noise, so an item's index is
            // its shape.
            for (int k = 0; k <= modulating_shape::Noise; ++k) {
                shape_->addItem(QString());
            }
            row(shape_, "Shape");
        }
    }
    played_ = new QLabel(this);
    played_->setObjectName(QStringLiteral("Played"));
    played_->setWordWrap(true);
    row(played_, "Played");
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Note"));
    note_->setWordWrap(true);
    // The note is drawn in red.
    note_->setStyleSheet(QStringLiteral("color: #b00000"));
    form_->addRow(note_);

    board::GeneratorCore& core = main_.Core();
    // The last argument reads autoStart each time it is called, so the entry sees the current
    // setting rather than the one at construction.
    entry_ = std::make_unique<SweepBurstEntry>(
        *core.Model(), main_.AuxHost(), *this, core.Texts(),
        [this](const std::string& text) { main_.ShowNotice(text); },
        [&core] { return core.Settings().autoStart; });

    // activated and clicked come only from the operator's own choices, not from setCurrentIndex or
    // setChecked.
    connect(mode_, &QComboBox::activated, this, [this](int index) { entry_->SetMode(index); });
    connect(spacing_, &QComboBox::activated, this,
            [this](int index) { entry_->SetSpacing(index); });
    connect(shape_, &QComboBox::activated, this,
            [this](int index) { entry_->SetModulatingShape(index); });
    connect(suppressed_, &QCheckBox::clicked, this,
            [this](bool checked) { entry_->SetCarrierSuppressed(checked); });

    // Beside the main window and the windows shown, the first time.
    PlaceOnFirstShow(*this, main_, false);
    SetTexts();
    entry_->ShowAgain();
}

SweepBurstWindow::~SweepBurstWindow() {
    // The fields outlive this class's part of the object: one that loses the focus
    // while they go must not commit into it.
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
    }
}

QLabel* SweepBurstWindow::LabelOf(QWidget* field) const {
    return qobject_cast<QLabel*>(form_->labelForField(field));
}

void SweepBurstWindow::SetTexts() {
    board::GeneratorCore& core = main_.Core();
    const auto text = [&core](int id) { return QString::fromStdString(core.Text(id)); };
    setWindowTitle(text(sweep_text::Caption));
    // Items 0 to 2 are fixed. The modulation modes follow from window_mode::Am, e.g. the mode
    // after Am sits one item after window_mode::Am.
    mode_->setItemText(0, text(sweep_text::ModeOff));
    mode_->setItemText(1, text(sweep_text::ModeSweep));
    mode_->setItemText(2, text(sweep_text::ModeBurst));
    for (int m = modulation_mode::Am; m <= modulation_mode::Pwm; ++m) {
        mode_->setItemText(window_mode::Am + m - modulation_mode::Am,
                           QString::fromStdString(ModulationModeName(m, core.Texts())));
    }
    // Shapes below Count take consecutive text numbers starting at ShapeSine; Noise gets its own
    // text.
    for (int k = 0; k < modulating_shape::Count; ++k) {
        shape_->setItemText(k, text(modulation_text::ShapeSine + k));
    }
    shape_->setItemText(modulating_shape::Noise, text(modulation_text::ShapeNoise));
    suppressed_->setText(text(modulation_text::AmSuppressed));
    carrierNote_->setText(text(modulation_text::CarrierIsMain));
    spacing_->setItemText(0, text(sweep_text::Linear));
    spacing_->setItemText(1, text(sweep_text::Logarithmic));
    startNote_->setText(text(sweep_text::StartIsMain));
    const auto label = [this, &text](QWidget* field, int id) {
        if (QLabel* caption = LabelOf(field)) {
            caption->setText(text(id) + QStringLiteral(":"));
        }
    };
    label(mode_, sweep_text::Mode);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        label(fields_[i], kFieldLabels[i]);
    }
    label(spacing_, sweep_text::Spacing);
    label(shape_, modulation_text::Shape);
    label(played_, sweep_text::Realised);
    // The entry then shows its values again under the new texts.
    entry_->ShowAgain();
}

void SweepBurstWindow::ToggleVisible() {
    if (isVisible()) {
        hide();
        return;
    }
    entry_->ShowAgain();
    show();
    raise();
}

void SweepBurstWindow::Commit(SweepField field) {
    QLineEdit* box = Field(field);
    if (!box->isModified()) {
        return; // the focus left a field the operator did not change
    }
    const SweepBurstEntry::FieldResult result =
        entry_->SetFieldText(field, box->text().toStdString());
    if (!result.accepted) {
        // The text stays for the operator to mend, with what was expected.
        ShowNote(QString::fromStdString(result.refused));
        return;
    }
    box->setModified(false);
    // The field then shows the entry's text for the value, not what was typed.
    box->setText(QString::fromStdString(entry_->FieldText(field)));
    // ShowNotes replaces any refusal note with the switch and type notes, which stay.
    ShowNotes();
}

void SweepBurstWindow::SetRowVisible(QWidget* field, bool visible) {
    form_->setRowVisible(field, visible);
}

// An empty text hides the note row, and FitContents resizes the window to match.
void SweepBurstWindow::ShowNote(const QString& text) {
    note_->setText(text);
    form_->setRowVisible(note_, !text.isEmpty());
    FitContents();
}

void SweepBurstWindow::ShowNotes() {
    // For example, a switch note "A" and a type note "B" give "A\nB". Either one alone shows
    // alone, and both empty hide the row.
    QString text = switchedNote_;
    if (!typeNote_.isEmpty()) {
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + typeNote_;
    }
    ShowNote(text);
}

void SweepBurstWindow::ShowSwitched(const std::string& text) {
    // Kept so that later calls to ShowNotes show it again.
    switchedNote_ = QString::fromStdString(text);
    ShowNotes();
}

void SweepBurstWindow::FitContents() {
    if (layout() != nullptr) {
        // Activating first lets adjustSize see rows that were just shown or hidden.
        layout()->activate();
    }
    adjustSize();
}

void SweepBurstWindow::ShowEntered(const SweepBurst& entered, const Modulation& modulation,
                                   int mode, bool playsWithType) {
    // The modulation mode the entry shows decides the shape, the Noise item and the rows below.
    const int shown = entry_->ModulationShown();
    {
        // Every signal of the four controls is silenced while they are set from the entry.
        const QSignalBlocker blockers[] = {QSignalBlocker(mode_), QSignalBlocker(spacing_),
                                           QSignalBlocker(shape_), QSignalBlocker(suppressed_)};
        mode_->setCurrentIndex(mode);
        spacing_->setCurrentIndex(entered.spacing);
        shape_->setCurrentIndex(modulation.SourceOf(shown).shape);
        // The noise is offered for AM and FM only.
        if (auto* items = qobject_cast<QStandardItemModel*>(shape_->model())) {
            // A QComboBox's default model is a QStandardItemModel, so the Noise item can be greyed
            // out when ModulatingShapeAllowed refuses it for the shown mode.
            items->item(modulating_shape::Noise)
                ->setEnabled(ModulatingShapeAllowed(shown, modulating_shape::Noise));
        }
        suppressed_->setChecked(modulation.amSuppressed);
    }
    for (const SweepField field : kFields) {
        QLineEdit* box = Field(field);
        // A text the operator is still typing stays.
        if (!box->hasFocus() || !box->isModified()) {
            box->setText(QString::fromStdString(entry_->FieldText(field)));
            box->setModified(false);
        }
    }
    // Rows follow the mode. For example, Burst shows only cycles and period. A modulation mode
    // shows the carrier note, the shape and the modulating frequency, but FSK shows hop and rate
    // in their place.
    const bool sweep = mode == window_mode::Sweep;
    const bool burst = mode == window_mode::Burst;
    const bool modulated = mode >= window_mode::Am;
    // True only in a modulation mode that shows mode m.
    const auto is = [modulated, shown](int m) { return modulated && shown == m; };
    form_->setRowVisible(startNote_, sweep);
    form_->setRowVisible(carrierNote_, modulated);
    SetRowVisible(StopBox(), sweep);
    SetRowVisible(TimeBox(), sweep);
    SetRowVisible(spacing_, sweep);
    SetRowVisible(CyclesBox(), burst);
    SetRowVisible(PeriodBox(), burst);
    SetRowVisible(Field(SweepField::AmDepth), is(modulation_mode::Am));
    form_->setRowVisible(suppressed_, is(modulation_mode::Am));
    SetRowVisible(shape_, modulated && !is(modulation_mode::Fsk));
    SetRowVisible(Field(SweepField::ModulatingFrequency), modulated && !is(modulation_mode::Fsk));
    SetRowVisible(Field(SweepField::FmDeviation), is(modulation_mode::Fm));
    SetRowVisible(Field(SweepField::PmDeviation), is(modulation_mode::Pm));
    SetRowVisible(Field(SweepField::FskHop), is(modulation_mode::Fsk));
    SetRowVisible(Field(SweepField::FskRate), is(modulation_mode::Fsk));
    SetRowVisible(Field(SweepField::PwmDeviation), is(modulation_mode::Pwm));
    SetRowVisible(Field(SweepField::PwmDuty), is(modulation_mode::Pwm));
    // The played row shows only when a mode is on and it plays with the current type.
    SetRowVisible(played_, mode != window_mode::Off && playsWithType);
    // The type note uses the modulation text or the sweep text, depending on the mode, and is
    // empty when it plays with the type.
    const int note = modulated ? modulation_text::NotForType : sweep_text::NotForType;
    typeNote_ = playsWithType ? QString() : QString::fromStdString(main_.Core().Text(note));
    ShowNotes();
}

// For example, an empty played text with a fit text "x" makes the row say NothingPlays and the
// note say "x". A non-empty played text is shown as it is.
void SweepBurstWindow::ShowPlayed(const std::string& played, const std::string& fit) {
    // Nothing fits: the row says nothing plays, the note what would fit.
    played_->setText(!played.empty() || fit.empty()
                         ? QString::fromStdString(played)
                         : QString::fromStdString(main_.Core().Text(sweep_text::NothingPlays)));
    // A fit text replaces the type note until the next ShowEntered rewrites it.
    if (!fit.empty()) {
        typeNote_ = QString::fromStdString(fit);
        ShowNotes();
    } else {
        // Without a fit text the notes stay as they are, and only the size follows the new played
        // text.
        FitContents();
    }
}
