/*
 * Binds generation control to the main window's widgets and timers. The constructor builds a board
 * link over the core's board and its tuner query. It then builds a GenerationControl, its output
 * face and FlashMemory from contexts that name this panel as both view and timer host. After that
 * it connects the six panel timers, ButtonHand and the flash menu, takes over the model's restart
 * hook, and attaches control to the main window and then to the core. Timer expiries and queued
 * wakes both end in TimerFired, which maps each id to one control call. The destructor undoes this
 * in reverse: connections and timers, then Shutdown, then the attachments and the restart hook.
 */
#include "app/windows/generation_panel.h"

#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Gen.h"
#include "app/windows/hook_wiring.h"
#include "app/windows/window_pictures.h"
#include "ui_Gen.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {

// Gathers the core's model, settings, signal, dialogs, report, texts and planner with the given
// link, view, timers and the main window's file data. The model pointer is dereferenced, so the
// model must already exist when this runs.
GenerationContext ContextOf(TForm1& main, const BoardLink& link, GenerationView& view,
                            GenerationTimers& timers) {
    board::GeneratorCore& core = main.Core();
    return GenerationContext{*core.Model(),  core.Settings(), link,          core.Signal(),
                             core.Dialogs(), core.Report(),   core.Texts(),  view,
                             timers,         main.FileData(), core.Planner()};
}

// Every timer of the main window that generation control uses.
constexpr int kPanelTimers[] = {timer_id::Restart,  timer_id::SinglePlayWatch, timer_id::Tuner,
                                timer_id::Progress, timer_id::TunerPause,      timer_id::Plan};

} // namespace

// The initialisers depend on the declaration order in the class. link_ comes before generation_
// and flash_, whose contexts refer to it, and generation_ comes before output_ and flash_, which
// take it.
GenerationPanel::GenerationPanel(TForm1& main)
    : main_(main),
      link_(main.Core().Board(), [&core = main.Core()] { return core.TunerPresent(); }),
      generation_(ContextOf(main, link_, *this, *this)), output_(generation_),
      flash_(generation_, ContextOf(main, link_, *this, *this)) {
    board::GeneratorCore& core = main_.Core();
    Ui::TForm1& form = main_.Form();

    // Each timer fires into generation control on the main thread.
    for (const int id : kPanelTimers) {
        // Each connection is kept so the destructor can cut it explicitly before the timers are
        // stopped and control shuts down.
        connections_.push_back(
            connect(TimerOf(id), &QTimer::timeout, this, [this, id] { TimerFired(id); }));
    }
    connections_.push_back(
        connect(form.ButtonHand, &QToolButton::clicked, this, [this] { ButtonHandClick(); }));
    connections_.push_back(
        connect(form.N15, &QMenu::aboutToShow, this, [this] { flash_.MenuOpened(); }));
    connections_.push_back(
        connect(form.N16, &QAction::triggered, this, [this] { flash_.Write(); }));
    connections_.push_back(
        connect(form.N17, &QAction::triggered, this, [this] { flash_.Erase(); }));

    // The replaced hook is kept so the destructor can put it back on the model.
    previousRestart_ = hook_wiring::WireGeneration(*core.Model(), generation_);
    main_.AttachGeneration(&generation_);
    // Last: gives generation control its sample buffer (a failure ends the program).
    core.AttachOutput(&output_);
}

// Order matters: once connections are cut and timers stopped, nothing from the event loop reaches
// generation_ while it shuts down and is detached.
GenerationPanel::~GenerationPanel() {
    for (const QMetaObject::Connection& connection : connections_) {
        disconnect(connection);
    }
    for (const int id : kPanelTimers) {
        TimerOf(id)->stop();
    }
    // The transfer ends and the signal object is forgotten while the signal library
    // and the driver are still loaded.
    generation_.Shutdown();
    board::GeneratorCore& core = main_.Core();
    core.AttachOutput(nullptr);
    main_.AttachGeneration(nullptr);
    // The hook is put back only while the core still has a model; otherwise the saved hook is
    // simply dropped.
    if (ParameterModel* model = core.Model()) {
        hook_wiring::UnwireGeneration(*model, previousRestart_);
    }
}

// Unknown ids give null, which SetTimer and KillTimer ignore and IsTimerSet reports as false. For
// example, timer_id::Preview has no timer here, so SetTimer(timer_id::Preview, …) does nothing,
// yet Wake(timer_id::Preview) still reaches CollectPreview.
QTimer* GenerationPanel::TimerOf(int id) const {
    switch (id) {
    case timer_id::Restart:
        return &main_.restartTimer;
    case timer_id::SinglePlayWatch:
        return &main_.singlePlayTimer;
    case timer_id::Tuner:
        return &main_.tunerTimer;
    case timer_id::Progress:
        return &main_.progressTimer;
    case timer_id::TunerPause:
        return &main_.tunerPauseTimer;
    case timer_id::Plan:
        return &main_.planTimer;
    default:
        return nullptr;
    }
}

// Preview is reached only through Wake, since no timer of the panel carries that id; the Tuner
// timer's expiry falls to the default case.
void GenerationPanel::TimerFired(int id) {
    switch (id) {
    case timer_id::Restart:
        generation_.Restart();
        break;
    case timer_id::SinglePlayWatch:
        generation_.WatchSinglePlay();
        break;
    case timer_id::Progress:
        generation_.FollowTransfer();
        break;
    case timer_id::TunerPause:
        generation_.TunerPauseEnded();
        break;
    case timer_id::Plan:
        generation_.Planner().Replan();
        break;
    case timer_id::Preview:
        generation_.Planner().CollectPreview();
        break;
    default:
        break; // the tuner timer has no action of its own
    }
}

// --- GenerationView ---

void GenerationPanel::SetStartButton(StartFace face, const std::string& caption) {
    QPushButton* button = main_.Form().StartButton;
    // An image that fails to load leaves the current icon, and an empty caption leaves the current
    // text, so a call can change the face alone.
    const QPixmap glyph(face == StartFace::Stop ? pictures::kStop : pictures::kStart);
    if (!glyph.isNull()) {
        button->setIcon(QIcon(glyph));
    }
    if (!caption.empty()) {
        button->setText(QString::fromStdString(caption));
    }
}

bool GenerationPanel::StartButtonEnabled() const {
    return main_.Form().StartButton->isEnabled();
}

void GenerationPanel::RefreshBoardState() {
    main_.Core().Board().UpdateDisplay();
}

// Write enabling goes through the main window, while erase enabling sets the N17 action directly.
void GenerationPanel::SetFlashWriteEnabled(bool enabled) {
    main_.SetFlashWriteEnabled(enabled);
}

void GenerationPanel::SetFlashEraseEnabled(bool enabled) {
    main_.Form().N17->setEnabled(enabled);
}

void GenerationPanel::ShowProgress(bool visible) {
    main_.Form().ProgressBar1->setVisible(visible);
}

// The bar always starts at 0; for example, maximum 500 and position 250 show half.
void GenerationPanel::SetProgressRange(int32_t maximum) {
    main_.Form().ProgressBar1->setRange(0, maximum);
}

void GenerationPanel::SetProgressPosition(int32_t position) {
    main_.Form().ProgressBar1->setValue(position);
}

// When the additional window does not exist, the offset is not shown anywhere.
void GenerationPanel::SetRealisedOffset(double volts, const std::string& deviation) {
    if (TForm4* additional = main_.Windows().additional) {
        additional->ShowRealisedOffset(volts, deviation);
    }
}

// The main window is updated first; the optional listener then gets the same plan.
void GenerationPanel::ShowSweepBurstPlan(const SweepBurstPlan& plan) {
    main_.ShowSweepBurst(plan);
    if (sweepBurstListener_) {
        sweepBurstListener_(plan);
    }
}

FileLoadResult GenerationPanel::RunFileLoad() {
    return main_.RunFileLoad();
}

// --- GenerationTimers ---

void GenerationPanel::SetTimer(int id, int periodMs) {
    // QTimer::start on a running timer restarts it with the new period, so calling again resets
    // the countdown.
    if (QTimer* timer = TimerOf(id)) {
        timer->start(periodMs);
    }
}

void GenerationPanel::KillTimer(int id) {
    if (QTimer* timer = TimerOf(id)) {
        timer->stop();
    }
}

bool GenerationPanel::IsTimerSet(int id) const {
    const QTimer* timer = TimerOf(id);
    return timer != nullptr && timer->isActive();
}

// Runs the id's action on a later pass of the event loop without starting a timer, which also
// works for ids that have no timer.
void GenerationPanel::Wake(int id) {
    // Queued to the panel's (the main) thread; dropped if the panel is gone by then.
    QMetaObject::invokeMethod(
        this, [this, id] { TimerFired(id); }, Qt::QueuedConnection);
}

// --- Handlers ---

void GenerationPanel::ButtonHandClick() {
    // The button's checked state is taken from the model's playLoop after the toggle, not from the
    // click, and its signals are blocked meanwhile so setting it triggers no other connection.
    generation_.ToggleSinglePlay();
    QToolButton* button = main_.Form().ButtonHand;
    const QSignalBlocker blocker(button);
    button->setChecked(main_.Core().Model()->Params().playLoop);
}
