// TForm1: the signal type's layout and the parameter choices.

#include "app/board/device_kind.h"
#include "app/board/generation_control.h"
#include "app/params/signal_types.h"
#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Gen.h"
#include "app/windows/Preview.h"
#include "app/windows/Savewindow.h"
#include "ui_Extendedparamwindow.h"
#include "ui_Gen.h"

#include <QSignalBlocker>

#include <tuple>

namespace {

// Bevel height of the synthesis layout, pixels.
constexpr int kBevelHeight = 67;
// Width in pixels that ShowTypeLayout gives the frequency choice for every type other than File;
// the File layout leaves its width as it is.
constexpr int kFrequencyChoiceWidth = 91;
// Caption of View / Saving in the synthesis layout.
constexpr int kSavingCaption = 187;

} // namespace

// Shows the controls that fit `type`. Each main choice is enabled as KindEnabled says. The period
// and duration choices are visible only outside the File type, and the block choices only inside
// it. Each value label is shown only for a kind the type offers. For File both bevels stretch to
// the controls below them; otherwise both take kBevelHeight. Visibility and enabling are set
// apart, which is why NextParameter tests both.
void TForm1::ShowTypeLayout(int type) {
    const bool file = type == signal_type::File;
    // A kind the type does not offer hides its value label and its result, so no value of an
    // earlier type stays on screen.
    const auto show = [type](QWidget* widget, ParameterKind kind) {
        widget->setVisible(KindEnabled(type, kind));
    };
    // Choices the type offers are enabled; the values of the others are hidden.
    ui_->IsAmpChoose->setEnabled(KindEnabled(type, kind::Amplitude));
    ui_->IsFreqChoose->setEnabled(KindEnabled(type, kind::Frequency));
    ui_->IsPerChoose->setEnabled(KindEnabled(type, kind::Period));
    ui_->IsDurChoose->setEnabled(KindEnabled(type, kind::Duration));
    ui_->IsPerChoose->setVisible(!file);
    ui_->IsDurChoose->setVisible(!file);
    ui_->BlockStart->setVisible(file);
    ui_->BlockSize->setVisible(file);
    // Each tuple is a value label, its result label and the kind whose KindEnabled answer decides
    // whether both show.
    for (auto [label, rez, k] : {std::tuple{ui_->AmpMain, ui_->AmpRez, kind::Amplitude},
                                 std::tuple{ui_->FreqMain, ui_->FreqRez, kind::Frequency},
                                 std::tuple{ui_->PerMain, ui_->PerRez, kind::Period},
                                 std::tuple{ui_->DurMain, ui_->DurRez, kind::Duration}}) {
        show(label, k);
        show(rez, k);
    }
    ui_->StartBlockMain->setVisible(file);
    ui_->SizeBlockMain->setVisible(file);
    const QRect bevel2 = ui_->Bevel2->geometry();
    const QRect bevel1 = ui_->Bevel1->geometry();
    // For File, Bevel2 reaches down to the top of IsAdditionalChoose and Bevel1 ends 2 pixels
    // above PerRez. Example: Bevel1 at y=40 and PerRez at y=120 give a height of 120-40-2 = 78.
    const int height2 = file ? ui_->IsAdditionalChoose->y() - bevel2.y() : kBevelHeight;
    const int height1 = file ? ui_->PerRez->y() - bevel1.y() - 2 : kBevelHeight;
    ui_->Bevel2->setGeometry(bevel2.x(), bevel2.y(), bevel2.width(), height2);
    ui_->Bevel1->setGeometry(bevel1.x(), bevel1.y(), bevel1.width(), height1);
    // Only the synthesis layout restores the frequency choice's width; the File layout keeps
    // whatever width it had.
    if (!file) {
        ui_->IsFreqChoose->resize(kFrequencyChoiceWidth, ui_->IsFreqChoose->height());
    }
}

// Brings the whole form to `type`. An unknown index falls back to Constant. The steps run in this
// order: sync the combo box, update the menus and windows, apply the layout, uncheck every choice,
// rename the choices, pick the amplitude again, stop a File output that has no file, then replan
// and refresh the preview. It is called from SignalButtonChange, RunFileLoad and TakeData.
void TForm1::SelectSignalType(int type) {
    if (!IsSignalType(type)) {
        type = signal_type::Constant;
    }
    ParameterModel* model = core_->Model();
    const bool file = type == signal_type::File;
    const bool usb = core_->Board().Kind() == DeviceKind::Usb;
    {
        // The blocker keeps currentIndexChanged from reaching SignalButtonChange, which would call
        // this method again.
        const QSignalBlocker blocker(ui_->SignalButton);
        ui_->SignalButton->setCurrentIndex(type);
    }
    const bool savable = SavableType(type);
    // A type that cannot be saved closes an open saving window, so nothing can be saved from it.
    if (!savable && windows_.saving != nullptr) {
        windows_.saving->hide();
    }
    if (file) {
        // View / Saving is off for File. Through the QAction::changed connection in AddMenuItems,
        // the Save signal item follows it.
        ui_->N4->setEnabled(false);
        const bool viewer = core_->ViewingAvailable();
        ui_->N18->setEnabled(viewer);
        // The preview opens by itself only when viewing is available, a file is already loaded,
        // the autoView setting is on and the preview is not showing yet.
        if (viewer && model != nullptr && model->Params().fileLoaded &&
            core_->Settings().autoView && !PreviewVisible()) {
            ShowPreview();
        }
    } else {
        // The preview shows every type: an open one stays and shows the new type.
        ui_->N4->setEnabled(savable);
        ui_->N18->setEnabled(core_->ViewingAvailable());
    }
    // This menu is enabled only for a USB board.
    ui_->N15->menuAction()->setEnabled(usb);
    if (windows_.additional != nullptr) {
        windows_.additional->ShowPolarityControlsFor(type);
    }
    ShowTypeLayout(type);

    // No choice is checked until the amplitude is chosen again.
    for (QRadioButton* choice :
         {ui_->IsAmpChoose, ui_->IsFreqChoose, ui_->IsPerChoose, ui_->IsDurChoose, ui_->BlockStart,
          ui_->BlockSize, ui_->IsAdditionalChoose}) {
        const QSignalBlocker blocker(choice);
        // Qt will not uncheck the checked button of an auto-exclusive group, so exclusivity is
        // switched off for the uncheck and back on afterwards. The blocker keeps toggled handlers
        // quiet.
        choice->setAutoExclusive(false);
        choice->setChecked(false);
        choice->setAutoExclusive(true);
    }
    if (file) {
        SetTexts(); // the amplitude and frequency choices are renamed
        if (model != nullptr) {
            model->SetSampleClock(-1);
        }
    } else {
        // Back from the file type the choices take their names again; View /
        // Saving is named as the synthesis layout names it.
        SetChoiceTexts();
        // The caption replaces N4's text only when Text returns one; an empty text leaves the
        // current caption.
        if (const std::string saving = Text(kSavingCaption); !saving.empty()) {
            ui_->N4->setText(QString::fromStdString(saving));
        }
        if (model != nullptr) {
            model->SetFrequency(-1);
        }
    }
    // This checks the amplitude choice again after the loop above unchecked every choice. Without
    // an entry, no choice stays checked.
    if (core_->Entry() != nullptr) {
        ChooseParameter(kind::Amplitude);
    }
    // The file type cannot play without a file: a running output stops.
    if (file && model != nullptr && !model->Params().fileLoaded && core_->Output().Running()) {
        // This is reached only while output is running.
        core_->StartStop();
    }
    // The realised values and the preview of the new type.
    if (generation_ != nullptr) {
        generation_->Planner().SchedulePlan();
    }
    if (windows_.preview != nullptr) {
        windows_.preview->PreviewChanged();
    }
}

// The combo box handler. An index of -1, which the combo box sends when it has no current item,
// and a missing model are ignored. The model takes the type before the form is laid out for it.
void TForm1::SignalButtonChange(int index) {
    ParameterModel* model = core_->Model();
    if (model == nullptr || index < 0) {
        return;
    }
    model->Params().recomputeNeeded = true;
    model->ShowText(ParameterLabel::FreqRez, "0");
    model->SelectType(index);
    SelectSignalType(index);
}

// Checks the radio button for `kind` and passes the kind to the entry. The shared choosing_ flag
// makes a nested call from the entry, back into this method or SelectParameter, return at once.
// Any kind not named in the switch checks IsAdditionalChoose.
void TForm1::ChooseParameter(ParameterKind kind) {
    if (choosing_) {
        return;
    }
    choosing_ = true;
    QRadioButton* choice = nullptr;
    switch (kind) {
    case kind::Amplitude:
        choice = ui_->IsAmpChoose;
        break;
    case kind::Frequency:
        choice = ui_->IsFreqChoose;
        break;
    case kind::Period:
        choice = ui_->IsPerChoose;
        break;
    case kind::Duration:
        choice = ui_->IsDurChoose;
        break;
    case kind::BlockStart:
        choice = ui_->BlockStart;
        break;
    case kind::BlockSize:
        choice = ui_->BlockSize;
        break;
    default:
        choice = ui_->IsAdditionalChoose;
        break;
    }
    {
        // The blocker keeps setChecked from running the button's handlers; only the user's clicked
        // signal reaches ChooseKindClick.
        const QSignalBlocker blocker(choice);
        choice->setChecked(true);
    }
    // A kind numbered up to BlockSize disables the extended window's list. IsAdditionalChooseClick
    // enables it again.
    if (kind <= kind::BlockSize && windows_.additional != nullptr) {
        windows_.additional->Form().ParamList->setEnabled(false);
    }
    if (EntryController* entry = core_->Entry()) {
        entry->ChooseKind(kind);
    }
    choosing_ = false;
}

void TForm1::ChooseKindClick(ParameterKind kind) {
    ChooseParameter(kind);
}

// The additional choice was clicked. Without an extended window, Offset is chosen directly.
// Otherwise the window opens only while openOnAdditional_ is set, which ReselectParameter clears.
// A visible window comes to the front. Row 0 is then selected through the window's Parameters.
void TForm1::IsAdditionalChooseClick() {
    ui_->Bar->show();
    {
        const QSignalBlocker blocker(ui_->IsAdditionalChoose);
        ui_->IsAdditionalChoose->setChecked(true);
    }
    TForm4* extended = windows_.additional;
    if (extended == nullptr) {
        SelectParameter(kind::Offset);
        return;
    }
    if (openOnAdditional_ && !extended->isVisible()) {
        extended->show();
    }
    if (extended->isVisible()) {
        extended->raise();
        extended->activateWindow();
    }
    QListWidget* list = extended->Form().ParamList;
    list->setEnabled(true);
    {
        // Blocked so that setCurrentRow does not run the list's own selection handler;
        // SetSelectedRow and SelectParameter below make that selection once.
        const QSignalBlocker blocker(list);
        list->setCurrentRow(0);
    }
    extended->Parameters().SetSelectedRow(0);
    extended->Parameters().SelectParameter();
}

// Checks IsAdditionalChoose and passes an additional kind to the entry. It shares the choosing_
// guard with ChooseParameter, so neither can re-enter the other.
void TForm1::SelectParameter(ParameterKind kind) {
    if (choosing_) {
        return;
    }
    choosing_ = true;
    {
        const QSignalBlocker blocker(ui_->IsAdditionalChoose);
        ui_->IsAdditionalChoose->setChecked(true);
    }
    if (EntryController* entry = core_->Entry()) {
        entry->ChooseAdditional(kind);
    }
    choosing_ = false;
}

void TForm1::ReselectParameter() {
    // From now on a click on the additional choice no longer opens the extended window.
    openOnAdditional_ = false;
    ShowEntryLimitsAgain();
}

// Chooses the entry's current kind again so its limits and value show anew. Kinds from Offset up
// go through SelectParameter. Kinds from 0 below Offset go through ChooseParameter. A negative
// kind, meaning none is chosen, does nothing.
void TForm1::ShowEntryLimitsAgain() {
    if (EntryController* entry = core_->Entry()) {
        const ParameterKind current = entry->Kind();
        if (current >= kind::Offset) {
            SelectParameter(current);
        } else if (current >= 0) {
            ChooseParameter(current);
        }
    }
}

void TForm1::NextParameter() {
    EntryController* entry = core_->Entry();
    if (entry == nullptr) {
        return;
    }
    entry->SetFocusPosition(1);
    SetFocus(1);
    struct Choice {
        QRadioButton* button;
        ParameterKind kind;
    };
    const Choice order[5] = {{ui_->IsAmpChoose, kind::Amplitude},
                             {ui_->IsFreqChoose, kind::Frequency},
                             {ui_->IsPerChoose, kind::Period},
                             {ui_->IsDurChoose, kind::Duration},
                             {ui_->IsAdditionalChoose, kind::Offset}};
    const auto offered = [](const Choice& choice) {
        return choice.button->isEnabled() && !choice.button->isHidden();
    };
    // After one of the four main kinds the search goes on cyclically through the
    // other four choices; after a block or additional kind it starts again at the
    // amplitude and offers only the four main kinds.
    const ParameterKind current = entry->Kind();
    // `first` is an index into `order`, and the loop visits four of its five slots. Example: first
    // = 2 visits 2, 3, 4, 0 and never the slot just left. First = 0 visits 0 to 3 and never the
    // additional slot 4.
    const int first = current >= kind::Amplitude && current <= kind::Duration ? current + 1 : 0;
    for (int i = 0; i < 4; ++i) {
        const Choice& choice = order[(first + i) % 5];
        // A choice that is disabled or hidden is skipped. If none of the four is offered, the kind
        // stays as it was.
        if (!offered(choice)) {
            continue;
        }
        if (choice.kind == kind::Offset) {
            IsAdditionalChooseClick();
        } else {
            ChooseParameter(choice.kind);
        }
        return;
    }
}

// The additional key. It always moves the keys to box 1. When the additional choice is checked, it
// opens the extended window if needed and steps to its next parameter. When the window is visible
// but the choice is not checked, it acts as a click on the choice. Otherwise it changes nothing
// more.
void TForm1::AdditionalKey() {
    if (EntryController* entry = core_->Entry()) {
        entry->SetFocusPosition(1);
        SetFocus(1);
    }
    TForm4* extended = windows_.additional;
    if (extended == nullptr) {
        return;
    }
    if (ui_->IsAdditionalChoose->isChecked()) {
        if (!extended->isVisible()) {
            extended->show();
        }
        extended->Parameters().SelectNextParameter();
        const QSignalBlocker blocker(extended->Form().ParamList);
        // The list's row follows the selection that SelectNextParameter made. The blocker keeps
        // the list from selecting a second time.
        extended->Form().ParamList->setCurrentRow(extended->Parameters().SelectedRow());
    } else if (extended->isVisible()) {
        IsAdditionalChooseClick();
    }
}
