/*
 * Catches any exception that escapes event delivery in notify and reports the event as not
 * handled. ShowCurrentException rethrows to read what() from a std::exception, keeping "Exception"
 * for other types. It prints the text to standard error and then offers it to the optional
 * showException hook, whose own exceptions are swallowed.
 */
#include "app/windows/generator_application.h"

#include <cstdio>
#include <exception>

GeneratorApplication::GeneratorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GeneratorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

void GeneratorApplication::ShowCurrentException() {
    std::string text = "Exception";
    try {
        throw;
    } catch (const std::exception& exception) {
        text = exception.what();
    } catch (...) {
    }
    std::fprintf(stderr, "generator: exception: %s\n", text.c_str());
    if (showException) {
        try {
            showException(text);
        } catch (...) {
            // A box that cannot be shown must not end the program either.
        }
    }
}
