/*
 * Shows a FileSettings object and forwards the operator's choices to it. Each handler changes
 * FileSettings and then calls ShowState, which sets every control from FileSettings' state with
 * signals blocked, so redrawing triggers no handler. ShowChoices rebuilds the data-width radio
 * buttons whenever the texts change. closeEvent asks FileSettings whether closing is allowed.
 * StatusTip events go to the window's own status bar.
 */
#include "app/windows/Fileconfig.h"
#include "app/windows/window_placement.h"

#include "app/files/data_file_texts.h"
#include "app/windows/Gen.h"
#include "app/windows/hint_text.h"
#include "ui_Fileconfig.h"

#include <QCloseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusTipEvent>

// A tool window whose title bar has only the title hint, so it shows no title-bar buttons.
TForm7::TForm7(TForm1& main)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(main),
      ui_(std::make_unique<Ui::TForm7>()) {
    ui_->setupUi(this);
    ui_->StatusBar1->setSizeGripEnabled(true);
    // It has no saved position.
    PlaceOnFirstShow(*this, main_, false);

    // The handlers use settings_, which is created further down; they can only run once events are
    // processed after construction.
    connect(ui_->IsNonSigned, &QCheckBox::clicked, this, [this](bool checked) {
        settings_->SetUnsigned(checked);
        ShowState();
    });
    connect(ui_->IsNullBits, &QCheckBox::clicked, this, [this](bool checked) {
        settings_->SetWithoutSyncBits(checked);
        ShowState();
    });
    // Picking the comma reading changes no other control, so ShowState is not called.
    connect(ui_->CommaChoice, &QComboBox::activated, this,
            [this](int index) { settings_->PickCommaReading(index); });
    connect(ui_->SourceChoice, &QComboBox::activated, this, [this](int index) {
        settings_->PickSourceChoice(index);
        ShowState();
    });
    connect(ui_->Agree, &QPushButton::clicked, this, [this] { AgreeClick(); });
    connect(ui_->Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });

    board::GeneratorCore& core = main_.Core();
    settings_ = std::make_unique<FileSettings>(core.Settings(), *core.Model(), *core.Entry(),
                                               main_.FileHost(), core.Texts());
    // Creation: texts, the close permission cleared, the boxes from the settings,
    // the group's choice (always "16 bit": Data16 ends on).
    settings_->Create();
    SetControlTexts();
    ShowChoices();
}

TForm7::~TForm7() = default;

void TForm7::SetTexts() {
    // Control texts first, then the logic's texts. The buttons are rebuilt because their names
    // change with the language.
    SetControlTexts();
    settings_->SetTexts();
    ShowChoices();
}

void TForm7::SetControlTexts() {
    const auto text = [this](int id) { return QString::fromStdString(main_.Core().Text(id)); };
    if (const QString caption = text(file_settings_text::Caption); !caption.isEmpty()) {
        setWindowTitle(caption);
    }
    const auto set = [&](auto* control, int id) {
        if (const QString caption = text(id); !caption.isEmpty()) {
            control->setText(caption);
        }
    };
    set(ui_->IsNonSigned, file_settings_text::NonSigned);
    set(ui_->IsNullBits, file_settings_text::NullBits);
    set(ui_->Agree, file_settings_text::Accept);
    set(ui_->Cancel, file_settings_text::Cancel);
    const auto hint = [this](QWidget* widget, int id) { SetHint(widget, main_.Core().Text(id)); };
    hint(ui_->RadioGroup1, file_settings_text::DataWidthHint);
    hint(ui_->IsNonSigned, file_settings_text::NonSignedHint);
    hint(ui_->IsNullBits, file_settings_text::NullBitsHint);
    hint(ui_->SourceChoice, data_file_text::ChoiceHint);
}

void TForm7::ShowChoices() {
    // Deleting each button also removes it from the group's layout.
    for (QRadioButton* button : choices_) {
        delete button;
    }
    choices_.clear();
    const std::vector<std::string>& names = settings_->Choices();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* button = new QRadioButton(QString::fromStdString(names[i]), ui_->RadioGroup1);
        // The object names are RadioGroup1Choice0, RadioGroup1Choice1 and so on, in choice order.
        button->setObjectName(QStringLiteral("RadioGroup1Choice%1").arg(i));
        ui_->RadioGroup1->layout()->addWidget(button);
        button->show(); // a child added to a shown group stays hidden otherwise
        // Each lambda keeps its own index, so button 2 always selects choice 2.
        const int choice = static_cast<int>(i);
        connect(button, &QRadioButton::clicked, this, [this, choice] {
            settings_->SelectChoice(choice);
            ShowState();
        });
        choices_.push_back(button);
    }
    ShowState();
}

void TForm7::ShowState() {
    for (std::size_t i = 0; i < choices_.size(); ++i) {
        const QSignalBlocker blocker(choices_[i]);
        // Exactly the button whose index equals SelectedChoice is checked. With -1 or an index
        // past the end, none is.
        choices_[i]->setChecked(static_cast<int>(i) == settings_->SelectedChoice());
    }
    {
        const QSignalBlocker blocker(ui_->IsNonSigned);
        ui_->IsNonSigned->setChecked(settings_->NonSignedChecked());
    }
    {
        const QSignalBlocker blocker(ui_->IsNullBits);
        ui_->IsNullBits->setChecked(settings_->NullBitsChecked());
    }
    ui_->IsNullBits->setEnabled(settings_->NullBitsEnabled());
    ui_->IsNonSigned->setEnabled(settings_->NonSignedEnabled());

    const FileSource& source = settings_->Source();
    // Hidden unless there is a caption id and at least two entries: a file with one channel shows
    // no source box.
    const bool choice = source.choiceCaption != 0 && source.choices.size() > 1;
    ui_->SourceCaption->setVisible(choice);
    ui_->SourceChoice->setVisible(choice);
    if (choice) {
        ui_->SourceCaption->setText(
            QString::fromStdString(main_.Core().Text(source.choiceCaption)));
        const QSignalBlocker blocker(ui_->SourceChoice);
        QStringList names;
        for (const std::string& name : source.choices) {
            names.push_back(QString::fromStdString(name));
        }
        // Refilled only for another file: the list may be the one being operated.
        bool same = ui_->SourceChoice->count() == names.size();
        for (int i = 0; same && i < names.size(); ++i) {
            same = ui_->SourceChoice->itemText(i) == names[i];
        }
        if (!same) {
            ui_->SourceChoice->clear();
            ui_->SourceChoice->addItems(names);
        }
        // Set while the blocker is still active, so the selection does not call PickSourceChoice
        // again.
        ui_->SourceChoice->setCurrentIndex(source.chosen);
    }
    ui_->CommaCaption->setVisible(source.commaChoice);
    ui_->CommaChoice->setVisible(source.commaChoice);
    if (source.commaChoice) {
        const auto text = [this](int id) { return QString::fromStdString(main_.Core().Text(id)); };
        ui_->CommaCaption->setText(text(data_file_text::CommasCaption));
        const QSignalBlocker blocker(ui_->CommaChoice);
        const QStringList items{text(data_file_text::CommasDecimalItem),
                                text(data_file_text::CommasSeparateItem)};
        // Refilled when the count is not 2 or the first item's text changed, for example after a
        // language switch.
        if (ui_->CommaChoice->count() != 2 || ui_->CommaChoice->itemText(0) != items[0]) {
            ui_->CommaChoice->clear();
            ui_->CommaChoice->addItems(items);
        }
        // Item 0 reads commas as decimal points; item 1 reads them as separators.
        ui_->CommaChoice->setCurrentIndex(source.commaDecimal ? 0 : 1);
    }
    ui_->SourceInfo->setText(QString::fromStdString(source.description));
    // An empty description hides the info label.
    ui_->SourceInfo->setVisible(!source.description.empty());
}

void TForm7::SetSource(FileSource source) {
    settings_->SetSource(std::move(source));
    ShowState();
}

void TForm7::ShowForLoad() {
    // The permission is cleared before showing, so the window refuses to close until Accept or
    // Cancel. It is raised and activated so it comes in front of the main window.
    settings_->ClearClosePermission();
    ShowState();
    show();
    raise();
    activateWindow();
}

void TForm7::AgreeClick() {
    // FileSettings is told first; close() then asks closeEvent, which consults CanClose.
    settings_->Accept();
    close();
}

void TForm7::CancelClick() {
    settings_->Cancel();
    close();
}

void TForm7::closeEvent(QCloseEvent* event) {
    // FormCloseQuery: only Accept and Cancel close the window.
    if (settings_->CanClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool TForm7::event(QEvent* event) {
    // Returning true stops the tip here instead of letting it travel to other widgets.
    if (event->type() == QEvent::StatusTip) {
        ui_->StatusBar1->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QWidget::event(event);
}
