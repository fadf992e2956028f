// The program `generator`: the application object with its title, the seven
// windows in their order (the main window runs the start-up in its constructor),
// remote control when asked for, and the event loop unless the start-up asked the
// program to end.
//
// GENERATOR_SCREENSHOT=<file.png>: once the main window is shown, its picture is
// written to that file (for the documentation; the program goes on running).
//
// The program's options (program_options.h) come out of the arguments first;
// --help and --version print and end the program before any window is made or
// any board is touched; Qt takes its own (-platform, -display...); any other
// argument is refused with the usage text and exit status 2.

#include "app/board/generator_core.h"
#include "app/board/large_blocks.h"
#include "app/program_options.h"
#include "app/remote/routed_dialogs.h"
#include "app/windows/Gen.h"
#include "app/windows/generator_application.h"
#include "app/windows/program_windows.h"
#include "app/windows/qt_dialogs.h"
#include "app/windows/remote_control.h"
#include "app/windows/termination_signals.h"
#include "component/registry_file.h"

#include <QApplication>
#include <QHostAddress>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kScreenshotDelayMs = 500;

void ScheduleScreenshot(TForm1& window) {
    const char* file = std::getenv("GENERATOR_SCREENSHOT");
    if (file == nullptr || *file == '\0') {
        return;
    }
    const QString path = QString::fromLocal8Bit(file);
    QTimer::singleShot(kScreenshotDelayMs, &window, [&window, path] {
        if (!window.grab().save(path, "PNG")) {
            std::fprintf(stderr, "generator: cannot write the screenshot %s\n", qPrintable(path));
        }
    });
}

// Remote control as the command line or the settings ask for it; false when the
// command line asked for it and it cannot listen (the program then ends). Options
// given on the command line win over the settings for this run and are not kept.
bool StartRemote(ProgramWindows& windows, RoutedDialogs& dialogs, const ProgramOptions& options) {
    RemoteControl* remote = windows.EnableRemote(dialogs);
    const params::Settings& settings = windows.Main().Core().Settings();
    if (remote == nullptr || (!options.remote && !settings.remoteControl)) {
        return true;
    }
    RemoteSetup setup = RemoteSetupOf(settings);
    if (options.remote) {
        setup.address = QHostAddress(QString::fromStdString(options.remoteAddress));
        setup.port = options.remotePort;
    }
    if (options.remoteAllow) {
        setup.allow = QString::fromStdString(*options.remoteAllow);
    }
    if (options.remoteFolder) {
        setup.files.folder = *options.remoteFolder;
    }
    setup.files.anyFile = options.remoteAnyFile;
    QString reason;
    if (setup.address.isNull() || !remote->Listen(setup, reason)) {
        if (setup.address.isNull()) {
            reason = QStringLiteral("not an address: %1")
                         .arg(QString::fromStdString(options.remoteAddress));
        }
        std::fprintf(stderr, "generator: remote control not started: %s\n", qPrintable(reason));
        return !options.remote;
    }
    std::printf("remote: listening on %s\n", qPrintable(remote->Where()));
    std::fflush(stdout);
    if (!remote->OpenTo().isEmpty()) {
        std::fprintf(stderr,
                     "generator: WARNING: remote control listens beyond this computer on %s, "
                     "without authentication or encryption; peers allowed: %s (and this "
                     "computer). Over an untrusted network, listen on the loopback and reach "
                     "it through an SSH tunnel instead.\n",
                     qPrintable(remote->Where()), qPrintable(remote->OpenTo()));
    }
    if (setup.files.anyFile) {
        std::fprintf(stderr, "generator: WARNING: --remote-any-file: every remote client may "
                             "load any file this user can read.\n");
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts and before the first large block: uploads of a
    // board memory reuse their blocks.
    board::KeepLargeBlocksForReuse();
    const ProgramOptions options = TakeProgramOptions(argc, argv);
    const std::string usage = UsageText(quorvel::DefaultRegistryPath());
    if (!options.error.empty()) {
        std::fprintf(stderr, "generator: %s\n\n%s", options.error.c_str(), usage.c_str());
        return 2;
    }
    if (options.help || options.version) {
        if (options.help) {
            std::fputs(usage.c_str(), stdout);
        } else {
            std::printf("generator %s\n", GENERATOR_VERSION);
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // no display needed
    }
    GeneratorApplication application(argc, argv);
    if (const std::string left = LeftoverArguments(argc, argv); !left.empty()) {
        std::fprintf(stderr, "generator: unknown argument %s\n\n%s", left.c_str(), usage.c_str());
        return 2;
    }
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Signal generator"));
    // Only closing the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QtDialogs screen;
    // Every box of the program: on the screen, or routed where nobody would answer it
    // (a remote client's command, a program without a screen).
    RoutedDialogs dialogs(screen);
    dialogs.SetHeadless(options.headless);
    // An exception a handler let through: its text in a box titled with the
    // program's name; the program goes on.
    application.showException = [&dialogs](const std::string& text) { dialogs.Warn(text, ""); };
    // Before the start-up: SIGTERM during it (also while a box waits) still closes
    // the program in order.
    TerminationSignals closeOnSignal;
    closeOnSignal.onSignal = [&screen] { screen.EndForTermination(); };
    try {
        board::StartupOptions startup = board::StartupOptions::ForRunningProgram(dialogs);
        startup.headless = options.headless;
        ProgramWindows windows(startup);
        if (windows.TerminationRequested()) {
            return 1;
        }
        closeOnSignal.beforeClose = [&windows] { windows.Main().Core().RequestTermination(); };
        closeOnSignal.Attach(windows.Main());
        if (!StartRemote(windows, dialogs, options)) {
            return 1;
        }
        if (!options.headless) {
            ScheduleScreenshot(windows.Main());
        }
        return QApplication::exec();
    } catch (...) {
        // Thrown while the windows were made or destroyed: said, and the program
        // ends (the windows made so far were destroyed, the settings saved).
        application.ShowCurrentException();
        return 1;
    }
}
