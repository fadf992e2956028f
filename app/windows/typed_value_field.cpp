#include "app/windows/typed_value_field.h"

#include <QFocusEvent>
#include <QKeyEvent>

TypedValueField::TypedValueField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("TypedValue"));
    hide();
}

void TypedValueField::Open(const QString& text) {
    setText(text);
    selectAll();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void TypedValueField::Close() {
    // Hiding moves the focus away: that is no cancel of its own.
    closing_ = true;
    hide();
    closing_ = false;
}

void TypedValueField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (committed) {
            committed(text());
        }
        return;
    case Qt::Key_Escape:
        event->accept();
        Close();
        if (cancelled) {
            cancelled(true);
        }
        return;
    default:
        QLineEdit::keyPressEvent(event);
        // Nothing typed here goes on to the main window's entry.
        event->accept();
    }
}

void TypedValueField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A popup (the context menu) or another window taking the focus for a moment
    // leaves the field open; a click elsewhere in the window closes it.
    if (closing_ || !isVisible() || event->reason() == Qt::PopupFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason) {
        return;
    }
    Close();
    if (cancelled) {
        cancelled(false);
    }
}
