// TForm1: the field for a typed value over the digit entry.

#include "app/params/entry_controller.h"
#include "app/params/panel_texts.h"
#include "app/params/typed_entry.h"
#include "app/windows/Gen.h"
#include "app/windows/typed_value_field.h"
#include "ui_Gen.h"

#include <QFont>

void TForm1::OpenTypedValue() {
    EntryController* entry = core_ ? core_->Entry() : nullptr;
    ParameterModel* model = core_ ? core_->Model() : nullptr;
    if (entry == nullptr || model == nullptr || entry->Kind() < 0 || typedField_ == nullptr) {
        return;
    }
    // Over the sign, the digits, the exponent and the unit.
    const int left = ui_->LMinus->x();
    const int right = ui_->UnitName->geometry().right();
    typedField_->setGeometry(left, ui_->Num1->y(), right - left + 1, ui_->Num1->height());
    const std::string hint =
        FillText(Text(panel_text::TypedHint), {TypedExample(*model, UnitOfKind(entry->Kind()))});
    typedField_->setPlaceholderText(QString::fromStdString(hint));
    typedField_->setToolTip(QString::fromStdString(hint));
    typedField_->Open(QString::fromStdString(TypedFieldText(*model, *entry)));
}

void TForm1::CommitTypedValue(const QString& text) {
    EntryController* entry = core_ ? core_->Entry() : nullptr;
    ParameterModel* model = core_ ? core_->Model() : nullptr;
    if (entry == nullptr || model == nullptr) {
        CloseTypedValue();
        return;
    }
    const TypedCommit commit = CommitTypedText(*model, *entry, text.toStdString());
    if (!commit.accepted) {
        // The text stays to be mended; the status bar says what was expected.
        ShowNotice(commit.notice);
        typedField_->setToolTip(QString::fromStdString(commit.notice));
        typedField_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!commit.notice.empty()) {
        ShowNotice(commit.notice);
    }
    CloseTypedValue();
}

void TForm1::CloseTypedValue() {
    if (typedField_ != nullptr) {
        typedField_->Close();
    }
    // The keys go to the entry again, at the box it had.
    if (EntryController* entry = core_ ? core_->Entry() : nullptr) {
        SetFocus(entry->Focus());
    }
}
