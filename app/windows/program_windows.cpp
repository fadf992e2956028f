/*
 * Owns the main window and every auxiliary window, and keeps the main window's AuxiliaryWindows
 * table in step with what exists. The constructor builds TForm1, then the generation panel, then
 * each window in turn, passing the grown table to SetWindows after each one. It stops early when
 * the main window asks for the program to end. EnableRemote adds remote control on top. The
 * destructor takes everything down in reverse, removing each window from the table before freeing
 * it.
 */
#include "app/windows/program_windows.h"

#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Gen.h"
#include "app/windows/Keywindow.h"
#include "app/windows/Optionswindow.h"
#include "app/windows/Preview.h"
#include "app/windows/Savewindow.h"
#include "app/windows/generation_panel.h"
#include "app/windows/remote_control.h"
#include "app/windows/shape_window.h"
#include "app/windows/sweep_burst_window.h"
#include "ui_Gen.h"

#include <QAction>
#include <QMenu>

ProgramWindows::ProgramWindows(board::StartupOptions options)
    : main_(std::make_unique<TForm1>(std::move(options))) {
    // Returning here leaves every other member null. The destructor copes: sweepBurst_ stays null,
    // and resetting null pointers does nothing.
    if (main_->TerminationRequested()) {
        return;
    }
    generation_ = std::make_unique<GenerationPanel>(*main_);
    if (main_->TerminationRequested()) {
        return; // no sample buffer: the program ends
    }
    AuxiliaryWindows windows;
    keyboard_ = std::make_unique<TForm2>(*main_);
    windows.keyboard = keyboard_.get();
    main_->SetWindows(windows);
    options_ = std::make_unique<TForm3>(*main_);
    windows.options = options_.get();
    main_->SetWindows(windows);
    additional_ = std::make_unique<TForm4>(*main_);
    windows.additional = additional_.get();
    main_->SetWindows(windows);
    saving_ = std::make_unique<TForm5>(*main_);
    windows.saving = saving_.get();
    main_->SetWindows(windows);
    preview_ = std::make_unique<TForm6>(*main_);
    windows.preview = preview_.get();
    main_->SetWindows(windows);
    fileSettings_ = std::make_unique<TForm7>(*main_);
    windows.fileSettings = fileSettings_.get();
    main_->SetWindows(windows);
    sweepBurst_ = std::make_unique<SweepBurstWindow>(*main_);
    windows.sweepBurst = sweepBurst_.get();
    main_->SetWindows(windows);
    shape_ = std::make_unique<ShapeWindow>(*main_);
    windows.shape = shape_.get();
    main_->SetWindows(windows);
    // Every plan (as the operator types, and each Start) shows its realised values.
    generation_->SetSweepBurstListener(
        [window = sweepBurst_.get(), shape = shape_.get()](const SweepBurstPlan& plan) {
            window->Entry().ShowPlan(plan);
            shape->Entry().ShowAgain();
        });
    // The two View menu items carry the windows' titles and follow later title changes through
    // windowTitleChanged.
    sweepBurstItem_ = main_->Form().N2->addAction(sweepBurst_->windowTitle());
    sweepBurstItem_->setObjectName(QStringLiteral("SweepBurstItem"));
    QObject::connect(sweepBurstItem_, &QAction::triggered, sweepBurst_.get(),
                     [window = sweepBurst_.get()] { window->ToggleVisible(); });
    QObject::connect(sweepBurst_.get(), &QWidget::windowTitleChanged, sweepBurstItem_,
                     &QAction::setText);
    shapeItem_ = main_->Form().N2->addAction(shape_->windowTitle());
    shapeItem_->setObjectName(QStringLiteral("ShapeItem"));
    QObject::connect(shapeItem_, &QAction::triggered, shape_.get(),
                     [window = shape_.get()] { window->ToggleVisible(); });
    QObject::connect(shape_.get(), &QWidget::windowTitleChanged, shapeItem_, &QAction::setText);
}

// Created once, and only after a full construction with the generation panel and file settings
// window. Later calls return the same object, and a stopped construction returns null.
RemoteControl* ProgramWindows::EnableRemote(RoutedDialogs& dialogs) {
    if (remote_ == nullptr && generation_ != nullptr && fileSettings_ != nullptr) {
        remote_ = std::make_unique<RemoteControl>(*this, dialogs);
        main_->SetRemote(remote_.get());
    }
    return remote_.get();
}

ProgramWindows::~ProgramWindows() {
    // Remote control first: no client may reach a window that is going.
    if (remote_ != nullptr) {
        main_->SetRemote(nullptr);
        remote_.reset();
    }
    // Each window is forgotten by the main window before it goes.
    AuxiliaryWindows windows = main_->Windows();
    if (sweepBurst_ != nullptr) {
        generation_->SetSweepBurstListener({});
        windows.sweepBurst = nullptr;
        windows.shape = nullptr;
        main_->SetWindows(windows);
        // Deleting the actions also takes them out of the View menu before their windows go.
        delete sweepBurstItem_;
        delete shapeItem_;
        shape_.reset();
        sweepBurst_.reset();
    }
    windows.fileSettings = nullptr;
    main_->SetWindows(windows);
    fileSettings_.reset();
    windows.preview = nullptr;
    main_->SetWindows(windows);
    preview_.reset();
    windows.saving = nullptr;
    main_->SetWindows(windows);
    saving_.reset();
    windows.additional = nullptr;
    main_->SetWindows(windows);
    additional_.reset();
    windows.options = nullptr;
    main_->SetWindows(windows);
    options_.reset();
    windows.keyboard = nullptr;
    main_->SetWindows(windows);
    keyboard_.reset();
    // The generation panel and then the main window go last, since every window was built with
    // *main_.
    generation_.reset();
    main_.reset();
}

bool ProgramWindows::TerminationRequested() const {
    return main_->TerminationRequested();
}
