/*
 * Runs the options tool window, with tabs for the signal family and mode, the language and remote
 * control, voltage limits and the impedance list, board and device choice, About and board
 * information. The rules live in OptionsLogic and board::BoardSelection, which the constructor
 * builds over the core's settings, model and board. Each handler passes a widget value to one of
 * them, then calls a Show method that rereads that logic and rewrites the widgets. QSignalBlocker
 * keeps these programmatic changes from reaching handlers. Enter in the edits and the hover and
 * click of the maker link go through eventFilter. The window also serves as
 * board::BoardSelectionHost by forwarding to the main window.
 */
#include "app/windows/Optionswindow.h"
#include "app/windows/window_placement.h"

#include "app/params/version_text.h"
#include "app/remote/remote_files.h"
#include "app/windows/Gen.h"
#include "app/windows/hint_text.h"
#include "ui_Optionswindow.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>
#include <numbers>

namespace {

// The index of the "Information" tab.
constexpr int kInformationTab = 5;

// The logo of the About tab: one period of a sine on a screen.
QPixmap Logo(QSize size) {
    QPixmap logo(size);
    // Four equal steps per side give grid lines at 1/4, 2/4 and 3/4 of the width and height.
    logo.fill(QColor(0x10, 0x30, 0x20));
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x30, 0x60, 0x40), 1));
    for (int i = 1; i < 4; ++i) {
        const int x = size.width() * i / 4;
        const int y = size.height() * i / 4;
        painter.drawLine(x, 0, x, size.height());
        painter.drawLine(0, y, size.width(), y);
    }
    QPainterPath wave;
    // A 4-pixel margin on each side; with a height of 80, h is 32 and middle is 40, so the wave
    // spans y from 8 to 72.
    const double w = size.width() - 8;
    const double h = (size.height() - 16) / 2.0;
    const double middle = size.height() / 2.0;
    // 65 points, i from 0 to 64, cover exactly one period, 0 to 2π, so the wave ends at the middle
    // line where it started.
    for (int i = 0; i <= 64; ++i) {
        const double x = 4 + w * i / 64.0;
        // The minus sign makes positive sine values go up, because screen y grows downwards.
        const double y = middle - h * std::sin(2 * std::numbers::pi * i / 64.0);
        if (i == 0) {
            wave.moveTo(x, y);
        } else {
            wave.lineTo(x, y);
        }
    }
    painter.setPen(QPen(QColor(0x40, 0xFF, 0x60), 2));
    painter.drawPath(wave);
    return logo;
}

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void SetLinkColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    // The link colour is the label's WindowText palette colour, so hover changes need no style
    // sheet.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

TForm3::TForm3(TForm1& main)
    : QWidget(nullptr, Qt::Tool), main_(main), ui_(std::make_unique<Ui::TForm3>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    // openLink is a replaceable callable; by default it hands the URL to the desktop's handler,
    // and Label13Click skips it when empty.
    openLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    board::GeneratorCore& core = main_.Core();
    // options_ exists before selection_->Create runs, because Create works on *options_.
    options_ = std::make_unique<OptionsLogic>(core.Settings(), *core.Model(), main_.AuxHost(),
                                              core.Dialogs(), core.Texts());
    selection_ =
        std::make_unique<board::BoardSelection>(core.Settings(), *core.Model(), core.Board(), *this,
                                                core.Dialogs(), core.Report(), core.Texts());

    // The fixed parts: the untranslated language rows, the family rows, the
    // external-start and device rows (texts come with SetTexts), the maker's
    // address, the logo, the memo in the main window's colour.
    for (const std::string_view row : kLanguageRows) {
        ui_->ListBox2->addItem(QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size())));
    }
    for (std::size_t i = 0; i < options_text::Families.size(); ++i) {
        // Empty rows only: SetTexts fills them by index, and its rows helper calls item(i), so the
        // rows must exist before SetTexts runs.
        ui_->ListBox1->addItem(QString());
    }
    for (std::size_t i = 0; i < options_text::StartTypes.size(); ++i) {
        ui_->ComboBox3->addItem(QString());
    }
    for (std::size_t i = 0; i < options_text::Devices.size(); ++i) {
        ui_->CBDeviceSelect->addItem(QString());
    }
    ui_->Label13->setText(QString::fromLatin1(kMakerAddress));
    // Without mouse tracking, the tab sheet would get MouseMove only while a button is held, and
    // eventFilter could not reset the link colour on hover.
    ui_->TabSheet5->setMouseTracking(true);
    // The logo is drawn to the label's contents size as laid out by setupUi, so it is not scaled.
    ui_->Image1->setPixmap(Logo(ui_->Image1->contentsRect().size()));
    {
        QPalette memo = ui_->Memo1->palette();
        // The memo's background takes the main window's Window colour.
        memo.setColor(QPalette::Base, main_.palette().color(QPalette::Window));
        ui_->Memo1->setPalette(memo);
    }

    // Creation: texts, the saved position, then the settings and the board.
    SetTexts();
    const params::WindowPosition at = core.Settings().options;
    move(at.x, at.y);
    // (0, 0) is the settings' "no position".
    PlaceOnFirstShow(*this, main_, at.x != 0 || at.y != 0);
    selection_->Create(*options_); // false: the application was asked to end
    {
        const QSignalBlocker blocker(ui_->ListBox2);
        ui_->ListBox2->setCurrentRow(options_->LanguageRow());
    }
    ui_->CheckBox4->setChecked(core.Settings().information);
    ui_->AutoStartBox->setChecked(core.Settings().autoStart);
    ui_->AutoViewBox->setChecked(core.Settings().autoView);
    // The remote fields show the saved settings, as not listening and with no state, until the
    // main window reports otherwise.
    ShowRemote(false, QString());
    ShowSignals();
    ShowOutputParameters();
    ShowExternalStart();
    ShowBoard();
    ShowLibraries();
    // Connect runs last, so the signals emitted while the widgets are filled above reach no
    // handler.
    Connect();
}

TForm3::~TForm3() {
    main_.Core().Settings().options = PositionToKeep(*this);
    // The children outlive this class's part of the object: a field that loses the
    // focus while they go must not call into it.
    for (QObject* child : findChildren<QObject*>()) {
        // disconnect(this) cuts every connection from that child to this window, including the
        // editingFinished handlers that a focus loss could fire.
        child->disconnect(this);
    }
}

void TForm3::Connect() {
    // Only user changes reach ListBox1Click, because ShowSignals blocks this list while it sets
    // the row.
    connect(ui_->ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    const std::array radios{ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3,
                            ui_->RadioButton4};
    for (int i = 0; i < static_cast<int>(radios.size()); ++i) {
        // The radio's position, 0 to 3, is the mode index that ChooseFamilyMode gets and
        // CheckedRadio returns.
        connect(radios[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { RadioButtonClick(i); });
    }
    connect(ui_->ListBox2, &QListWidget::currentRowChanged, this, [this] { ListBox2Click(); });
    connect(ui_->CheckBox4, &QCheckBox::clicked, this,
            [this](bool checked) { options_->SetInformation(checked); });
    connect(ui_->AutoStartBox, &QCheckBox::clicked, this,
            [this](bool checked) { options_->SetAutoStart(checked); });
    connect(ui_->RemoteBox, &QCheckBox::clicked, this, [this] { RemoteChanged(); });
    // With remote control on, a new port goes through RemoteChanged, which notifies the main
    // window; with it off, only the stored port changes and the main window is not told.
    connect(ui_->RemotePort, &QSpinBox::editingFinished, this, [this] {
        if (ui_->RemoteBox->isChecked()) {
            RemoteChanged();
        } else {
            main_.Core().Settings().remotePort = ui_->RemotePort->value();
        }
    });
    connect(ui_->AutoViewBox, &QCheckBox::clicked, this,
            [this](bool checked) { options_->SetAutoView(checked); });
    connect(ui_->RemoteAllow, &QLineEdit::editingFinished, this, [this] { RemoteChanged(); });
    connect(ui_->RemoteFolder, &QLineEdit::editingFinished, this, [this] { RemoteChanged(); });
    // Enter in these three edits is handled in eventFilter and confirms their text.
    ui_->Edit1->installEventFilter(this);
    ui_->Edit2->installEventFilter(this);
    ui_->Edit3->lineEdit()->installEventFilter(this);
    // activated is emitted only for a choice made by the user, so the setCurrentIndex in
    // ShowImpedanceList does not call Edit3Click.
    connect(ui_->Edit3, &QComboBox::activated, this, [this](int index) { Edit3Click(index); });
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ui_->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(ui_->CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    connect(ui_->ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
    connect(ui_->ComboBox4, &QComboBox::activated, this, [this] { ComboBox4Change(); });
    connect(ui_->CBDeviceSelect, &QComboBox::activated, this, [this] { CBDeviceSelectChange(); });
    connect(ui_->UpdateButton, &QPushButton::clicked, this, [this] { UpdateButtonClick(); });
    // The maker label and the About tab sheet feed the link's hover colour and click through
    // eventFilter.
    ui_->Label13->installEventFilter(this);
    ui_->TabSheet5->installEventFilter(this);
}

// --- Texts ---

void TForm3::SetTexts() {
    const auto text = [this](int id) { return QString::fromStdString(main_.Core().Text(id)); };
    // A missing text keeps the built-in caption.
    const auto set = [&](auto* control, int id) {
        const QString caption = text(id);
        if (caption.isEmpty()) {
            return;
        }
        // Group boxes show a title rather than a text; the branch is chosen at compile time for
        // each control type.
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(control)>, QGroupBox>) {
            control->setTitle(caption);
        } else {
            control->setText(caption);
        }
    };
    const auto hint = [this](QWidget* widget, int id) { SetHint(widget, main_.Core().Text(id)); };
    // Writes translation i into row i of a list or combo box; an empty translation leaves that row
    // as it was.
    const auto rows = [&](auto* list, const auto& ids) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (const QString row = text(ids[i]); !row.isEmpty()) {
                if constexpr (std::is_same_v<std::remove_pointer_t<decltype(list)>, QComboBox>) {
                    list->setItemText(static_cast<int>(i), row);
                } else {
                    list->item(static_cast<int>(i))->setText(row);
                }
            }
        }
    };

    if (const QString caption = text(options_text::Caption); !caption.isEmpty()) {
        setWindowTitle(caption);
    }
    // Tab i takes Tabs[i]; a missing translation keeps the tab's current caption.
    for (std::size_t i = 0; i < options_text::Tabs.size(); ++i) {
        if (const QString caption = text(options_text::Tabs[i]); !caption.isEmpty()) {
            ui_->PageControl1->setTabText(static_cast<int>(i), caption);
        }
    }

    // Signals.
    set(ui_->Label1, options_text::SignalTypeLabel);
    rows(ui_->ListBox1, options_text::Families);
    set(ui_->GroupBox1, options_text::GenerationModeGroup);
    const std::array radios{ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3,
                            ui_->RadioButton4};
    // ModeCaptions and ModeHints are indexed in the same order as the four radio buttons.
    for (std::size_t i = 0; i < radios.size(); ++i) {
        set(radios[i], options_text::ModeCaptions[i]);
        hint(radios[i], options_text::ModeHints[i]);
    }

    // Interface.
    set(ui_->Label6, options_text::LanguagesLabel);
    set(ui_->GroupBox8, options_text::InterfaceGroup);
    set(ui_->CheckBox4, options_text::Information);
    set(ui_->AutoStartBox, options_text::AutoStart);
    set(ui_->AutoViewBox, options_text::AutoView);
    hint(ui_->CheckBox4, options_text::InformationHint);
    hint(ui_->AutoStartBox, options_text::AutoStartHint);
    hint(ui_->AutoViewBox, options_text::AutoViewHint);
    set(ui_->RemoteGroup, options_text::RemoteGroup);
    set(ui_->RemoteBox, options_text::RemoteBox);
    hint(ui_->RemoteBox, options_text::RemoteHint);
    hint(ui_->RemotePort, options_text::RemoteHint);
    set(ui_->RemoteAllowLabel, options_text::RemoteAllowLabel);
    hint(ui_->RemoteAllow, options_text::RemoteAllowHint);
    set(ui_->RemoteFolderLabel, options_text::RemoteFolderLabel);
    hint(ui_->RemoteFolder, options_text::RemoteFolderHint);

    // Output parameters.
    set(ui_->GroupBox2, options_text::VoltageGroup);
    set(ui_->Label7, options_text::MinimumLabel);
    set(ui_->Label8, options_text::MaximumLabel);
    hint(ui_->Edit1, options_text::MinimumHint);
    hint(ui_->Edit2, options_text::MaximumHint);
    set(ui_->GroupBox3, options_text::ImpedanceGroup);

    // About.
    set(ui_->Label9, options_text::Maker);
    // Unlike set, this always writes the label, with the program version after the translated
    // prefix even when that prefix is empty.
    ui_->Label10->setText(text(options_text::GeneratorVersion) +
                          QString::fromStdString(params::ProgramVersionText()));

    // Board settings.
    set(ui_->GroupBox6, options_text::ExternalStartGroup);
    set(ui_->CheckBox3, options_text::UseExternalStart);
    hint(ui_->CheckBox3, options_text::UseExternalStartHint);
    hint(ui_->ComboBox3, options_text::StartTypeHint);
    rows(ui_->ComboBox3, options_text::StartTypes);
    set(ui_->GroupBox7, options_text::BaseAddressGroup);
    hint(ui_->ComboBox4, options_text::BaseNumberHint);
    set(ui_->GroupBox4, options_text::DeviceGroup);
    rows(ui_->CBDeviceSelect, options_text::Devices);

    // Information.
    set(ui_->Label2, options_text::SerialNumber);
    set(ui_->Label3, options_text::FirmwareVersion);
    set(ui_->Label4, options_text::DriverVersion);
    if (selection_) {
        // "Not available" in the new language as well.
        selection_->RefreshInformation();
        // The board list, labels, Information tab and library memo are rewritten from the
        // refreshed information.
        ShowBoard();
        ShowLibraries();
    }
}

// --- Operations of the main window ---

void TForm3::ToggleVisible() {
    setVisible(!isVisible());
}

void TForm3::ShowTab(int index) {
    // An out-of-range index keeps the current tab, but the window is still shown.
    if (index >= 0 && index < ui_->PageControl1->count()) {
        ui_->PageControl1->setCurrentIndex(index);
    }
    show();
    raise();
}

void TForm3::ShowState() {
    ShowSignals();
    ShowOutputParameters();
    ShowImpedanceList();
    ShowExternalStart();
}

void TForm3::ShowRemote(bool listening, const QString& state) {
    const QSignalBlocker box(ui_->RemoteBox);
    const QSignalBlocker port(ui_->RemotePort);
    const params::Settings& settings = main_.Core().Settings();
    // Checked while it listens, and while the operator wants it on though it cannot
    // listen (the state says why).
    ui_->RemoteBox->setChecked(listening || settings.remoteControl);
    ui_->RemotePort->setValue(settings.remotePort);
    ui_->RemoteAllow->setText(QString::fromStdString(settings.remoteAllow));
    ui_->RemoteFolder->setText(QString::fromStdString(settings.remoteFolder));
    // The folder in use when none is set.
    ui_->RemoteFolder->setPlaceholderText(QString::fromStdString(DefaultRemoteFolder()));
    ui_->RemoteState->setText(state);
    ui_->RemoteState->setToolTip(state);
}

void TForm3::RemoteChanged() {
    params::Settings& settings = main_.Core().Settings();
    // All four remote fields are stored together, trimmed, and the main window is notified once.
    settings.remoteControl = ui_->RemoteBox->isChecked();
    settings.remotePort = ui_->RemotePort->value();
    settings.remoteAllow = ui_->RemoteAllow->text().trimmed().toStdString();
    settings.remoteFolder = ui_->RemoteFolder->text().trimmed().toStdString();
    main_.RemoteSettingsChanged();
}

void TForm3::ShowSynthesiser(bool present) {
    options_->SetSynthesiser(present);
    ShowSignals();
}

void TForm3::FillBoardSettings() {
    // fills_ counts calls, so CBDeviceSelectChange can tell whether the main window already called
    // this during ChooseDevice.
    ++fills_;
    selection_->AfterDriverReload(*options_); // false: the application was asked to end
    selection_->RefreshInformation();         // the new driver's, or "Not available"
    const board::BoardSession& session = main_.Core().Board();
    // The synthesiser counts as present only while a driver is loaded and its information reports
    // one.
    ShowSynthesiser(session.Driver() != nullptr && session.Information().synthesiser);
    ShowOutputParameters();
    ShowExternalStart();
    ShowBoard();
    ShowLibraries();
}

// --- Showing the state ---

void TForm3::ShowSignals() {
    {
        const QSignalBlocker blocker(ui_->ListBox1);
        // Blocked so that setting the row does not call ListBox1Click and SelectFamily again.
        ui_->ListBox1->setCurrentRow(options_->FamilyRow());
    }
    const std::array radios{ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3,
                            ui_->RadioButton4};
    // CheckedRadio must lie in 0..3, because it indexes the four-element array directly.
    radios[static_cast<std::size_t>(options_->CheckedRadio())]->setChecked(true);
    // Only the fourth radio button depends on the synthesiser.
    ui_->RadioButton4->setEnabled(options_->SynthesiserModeEnabled());
}

void TForm3::ShowOutputParameters() {
    ui_->Edit1->setText(QString::fromStdString(options_->Edit1Text()));
    ui_->Edit2->setText(QString::fromStdString(options_->Edit2Text()));
    ShowImpedanceList();
}

void TForm3::ShowImpedanceList() {
    const QSignalBlocker blocker(ui_->Edit3);
    // The list is cleared and rebuilt from the logic each time, not edited in place.
    ui_->Edit3->clear();
    for (const std::string& value : options_->ImpedanceList()) {
        ui_->Edit3->addItem(QString::fromStdString(value));
    }
    ui_->Edit3->setCurrentIndex(options_->ImpedanceSelected());
    // The edit text is set last, because setting the current index of an editable combo box
    // replaces its text with that item's.
    ui_->Edit3->setEditText(QString::fromStdString(options_->Edit3Text()));
}

// Fills a combo box with rows and selects one under a signal blocker; an index of -1 leaves no row
// selected.
void TForm3::FillList(QComboBox* list, const std::vector<std::string>& rows, int selected) {
    const QSignalBlocker blocker(list);
    list->clear();
    for (const std::string& row : rows) {
        list->addItem(QString::fromStdString(row));
    }
    list->setCurrentIndex(selected);
}

void TForm3::ShowExternalStart() {
    ui_->CheckBox3->setChecked(options_->ExternalStartChecked());
    ui_->ComboBox3->setEnabled(options_->StartTypeEnabled());
    {
        const QSignalBlocker blocker(ui_->ComboBox3);
        // Blocked so that setting the start-type row cannot start another handler pass.
        ui_->ComboBox3->setCurrentIndex(options_->StartTypeRow());
    }
    const QSignalBlocker blocker(ui_->CBDeviceSelect);
    ui_->CBDeviceSelect->setCurrentIndex(options_->DeviceRow());
}

void TForm3::ShowBoard() {
    FillList(ui_->ComboBox4, selection_->BoardList(), selection_->BoardSelected());
    ui_->UpdateButton->setEnabled(selection_->UpdateButtonEnabled());
    ui_->Label5->setText(QString::fromStdString(selection_->SerialNumber()));
    ui_->Label11->setText(QString::fromStdString(selection_->Firmware()));
    ui_->Label26->setText(QString::fromStdString(selection_->DriverVersion()));
    // kInformationTab must match the Information tab's position in the form.
    ui_->PageControl1->setTabVisible(kInformationTab, selection_->InformationTabVisible());
}

void TForm3::ShowLibraries() {
    QStringList lines;
    for (const std::string& line : selection_->LibraryList()) {
        lines.append(QString::fromStdString(line));
    }
    // One library per line of the memo.
    ui_->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

// --- Handlers ---

void TForm3::ListBox1Click() {
    options_->SelectFamily(ui_->ListBox1->currentRow());
    ShowSignals();
}

void TForm3::RadioButtonClick(int button) {
    options_->ChooseFamilyMode(button);
    ShowSignals();
}

// The language row goes to OptionsLogic alone; the window does not change its own texts here.
void TForm3::ListBox2Click() {
    // The main window loads the text table and every window sets its texts again.
    options_->ChooseLanguage(ui_->ListBox2->currentRow());
}

void TForm3::Edit1KeyPress() {
    // eventFilter calls this only for Enter, so the logic always gets kEnterKey with the edit's
    // text.
    options_->MinimumVoltsKey(OptionsLogic::kEnterKey, ui_->Edit1->text().toStdString());
}

void TForm3::Edit2KeyPress() {
    options_->MaximumVoltsKey(OptionsLogic::kEnterKey, ui_->Edit2->text().toStdString());
}

void TForm3::Edit3KeyDown() {
    options_->LoadImpedanceKey(OptionsLogic::kEnterKey, ui_->Edit3->currentText().toStdString());
}

void TForm3::Edit3Click(int index) {
    options_->ChooseListedImpedance(index);
    ShowImpedanceList();
}

void TForm3::Button1Click() {
    options_->AddImpedance(ui_->Edit3->currentText().toStdString());
    ShowImpedanceList();
}

void TForm3::Button2Click() {
    options_->RemoveSelectedImpedance();
    ShowImpedanceList();
}

void TForm3::CheckBox3Click() {
    options_->SetExternalStart(ui_->CheckBox3->isChecked());
    ShowExternalStart();
}

void TForm3::ComboBox3Change() {
    const int row = ui_->ComboBox3->currentIndex();
    // Row 0 selects the falling edge and row 1 the rising edge; any other row only redraws the
    // group.
    if (row == 0 || row == 1) {
        options_->SetStartEdge(row == 1 ? StartEdge::Rising : StartEdge::Falling);
    }
    ShowExternalStart();
}

void TForm3::ComboBox4Change() {
    selection_->ChooseBoard(ui_->ComboBox4->currentIndex());
    ShowBoard();
}

void TForm3::CBDeviceSelectChange() {
    const int row = ui_->CBDeviceSelect->currentIndex();
    if (row == options_->DeviceRow()) {
        return; // the same device: nothing to reload
    }
    // If ChooseDevice makes the main window call FillBoardSettings, fills_ grows past this
    // snapshot.
    const int fillsBefore = fills_;
    options_->ChooseDevice(row); // stops a running output, reloads the driver
    // When the application is ending, no widget is touched.
    if (main_.TerminationRequested()) {
        return;
    }
    // The main window refreshes this window's board lists after a reload that found
    // a driver; after one that did not, the lists of the released driver go.
    if (fills_ == fillsBefore) {
        FillBoardSettings();
    }
    ShowExternalStart();
}

void TForm3::UpdateButtonClick() {
    // Probes the boards again, then shows the new list and information.
    selection_->ProbeBoards();
    ShowBoard();
}

void TForm3::Label13Click() {
    if (openLink) {
        openLink(QUrl(QString::fromLatin1(kMakerAddress)));
    }
}

// --- board::BoardSelectionHost ---

bool TForm3::OutputRunning() const {
    // BoardSelection calls these four through its host interface; each forwards to the main window
    // or its core.
    return main_.OutputRunning();
}

void TForm3::StartStop() {
    main_.StartButtonClick();
}

void TForm3::SetupTuner(IADCDevice* driver) {
    main_.Core().SetupTuner(driver);
}

void TForm3::EndApplication() {
    main_.EndApplication();
}

// --- Events ---

void TForm3::showEvent(QShowEvent* event) {
    // The library list is reread each time the window is shown.
    ShowLibraries();
    QWidget::showEvent(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes Enter, so neither the edit nor the window acts on it again.
    if (IsEnterKey(event)) {
        // Enter confirms the edit's text; the combo box must not act on it as well.
        if (watched == ui_->Edit1) {
            Edit1KeyPress();
            return true;
        }
        if (watched == ui_->Edit2) {
            Edit2KeyPress();
            return true;
        }
        if (watched == ui_->Edit3->lineEdit()) {
            Edit3KeyDown();
            return true;
        }
    }
    // Over the maker label, a mouse move paints it blue and a press opens the link; both events
    // are consumed.
    if (watched == ui_->Label13) {
        if (event->type() == QEvent::MouseMove) {
            SetLinkColour(ui_->Label13, Qt::blue);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            Label13Click();
            return true;
        }
    }
    // Moving over the rest of the About tab turns the link black again, and the event goes on
    // unconsumed.
    if (watched == ui_->TabSheet5 && event->type() == QEvent::MouseMove) {
        SetLinkColour(ui_->Label13, Qt::black);
    }
    return QWidget::eventFilter(watched, event);
}
