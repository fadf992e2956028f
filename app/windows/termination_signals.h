#pragma once
// SIGTERM and SIGINT close the main window as File / Quit does, but without asking
// (nobody is there to answer: see GeneratorCore::RequestTermination), then the
// settings are saved at shut-down, so the program can run under a service manager
// or a test. The handler only writes one byte into a pipe; a QSocketNotifier on the
// main thread reads it, also inside the event loop of a message box, runs
// `onSignal` (the program ends its open message boxes there), then `beforeClose`,
// and closes the window from the event loop.
// One instance at a time; the previous handlers return when it is destroyed.
// Made before the start-up (which may take seconds and show boxes), a signal that
// arrives before the main window is attached ends the boxes at once and closes the
// window as soon as it is attached and the event loop runs, instead of killing the
// program half-started.

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;
class QWidget;

class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    // Without a window: a signal waits for Attach().
    TerminationSignals();
    explicit TerminationSignals(QWidget& window);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The window to close; a signal that came before is acted on once the event
    // loop runs.
    void Attach(QWidget& window);
    // Whether the handlers are in place (the pipe could be made).
    bool Installed() const { return installed_; }
    // The last signal that closed the window, 0 before.
    int LastSignal() const { return lastSignal_; }

    // Run on every signal first, whether a window is attached or not.
    std::function<void()> onSignal;
    // Run right before the window is closed for a signal.
    std::function<void()> beforeClose;

private:
    void OnSignal();
    void CloseWindow();

    QWidget* window_ = nullptr;
    bool pending_ = false;
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
    int lastSignal_ = 0;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};
