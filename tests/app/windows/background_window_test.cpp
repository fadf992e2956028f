// The window never waits, on the whole program with the simulated boards, driven by
// keys and clicks: the realised values show before a Start what the Start then shows
// and the board plays, deviating ones marked; and a start under way on a board of
// 16M samples, stopped at once, closed, replaced by another board or overrun by
// typing with auto start, ends with the board in a defined state.

#include "app/windows/Optionswindow.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"
#include "ui_Optionswindow.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <string>

using namespace windowtest;

namespace {

constexpr const char* kBigBoard = "memory = 16777216\n";

// The entry box that has the entry's focus (the window need not be the active one).
QWidget* FocusedBox(Run& run) {
    Ui::TForm1& form = run.Form();
    QWidget* boxes[] = {form.Num1, form.Num1, form.Num2,    form.Num3,
                        form.Num4, form.Num5, form.NumPower};
    const int focus = run.Main().Core().Entry()->Focus();
    return focus >= 1 && focus <= 6 ? boxes[focus] : form.Num1;
}

// Chooses the parameter with its radio button and types a value into the entry:
// the exponent into NumPower (left of Num1), then the five digits (three before
// the point, two after).
void TypeValue(Run& run, QRadioButton* choice, int exponent, const char* digits) {
    QTest::mouseClick(choice, Qt::LeftButton);
    Ui::TForm1& form = run.Form();
    QTest::keyClick(form.Num1, Qt::Key_Left);
    QTest::keyClick(form.NumPower, static_cast<Qt::Key>(Qt::Key_0 + exponent));
    for (const char* digit = digits; *digit != '\0'; ++digit) {
        QTest::keyClick(FocusedBox(run), static_cast<Qt::Key>(Qt::Key_0 + (*digit - '0')));
    }
}

// The signal type chosen in the list, as the operator does: the list's item.
void ChooseType(Run& run, int type) {
    run.Form().SignalButton->setCurrentIndex(type);
}

// The board's last record: its frequency from the periods it holds.
double PlayedFrequency(Run& run) {
    const auto read = boardsim::ReadLatestRecord(run.env.SimFolder());
    if (!read.record || read.record->codes.empty()) {
        return std::nan("");
    }
    const auto& codes = read.record->codes;
    const auto [low, high] = std::minmax_element(codes.begin(), codes.end());
    return read.record->clock * CountPeriods(codes, *low, *high) /
           static_cast<double>(codes.size());
}

bool Waited(const std::function<bool()>& state) {
    return QTest::qWaitFor(state, kWaitMs);
}

} // namespace

class BackgroundWindowTest : public QObject {
    Q_OBJECT

private slots:
    void realisedValuesBeforeStartAreWhatPlays_data();
    void realisedValuesBeforeStartAreWhatPlays();
    void startThenStopAtOnce();
    void startThenClose();
    void startThenAnotherBoard();
    void typingWhileABigStartRuns();
};

void BackgroundWindowTest::realisedValuesBeforeStartAreWhatPlays_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("deviates");
    QTest::newRow("sine 1 kHz") << signal_type::Sine << "" << 1 << "10000" << false;
    QTest::newRow("triangle 33.333 kHz, at close frequency")
        << signal_type::Triangle << "TriangleQuality = 0\n"
        << 2 << "33333" << true;
    QTest::newRow("sine 7.777 MHz, at close frequency") << signal_type::Sine << "SinQuality = 0\n"
                                                        << 4 << "77770" << true;
    QTest::newRow("meander 12.5 kHz") << signal_type::Meander << "" << 2 << "12500" << false;
    QTest::newRow("falling saw 777 Hz (776.999 Hz)")
        << signal_type::FallingSaw << "" << 0 << "77700" << true;
    QTest::newRow("pulse 2 kHz") << signal_type::Pulse << "" << 1 << "20000" << false;
}

void BackgroundWindowTest::realisedValuesBeforeStartAreWhatPlays() {
    QFETCH(int, type);
    QFETCH(QString, settings);
    QFETCH(int, exponent);
    QFETCH(QString, digits);
    QFETCH(bool, deviates);
    Run run;
    run.Settings("Language = \"English\"\nAmplitude = 1\n" + settings.toStdString());
    run.Start();
    ChooseType(run, type);
    TypeValue(run, run.Form().IsFreqChoose, exponent, digits.toLatin1().constData());
    const double entered = Model(run).Params().frequency;
    QVERIFY2(Waited([&] { return LabelValue(run.Form().FreqRez->text(), "Hz") > 0; }),
             qPrintable(run.Form().FreqRez->text()));
    const QString planned = run.Form().FreqRez->text();
    const QString plannedPeriod = run.Form().PerRez->text();
    QVERIFY(run.env.Calls("StartOutput").empty());
    QVERIFY2(!run.Main().DeviationOf(ParameterLabel::FreqRez).isEmpty() == deviates,
             qPrintable(planned + QStringLiteral(" for ") + QString::number(entered)));
    QCOMPARE(run.Form().FreqRez->styleSheet().isEmpty(), !deviates);
    if (deviates) {
        // How far, in % from a hundredth of a percent, in ppm below.
        const QString hint = run.Form().FreqRez->toolTip();
        QVERIFY2(hint.contains(QStringLiteral(" % from the entered value")) ||
                     hint.contains(QStringLiteral(" ppm from the entered value")),
                 qPrintable(hint));
    }

    QVERIFY(ClickStart(run));
    QCOMPARE(run.Shown().size(), size_t{0});
    QCOMPARE(run.Form().FreqRez->text(), planned);
    QCOMPARE(run.Form().PerRez->text(), plannedPeriod);
    const double shown = LabelValue(planned, "Hz");
    const double played = PlayedFrequency(run);
    QVERIFY2(std::fabs(played - shown) <= shown * 1e-5,
             qPrintable(QStringLiteral("played %1 Hz, shown %2, entered %3")
                            .arg(played)
                            .arg(planned)
                            .arg(entered)));
}

// Start on a board of 16M samples and Stop at once: the window does not wait, the
// button shows Start at once, and once the start has ended the board is silent.
void BackgroundWindowTest::startThenStopAtOnce() {
    Run run;
    run.env.Config(kBigBoard);
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 1\nFrequency = 1\n");
    run.Start();
    QTest::mouseClick(run.Form().StartButton, Qt::LeftButton);
    QTest::mouseClick(run.Form().StartButton, Qt::LeftButton);
    QVERIFY(ShowsStart(run));
    QVERIFY(!run.Main().OutputRunning());
    QVERIFY(Waited([&] { return !run.Main().Generation()->TransferRunning(); }));
    QVERIFY(!BoardPlays(run));
    QCOMPARE(run.Shown().size(), size_t{0});
    // The board answers again at once: a new start plays.
    QVERIFY(ClickStart(run));
    QVERIFY(ShowsStop(run));
    QVERIFY(BoardPlays(run));
}

// Start, then File / Quit answered No while the start is under way: the board is
// stopped, and no driver call follows its release.
void BackgroundWindowTest::startThenClose() {
    Run run;
    run.env.Config(kBigBoard);
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 1\nFrequency = 1\n");
    run.Start();
    QTest::mouseClick(run.Form().StartButton, Qt::LeftButton);
    run.dialogs.ScriptAnswer(params::DialogAnswer::No);
    run.Form().N7->trigger();
    QVERIFY(!run.Main().isVisible());
    run.End();
    const auto journal = run.env.Journal();
    const auto release = std::find_if(journal.begin(), journal.end(), [](const auto& entry) {
        return entry.operation == "Release";
    });
    QVERIFY(release != journal.end());
    QCOMPARE(std::distance(release, journal.end()), std::ptrdiff_t{1});
    // The last StartOutput, if the start got so far, was followed by a StopOutput.
    const auto lastStart = std::find_if(journal.rbegin(), journal.rend(), [](const auto& entry) {
        return entry.operation == "StartOutput";
    });
    if (lastStart != journal.rend()) {
        QVERIFY(std::any_of(journal.rbegin(), lastStart,
                            [](const auto& entry) { return entry.operation == "StopOutput"; }));
    }
}

// Start, then another board chosen in the options window while the start runs: the
// old driver gets no call after its release, and the new board is idle and usable.
void BackgroundWindowTest::startThenAnotherBoard() {
    Run run;
    run.env.Config(kBigBoard);
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 1\nFrequency = 1\n");
    run.Start();
    QTest::mouseClick(run.Form().StartButton, Qt::LeftButton);
    Ui::TForm3& options = run.windows->Options()->Form();
    options.CBDeviceSelect->setCurrentIndex(1);
    emit options.CBDeviceSelect->activated(1);
    QCOMPARE(run.Main().Core().Settings().deviceName, std::string("KORD77USB"));
    const auto journal = run.env.Journal();
    const auto release = std::find_if(journal.begin(), journal.end(), [](const auto& entry) {
        return entry.driver == "KORD77PCI" && entry.operation == "Release";
    });
    QVERIFY(release != journal.end());
    QVERIFY(std::none_of(release + 1, journal.end(),
                         [](const auto& entry) { return entry.driver == "KORD77PCI"; }));
    QVERIFY(!run.Main().Generation()->TransferRunning());
    QVERIFY(!run.Main().OutputRunning());
    QVERIFY(ClickStart(run));
    QVERIFY(BoardPlays(run));
    QCOMPARE(run.env.Calls("StartOutput").back().driver, std::string("KORD77USB"));
}

// Auto start on a board of 16M samples: twenty digits typed while a start runs.
// Every change restarts; at the end the board plays the last value typed.
void BackgroundWindowTest::typingWhileABigStartRuns() {
    Run run;
    run.env.Config(kBigBoard);
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 1\nFrequency = 1\n"
                 "AutoStart = 1\n");
    run.Start();
    QTest::mouseClick(run.Form().IsFreqChoose, Qt::LeftButton);
    QTest::mouseClick(run.Form().StartButton, Qt::LeftButton);
    QTest::keyClick(run.Form().Num1, Qt::Key_Left);
    QTest::keyClick(run.Form().NumPower, Qt::Key_0);
    const char* typed = "12345678901234567891";
    for (const char* digit = typed; *digit != '\0'; ++digit) {
        QTest::keyClick(FocusedBox(run), static_cast<Qt::Key>(Qt::Key_0 + (*digit - '0')));
        QCoreApplication::processEvents();
    }
    const double last = Model(run).Params().frequency;
    QVERIFY(Waited([&] {
        return !run.Main().restartTimer.isActive() && !run.Main().tunerPauseTimer.isActive() &&
               !run.Main().Generation()->TransferRunning();
    }));
    QCOMPARE(run.Shown().size(), size_t{0});
    QVERIFY(ShowsStop(run));
    QVERIFY(BoardPlays(run));
    QVERIFY2(
        std::fabs(PlayedFrequency(run) - last) <= last * 1e-3,
        qPrintable(QStringLiteral("played %1 Hz, typed %2").arg(PlayedFrequency(run)).arg(last)));
}

QTEST_MAIN(BackgroundWindowTest)
#include "background_window_test.moc"
