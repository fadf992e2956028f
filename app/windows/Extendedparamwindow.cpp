/*
 * Builds an ExtendedParameters from the core's settings and model, the main window's auxiliary
 * host and this window as its view. It hands that object to the model and the numeric entry for
 * the window's whole life. Clicks on the polarity and filter buttons and list selections go to
 * ExtendedParameters, which answers through the Show methods. The keypad multiply key is routed to
 * ExtendedParameters to step the selection. The destructor detaches the provider before the member
 * that owns it is destroyed.
 */
#include "app/windows/Extendedparamwindow.h"
#include "app/windows/window_placement.h"

#include "app/windows/Gen.h"
#include "app/windows/hint_text.h"
#include "ui_Extendedparamwindow.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

// Qt's key of the numeric keypad's multiply key as its virtual key code.
int VirtualKeyOf(const QKeyEvent& event) {
    // Only the keypad asterisk counts. The main keyboard's asterisk and every other key give 0.
    if (event.key() == Qt::Key_Asterisk && (event.modifiers() & Qt::KeypadModifier)) {
        return ExtendedParameters::kMultiplyKey;
    }
    return 0;
}

} // namespace

TForm4::TForm4(TForm1& main)
    : QWidget(nullptr, Qt::Tool), main_(main), ui_(std::make_unique<Ui::TForm4>()) {
    ui_->setupUi(this);
    // Locks the window at its designer size.
    setFixedSize(size());
    // The exclusive group keeps one polarity button down: checking one in ShowPolarity releases
    // the other two.
    polarityGroup_ = new QButtonGroup(this);
    polarityGroup_->setExclusive(true);
    polarityGroup_->addButton(ui_->ButtonMinusPolar);
    polarityGroup_->addButton(ui_->ButtonBePolar);
    polarityGroup_->addButton(ui_->ButtonPlusPolar);
    // The list is chosen with the keyboard or by the main window, not with the mouse.
    ui_->ParamList->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(ui_->ButtonMinusPolar, &QToolButton::clicked, this,
            [this] { ButtonMinusPolarClick(); });
    connect(ui_->ButtonBePolar, &QToolButton::clicked, this, [this] { ButtonBePolarClick(); });
    connect(ui_->ButtonPlusPolar, &QToolButton::clicked, this, [this] { ButtonPlusPolarClick(); });
    connect(ui_->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    // Row changes caused by SetTexts' refill are not reported as selections.
    connect(ui_->ParamList, &QListWidget::currentRowChanged, this, [this] {
        if (!refilling_) {
            ParamListClick();
        }
    });
    // Lets the window catch the multiply key before the list uses it for navigation.
    ui_->ParamList->installEventFilter(this);

    board::GeneratorCore& core = main_.Core();
    // Created before SetTexts so that its RefillList runs during construction.
    parameters_ = std::make_unique<ExtendedParameters>(core.Settings(), *core.Model(),
                                                       main_.AuxHost(), *this);
    // Creation: texts, the saved position, the provider handed to the model and the
    // entry, then the values, the polarity and the filter from the settings.
    SetTexts();
    const params::WindowPosition at = core.Settings().additional;
    move(at.x, at.y);
    // (0, 0) is the settings' "no position".
    PlaceOnFirstShow(*this, main_, at.x != 0 || at.y != 0);
    // The model and the entry hold the provider before Create shows the values from the settings.
    Attach(parameters_.get());
    parameters_->Create();
}

TForm4::~TForm4() {
    // Runs in the body, before parameters_ is destroyed with the members, so the model and the
    // entry never keep a pointer to a destroyed provider. The position is then saved back into the
    // settings.
    Attach(nullptr);
    main_.Core().Settings().additional = PositionToKeep(*this);
}

void TForm4::Attach(ExtendedParameters* provider) {
    board::GeneratorCore& core = main_.Core();
    // A missing model or entry is skipped, and the other one is still updated.
    if (ParameterModel* model = core.Model()) {
        model->SetAdditionalParameters(provider);
    }
    if (EntryController* entry = core.Entry()) {
        entry->SetAdditionalParameters(provider);
    }
}

void TForm4::SetTexts() {
    const auto text = [this](int id) { return QString::fromStdString(main_.Core().Text(id)); };
    if (const QString caption = text(extended_text::Caption); !caption.isEmpty()) {
        setWindowTitle(caption);
    }
    if (const QString caption = text(extended_text::PolarityLabel); !caption.isEmpty()) {
        ui_->Label1->setText(caption);
    }
    if (const QString caption = text(extended_text::FilterLabel); !caption.isEmpty()) {
        ui_->Label2->setText(caption);
    }
    const auto hint = [this](QWidget* widget, int id) { SetHint(widget, main_.Core().Text(id)); };
    hint(ui_->ParamList, extended_text::ParamListHint);
    hint(ui_->Panel1, extended_text::EnteredHint);
    hint(ui_->Panel2, extended_text::RealisedHint);
    hint(ui_->ButtonMinusPolar, extended_text::NegativeHint);
    hint(ui_->ButtonBePolar, extended_text::BipolarHint);
    hint(ui_->ButtonPlusPolar, extended_text::PositiveHint);
    hint(ui_->SpeedButton1, extended_text::FilterHint);

    // The list is refilled with its single row, which leaves no row selected.
    refilling_ = true;
    {
        const QSignalBlocker blocker(ui_->ParamList);
        ui_->ParamList->clear();
        ui_->ParamList->addItem(text(extended_text::BaseVoltage));
        ui_->ParamList->setCurrentRow(-1);
    }
    refilling_ = false;
    // Skipped when no ExtendedParameters exists.
    if (parameters_) {
        parameters_->RefillList();
    }
}

void TForm4::ToggleVisible() {
    setVisible(!isVisible());
}

void TForm4::ApplySwitches() {
    // Requires the core's model to exist: it is dereferenced without a check.
    const SignalParameters& p = main_.Core().Model()->Params();
    params::Settings& settings = main_.Core().Settings();
    // The settings take the model's values first, so the saved state matches the buttons shown
    // next.
    settings.polarity = p.polarity;
    settings.filterActive = p.filter;
    ShowPolarity(p.polarity);
    ShowFilter(p.filter);
}

void TForm4::ShowRealisedOffset(double volts, const std::string& deviation) {
    parameters_->SetReal(ExtendedParameters::kOffsetIndex, volts);
    parameters_->ShowReal(ExtendedParameters::kOffsetIndex);
    const QString hint = QString::fromStdString(deviation);
    // An empty deviation clears both the colour and the tooltip; otherwise the tooltip carries the
    // deviation text.
    ui_->Real0->setStyleSheet(hint.isEmpty() ? QString()
                                             : QStringLiteral("color: rgb(176, 72, 0);"));
    ui_->Real0->setToolTip(hint);
}

void TForm4::ShowPolarityControlsFor(int signalType) {
    // Only the data-file signal type hides the polarity controls.
    parameters_->SetPolarityControlsVisible(signalType != signal_type::File);
}

void TForm4::ParamListClick() {
    const int row = ui_->ParamList->currentRow();
    const QListWidgetItem* item = ui_->ParamList->item(row);
    // A current row whose item is not selected is passed as -1, as is a row with no item.
    parameters_->SetSelectedRow(item != nullptr && item->isSelected() ? row : -1);
    parameters_->SelectParameter();
}

// --- ExtendedParametersView ---

void TForm4::ShowEntered(const std::string& text) {
    ui_->Enter0->setText(QString::fromStdString(text));
    // The main window's digit boxes follow when they edit the offset.
    if (EntryController* entry = main_.Core().Entry()) {
        // Keeps the main window's digit boxes in step with the offset text.
        entry->Follow(kind::Offset);
    }
}

void TForm4::ShowRealised(const std::string& text) {
    ui_->Real0->setText(QString::fromStdString(text));
}

void TForm4::ShowPolarity(int polarity) {
    // Any value other than Positive or Negative shows the bipolar button down.
    QToolButton* down = ui_->ButtonBePolar;
    if (polarity == polarity::Positive) {
        down = ui_->ButtonPlusPolar;
    } else if (polarity == polarity::Negative) {
        down = ui_->ButtonMinusPolar;
    }
    // The button's signals are blocked while it is set from the model, so showing a state does not
    // feed back into SetPolarity.
    const QSignalBlocker blocker(down);
    down->setChecked(true);
}

void TForm4::ShowFilter(bool down) {
    const QSignalBlocker blocker(ui_->SpeedButton1);
    ui_->SpeedButton1->setChecked(down);
}

void TForm4::ShowPolarityControls(bool visible) {
    ui_->Label1->setVisible(visible);
    ui_->ButtonMinusPolar->setVisible(visible);
    ui_->ButtonBePolar->setVisible(visible);
    ui_->ButtonPlusPolar->setVisible(visible);
}

// --- Keys: the keypad's multiply key selects the next additional parameter ---

void TForm4::keyPressEvent(QKeyEvent* event) {
    // When KeyDown handles the key, the list follows the new SelectedRow with its signals blocked,
    // so ParamListClick does not select again. Other keys get the default handling.
    if (parameters_->KeyDown(VirtualKeyOf(*event))) {
        const QSignalBlocker blocker(ui_->ParamList);
        ui_->ParamList->setCurrentRow(parameters_->SelectedRow());
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the key from the list. Every other event reaches the list unchanged.
    if (watched == ui_->ParamList && event->type() == QEvent::KeyPress &&
        VirtualKeyOf(*static_cast<QKeyEvent*>(event)) == ExtendedParameters::kMultiplyKey) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
