#include "app/windows/note_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

NotePanel::NotePanel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

QString NotePanel::ShownText() const {
    // One line: a line break of the note shows as a blank.
    QString line = text();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The part of the panel inside its parent: a panel wider than the status bar
    // left for it is cut by the window's edge.
    int width = contentsRect().width();
    if (const QWidget* parent = parentWidget()) {
        width = std::min(width, parent->width() - x() - contentsRect().left() - 4);
    }
    return fontMetrics().elidedText(line, Qt::ElideRight, std::max(width, 0));
}

void NotePanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

void NotePanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && clicked) {
        clicked();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}
