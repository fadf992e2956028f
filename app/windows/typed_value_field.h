#pragma once
// TypedValueField: the main window's text field for a typed value. It opens over
// the digit entry (F2, or a double click on the value being entered) and hands its
// text on at Enter only; Esc, or the focus leaving it, closes it with nothing
// applied. What a text means and what is applied: app/params/typed_entry.h.
//
// Its keys are its own: the main window's entry hook lets them through, and Enter
// and Esc end here (they never reach the window as Start/Stop or Clear).
//
// Main thread only.

#include <QLineEdit>

#include <functional>

class TypedValueField final : public QLineEdit {
public:
    explicit TypedValueField(QWidget* parent);

    // Enter with the field's text; the handler closes the field or leaves it open.
    std::function<void(const QString&)> committed;
    // The field has closed with nothing applied: Esc (true), or the focus went
    // elsewhere (false).
    std::function<void(bool escape)> cancelled;

    // Shows the field with `text` selected and takes the focus.
    void Open(const QString& text);
    // Hides the field without telling anyone.
    void Close();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool closing_ = false;
};
