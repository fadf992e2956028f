// An exception that a handler lets through, on the whole program with the simulated
// PCI board: the program's application object stops it at the event, shows its text
// in a box, goes on running, and keeps its settings at the end.

#include "app/windows/generator_application.h"
#include "tests/app/windows/program_run.h"
#include "ui_Gen.h"

#include <QTimer>
#include <QtTest>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using windowtest::Run;

// The application object of this test program.
GeneratorApplication& Application() {
    return *static_cast<GeneratorApplication*>(QCoreApplication::instance());
}

} // namespace

class ExceptionBoxTest : public QObject {
    Q_OBJECT

private slots:
    void aHandlersExceptionIsShownAndTheProgramGoesOn() {
        std::vector<std::string> shown;
        Application().showException = [&shown](const std::string& text) { shown.push_back(text); };
        Run run;
        run.Settings("Language = \"English\"\nFrequency = 1234\n");
        run.Start();
        QVERIFY(!run.windows->TerminationRequested());

        // A handler of the running program throws (here a timer's).
        bool after = false;
        QTimer::singleShot(0, &run.Main(), [] { throw std::runtime_error("no more samples"); });
        QTimer::singleShot(0, &run.Main(), [&after] { after = true; });
        QTRY_VERIFY(after); // the event loop goes on after the exception
        QCOMPARE(shown, std::vector<std::string>{"no more samples"});

        // Anything else thrown is shown too.
        QTimer::singleShot(0, &run.Main(), [] { throw 42; });
        QTRY_COMPARE(shown.size(), std::size_t{2});
        QCOMPARE(shown[1], std::string("Exception"));

        // The program still works and keeps its settings at the end.
        run.Main().Core().Model()->SetFrequency(4321);
        run.End();
        const std::string settings = windowtest::ReadFile(run.env.SettingsFile());
        QVERIFY2(settings.find("4321.000000") != std::string::npos, settings.c_str());
        Application().showException = nullptr;
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    GeneratorApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ExceptionBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "exception_box_test.moc"
