#pragma once
// NotePanel: a status bar panel that shows its whole text when it fits and else
// the text cut with "…" (never cut mid-word without the mark); text() stays the
// whole text, which is also the tooltip. A click on it runs `clicked` (the main
// window opens the message log there).
//
// Main thread only.

#include <QLabel>

#include <functional>

class NotePanel final : public QLabel {
public:
    explicit NotePanel(QWidget* parent);

    std::function<void()> clicked;

    // The text as drawn in the panel's width now.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
