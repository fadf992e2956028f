/*
 * Runs the saved-signals tool window. The constructor builds the form, restores the position, sets
 * the texts, wires the buttons, the list and the name field to the handlers, and opens the store
 * last. Each handler passes the selected row to params::SavedSignals and swallows any exception it
 * throws. The store gets this window twice: as its view, to fill the labels and the list, and as
 * its host, to read and write the main window's parameter model. The destructor closes the store
 * and writes the window's position back to the settings.
 */
#include "app/windows/Savewindow.h"
#include "app/windows/window_placement.h"

#include "app/params/program_files.h"
#include "app/params/signal_types.h"
#include "app/windows/Gen.h"
#include "app/windows/hint_text.h"
#include "app/windows/sweep_burst_window.h"
#include "ui_Savewindow.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

// Text number of the window's caption.
constexpr int kCaption = 78;

} // namespace

TForm5::TForm5(TForm1& main)
    : QWidget(nullptr, Qt::Tool), main_(main), ui_(std::make_unique<Ui::TForm5>()) {
    // The generated form must exist before any ui_ control is touched below.
    ui_->setupUi(this);
    // Creation: the saved position, the texts, the store, the details, the list.
    const params::WindowPosition at = main_.Core().Settings().save;
    move(at.x, at.y);
    // (0, 0) is the settings' "no position".
    PlaceOnFirstShow(*this, main_, at.x != 0 || at.y != 0);
    SetTexts();

    connect(ui_->SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(ui_->ApplyButton, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(ui_->DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    // The selection, not the current row: a mouse click makes the row current
    // before it selects it, so "current row changed" would read no selection.
    connect(ui_->SaveList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!refilling_) {
            SaveListClick();
        }
    });
    connect(ui_->SaveList, &QListWidget::itemDoubleClicked, this, [this] { SaveListDblClick(); });
    // The filter routes Enter in SaveName to SaveNameEnter (see eventFilter).
    ui_->SaveName->installEventFilter(this);

    // The window is passed as both SavedSignalsView and SavedSignalsHost, together with the core's
    // text table.
    signals_ = std::make_unique<params::SavedSignals>(*this, *this, main_.Core().Texts());
    signals_->SetEnglish(main_.Core().Settings().english);
    signals_->Open(StorePath(main_.Core().SettingsPath()));
}

TForm5::~TForm5() {
    // A failed write at the end is silent: every change was written when made.
    signals_->Close();
    // The position is saved only here, when the window is destroyed.
    main_.Core().Settings().save = PositionToKeep(*this);
}

std::string TForm5::StorePath(const std::string& settingsPath) {
    const auto folder = params::FolderOfPath(settingsPath);
    // The path is empty when there is no settings path or it has no folder; otherwise the store's
    // file name is appended to that folder.
    if (settingsPath.empty() || !folder) {
        return {};
    }
    return *folder + std::string(params::kSignalStoreFileName);
}

void TForm5::SetTexts() {
    const auto text = [this](int id) { return QString::fromStdString(main_.Core().Text(id)); };
    // Each number is an id in the core's text table; an empty text leaves the control as it is.
    if (const QString caption = text(kCaption); !caption.isEmpty()) {
        setWindowTitle(caption);
    }
    // A missing text keeps the built-in caption.
    const auto set = [&](auto* control, int id) {
        if (const QString caption = text(id); !caption.isEmpty()) {
            control->setText(caption);
        }
    };
    set(ui_->SaveButton, 79);
    set(ui_->ApplyButton, 80);
    set(ui_->DeleteButton, 90);
    set(ui_->Label2, 81);
    set(ui_->Label1, 82);
    set(ui_->Label4, 83);
    set(ui_->Label5, 84);
    set(ui_->Label6, 85);
    set(ui_->Label11, 86);
    set(ui_->Label8, 87);
    set(ui_->Label9, 88);
    set(ui_->Label13, 89);
    // The hints for the list, the name field and the three buttons come from ids 143 to 147.
    const auto hint = [this](QWidget* widget, int id) { SetHint(widget, main_.Core().Text(id)); };
    hint(ui_->SaveList, 143);
    hint(ui_->SaveName, 144);
    hint(ui_->SaveButton, 145);
    hint(ui_->ApplyButton, 146);
    hint(ui_->DeleteButton, 147);
    // This is null during the constructor's call; later calls, such as a language switch, reach
    // the store.
    if (signals_) {
        signals_->SetEnglish(main_.Core().Settings().english);
    }
}

void TForm5::ToggleVisible() {
    setVisible(!isVisible());
}

int TForm5::SelectedEntry() const {
    const QList<QListWidgetItem*> selected = ui_->SaveList->selectedItems();
    // Gives -1 when nothing is selected; otherwise the row of the first selected item.
    return selected.isEmpty() ? -1 : ui_->SaveList->row(selected.front());
}

// --- Handlers: every one ends quietly on an error inside it ---

void TForm5::SaveButtonClick() {
    try {
        signals_->SaveAfter(SelectedEntry());
    } catch (...) {
    }
}

void TForm5::DeleteButtonClick() {
    try {
        signals_->Delete(SelectedEntry());
    } catch (...) {
    }
}

void TForm5::SaveListClick() {
    try {
        signals_->ShowRecord(SelectedEntry());
    } catch (...) {
    }
}

void TForm5::SaveListDblClick() {
    // A double click does the same as Apply, which acts on the store's own selection and is passed
    // no row.
    ApplyButtonClick();
}

void TForm5::ApplyButtonClick() {
    try {
        signals_->ApplySelected();
    } catch (...) {
    }
}

void TForm5::SaveNameEnter() {
    try {
        signals_->Rename(SelectedEntry(), ui_->SaveName->text().toStdString());
    } catch (...) {
    }
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in SaveName are looked at; returning true consumes Enter so the line edit
    // does not handle it too; every other event goes to the base filter.
    if (watched == ui_->SaveName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SaveNameEnter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- SavedSignalsView ---

QWidget* TForm5::Control(params::SavedSignalLabel label) const {
    using params::SavedSignalLabel;
    // Maps each label the store names to its form control; a value outside the switch gives null,
    // which SetLabel and EnableLabel then ignore.
    switch (label) {
    case SavedSignalLabel::Label3:
        return ui_->Label3;
    case SavedSignalLabel::AmpMain:
        return ui_->AmpMain;
    case SavedSignalLabel::FreqMain:
        return ui_->FreqMain;
    case SavedSignalLabel::PerMain:
        return ui_->PerMain;
    case SavedSignalLabel::DurMain:
        return ui_->DurMain;
    case SavedSignalLabel::Label7:
        return ui_->Label7;
    case SavedSignalLabel::Label10:
        return ui_->Label10;
    case SavedSignalLabel::Label12:
        return ui_->Label12;
    case SavedSignalLabel::Label14:
        return ui_->Label14;
    case SavedSignalLabel::Label13:
        return ui_->Label13;
    case SavedSignalLabel::SaveName:
        return ui_->SaveName;
    case SavedSignalLabel::SweepText:
        return ui_->SweepText;
    }
    return nullptr;
}

void TForm5::SetLabel(params::SavedSignalLabel label, const std::string& text) {
    QWidget* control = Control(label);
    // SaveName is a line edit and the others are labels; a widget of any other kind is left
    // unchanged.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(QString::fromStdString(text));
    } else if (auto* value = qobject_cast<QLabel*>(control)) {
        value->setText(QString::fromStdString(text));
    }
}

void TForm5::EnableLabel(params::SavedSignalLabel label, bool enabled) {
    if (QWidget* control = Control(label)) {
        control->setEnabled(enabled);
    }
}

void TForm5::SetList(const std::vector<std::string>& names) {
    // The blocker and the flag together keep clear, addItem and setCurrentRow from reaching
    // SaveListClick; with three names, row 0 becomes current and ShowRecord is not called.
    refilling_ = true;
    {
        const QSignalBlocker blocker(ui_->SaveList);
        ui_->SaveList->clear();
        for (const std::string& name : names) {
            ui_->SaveList->addItem(QString::fromStdString(name));
        }
        if (!names.empty()) {
            ui_->SaveList->setCurrentRow(0);
        }
    }
    refilling_ = false;
}

// --- SavedSignalsHost: the main window's values ---

double TForm5::AmplitudeLimit() {
    const ParameterModel* model = main_.Core().Model();
    // A missing model gives a limit of 0.
    return model != nullptr ? model->Limits().amplitudeMax : 0;
}

double TForm5::FrequencyLimit() {
    const ParameterModel* model = main_.Core().Model();
    return model != nullptr ? model->Limits().frequencyMax : 0;
}

void TForm5::Notice(const std::string& text) {
    main_.ShowNotice(text);
}

params::SignalRecord TForm5::CurrentSignal() {
    // Starts from the store's empty record and copies the model's values into it, with the filter
    // switch as 1 or 0.
    params::SignalRecord record = params::EmptySignalRecord();
    const ParameterModel* model = main_.Core().Model();
    if (model == nullptr) {
        record.type = signal_type::File; // nothing to store
        return record;
    }
    const SignalParameters& p = model->Params();
    record.type = p.type;
    record.amplitude = p.amplitude;
    record.frequency = p.frequency;
    record.duration = p.duration;
    record.offset = model->Offset();
    record.filter = p.filter ? 1 : 0;
    record.playOnce = p.playLoop ? 1 : 0;
    record.polarity = p.polarity;
    return record;
}

void TForm5::SetFilterAndType(bool filter, int type) {
    ParameterModel& model = *main_.Core().Model();
    model.Params().filter = filter;
    // The model takes the type first, and then the main window selects it so that its controls
    // follow.
    model.SelectType(type);
    main_.SelectSignalType(type);
}

void TForm5::SetAmplitude(double volts) {
    main_.Core().Model()->SetByKind(kind::Amplitude, volts);
}

void TForm5::SetFrequency(double hertz) {
    main_.Core().Model()->SetByKind(kind::Frequency, hertz);
}

void TForm5::SetDuration(double seconds) {
    main_.Core().Model()->SetDuration(seconds);
}

void TForm5::SetOffset(double volts) {
    main_.Core().Model()->SetAdditional(kind::Offset, volts);
}

void TForm5::SetPlayOnce(bool playOnce) {
    main_.Core().Model()->Params().playLoop = playOnce;
}

void TForm5::SetPolarityAndShowAll(int polarity) {
    ParameterModel& model = *main_.Core().Model();
    model.SetPolarity(polarity);
    // As after loading the settings: every value shown, the type selected, the
    // switches applied to their windows.
    model.ShowAll();
    main_.SelectSignalType(model.Params().type);
    main_.ApplySwitches();
    // The entry controller may not exist, so it is refreshed only when present.
    if (EntryController* entry = main_.Core().Entry()) {
        entry->Refresh();
    }
}

params::SavedModes TForm5::CurrentModes() {
    const ParameterModel* model = main_.Core().Model();
    if (model == nullptr) {
        return {};
    }
    const SignalParameters& p = model->Params();
    // A mode the type does not play with is not saved with it.
    params::SavedModes values;
    values.sweep = p.sweepBurst;
    // The mode is replaced by what SweepBurstModeFor gives for this type; the other sweep values
    // are kept as entered.
    values.sweep.mode = SweepBurstModeFor(p.sweepBurst, p.type);
    values.modulation = p.modulation;
    values.modulation.mode = ModulationModeFor(p.modulation, p.type);
    values.shape = p.shape;
    return values;
}

void TForm5::SetModes(const std::optional<params::SavedModes>& values) {
    ParameterModel* model = main_.Core().Model();
    if (model == nullptr) {
        return;
    }
    SignalParameters& p = model->Params();
    // Starting from the current values keeps every field except the modes when values is empty.
    SweepBurst sweep = p.sweepBurst;
    Modulation modulation = p.modulation;
    // With no saved values the shape stays default-constructed.
    WaveShape shape;
    if (values) {
        sweep = values->sweep;
        modulation = values->modulation;
        shape = values->shape;
    } else {
        // A plain signal: the modes off (their other values stay entered), the
        // plain shape.
        sweep.mode = sweep_mode::Off;
        modulation.mode = modulation_mode::Off;
    }
    model->SetShape(shape);
    // When the sweep/burst window exists, its entry takes both values at once; otherwise they are
    // written straight into the parameters.
    if (SweepBurstWindow* window = main_.Windows().sweepBurst) {
        window->Entry().SetAll(sweep, modulation);
    } else {
        p.sweepBurst = sweep;
        p.modulation = modulation;
        if (sweep.mode != sweep_mode::Off) {
            p.modulation.mode = modulation_mode::Off; // one of them plays
        }
        // The parameters are flagged for recomputation after being changed directly.
        p.recomputeNeeded = true;
    }
}

params::Dialogs& TForm5::MessageBoxes() {
    return main_.Core().Dialogs();
}
