#include "app/windows/sweep_burst_window.h"

#include "app/windows/Gen.h"
#include "app/windows/window_placement.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// The fields in the order of the form and the text numbers of their labels.
constexpr SweepField kFields[] = {SweepField::StopFrequency, SweepField::SweepTime,
                                  SweepField::Cycles, SweepField::BurstPeriod};
constexpr int kFieldLabels[] = {sweep_text::StopFrequency, sweep_text::SweepTime,
                                sweep_text::Cycles, sweep_text::BurstPeriod};
// The narrowest the window gets, pixels: room for a value and a wrapped note.
constexpr int kMinimumWidth = 320;

} // namespace

SweepBurstWindow::SweepBurstWindow(TForm1& main) : QWidget(nullptr, Qt::Tool), main_(main) {
    setObjectName(QStringLiteral("SweepBurstWindow"));
    setMinimumWidth(kMinimumWidth);
    form_ = new QFormLayout(this);
    // The window is as tall as its rows and notes need, never cut.
    form_->setSizeConstraint(QLayout::SetMinimumSize);
    form_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    const auto row = [this](QWidget* field, const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        label->setBuddy(field);
        form_->addRow(label, field);
    };
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("Mode"));
    mode_->addItems({QString(), QString(), QString()});
    row(mode_, "Mode");
    startNote_ = new QLabel(this);
    startNote_->setObjectName(QStringLiteral("StartNote"));
    startNote_->setWordWrap(true);
    form_->addRow(startNote_);
    const char* names[] = {"Stop", "Time", "Cycles", "Period"};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(names[i]));
        fields_[i] = field;
        const SweepField which = kFields[i];
        connect(field, &QLineEdit::editingFinished, this, [this, which] { Commit(which); });
        if (which == SweepField::SweepTime) {
            spacing_ = new QComboBox(this);
            spacing_->setObjectName(QStringLiteral("Spacing"));
            spacing_->addItems({QString(), QString()});
            row(field, names[i]);
            row(spacing_, "Spacing");
        } else {
            row(field, names[i]);
        }
    }
    played_ = new QLabel(this);
    played_->setObjectName(QStringLiteral("Played"));
    played_->setWordWrap(true);
    row(played_, "Played");
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Note"));
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: #b00000"));
    form_->addRow(note_);

    board::GeneratorCore& core = main_.Core();
    entry_ = std::make_unique<SweepBurstEntry>(
        *core.Model(), main_.AuxHost(), *this, core.Texts(),
        [this](const std::string& text) { main_.ShowNotice(text); },
        [&core] { return core.Settings().autoStart; });

    connect(mode_, &QComboBox::activated, this, [this](int index) { entry_->SetMode(index); });
    connect(spacing_, &QComboBox::activated, this,
            [this](int index) { entry_->SetSpacing(index); });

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
    mode_->setItemText(0, text(sweep_text::ModeOff));
    mode_->setItemText(1, text(sweep_text::ModeSweep));
    mode_->setItemText(2, text(sweep_text::ModeBurst));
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
    label(played_, sweep_text::Realised);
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
    box->setText(QString::fromStdString(entry_->FieldText(field)));
    ShowNote(typeNote_);
}

void SweepBurstWindow::SetRowVisible(QWidget* field, bool visible) {
    form_->setRowVisible(field, visible);
}

void SweepBurstWindow::ShowNote(const QString& text) {
    note_->setText(text);
    form_->setRowVisible(note_, !text.isEmpty());
    FitContents();
}

void SweepBurstWindow::FitContents() {
    if (layout() != nullptr) {
        layout()->activate();
    }
    adjustSize();
}

void SweepBurstWindow::ShowEntered(const SweepBurst& entered, bool playsWithType) {
    {
        const QSignalBlocker blockers[] = {QSignalBlocker(mode_), QSignalBlocker(spacing_)};
        mode_->setCurrentIndex(entered.mode);
        spacing_->setCurrentIndex(entered.spacing);
    }
    for (const SweepField field : kFields) {
        QLineEdit* box = Field(field);
        // A text the operator is still typing stays.
        if (!box->hasFocus() || !box->isModified()) {
            box->setText(QString::fromStdString(entry_->FieldText(field)));
            box->setModified(false);
        }
    }
    const bool sweep = entered.mode == sweep_mode::Sweep;
    const bool burst = entered.mode == sweep_mode::Burst;
    form_->setRowVisible(startNote_, sweep);
    SetRowVisible(StopBox(), sweep);
    SetRowVisible(TimeBox(), sweep);
    SetRowVisible(spacing_, sweep);
    SetRowVisible(CyclesBox(), burst);
    SetRowVisible(PeriodBox(), burst);
    SetRowVisible(played_, entered.mode != sweep_mode::Off && playsWithType);
    typeNote_ = playsWithType ? QString()
                              : QString::fromStdString(main_.Core().Text(sweep_text::NotForType));
    ShowNote(typeNote_);
}

void SweepBurstWindow::ShowPlayed(const std::string& played, const std::string& fit) {
    // Nothing fits: the row says nothing plays, the note what would fit.
    played_->setText(!played.empty() || fit.empty()
                         ? QString::fromStdString(played)
                         : QString::fromStdString(main_.Core().Text(sweep_text::NothingPlays)));
    if (!fit.empty()) {
        typeNote_ = QString::fromStdString(fit);
        ShowNote(typeNote_);
    } else {
        FitContents();
    }
}
