#pragma once
// MessageLogWindow: View / Messages, a tool window that lists every note of the
// session (params::MessageLog) whole, with its time, the newest last. It follows
// the log while it is open and opens beside the main window and the windows shown.
//
// Main thread only.

#include "app/params/message_log.h"

#include <QWidget>

class QPlainTextEdit;

class MessageLogWindow final : public QWidget {
public:
    // `main` places it and stays while it exists; `log` likewise.
    MessageLogWindow(const params::MessageLog& log, const QWidget& main);

    // The caption in the current language.
    void SetCaption(const QString& caption);
    // The log changed: shows it again (scrolled to the newest note).
    void Refresh();
    // The text shown, one note a line.
    QString Text() const;

private:
    const params::MessageLog& log_;
    QPlainTextEdit* list_ = nullptr;
};
