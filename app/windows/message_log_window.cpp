/*
 * Builds the View / Messages tool window: a read-only, word-wrapped text view filled from the
 * session's message log. Refresh rebuilds the whole text from params::MessageLog, one line per
 * message, and scrolls to the end. The constructor calls it once, and it is called again whenever
 * the log changes.
 */
#include "app/windows/message_log_window.h"

#include "app/windows/window_placement.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 240;

} // namespace

MessageLogWindow::MessageLogWindow(const params::MessageLog& log, const QWidget& main)
    : QWidget(nullptr, Qt::Tool), log_(log) {
    setObjectName(QStringLiteral("MessageLogWindow"));
    list_ = new QPlainTextEdit(this);
    list_->setObjectName(QStringLiteral("Messages"));
    list_->setReadOnly(true);
    list_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list_);
    resize(kWidth, kHeight);
    PlaceOnFirstShow(*this, main, false);
    Refresh();
}

void MessageLogWindow::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

void MessageLogWindow::Refresh() {
    QStringList lines;
    for (const params::LoggedMessage& message : log_.Messages()) {
        lines.push_back(QString::fromStdString(params::MessageLog::Line(message)));
    }
    list_->setPlainText(lines.join(QLatin1Char('\n')));
    // The scroll bar moves after setPlainText, so its maximum already counts the new lines and the
    // newest note stays in view.
    list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->maximum());
}

QString MessageLogWindow::Text() const {
    return list_->toPlainText();
}
