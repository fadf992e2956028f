/*
 * Builds the shape window's form: one row per shape field, holding a line edit and a label of what
 * plays, and a note row below. A ShapeEntry, given this window as its view, holds the values and
 * the rules. An edited field goes through Commit to the entry's SetFieldText. The entry redraws
 * the window through ShowShape with each row's visibility, entered text and played text, and sends
 * its notices to the main window's ShowNotice.
 */
#include "app/windows/shape_window.h"

#include "app/windows/Gen.h"
#include "app/windows/window_placement.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Both tables are indexed by the ShapeField value, so their order must follow that enum.
constexpr int kFieldLabels[kShapeFieldCount] = {shape_text::Symmetry,    shape_text::DutyCycle,
                                                shape_text::LeadingEdge, shape_text::TrailingEdge,
                                                shape_text::StartPhase,  shape_text::Sequence};
constexpr const char* kNames[kShapeFieldCount] = {"Symmetry",     "DutyCycle",  "LeadingEdge",
                                                  "TrailingEdge", "StartPhase", "Sequence"};
// The narrowest the window gets, pixels: a value and what plays beside it.
constexpr int kMinimumWidth = 360;

} // namespace

ShapeWindow::ShapeWindow(TForm1& main) : QWidget(nullptr, Qt::Tool), main_(main) {
    setObjectName(QStringLiteral("ShapeWindow"));
    setMinimumWidth(kMinimumWidth);
    form_ = new QFormLayout(this);
    // The window never gets smaller than its rows need.
    form_->setSizeConstraint(QLayout::SetMinimumSize);
    for (std::size_t i = 0; i < kShapeFieldCount; ++i) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* field = new QLineEdit(row);
        // The object names, e.g. "Symmetry", "SymmetryPlayed" and "SymmetryLabel", let the widgets
        // be found by name.
        field->setObjectName(QString::fromLatin1(kNames[i]));
        auto* played = new QLabel(row);
        played->setObjectName(QString::fromLatin1(kNames[i]) + QStringLiteral("Played"));
        line->addWidget(field);
        line->addWidget(played);
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(kNames[i]) + QStringLiteral("Label"));
        label->setBuddy(field);
        form_->addRow(label, row);
        // The row widget is the key later used to hide a row and to find its label.
        rows_[i] = row;
        fields_[i] = field;
        played_[i] = played;
        const auto which = static_cast<ShapeField>(i);
        // editingFinished fires on Enter and when the field loses the focus, and each field
        // carries its own ShapeField into Commit.
        connect(field, &QLineEdit::editingFinished, this, [this, which] { Commit(which); });
    }
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Note"));
    note_->setWordWrap(true);
    form_->addRow(note_);

    board::GeneratorCore& core = main_.Core();
    // Made only after every widget exists, since the entry draws through this window.
    entry_ =
        std::make_unique<ShapeEntry>(*core.Model(), *this, core.Texts(),
                                     [this](const std::string& text) { main_.ShowNotice(text); });
    PlaceOnFirstShow(*this, main_, false);
    // SetTexts ends by asking the entry to show its values again.
    SetTexts();
}

ShapeWindow::~ShapeWindow() {
    // The fields outlive this class's part of the object: one that loses the focus
    // while they go must not commit into it.
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
    }
}

QLabel* ShapeWindow::LabelOf(ShapeField field) const {
    // Null if the field's row has no QLabel.
    return qobject_cast<QLabel*>(form_->labelForField(rows_[Index(field)]));
}

void ShapeWindow::SetTexts() {
    board::GeneratorCore& core = main_.Core();
    setWindowTitle(QString::fromStdString(core.Text(shape_text::Caption)));
    for (std::size_t i = 0; i < kShapeFieldCount; ++i) {
        if (QLabel* caption = LabelOf(static_cast<ShapeField>(i))) {
            caption->setText(QString::fromStdString(core.Text(kFieldLabels[i])) +
                             QStringLiteral(":"));
        }
    }
    entry_->ShowAgain();
}

void ShapeWindow::ToggleVisible() {
    if (isVisible()) {
        hide();
        return;
    }
    entry_->ShowAgain();
    show();
    raise();
}

void ShapeWindow::Commit(ShapeField field) {
    QLineEdit* box = Field(field);
    if (!box->isModified()) {
        return; // the focus left a field the operator did not change
    }
    const ShapeEntry::FieldResult result = entry_->SetFieldText(field, box->text().toStdString());
    // A refused text stays in the field for the operator to mend, with the note saying what was
    // expected.
    if (!result.accepted) {
        ShowNote(QString::fromStdString(result.refused));
        return;
    }
    // The field then shows the entry's own text for the value, not what was typed.
    box->setModified(false);
    box->setText(QString::fromStdString(entry_->FieldText(field)));
    // After a change is accepted, the note shows only when no row is visible.
    ShowNote(anyRow_ ? QString() : QString::fromStdString(main_.Core().Text(shape_text::NoShape)));
}

void ShapeWindow::ShowNote(const QString& text) {
    note_->setText(text);
    // The note row hides when empty. The layout is activated first so that adjustSize sees the new
    // visibility at once.
    form_->setRowVisible(note_, !text.isEmpty());
    if (layout() != nullptr) {
        layout()->activate();
    }
    adjustSize();
}

void ShapeWindow::ShowShape(const std::array<Row, kShapeFieldCount>& rows) {
    // anyRow_ is recomputed on each call; if no row is shown, the note gives the NoShape text.
    anyRow_ = false;
    for (std::size_t i = 0; i < kShapeFieldCount; ++i) {
        const Row& row = rows[i];
        form_->setRowVisible(rows_[i], row.shown);
        anyRow_ = anyRow_ || row.shown;
        QLineEdit* box = fields_[i];
        // A text the operator is still typing stays.
        if (!box->hasFocus() || !box->isModified()) {
            box->setText(QString::fromStdString(row.entered));
            box->setModified(false);
        }
        played_[i]->setText(QString::fromStdString(row.played));
    }
    ShowNote(anyRow_ ? QString() : QString::fromStdString(main_.Core().Text(shape_text::NoShape)));
}
