/*
 * Builds the main window: the status panels, the sweep indicator, the timers and the numeric entry
 * input. It then creates the GeneratorCore, passing this window as all five of its view and host
 * interfaces, and starts it. The view and host methods turn the core's requests into widget
 * changes or forward them to the owned windows in windows_, each of which may be null and is
 * checked. Captions and hints come from Text(id); an empty text leaves the designer's text in
 * place. An application-wide event filter, installed only on request, passes mouse, wheel and key
 * events to the hooks.
 */
#include "app/windows/Gen.h"

#include "app/params/modulation_text.h"
#include "app/params/options_logic.h"
#include "app/params/panel_texts.h"
#include "app/params/sweep_burst_text.h"
#include "app/windows/main_texts.h"
#include "app/windows/remote_control.h"

#include "app/board/generation_control.h"
#include "app/params/signal_types.h"
#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Keywindow.h"
#include "app/windows/Optionswindow.h"
#include "app/windows/Preview.h"
#include "app/windows/Savewindow.h"
#include "app/windows/hint_text.h"
#include "app/windows/hook_wiring.h"
#include "app/windows/main_entry_input.h"
#include "app/windows/message_log_window.h"
#include "app/windows/note_panel.h"
#include "app/windows/signal_list_delegate.h"
#include "app/windows/shape_window.h"
#include "app/windows/sweep_burst_window.h"
#include "app/windows/typed_value_field.h"
#include "app/windows/window_pictures.h"
#include "ui_Gen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QStatusTipEvent>

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace {

// Status bar panels, pixels.
constexpr int kStatusPanelWidths[2] = {200, 292};
constexpr int kStatusBarHeight = 19;
// The client area below the menu bar, pixels.
constexpr int kClientWidth = 348;
constexpr int kClientHeight = 265;

// Most ticks the track bar draws.
constexpr int64_t kBarTicks = 200;

// Text numbers of SetTexts.
constexpr int kWindowCaption = 218;
constexpr int kStartCaption = 159;
constexpr int kStopCaption = 160;

// Packs red into the low byte, green into the next and blue into bits 16 to 23. For example,
// QColor(0x10, 0x20, 0x30) gives 0x302010.
int32_t ColourOf(const QColor& colour) {
    return static_cast<int32_t>((static_cast<uint32_t>(colour.blue()) << 16) |
                                (static_cast<uint32_t>(colour.green()) << 8) |
                                static_cast<uint32_t>(colour.red()));
}

} // namespace

TForm1::TForm1(board::StartupOptions options, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TForm1>()) {
    InitWindowPictures();
    ui_->setupUi(this);
    // Keeps the minimise and close buttons and drops the maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // Client area 348 x 265: the central area and the status bar with its two panels.
    ui_->StatusBar1->setFixedHeight(kStatusBarHeight);
    // Panel 0 shows status tips, and panel 1 shows the latest notice.
    for (int i = 0; i < 2; ++i) {
        statusPanels_[i] = new NotePanel(ui_->StatusBar1);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusPanels_[i]->setFixedWidth(kStatusPanelWidths[i]);
        // A click on the status bar opens the whole notes of the session.
        statusPanels_[i]->clicked = [this] { MessagesClick(); };
        ui_->StatusBar1->addWidget(statusPanels_[i]);
    }
    // The sweep or burst that plays, where the progress bar shows a transfer (which
    // covers it meanwhile).
    sweepIndicator_ = new QLabel(ui_->ClientArea);
    sweepIndicator_->setObjectName(QStringLiteral("SweepIndicator"));
    // The indicator takes the progress bar's place, 2 pixels taller above and below; raising the
    // bar lets a transfer cover it.
    sweepIndicator_->setGeometry(ui_->ProgressBar1->geometry().adjusted(0, -2, 0, 2));
    sweepIndicator_->hide();
    ui_->ProgressBar1->raise();
    // Fixed border: the client area keeps its size; the menu bar wraps its titles
    // onto a second line rather than widen the window.
    const int menuHeight = ui_->MainMenu1->heightForWidth(kClientWidth);
    setFixedSize(kClientWidth, (menuHeight > 0 ? menuHeight : ui_->MainMenu1->sizeHint().height()) +
                                   kClientHeight);

    // Intervals in milliseconds.
    entryRepeatTimer.setInterval(160);
    restartTimer.setInterval(160);
    singlePlayTimer.setInterval(10);
    boardPollTimer.setInterval(board::kBoardPollMilliseconds);
    tunerTimer.setInterval(500);
    progressTimer.setInterval(160);
    // core_ does not exist yet; the timer only runs once StartPoll starts it.
    connect(&boardPollTimer, &QTimer::timeout, this, [this] { core_->PollTick(); });

    // The numeric entry's hooks, active once the start-up installs them.
    input_ = std::make_unique<MainEntryInput>(
        *ui_, *this, entryRepeatTimer, [this] { return core_ ? core_->Entry() : nullptr; },
        [this]() -> QWidget* { return windows_.keyboard; });
    typedField_ = new TypedValueField(ui_->ClientArea);
    QFont typedFont = typedField_->font();
    typedFont.setPointSize(14);
    typedField_->setFont(typedFont);
    input_->SetTypedField(typedField_);
    hook_wiring::WireMainInput(*this);
    AddMenuItems();
    ConnectControls();

    // Step 1 and the start-up itself.
    core_ = std::make_unique<board::GeneratorCore>(std::move(options), *this, *this, *this, *this,
                                                   *this);
    hide();
    // A failed start marks the window as terminated and skips WireCore.
    if (!core_->Start()) {
        terminated_ = true;
        return;
    }
    // Enter and the keyboard window's start/stop key act as the Start/Stop button; a
    // moved block or base voltage shows in the preview at once.
    hook_wiring::WireCore(*this);
}

TForm1::~TForm1() {
    // Closing the window moves the focus: nothing of the entry may be told.
    disconnect(focusConnection_);
    messagesWindow_.reset();
    core_->Shutdown();
    core_.reset();
}

QString TForm1::StatusPanelText(int panel) const {
    // Only panels 0 and 1 exist; any other index gives an empty string.
    return panel >= 0 && panel < 2 ? statusPanels_[panel]->text() : QString();
}

void TForm1::ShowRemoteState(const QString& where, const QString& openTo) {
    remoteWhere_ = where;
    remoteOpenTo_ = openTo;
    // SetTexts rebuilds the window title with the new remote state.
    SetTexts();
}

void TForm1::RemoteSettingsChanged() {
    // Without a remote controller nothing happens. When the setting is off, listening stops.
    // Otherwise a failed Listen shows its reason as a notice.
    if (remote_ == nullptr) {
        return;
    }
    const params::Settings& settings = core_->Settings();
    if (!settings.remoteControl) {
        remote_->Stop();
        return;
    }
    QString reason;
    if (!remote_->Listen(RemoteSetupOf(settings), reason)) {
        ShowNotice(FillText(Text(options_text::RemoteFailed), {reason.toStdString()}));
    }
}

void TForm1::ShowNotice(const std::string& text) {
    const QString notice = QString::fromStdString(text);
    // The panel shows the latest notice and its tooltip holds the same text. Every notice is also
    // logged, and an open log window is refreshed.
    statusPanels_[1]->setText(notice);
    statusPanels_[1]->setToolTip(notice);
    messages_.Add(text);
    if (messagesWindow_ != nullptr) {
        messagesWindow_->Refresh();
    }
}

void TForm1::MessagesClick() {
    // The log window is created on the first click and kept afterwards; SetTexts updates its
    // caption later.
    if (messagesWindow_ == nullptr) {
        messagesWindow_ = std::make_unique<MessageLogWindow>(messages_, *this);
        messagesWindow_->SetCaption(QString::fromStdString(Text(panel_text::Messages)));
    }
    messagesWindow_->Refresh();
    messagesWindow_->show();
    messagesWindow_->raise();
}

void TForm1::ShowSweepBurst(const SweepBurstPlan& plan) {
    // Stored so that SetTexts can show it again in another language.
    sweepBurstShown_ = plan;
    std::string summary = SweepBurstSummary(plan, core_->Texts());
    // Marked when the mode is on but no plan was made.
    bool notPlayed = plan.mode != sweep_mode::Off && !plan.planned;
    // With the sweep off and a model present, the modulation's summary and state replace the
    // sweep's.
    if (plan.mode == sweep_mode::Off && core_->Model() != nullptr) {
        // Or the modulation (one of them plays), planned with the same plan.
        const ModulationPlan& modulation = core_->Model()->Params().modulationPlan;
        summary = ModulationSummary(modulation, core_->Texts());
        notPlayed = modulation.mode != modulation_mode::Off && !modulation.planned;
    }
    sweepIndicator_->setText(QString::fromStdString(summary));
    sweepIndicator_->setToolTip(sweepIndicator_->text());
    // Nothing fits: marked as a realised value the board does not play.
    sweepIndicator_->setStyleSheet(notPlayed ? QStringLiteral("color: rgb(176, 72, 0);")
                                             : QString());
    // An empty summary hides the indicator.
    sweepIndicator_->setVisible(!summary.empty());
}

// --- ParameterView ---

QLabel* TForm1::ValueLabel(ParameterLabel label) const {
    switch (label) {
    case ParameterLabel::AmpMain:
        return ui_->AmpMain;
    case ParameterLabel::AmpRez:
        return ui_->AmpRez;
    case ParameterLabel::FreqMain:
        return ui_->FreqMain;
    case ParameterLabel::FreqRez:
        return ui_->FreqRez;
    case ParameterLabel::PerMain:
        return ui_->PerMain;
    case ParameterLabel::PerRez:
        return ui_->PerRez;
    case ParameterLabel::DurMain:
        return ui_->DurMain;
    case ParameterLabel::DurRez:
        return ui_->DurRez;
    case ParameterLabel::StartBlockMain:
        return ui_->StartBlockMain;
    case ParameterLabel::SizeBlockMain:
        return ui_->SizeBlockMain;
    }
    // Labels outside the switch have no widget.
    return nullptr;
}

void TForm1::SetLabel(ParameterLabel label, const std::string& text) {
    if (QLabel* target = ValueLabel(label)) {
        target->setText(QString::fromStdString(text));
    }
    // An entered value changed: the digit boxes follow when they edit it.
    ParameterKind entered = -1;
    switch (label) {
    case ParameterLabel::AmpMain:
        entered = kind::Amplitude;
        break;
    case ParameterLabel::FreqMain:
        entered = kind::Frequency;
        break;
    case ParameterLabel::PerMain:
        entered = kind::Period;
        break;
    case ParameterLabel::DurMain:
        entered = kind::Duration;
        break;
    case ParameterLabel::StartBlockMain:
        entered = kind::BlockStart;
        break;
    case ParameterLabel::SizeBlockMain:
        entered = kind::BlockSize;
        break;
    default:
        break;
    }
    // core_ may still be null while the window is being constructed.
    if (EntryController* entry = core_ != nullptr ? core_->Entry() : nullptr;
        entry != nullptr && entered >= 0) {
        entry->Follow(entered);
    }
}

namespace {

// The colour of a realised value that is not the entered one.
constexpr const char* kDeviationStyle = "color: rgb(176, 72, 0);";

// The hint (text number) of each realised label, shown while it does not deviate.
int RealisedHintId(ParameterLabel label) {
    switch (label) {
    case ParameterLabel::AmpRez:
        return 117;
    case ParameterLabel::FreqRez:
        return 118;
    case ParameterLabel::PerRez:
        return 119;
    case ParameterLabel::DurRez:
        return 120;
    default:
        return 0;
    }
}

} // namespace

void TForm1::MarkDeviation(ParameterLabel label, const std::string& hint) {
    QLabel* target = ValueLabel(label);
    // The label's enum value indexes deviations_; labels past its end are ignored.
    const auto index = static_cast<std::size_t>(label);
    if (target == nullptr || index >= deviations_.size()) {
        return;
    }
    const QString text = QString::fromStdString(hint);
    // A repeated non-empty hint is skipped. An empty one is always applied again, so the default
    // hint comes back.
    if (text == deviations_[index] && !text.isEmpty()) {
        return;
    }
    deviations_[index] = text;
    target->setStyleSheet(text.isEmpty() ? QString() : QString::fromLatin1(kDeviationStyle));
    if (text.isEmpty()) {
        target->setToolTip(QString());
        target->setStatusTip(QString());
        // Only AmpRez, FreqRez, PerRez and DurRez have a default hint; other labels are left
        // without a tip.
        if (const int id = RealisedHintId(label); id != 0) {
            SetHint(target, Text(id));
        }
    } else {
        target->setToolTip(text);
        target->setStatusTip(text);
    }
}

QString TForm1::DeviationOf(ParameterLabel label) const {
    const auto index = static_cast<std::size_t>(label);
    return index < deviations_.size() ? deviations_[index] : QString();
}

// --- EntryView ---

QLineEdit* TForm1::Box(int position) const {
    // Positions 1 to 5 are Num1 to Num5, and 6 is NumPower. Anything else gives null, and callers
    // then do nothing.
    switch (position) {
    case 1:
        return ui_->Num1;
    case 2:
        return ui_->Num2;
    case 3:
        return ui_->Num3;
    case 4:
        return ui_->Num4;
    case 5:
        return ui_->Num5;
    case 6:
        return ui_->NumPower;
    default:
        return nullptr;
    }
}

void TForm1::ShowBox(int position, const std::string& text) {
    if (QLineEdit* box = Box(position)) {
        // Blocked so that showing a digit does not look like an edit.
        const QSignalBlocker blocker(box);
        box->setText(QString::fromStdString(text));
    }
}

void TForm1::ShowSign(bool negative) {
    ui_->LMinus->setVisible(negative);
}

// Points 1 to 4 show Zpt4 down to Zpt1, one at a time; any other value hides all four.
void TForm1::ShowPoint(int point) {
    ui_->Zpt4->setVisible(point == 1);
    ui_->Zpt3->setVisible(point == 2);
    ui_->Zpt2->setVisible(point == 3);
    ui_->Zpt1->setVisible(point == 4);
}

void TForm1::SetFocus(int position) {
    if (QLineEdit* box = Box(position)) {
        box->setFocus();
    }
}

void TForm1::FocusBar() {
    ui_->Bar->setFocus();
}

void TForm1::SetBarRange(int lowest, int highest) {
    // Blocked so that changing the range, which may clamp the value, reports no movement.
    const QSignalBlocker blocker(ui_->Bar);
    ui_->Bar->setRange(lowest, highest);
    // A tick per position on the 200-position bars. The linear bars have up to
    // 2^31 positions: no ticks (the style would draw them one by one).
    const bool ticks = int64_t{highest} - lowest <= kBarTicks;
    ui_->Bar->setTickPosition(ticks ? QSlider::TicksBelow : QSlider::NoTicks);
}

void TForm1::SetBarPosition(int position) {
    const QSignalBlocker blocker(ui_->Bar);
    ui_->Bar->setValue(position);
}

void TForm1::SetBarVisible(bool visible) {
    ui_->Bar->setVisible(visible);
}

void TForm1::ShowLimits(const std::string& minimum, const std::string& maximum) {
    ui_->MinBar->setText(QString::fromStdString(minimum));
    ui_->MaxBar->setText(QString::fromStdString(maximum));
}

void TForm1::ShowUnit(const std::string& unit) {
    ui_->UnitName->setText(QString::fromStdString(unit));
}

void TForm1::ShowUnitKeys(const std::array<std::string, 3>& captions) {
    unitKeys_ = captions;
    if (windows_.keyboard != nullptr) {
        windows_.keyboard->SetUnitKeys(captions);
    }
}

// --- BoardIndicators ---

void TForm1::ApplyDisplay(const board::DisplayDecision& decision) {
    // Each field applies only when set; unset fields leave their indicator as it is.
    if (decision.plugGlyph) {
        plugGlyph_ = *decision.plugGlyph;
        // The glyph is remembered in plugGlyph_ before it is drawn.
        const QPixmap glyph(pictures::BoardGlyph(plugGlyph_));
        ui_->ImagePlug->setIcon(QIcon(WithCornerTransparent(glyph)));
        ui_->ImagePlug->setIconSize(glyph.size());
    }
    if (decision.plugVisible) {
        ui_->ImagePlug->setVisible(*decision.plugVisible);
    }
    if (decision.powerVisible) {
        ui_->PowerPlug->setVisible(*decision.powerVisible);
    }
    if (decision.powerNormalPicture) {
        powerNormal_ = *decision.powerNormalPicture;
        const QPixmap picture(powerNormal_ ? pictures::kPowerNormal : pictures::kPowerAbnormal);
        ui_->PowerPlug->setPixmap(WithCornerTransparent(picture));
    }
    if (decision.startEnabled) {
        ui_->StartButton->setEnabled(*decision.startEnabled);
    }
    if (decision.flashWriteEnabled) {
        ui_->N16->setEnabled(*decision.flashWriteEnabled);
    }
    if (decision.flashMenuEnabled) {
        ui_->N15->menuAction()->setEnabled(*decision.flashMenuEnabled);
    }
}

bool TForm1::StartEnabled() const {
    return ui_->StartButton->isEnabled();
}

// --- PollTimer ---

void TForm1::StartPoll() {
    boardPollTimer.start();
}

void TForm1::StopPoll() {
    boardPollTimer.stop();
}

bool TForm1::PollActive() const {
    return boardPollTimer.isActive();
}

// --- MainWindowHost ---

params::WindowGeometry TForm1::Geometry() const {
    // The frame geometry, which includes the title bar and border.
    const QRect frame = frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

void TForm1::MoveTo(params::WindowPosition position) {
    move(position.x, position.y);
}

params::WindowPosition TForm1::Position() const {
    return {x(), y()};
}

std::array<int32_t, 3> TForm1::ViewerColours() const {
    // The Button, Dark and ButtonText colours, each packed by ColourOf.
    const QPalette& colours = palette();
    return {ColourOf(colours.color(QPalette::Button)), ColourOf(colours.color(QPalette::Dark)),
            ColourOf(colours.color(QPalette::ButtonText))};
}

void TForm1::SetCaption(QWidget* widget, int id) {
    const std::string text = Text(id);
    if (text.empty()) {
        return; // a missing text keeps the built-in one
    }
    // Only buttons take a caption; other widgets are left unchanged.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(QString::fromStdString(text));
    }
}

void TForm1::SetTexts() {
    // The setter is chosen at compile time: setTitle for menus, setText for actions, and
    // SetCaption for anything else.
    const auto caption = [this](auto* target, int id) {
        const std::string text = Text(id);
        if (text.empty()) {
            return;
        }
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(target)>, QMenu>) {
            target->setTitle(QString::fromStdString(text));
        } else if constexpr (std::is_same_v<std::remove_pointer_t<decltype(target)>, QAction>) {
            target->setText(QString::fromStdString(text));
        } else {
            SetCaption(target, id);
        }
    };
    if (const std::string title = Text(kWindowCaption); !title.empty()) {
        QString shown = QString::fromStdString(title);
        // The title gets a bracketed suffix. Without an open-to text, RemoteTitle is filled with
        // the location; otherwise RemoteOpenTitle is filled with both values.
        if (!remoteWhere_.isEmpty()) {
            // Remotely controllable: say so, where, and to whom beyond this computer.
            const std::string state =
                remoteOpenTo_.isEmpty()
                    ? FillText(Text(options_text::RemoteTitle), {remoteWhere_.toStdString()})
                    : FillText(Text(options_text::RemoteOpenTitle),
                               {remoteWhere_.toStdString(), remoteOpenTo_.toStdString()});
            shown += QStringLiteral(" [") + QString::fromStdString(state) + QStringLiteral("]");
        }
        setWindowTitle(shown);
    }
    caption(ui_->BlockStart, main_text::BlockStartCaption);
    caption(ui_->BlockSize, main_text::BlockSizeCaption);
    caption(ui_->IsAdditionalChoose, main_text::AdditionalCaption);
    caption(ui_->IsPerChoose, main_text::PeriodCaption);
    caption(ui_->IsDurChoose, main_text::DurationCaption);
    caption(ui_->N5, main_text::FileMenu);
    caption(ui_->N2, main_text::ViewMenu);
    caption(ui_->N13, main_text::SettingsMenu);
    caption(ui_->N15, main_text::FlashMenu);
    caption(ui_->N14, main_text::HelpMenu);
    caption(ui_->N6, main_text::LoadItem);
    caption(ui_->N1, main_text::KeyboardItem);
    caption(ui_->N3, main_text::ParametersItem);
    caption(ui_->N4, main_text::SaveItem);
    caption(ui_->N18, main_text::PreviewItem);
    caption(ui_->N8, main_text::SignalsItem);
    caption(ui_->N9, main_text::OutputParametersItem);
    caption(ui_->N7, main_text::QuitItem);
    caption(ui_->N10, main_text::BoardSettingsItem);
    caption(ui_->N11, main_text::InterfaceItem);
    caption(ui_->N16, main_text::FlashWriteItem);
    caption(ui_->N17, main_text::FlashEraseItem);
    caption(ui_->N12, main_text::AboutItem);
    caption(saveSignalItem_, panel_text::MenuSaveSignal);
    caption(keysItem_, panel_text::MenuKeys);
    SetMenuMnemonics();
    // The button keeps telling what it does: Stop while the output runs.
    caption(ui_->StartButton, core_->Output().Running() ? kStopCaption : kStartCaption);

    SetHint(ui_->SignalButton, Text(main_text::SignalListHint));
    SetHint(ui_->StartButton, Text(main_text::StartStopHint));
    SetHint(ui_->ButtonHand, Text(main_text::SinglePlayHint));
    SetHint(ui_->IsAmpChoose, Text(main_text::RangeChoiceHint));
    SetHint(ui_->IsPerChoose, Text(main_text::PeriodChoiceHint));
    SetHint(ui_->IsFreqChoose, Text(main_text::FrequencyChoiceHint));
    SetHint(ui_->IsDurChoose, Text(main_text::DurationChoiceHint));
    SetHint(ui_->BlockStart, Text(main_text::BlockStartHint));
    SetHint(ui_->BlockSize, Text(main_text::BlockSizeHint));
    SetHint(ui_->IsAdditionalChoose, Text(main_text::AdditionalHint));
    SetHint(ui_->ImagePlug, Text(main_text::BoardStateHint));
    SetHint(ui_->PowerPlug, Text(main_text::PowerStateHint));
    // The same increase hint goes on each of the six up arrows, and the decrease hint on each down
    // arrow.
    for (QLabel* up :
         {ui_->Num1Up, ui_->Num2Up, ui_->Num3Up, ui_->Num4Up, ui_->Num5Up, ui_->NumPowerUp}) {
        SetHint(up, Text(main_text::IncreaseHint));
    }
    for (QLabel* down : {ui_->Num1Down, ui_->Num2Down, ui_->Num3Down, ui_->Num4Down, ui_->Num5Down,
                         ui_->NumPowerDown}) {
        SetHint(down, Text(main_text::DecreaseHint));
    }
    SetHint(ui_->MinBar, Text(main_text::MinimumHint));
    SetHint(ui_->MaxBar, Text(main_text::MaximumHint));
    SetHint(ui_->Bevel2, Text(main_text::EnteredFieldHint));
    SetHint(ui_->AmpMain, Text(main_text::EnteredRangeHint));
    SetHint(ui_->FreqMain, Text(main_text::EnteredFrequencyHint));
    SetHint(ui_->PerMain, Text(main_text::EnteredPeriodHint));
    SetHint(ui_->DurMain, Text(main_text::EnteredDurationHint));
    SetHint(ui_->Bevel1, Text(main_text::RealisedFieldHint));
    SetHint(ui_->AmpRez, Text(main_text::RealisedRangeHint));
    SetHint(ui_->FreqRez, Text(main_text::RealisedFrequencyHint));
    SetHint(ui_->PerRez, Text(main_text::RealisedPeriodHint));
    SetHint(ui_->DurRez, Text(main_text::RealisedDurationHint));
    // A deviating realised value keeps its own hint.
    for (std::size_t i = 0; i < deviations_.size(); ++i) {
        // Runs after the general hints above, which would otherwise overwrite these.
        if (QLabel* label = ValueLabel(static_cast<ParameterLabel>(i));
            label != nullptr && !deviations_[i].isEmpty()) {
            label->setToolTip(deviations_[i]);
            label->setStatusTip(deviations_[i]);
        }
    }

    // The source list, keeping the chosen item.
    {
        const QSignalBlocker blocker(ui_->SignalButton);
        // Existing items are retitled only when their text is non-empty, and missing items are
        // appended with their icon. For example, the first call on an empty list adds all Count
        // items; the selection is then restored, or set to 0 when none was chosen.
        const int chosen = ui_->SignalButton->currentIndex();
        for (int i = 0; i < signal_type::Count; ++i) {
            const QString text = QString::fromStdString(Text(SignalTypeOf(i).listTextId));
            if (i < ui_->SignalButton->count()) {
                if (!text.isEmpty()) {
                    ui_->SignalButton->setItemText(i, text);
                }
            } else {
                ui_->SignalButton->addItem(QIcon(pictures::SignalType(i)), text);
            }
        }
        ui_->SignalButton->setCurrentIndex(chosen >= 0 ? chosen : 0);
    }

    SetChoiceTexts();
    caption(messagesItem_, panel_text::Messages);
    if (messagesWindow_ != nullptr) {
        messagesWindow_->SetCaption(QString::fromStdString(Text(panel_text::Messages)));
    }
    ShowSweepBurst(sweepBurstShown_);
}

void TForm1::SetChoiceTexts() {
    // The file type enters the sample clock ("FR") and the output range.
    const bool file =
        core_->Model() != nullptr && core_->Model()->Params().type == signal_type::File;
    SetHint(ui_->IsFreqChoose,
            Text(file ? main_text::SampleClockChoiceHint : main_text::FrequencyChoiceOfSignalHint));
    SetCaption(ui_->IsFreqChoose, file ? 185 : 20);
    SetCaption(ui_->IsAmpChoose, file ? 186 : 19);
}

void TForm1::SetFlashWriteVisible(bool visible) {
    ui_->N16->setVisible(visible);
}

void TForm1::ShowSynthesiser(bool present) {
    if (windows_.options != nullptr) {
        windows_.options->ShowSynthesiser(present);
    }
}

void TForm1::ApplySwitches() {
    {
        const QSignalBlocker blocker(ui_->ButtonHand);
        // Blocked so that showing the loop setting does not trigger the button's handler.
        ui_->ButtonHand->setChecked(core_->Model()->Params().playLoop);
    }
    if (windows_.additional != nullptr) {
        windows_.additional->ApplySwitches();
    }
}

bool TForm1::RememberEntryTexts() {
    // Fills entryTexts_ at indices 1 to 6; index 0 is not written. It returns false at the first
    // missing box.
    for (int position = 1; position <= 6; ++position) {
        const QLineEdit* box = Box(position);
        if (box == nullptr) {
            return false;
        }
        entryTexts_[static_cast<size_t>(position)] = box->text().toStdString();
    }
    return true;
}

void TForm1::InstallHooks() {
    // The flag keeps the filter from being installed twice; repeated calls do nothing.
    if (!hooksInstalled_) {
        qApp->installEventFilter(this);
        hooksInstalled_ = true;
    }
}

void TForm1::RemoveHooks() {
    if (hooksInstalled_) {
        qApp->removeEventFilter(this);
        hooksInstalled_ = false;
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Each event group goes to its hook, if one is set. A hook that returns true swallows the
    // event for the whole application.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (mouseHook && mouseHook(watched, event)) {
            return true;
        }
        break;
    case QEvent::Wheel:
        if (wheelHook && wheelHook(watched, event)) {
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (keyHook && keyHook(watched, event)) {
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::PrepareControls() {
    // The step images and the power indicator: silver is transparent.
    const QPixmap up = WithTransparentColour(QPixmap(pictures::kUp), kSilver);
    const QPixmap down = WithTransparentColour(QPixmap(pictures::kDown), kSilver);
    for (QLabel* image :
         {ui_->Num1Up, ui_->Num2Up, ui_->Num3Up, ui_->Num4Up, ui_->Num5Up, ui_->NumPowerUp}) {
        image->setPixmap(up);
    }
    for (QLabel* image : {ui_->Num1Down, ui_->Num2Down, ui_->Num3Down, ui_->Num4Down, ui_->Num5Down,
                          ui_->NumPowerDown}) {
        image->setPixmap(down);
    }
    // Applied only when the designer gave the power indicator a picture.
    if (!ui_->PowerPlug->pixmap().isNull()) {
        ui_->PowerPlug->setPixmap(WithTransparentColour(ui_->PowerPlug->pixmap(), kSilver));
    }
    ui_->ButtonHand->setIcon(QIcon(QPixmap(pictures::kSinglePlay)));
    // A SignalListDelegate is installed once; later calls keep the existing one.
    if (ui_->SignalButton->itemDelegate() == nullptr ||
        dynamic_cast<SignalListDelegate*>(ui_->SignalButton->itemDelegate()) == nullptr) {
        ui_->SignalButton->setItemDelegate(new SignalListDelegate(ui_->SignalButton));
    }
    const QPixmap start(pictures::kStart);
    // Returns false when the start picture cannot be loaded. The images set above stay in place.
    if (start.isNull()) {
        return false;
    }
    ui_->StartButton->setIcon(QIcon(start));
    return true;
}

void TForm1::RefreshBoardLists() {
    if (windows_.options != nullptr) {
        windows_.options->FillBoardSettings();
    }
}

void TForm1::ShowWindow() {
    show();
}

void TForm1::HideProgressBar() {
    ui_->ProgressBar1->hide();
}

void TForm1::StopTimers() {
    // All eight timers are stopped, whether running or not.
    for (QTimer* timer : {&entryRepeatTimer, &restartTimer, &singlePlayTimer, &boardPollTimer,
                          &tunerTimer, &progressTimer, &tunerPauseTimer, &planTimer}) {
        timer->stop();
    }
}

void TForm1::EndApplication() {
    // The exit code is 1, while an accepted close exits with 0.
    terminated_ = true;
    // Ends a running event loop; before the loop the program entry sees the flag.
    QCoreApplication::exit(1);
}

// --- AuxiliaryHost ---

bool TForm1::OutputRunning() const {
    return core_->Output().Running();
}

void TForm1::ParametersChanged() {
    // Without a generation control, no plan is scheduled; ScheduleRestart and
    // ContinueStartAfterLoad follow the same rule.
    if (generation_ != nullptr) {
        generation_->Planner().SchedulePlan();
    }
}

void TForm1::ScheduleRestart() {
    if (generation_ != nullptr) {
        generation_->ScheduleRestart();
    }
}

void TForm1::ReloadDriver() {
    core_->ReloadDriver(core_->Settings().deviceName);
}

void TForm1::ApplyLanguage() {
    // The language is loaded first. The main window's texts, the model's labels and the limits are
    // then redrawn, followed by every window that exists.
    core_->LoadLanguage();
    SetTexts();
    // Values, units and the bar's limit captions in the new language at once.
    if (ParameterModel* model = core_->Model()) {
        model->ShowLabelsAgain();
    }
    ShowEntryLimitsAgain();
    if (windows_.keyboard != nullptr) {
        windows_.keyboard->SetTexts();
    }
    if (windows_.options != nullptr) {
        windows_.options->SetTexts();
    }
    if (windows_.additional != nullptr) {
        windows_.additional->SetTexts();
        windows_.additional->Parameters().ShowValuesAgain();
    }
    if (windows_.saving != nullptr) {
        windows_.saving->SetTexts();
    }
    if (windows_.preview != nullptr) {
        windows_.preview->SetTexts();
    }
    if (windows_.fileSettings != nullptr) {
        windows_.fileSettings->SetTexts();
    }
    if (windows_.sweepBurst != nullptr) {
        windows_.sweepBurst->SetTexts();
    }
    if (windows_.shape != nullptr) {
        windows_.shape->SetTexts();
    }
}

// --- FileLoadHost ---

void TForm1::SetFlashWriteEnabled(bool enabled) {
    ui_->N16->setEnabled(enabled);
}

bool TForm1::ViewerAvailable() const {
    return core_->ViewingAvailable();
}

void TForm1::SetPreviewRange(const LupexViewRange& range) {
    if (windows_.preview != nullptr) {
        windows_.preview->SetViewRange(range);
    }
}

bool TForm1::PreviewVisible() const {
    return windows_.preview != nullptr && windows_.preview->isVisible();
}

void TForm1::ShowPreview() {
    // Without a screen no window is shown: an offscreen preview would only be
    // painted (its codes drawn at every change) for nobody.
    if (windows_.preview != nullptr && !core_->Headless()) {
        windows_.preview->show();
    }
}

void TForm1::ContinueStartAfterLoad() {
    if (generation_ != nullptr) {
        generation_->FileLoadAccepted();
    }
}

// --- Handlers ---

void TForm1::StartButtonClick() {
    core_->StartStop();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // After termination the close is always accepted. Otherwise the core decides, and a refused
    // close leaves the window open.
    if (terminated_ || core_->CloseQuery()) {
        event->accept();
        QCoreApplication::exit(0);
    } else {
        event->ignore();
    }
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Automatic hints: the status part of the hint goes to the first panel.
        statusPanels_[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}
