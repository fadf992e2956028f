#include "app/windows/sweep_burst_window.h"

#include "app/windows/Gen.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

QDoubleSpinBox* NumberBox(QWidget* parent, double low, double high, int decimals) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setKeyboardTracking(false);
    box->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    box->setMinimumWidth(140);
    return box;
}

} // namespace

SweepBurstWindow::SweepBurstWindow(TForm1& main) : QWidget(nullptr, Qt::Tool), main_(main) {
    setObjectName(QStringLiteral("SweepBurstWindow"));
    form_ = new QFormLayout(this);
    mode_ = new QComboBox(this);
    mode_->addItems({QString(), QString(), QString()});
    startNote_ = new QLabel(this);
    startNote_->setWordWrap(true);
    stop_ = NumberBox(this, 0.025, 1e8, 3);
    time_ = NumberBox(this, kMinSweepTime, kMaxSweepTime, 6);
    spacing_ = new QComboBox(this);
    spacing_->addItems({QString(), QString()});
    cycles_ = new QSpinBox(this);
    cycles_->setRange(1, kMaxBurstCycles);
    cycles_->setKeyboardTracking(false);
    period_ = NumberBox(this, kMinBurstPeriod, kMaxBurstPeriod, 6);
    played_ = new QLabel(this);
    played_->setObjectName(QStringLiteral("Played"));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Note"));
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: #b00000"));
    form_->addRow(QString(), mode_);
    form_->addRow(startNote_);
    form_->addRow(QString(), stop_);
    form_->addRow(QString(), time_);
    form_->addRow(QString(), spacing_);
    form_->addRow(QString(), cycles_);
    form_->addRow(QString(), period_);
    form_->addRow(QString(), played_);
    form_->addRow(note_);

    board::GeneratorCore& core = main_.Core();
    entry_ = std::make_unique<SweepBurstEntry>(
        *core.Model(), main_.AuxHost(), *this, core.Texts(),
        [this](const std::string& text) { main_.ShowNotice(text); },
        [&core] { return core.Settings().autoStart; });

    connect(mode_, &QComboBox::activated, this, [this](int index) { entry_->SetMode(index); });
    connect(spacing_, &QComboBox::activated, this,
            [this](int index) { entry_->SetSpacing(index); });
    connect(stop_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { entry_->SetStopFrequency(value); });
    connect(time_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { entry_->SetSweepTime(value); });
    connect(cycles_, &QSpinBox::valueChanged, this,
            [this](int value) { entry_->SetCycles(value); });
    connect(period_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { entry_->SetBurstPeriod(value); });

    SetTexts();
    entry_->ShowAgain();
}

SweepBurstWindow::~SweepBurstWindow() = default;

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
        if (auto* caption = qobject_cast<QLabel*>(form_->labelForField(field))) {
            caption->setText(text(id));
        }
    };
    label(stop_, sweep_text::StopFrequency);
    label(time_, sweep_text::SweepTime);
    label(spacing_, sweep_text::Spacing);
    label(cycles_, sweep_text::Cycles);
    label(period_, sweep_text::BurstPeriod);
    label(played_, sweep_text::Realised);
    entry_->ShowAgain();
}

void SweepBurstWindow::ToggleVisible() {
    if (isVisible()) {
        hide();
        return;
    }
    if (!placed_) {
        // Beside the main window, on its screen when there is room.
        placed_ = true;
        adjustSize();
        const QRect mainFrame = main_.frameGeometry();
        QPoint at(mainFrame.right() + 8, mainFrame.top());
        if (const QScreen* screen = main_.screen()) {
            const QRect room = screen->availableGeometry();
            if (at.x() + width() > room.right()) {
                at.setX(std::max(room.left(), mainFrame.left() - width() - 8));
            }
        }
        move(at);
    }
    entry_->ShowAgain();
    show();
    raise();
}

void SweepBurstWindow::SetRowVisible(QWidget* field, bool visible) {
    form_->setRowVisible(field, visible);
}

void SweepBurstWindow::ShowEntered(const SweepBurst& entered, bool playsWithType) {
    {
        const QSignalBlocker blockers[] = {QSignalBlocker(mode_),   QSignalBlocker(stop_),
                                           QSignalBlocker(time_),   QSignalBlocker(spacing_),
                                           QSignalBlocker(cycles_), QSignalBlocker(period_)};
        mode_->setCurrentIndex(entered.mode);
        stop_->setValue(entered.stopFrequency);
        time_->setValue(entered.sweepTime);
        spacing_->setCurrentIndex(entered.spacing);
        cycles_->setValue(entered.cycles);
        period_->setValue(entered.burstPeriod);
    }
    const bool sweep = entered.mode == sweep_mode::Sweep;
    const bool burst = entered.mode == sweep_mode::Burst;
    form_->setRowVisible(startNote_, sweep);
    SetRowVisible(stop_, sweep);
    SetRowVisible(time_, sweep);
    SetRowVisible(spacing_, sweep);
    SetRowVisible(cycles_, burst);
    SetRowVisible(period_, burst);
    SetRowVisible(played_, entered.mode != sweep_mode::Off && playsWithType);
    note_->setText(playsWithType
                       ? QString()
                       : QString::fromStdString(main_.Core().Text(sweep_text::NotForType)));
    form_->setRowVisible(note_, !playsWithType);
}

void SweepBurstWindow::ShowPlayed(const std::string& played, const std::string& fit) {
    played_->setText(QString::fromStdString(played));
    if (!fit.empty()) {
        note_->setText(QString::fromStdString(fit));
        form_->setRowVisible(note_, true);
    }
}
