// TForm1: the controls' connections, the menu commands and File / Load.

#include "app/board/report_message.h"
#include "app/files/data_file_texts.h"
#include "app/files/raw_data_file.h"
#include "app/params/panel_texts.h"
#include "app/params/signal_types.h"
#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Gen.h"
#include "app/windows/Keywindow.h"
#include "app/windows/Optionswindow.h"
#include "app/windows/Preview.h"
#include "app/windows/Savewindow.h"
#include "app/windows/main_entry_input.h"
#include "ui_Gen.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QSignalBlocker>

#include <set>

namespace {

// OpenDialog1: raw data files of 16-bit samples (the default), sound files, CSV and
// text files, or any file (read as raw samples).
constexpr const char* kDataFileSuffix = "dat";
// Text number passed with error_code::OutOfMemory when LoadDataFile reports NoMemory.
constexpr int kCannotCreateBuffer = 207; // "Can't create a buffer"

// Pages of the options window.
constexpr int kSignalsPage = 0;
// Tab indexes passed to the options window's ShowTab; ConnectControls maps menu items N8 to N12
// onto them.
constexpr int kInterfacePage = 1;
constexpr int kOutputPage = 2;
constexpr int kAboutPage = 3;
// Opened both by Options menu item N10 and by the ImagePlug button.
constexpr int kBoardPage = 4;

// `title` with a mnemonic on its first letter not taken yet by `taken` (compared in
// lower case); a title without a free letter gets none. A "&" of the title itself
// is doubled so that it shows.
QString WithMnemonic(const QString& title, std::set<QChar>& taken) {
    // Example: "Save & Load" with 's' already taken becomes "Save && Load". 'S' lowers to the
    // taken 's', so "&" goes before 'a', giving "S&ave && Load", and 'a' is now taken.
    QString shown = title;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar letter = shown[i];
        // insert both tests whether the letter is free and reserves it for later titles. The
        // non-letter "&" marks are passed over.
        if (letter.isLetter() && taken.insert(letter.toLower()).second) {
            shown.insert(i, QLatin1Char('&'));
            break;
        }
    }
    return shown;
}

} // namespace

// Adds three actions owned by the form. ConnectControls connects saveSignalItem_ and keysItem_, so
// this must run before it.
void TForm1::AddMenuItems() {
    // File: Load, Save signal, Quit.
    saveSignalItem_ = new QAction(QStringLiteral("Save signal"), this);
    saveSignalItem_->setObjectName(QStringLiteral("SaveSignalItem"));
    // Inserted before N7, so Save signal sits above Quit.
    ui_->N5->insertAction(ui_->N7, saveSignalItem_);
    // Help: About, Keys and values.
    keysItem_ = new QAction(QStringLiteral("Keys and values"), this);
    keysItem_->setObjectName(QStringLiteral("KeysItem"));
    ui_->N14->addAction(keysItem_);
    // View: Messages, every note of the session.
    messagesItem_ = new QAction(QStringLiteral("Messages"), this);
    messagesItem_->setObjectName(QStringLiteral("MessagesItem"));
    ui_->N2->addAction(messagesItem_);
    connect(messagesItem_, &QAction::triggered, this, [this] { MessagesClick(); });

    ui_->N6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveSignalItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ui_->N7->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    keysItem_->setShortcut(QKeySequence(Qt::Key_F1));
    // Saving a signal goes with View / Saving: not for a data file.
    connect(ui_->N4, &QAction::changed, this,
            [this] { saveSignalItem_->setEnabled(ui_->N4->isEnabled()); });
}

// One set is shared by all five menu titles, so no two of them get the same mnemonic letter.
// Example: "File" becomes "&File"; a later "Format" has its 'f' and 'o' free? No: 'f' is taken, so
// it becomes "F&ormat". Old marks are removed first, so running this again does not add marks on
// top of marks.
void TForm1::SetMenuMnemonics() {
    std::set<QChar> taken;
    for (QMenu* menu : {ui_->N5, ui_->N2, ui_->N13, ui_->N15, ui_->N14}) {
        QString title = menu->title();
        title.remove(QLatin1Char('&')); // a title set before, or the text itself
        menu->setTitle(WithMnemonic(title, taken));
    }
}

// Connects the form's widgets and menu items to their handlers. Radio buttons use clicked, which
// only a user click emits, so the blocked setChecked calls elsewhere never come back here.
void TForm1::ConnectControls() {
    connect(ui_->StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(); });
    connect(ui_->SignalButton, &QComboBox::currentIndexChanged, this,
            [this](int index) { SignalButtonChange(index); });
    for (auto [choice, kind] :
         {std::pair{ui_->IsAmpChoose, kind::Amplitude},
          std::pair{ui_->IsFreqChoose, kind::Frequency}, std::pair{ui_->IsPerChoose, kind::Period},
          std::pair{ui_->IsDurChoose, kind::Duration}, std::pair{ui_->BlockStart, kind::BlockStart},
          std::pair{ui_->BlockSize, kind::BlockSize}}) {
        // `k = kind` copies the structured binding into the lambda, one value per button.
        connect(choice, &QRadioButton::clicked, this, [this, k = kind] { ChooseKindClick(k); });
    }
    connect(ui_->IsAdditionalChoose, &QRadioButton::clicked, this,
            [this] { IsAdditionalChooseClick(); });
    connect(ui_->ImagePlug, &QToolButton::clicked, this, [this] { ShowOptionsPage(kBoardPage); });

    // The boxes change only through the entry: whatever reaches a box directly
    // (pasting, dropping) is put back at once.
    for (QLineEdit* box : {ui_->Num1, ui_->Num2, ui_->Num3, ui_->Num4, ui_->Num5, ui_->NumPower}) {
        // textEdited comes only from the user, never from setText. Putting the entry's text back
        // therefore cannot loop, and the blocker also silences textChanged.
        connect(box, &QLineEdit::textEdited, this, [this, box] {
            if (EntryController* entry = core_->Entry()) {
                const QSignalBlocker blocker(box);
                box->setText(QString::fromStdString(entry->Box(input_->BoxPosition(box))));
            }
        });
    }
    // The bar's own keys (Page Up, Home, ...); positions the entry sets are blocked.
    connect(ui_->Bar, &QSlider::valueChanged, this, [this](int position) {
        if (EntryController* entry = core_->Entry()) {
            entry->BarMoved(position);
        }
    });
    focusConnection_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // Focus changes anywhere in the application come here. Only a widget that BoxPosition
            // maps to a non-zero position moves the entry's focus. core_ is tested as well, unlike
            // in the other handlers.
            const int position = input_->BoxPosition(now);
            if (position != 0 && core_ && core_->Entry() != nullptr) {
                core_->Entry()->SetFocusPosition(position);
            }
        });

    connect(ui_->N6, &QAction::triggered, this, [this] { N6Click(); });
    connect(ui_->N7, &QAction::triggered, this, [this] { N7Click(); });
    connect(saveSignalItem_, &QAction::triggered, this, [this] { SaveSignalClick(); });
    connect(keysItem_, &QAction::triggered, this, [this] { KeysHelpClick(); });
    connect(ui_->N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(ui_->N3, &QAction::triggered, this, [this] { N3Click(); });
    connect(ui_->N4, &QAction::triggered, this, [this] { N4Click(); });
    connect(ui_->N18, &QAction::triggered, this, [this] { N18Click(); });
    connect(ui_->N8, &QAction::triggered, this, [this] { ShowOptionsPage(kSignalsPage); });
    connect(ui_->N9, &QAction::triggered, this, [this] { ShowOptionsPage(kOutputPage); });
    connect(ui_->N10, &QAction::triggered, this, [this] { ShowOptionsPage(kBoardPage); });
    connect(ui_->N11, &QAction::triggered, this, [this] { ShowOptionsPage(kInterfacePage); });
    connect(ui_->N12, &QAction::triggered, this, [this] { ShowOptionsPage(kAboutPage); });
}

// --- Menu commands ---

void TForm1::N1Click() {
    if (windows_.keyboard != nullptr) {
        windows_.keyboard->ToggleVisible();
    }
}

void TForm1::N3Click() {
    if (windows_.additional != nullptr) {
        windows_.additional->ToggleVisible();
    }
}

void TForm1::N4Click() {
    if (windows_.saving != nullptr) {
        windows_.saving->ToggleVisible();
    }
}

void TForm1::N18Click() {
    if (windows_.preview != nullptr) {
        windows_.preview->ToggleVisible();
    }
}

void TForm1::N6Click() {
    RunFileLoad();
}

void TForm1::N7Click() {
    close();
}

// Saves only while View / Saving is enabled, that is, for a type that can be saved. The saving
// window is made visible first, then its save button is pressed.
void TForm1::SaveSignalClick() {
    if (windows_.saving == nullptr || !ui_->N4->isEnabled()) {
        return;
    }
    if (!windows_.saving->isVisible()) {
        windows_.saving->ToggleVisible();
    }
    windows_.saving->SaveButtonClick();
}

void TForm1::KeysHelpClick() {
    core_->Dialogs().Inform(Text(panel_text::KeysText), Text(panel_text::KeysCaption),
                            params::DialogIcon::Information);
}

void TForm1::ShowOptionsPage(int page) {
    if (windows_.options != nullptr) {
        windows_.options->ShowTab(page);
        windows_.options->activateWindow();
    }
}

// --- File / Load ---

std::array<QWidget*, 6> TForm1::LoadWindows() {
    // The index order here is the index order of visibleBeforeLoad_, and RunFileLoad and
    // RestoreWindows both rely on it. Entries may be null.
    return {this,
            windows_.keyboard,
            windows_.options,
            windows_.additional,
            windows_.saving,
            windows_.preview};
}

// File / Load. The File type is selected before the dialog, so even a cancelled dialog leaves File
// selected. Returns None on cancel or a failed load, Loaded when there is no file settings window,
// and otherwise Pending. In that last case every window is hidden while the file settings window
// is open, and RestoreWindows brings them back.
FileLoadResult TForm1::RunFileLoad() {
    ParameterModel* model = core_->Model();
    if (model == nullptr) {
        return FileLoadResult::None;
    }
    if (model->Params().type != signal_type::File) {
        model->SelectType(signal_type::File);
        SelectSignalType(signal_type::File);
    }
    const std::optional<std::string> path =
        core_->Dialogs().OpenFile("", DataFileFilter(core_->Texts()), kDataFileSuffix);
    if (!path) {
        return FileLoadResult::None;
    }
    if (!LoadFile(*path)) {
        return FileLoadResult::None;
    }

    if (windows_.fileSettings == nullptr) {
        return FileLoadResult::Loaded;
    }
    const std::array<QWidget*, 6> windows = LoadWindows();
    for (size_t i = 0; i < windows.size(); ++i) {
        // Each window's visibility is recorded before it is hidden, so RestoreWindows shows
        // exactly these again.
        visibleBeforeLoad_[i] = windows[i] != nullptr && windows[i]->isVisible();
        if (windows[i] != nullptr) {
            windows[i]->hide();
        }
    }
    loadHidWindows_ = true;
    windows_.fileSettings->ShowForLoad();
    return FileLoadResult::Pending;
}

// Sound, CSV and text files go to TakeConverted with automatic comma reading. A raw file's bytes
// become the new file data. A NoMemory problem is reported, and the Read check below then decides
// the result.
bool TForm1::LoadFile(const std::string& path) {
    LoadedDataFile loaded = LoadDataFile(path, LoadPolicy());
    if (loaded.kind != DataFileKind::Raw) {
        return TakeConverted(path, loaded, CommaReading::Auto);
    }
    if (loaded.problem == ImportProblem::NoMemory) {
        board::ReportError(core_->Report(), core_->Texts(), __LINE__,
                           board::error_code::OutOfMemory, kCannotCreateBuffer);
    }
    if (!loaded.Read()) {
        // A file that cannot be read replaces nothing: a file loaded before stays.
        return false;
    }
    TakeData(std::move(loaded.raw.bytes));
    // An empty source is shown, as for a raw file.
    ShowSource({});
    return true;
}

// Makes `bytes` the loaded signal: the File type is selected if needed, the preview and the model
// learn the data, and the sample block is fitted inside the file.
void TForm1::TakeData(std::vector<uint8_t> bytes) {
    ParameterModel* model = core_->Model();
    if (model->Params().type != signal_type::File) {
        model->SelectType(signal_type::File);
        SelectSignalType(signal_type::File);
        const QSignalBlocker blocker(ui_->SignalButton);
        ui_->SignalButton->setCurrentIndex(signal_type::File);
    }
    // Two bytes per sample, computed before the move empties `bytes`. Example: 10 bytes give 5
    // samples, so last index 4; 11 bytes also give 4, the odd byte uncounted; 0 or 1 byte gives
    // -1.
    const auto lastSampleIndex = static_cast<int32_t>(bytes.size() / 2) - 1;
    fileData_ = std::move(bytes);
    if (windows_.preview != nullptr) {
        windows_.preview->SetFileData(fileData_); // the old bytes are gone
    }
    model->SetLoadedFile(true, lastSampleIndex);
    SignalParameters& p = model->Params();
    // The model's current block is fitted to the new last sample index and written back before the
    // setters show it.
    const SampleBlock block = FitBlockToFile({p.blockStart, p.blockSize}, lastSampleIndex);
    p.blockStart = block.start;
    p.blockSize = block.size;
    model->SetBlockStart(-1); // shows the block and keeps it within the model's rules
    model->SetBlockSize(-1);
    if (EntryController* entry = core_->Entry();
        entry != nullptr &&
        (entry->Kind() == kind::BlockStart || entry->Kind() == kind::BlockSize)) {
        ChooseParameter(entry->Kind()); // the new limits and value
    }
}

// Ends a load. Windows hidden by RunFileLoad are shown again as recorded, and the flag is cleared
// so this happens once. Without such a load, the main window is shown unless the program runs
// headless. The preview is handed the current file data and repainted in both cases.
void TForm1::RestoreWindows() {
    if (loadHidWindows_) {
        loadHidWindows_ = false;
        const std::array<QWidget*, 6> windows = LoadWindows();
        for (size_t i = 0; i < windows.size(); ++i) {
            if (windows[i] != nullptr && visibleBeforeLoad_[i]) {
                windows[i]->show();
            }
        }
    } else if (!core_->Headless()) {
        show();
    }
    if (windows_.preview != nullptr) {
        windows_.preview->SetFileData(fileData_);
        windows_.preview->Repaint();
    }
}
