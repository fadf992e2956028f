#pragma once
// The program's application object: an exception that a handler lets through is
// not allowed to cross Qt's event loop (Qt would end the program without a word).
// It stops here, at the delivery of the event that raised it, and is shown in a box
// (the text of the exception); the program goes on, as after any message box, and
// keeps its settings for the end.

#include <QApplication>

#include <functional>
#include <string>

class GeneratorApplication final : public QApplication {
public:
    GeneratorApplication(int& argc, char** argv);

    // Shows an exception's text; set by the program (its message boxes). Without it
    // the text goes to standard error only.
    std::function<void(const std::string& text)> showException;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the exception that is being handled (call inside a catch block).
    void ShowCurrentException();
};
