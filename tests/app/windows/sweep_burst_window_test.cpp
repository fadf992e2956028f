// Sweeps and bursts on the whole program with the simulated PCI board, driven as the
// operator does: the sweep-and-burst window opened from the windows menu, its boxes
// typed into, Start clicked; what the board plays is read from its play record.
// A sweep follows its linear or logarithmic law from its start to its stop
// frequency; a burst holds its periods and then rests at the base level; a saved
// signal set brings its sweep back with Apply, a plain one turns it off. Every field
// is labelled and takes typed values as F2 does; the window grows to show its notes
// whole; the main window shows the mode that plays, and a refused Start leaves it
// as the board is.

#include "app/windows/Savewindow.h"
#include "app/windows/sweep_burst_window.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"
#include "ui_Savewindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace windowtest;

namespace {

bool Waited(const std::function<bool()>& state) {
    return QTest::qWaitFor(state, kWaitMs);
}

SweepBurstWindow& OpenSweepWindow(Run& run) {
    SweepBurstWindow& window = *run.windows->SweepBurst();
    for (QAction* item : run.Form().N2->actions()) {
        if (item->objectName() == QStringLiteral("SweepBurstItem") && !window.isVisible()) {
            item->trigger();
        }
    }
    return window;
}

// Picks `index` in a combo box with the keyboard, as the operator does.
void Pick(QComboBox* box, int index) {
    box->setFocus();
    while (box->currentIndex() < index) {
        QTest::keyClick(box, Qt::Key_Down);
    }
    while (box->currentIndex() > index) {
        QTest::keyClick(box, Qt::Key_Up);
    }
}

// Replaces a field's text and presses Enter.
void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The sine of 1 kHz, 1 V, chosen and typed in the main window.
void ChooseSine(Run& run) {
    ChooseSignal(run, signal_type::Sine, 1000, 1, 0, polarity::Bipolar);
}

// Times (s) of the upward crossings of `middle`, linearly interpolated.
std::vector<double> UpwardCrossings(const std::vector<int16_t>& codes, double middle,
                                    double clock) {
    std::vector<double> times;
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
        const double a = codes[i] - middle;
        const double b = codes[i + 1] - middle;
        if (a < 0 && b >= 0) {
            times.push_back((static_cast<double>(i) + a / (a - b)) / clock);
        }
    }
    return times;
}

// The program in English, a signal of 1 V chosen (the sine of 1 kHz unless said),
// the sweep-and-burst window open.
SweepBurstWindow& StartWith(Run& run, int type = signal_type::Sine, double frequency = 1000) {
    run.Settings("Language = \"English\"\n");
    run.Start();
    ChooseSignal(run, type, frequency, 1, 0, polarity::Bipolar);
    return OpenSweepWindow(run);
}

SweepBurstWindow& StartWithSine(Run& run) {
    return StartWith(run);
}

} // namespace

class SweepBurstWindowTest : public QObject {
    Q_OBJECT

private slots:
    void sweepFollowsItsLaw_data();
    void sweepFollowsItsLaw();
    void burstHoldsItsPeriodsThenRests();
    void aValueBeyondItsLimitIsAppliedAtItWithANotice();
    void aModeTheTypeDoesNotPlayIsSaidAndNotPlayed();
    void savedSetsKeepTheirSweep();
    void textsFollowTheLanguage();
    void fieldsAreLabelledAndTakeTypedValues_data();
    void fieldsAreLabelledAndTakeTypedValues();
    void anUnreadableTextStaysWithWhatWasExpected();
    void notesShowWhole();
    void theMainWindowShowsTheSweepAfterARestart();
    void aRefusedStartLeavesTheFaceAsTheBoardIs();
    void amShowsWhatPlaysBeforeStartAndPlaysItsEnvelope();
    void turningOneOnTurnsTheOthersOffAndSaysSo();
    void aModulationThatDoesNotFitSaysWhatWould();
    void savedSetsKeepTheirModulationAndShape();
    void noiseModulatesAmAndFmOnly();
};

void SweepBurstWindowTest::sweepFollowsItsLaw_data() {
    QTest::addColumn<int>("spacing");
    QTest::newRow("linear") << static_cast<int>(sweep_spacing::Linear);
    QTest::newRow("logarithmic") << static_cast<int>(sweep_spacing::Logarithmic);
}

void SweepBurstWindowTest::sweepFollowsItsLaw() {
    QFETCH(int, spacing);
    Run run;
    SweepBurstWindow& window = StartWithSine(run);
    QVERIFY(window.isVisible());
    Pick(window.ModeBox(), sweep_mode::Sweep);
    Type(window.StopBox(), QStringLiteral("10000"));
    Type(window.TimeBox(), QStringLiteral("1"));
    Pick(window.SpacingBox(), spacing);
    const SweepBurst& entered = Model(run).Params().sweepBurst;
    QCOMPARE(entered.mode, sweep_mode::Sweep);
    QCOMPARE(entered.stopFrequency, 10000.0);
    QCOMPARE(entered.sweepTime, 1.0);
    QCOMPARE(entered.spacing, spacing);
    // The realised sweep shows before the Start.
    QVERIFY2(Waited([&] { return !window.PlayedLabel()->text().isEmpty(); }),
             qPrintable(window.NoteLabel()->text()));

    QVERIFY(ClickStart(run));
    QCOMPARE(run.Shown().size(), size_t{0});
    const SweepBurstPlan plan = Model(run).Params().sweepBurstPlan;
    QVERIFY(plan.planned);
    QCOMPARE(plan.mode, sweep_mode::Sweep);
    QVERIFY(std::fabs(plan.startFrequency / 1000 - 1) < 1e-3);
    QVERIFY(std::fabs(plan.stopFrequency / 10000 - 1) < 1e-3);
    QVERIFY(std::fabs(plan.sweepTime - 1) < 1e-5);

    const auto read = boardsim::ReadLatestRecord(run.env.SimFolder());
    QVERIFY2(read.record, read.error.c_str());
    const boardsim::OutputRecord& record = *read.record;
    QVERIFY(record.continuous);
    QCOMPARE(record.clock, plan.clock);
    QCOMPARE(static_cast<int>(record.codes.size()), plan.points);
    const auto [low, high] = std::minmax_element(record.codes.begin(), record.codes.end());
    const double middle = (*low + *high) / 2.0;
    const std::vector<double> crossings = UpwardCrossings(record.codes, middle, record.clock);
    // About 1 s x the mean frequency periods: 4.5 k linear, 3.9 k logarithmic.
    QVERIFY2(crossings.size() > 3000, qPrintable(QString::number(crossings.size())));
    const double f1 = plan.startFrequency;
    const double f2 = plan.stopFrequency;
    const double T = plan.sweepTime;
    double worst = 0;
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
        const double t = (crossings[k] + crossings[k + 1]) / 2;
        const double measured = 1 / (crossings[k + 1] - crossings[k]);
        const double law = spacing == sweep_spacing::Linear ? f1 + (f2 - f1) * t / T
                                                            : f1 * std::pow(f2 / f1, t / T);
        worst = std::max(worst, std::fabs(measured / law - 1));
    }
    // One period measured from interpolated crossings at ~100 points per period.
    QVERIFY2(worst < 2e-3, qPrintable(QString::number(worst)));
    // Repeated play: the end of the sweep runs into its start without a jump.
    const int step = std::abs(record.codes.front() - record.codes.back());
    QVERIFY2(step < (*high - *low) / 10, qPrintable(QString::number(step)));
}

void SweepBurstWindowTest::burstHoldsItsPeriodsThenRests() {
    Run run;
    SweepBurstWindow& window = StartWithSine(run);
    Pick(window.ModeBox(), sweep_mode::Burst);
    Type(window.CyclesBox(), QStringLiteral("5"));
    Type(window.PeriodBox(), QStringLiteral("0.01"));
    QVERIFY(ClickStart(run));
    QCOMPARE(run.Shown().size(), size_t{0});
    const SweepBurstPlan plan = Model(run).Params().sweepBurstPlan;
    QVERIFY(plan.planned);
    QCOMPARE(plan.cycles, 5);
    QVERIFY(std::fabs(plan.burstPeriod - 0.01) < 1e-6);
    QVERIFY(window.PlayedLabel()->text().startsWith(QStringLiteral("5 periods of 1.00000 kHz")));

    const auto read = boardsim::ReadLatestRecord(run.env.SimFolder());
    QVERIFY2(read.record, read.error.c_str());
    const auto& codes = read.record->codes;
    QCOMPARE(static_cast<double>(codes.size()), std::round(0.01 * read.record->clock));
    // Five periods of 1 kHz, then the base level (the middle code: offset 0,
    // bipolar) to the end of the 10 ms.
    const auto periodPoints = static_cast<std::size_t>(std::lround(read.record->clock / 1000));
    const std::size_t burstEnd = 5 * periodPoints;
    const auto [low, high] = std::minmax_element(codes.begin(), codes.begin() + burstEnd);
    QVERIFY(*high - *low > 1000);
    const int16_t rest = codes[burstEnd];
    QVERIFY(std::all_of(codes.begin() + burstEnd, codes.end(),
                        [rest](int16_t code) { return code == rest; }));
    QVERIFY(std::abs(rest - (*low + *high) / 2) <= 4);
    const std::vector<int16_t> burst(codes.begin(), codes.begin() + burstEnd);
    QCOMPARE(CountPeriods(burst, *low, *high), 5);
}

void SweepBurstWindowTest::aValueBeyondItsLimitIsAppliedAtItWithANotice() {
    Run run;
    SweepBurstWindow& window = StartWithSine(run);
    Pick(window.ModeBox(), sweep_mode::Sweep);
    // Above the board's highest sine frequency: the stop is applied at it and the
    // status bar says so.
    const double highest = Model(run).Limits().frequencyMax;
    window.Entry().SetStopFrequency(highest * 10);
    QCOMPARE(Model(run).Params().sweepBurst.stopFrequency, highest);
    QVERIFY2(run.Main().StatusPanelText(1).contains(QStringLiteral("applied instead")),
             qPrintable(run.Main().StatusPanelText(1)));
    // A sweep time the memory cannot hold: what would fit is said, nothing is started.
    Type(window.TimeBox(), QStringLiteral("900"));
    QVERIFY2(Waited([&] {
                 return window.NoteLabel()->text().startsWith(
                     QStringLiteral("The sweep does not fit this board. It fits with a sweep "
                                    "time up to "));
             }),
             qPrintable(window.NoteLabel()->text()));
    // No "periods 0": a sweep has no periods to name.
    QVERIFY(!window.NoteLabel()->text().contains(QStringLiteral("period")));
    QCOMPARE(window.PlayedLabel()->text(), QStringLiteral("does not fit, nothing plays"));
    QTest::mouseClick(run.Form().StartButton, Qt::LeftButton);
    QVERIFY(Waited([&] { return run.Shown().size() == 1; }));
    QVERIFY(run.Shown()[0].text.find("The sweep does not fit this board") != std::string::npos);
    QVERIFY(run.env.Calls("StartOutput").empty());
}

void SweepBurstWindowTest::aModeTheTypeDoesNotPlayIsSaidAndNotPlayed() {
    Run run;
    SweepBurstWindow& window = StartWith(run, signal_type::Pulse);
    Pick(window.ModeBox(), sweep_mode::Sweep);
    QVERIFY(window.NoteLabel()->text().startsWith(QStringLiteral("A sweep plays a sine")));
    QVERIFY(ClickStart(run));
    // The pulse plays as without the sweep: its own plan, a repeated period.
    const auto read = boardsim::ReadLatestRecord(run.env.SimFolder());
    QVERIFY2(read.record, read.error.c_str());
    QCOMPARE(Model(run).Params().sweepBurstPlan.mode, sweep_mode::Off);
    QVERIFY(read.record->codes.size() < 1000000);
}

void SweepBurstWindowTest::savedSetsKeepTheirSweep() {
    Run run;
    SweepBurstWindow& window = StartWithSine(run);
    Pick(window.ModeBox(), sweep_mode::Sweep);
    Type(window.StopBox(), QStringLiteral("5000"));
    Pick(window.SpacingBox(), sweep_spacing::Logarithmic);
    TForm5& saving = *run.windows->Saving();
    QTest::mouseClick(saving.Form().SaveButton, Qt::LeftButton); // "signal0": the sweep
    Pick(window.ModeBox(), sweep_mode::Off);
    QTest::mouseClick(saving.Form().SaveButton, Qt::LeftButton); // "signal1": a plain sine
    QCOMPARE(saving.Signals().Store().Count(), 2);

    // The 88-byte records stay as they are; the sweep lives beside them.
    const std::string store = saving.Signals().Store().Path();
    QCOMPARE(std::filesystem::file_size(store), std::uintmax_t{2 * 88});
    QVERIFY(ReadFile(params::SavedSweepsPath(store)).find(" 1 5000 1 1 ") != std::string::npos);

    // The details of a record say its sweep; a plain record says none.
    saving.Signals().ShowRecord(0);
    QCOMPARE(saving.Form().SweepText->text(),
             QStringLiteral("Sweep: 1.00000 kHz to 5.00000 kHz in 1.00000 s"));
    saving.Signals().ShowRecord(1);
    QCOMPARE(saving.Form().SweepText->text(), QString());
    saving.Signals().ShowRecord(0);
    QVERIFY(saving.Signals().ApplySelected());
    SweepBurst applied = Model(run).Params().sweepBurst;
    QCOMPARE(applied.mode, sweep_mode::Sweep);
    QCOMPARE(applied.stopFrequency, 5000.0);
    QCOMPARE(applied.spacing, sweep_spacing::Logarithmic);
    QCOMPARE(window.ModeBox()->currentIndex(), sweep_mode::Sweep);

    saving.Signals().ShowRecord(1);
    QVERIFY(saving.Signals().ApplySelected());
    applied = Model(run).Params().sweepBurst;
    QCOMPARE(applied.mode, sweep_mode::Off);
    QCOMPARE(applied.stopFrequency, 5000.0); // entered values stay for the next sweep

    // Renamed, the record keeps its sweep.
    saving.Signals().Rename(0, "chirp");
    saving.Signals().ShowRecord(0);
    QVERIFY(saving.Signals().ApplySelected());
    QCOMPARE(Model(run).Params().sweepBurst.mode, sweep_mode::Sweep);
}

void SweepBurstWindowTest::textsFollowTheLanguage() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    SweepBurstWindow& window = OpenSweepWindow(run);
    QCOMPARE(window.windowTitle(), QStringLiteral("Sweep, burst and modulation"));
    run.Main().Core().Settings().english = false;
    run.Main().ApplyLanguage();
    QCOMPARE(window.windowTitle(), QStringLiteral("Качание, пачки и модуляция"));
    QCOMPARE(window.ModeBox()->itemText(sweep_mode::Burst), QStringLiteral("Пачки"));
    bool found = false;
    for (QAction* action : run.Form().N2->actions()) {
        found = found || action->text() == QStringLiteral("Качание, пачки и модуляция");
    }
    QVERIFY(found);
}

void SweepBurstWindowTest::fieldsAreLabelledAndTakeTypedValues_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("label");
    const auto row = [](const char* name, int mode, SweepField field, const char* typed,
                        double stored, const char* shown, const char* label) {
        QTest::newRow(name) << mode << static_cast<int>(field) << QString::fromUtf8(typed) << stored
                            << QString::fromUtf8(shown) << QString::fromUtf8(label);
    };
    // The prefix is never dropped: 20k is 20 kHz, not 20 Hz; 100m is 100 ms, not 100 s.
    row("stop 20k", sweep_mode::Sweep, SweepField::StopFrequency, "20k", 20000, "20.0000 kHz",
        "Stop frequency:");
    row("stop 2,5 kHz", sweep_mode::Sweep, SweepField::StopFrequency, "2,5 kHz", 2500,
        "2.50000 kHz", "Stop frequency:");
    row("time 100m", sweep_mode::Sweep, SweepField::SweepTime, "100m", 0.1, "100.000 ms",
        "Sweep time:");
    row("time 250 us", sweep_mode::Sweep, SweepField::SweepTime, "250 us", 250e-6, "250.000 µs",
        "Sweep time:");
    row("periods 1k", sweep_mode::Burst, SweepField::Cycles, "1k", 1000, "1000",
        "Periods per burst:");
    row("burst period 20m", sweep_mode::Burst, SweepField::BurstPeriod, "20m", 0.02, "20.0000 ms",
        "Burst period:");
    // The modulation's fields: shares and angles take their sign or none.
    row("AM depth 80 %", window_mode::Am, SweepField::AmDepth, "80 %", 80, "80", "AM depth, %:");
    row("AM depth 12,5", window_mode::Am, SweepField::AmDepth, "12,5", 12.5, "12.5",
        "AM depth, %:");
    row("AM frequency 1k", window_mode::Am, SweepField::ModulatingFrequency, "1k", 1000,
        "1.00000 kHz", "Modulating frequency, Hz:");
    row("FM deviation 2 kHz", window_mode::Am + 1, SweepField::FmDeviation, "2 kHz", 2000,
        "2.00000 kHz", "FM deviation, Hz:");
    row("FM frequency 50", window_mode::Am + 1, SweepField::ModulatingFrequency, "50", 50,
        "50.0000 Hz", "Modulating frequency, Hz:");
    row("PM deviation 90°", window_mode::Am + 2, SweepField::PmDeviation, "90°", 90, "90",
        "PM deviation, degrees:");
    row("FSK hop 1,5k", window_mode::Am + 3, SweepField::FskHop, "1,5k", 1500, "1.50000 kHz",
        "Hop frequency, Hz:");
    row("FSK rate 20 Hz", window_mode::Am + 3, SweepField::FskRate, "20 Hz", 20, "20.0000 Hz",
        "FSK rate, Hz:");
    row("PWM deviation 50u", window_mode::Pwm, SweepField::PwmDeviation, "50u", 50e-6, "50.0000 µs",
        "PWM width deviation, s:");
    row("PWM duty 10", window_mode::Pwm, SweepField::PwmDuty, "10", 10, "10",
        "PWM duty deviation, % (0: the width deviation):");
}

namespace {

double StoredOf(const SignalParameters& p, SweepField field) {
    const SweepBurst& entered = p.sweepBurst;
    const Modulation& m = p.modulation;
    switch (field) {
    case SweepField::StopFrequency:
        return entered.stopFrequency;
    case SweepField::SweepTime:
        return entered.sweepTime;
    case SweepField::Cycles:
        return entered.cycles;
    case SweepField::BurstPeriod:
        return entered.burstPeriod;
    case SweepField::AmDepth:
        return m.amDepth;
    case SweepField::ModulatingFrequency:
        return m.SourceOf(m.mode).frequency;
    case SweepField::FmDeviation:
        return m.fmDeviation;
    case SweepField::PmDeviation:
        return m.pmDeviation;
    case SweepField::FskHop:
        return m.fskHop;
    case SweepField::FskRate:
        return m.fskRate;
    case SweepField::PwmDeviation:
        return m.pwmDeviation;
    case SweepField::PwmDuty:
        return m.pwmDuty;
    }
    return 0;
}

} // namespace

void SweepBurstWindowTest::fieldsAreLabelledAndTakeTypedValues() {
    QFETCH(int, mode);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(QString, label);
    Run run;
    SweepBurstWindow& window = StartWithSine(run);
    Pick(window.ModeBox(), mode);
    const auto which = static_cast<SweepField>(field);
    if (mode >= window_mode::Pwm) {
        // PWM modulates the pulse.
        ChooseSignal(run, signal_type::Pulse, 1000, 1, 0, polarity::Bipolar);
    }
    QLineEdit* box = window.FieldBox(which);
    QVERIFY(box->isVisible());
    QLabel* caption = window.LabelOf(box);
    QVERIFY(caption != nullptr);
    QVERIFY(caption->isVisible());
    QCOMPARE(caption->text(), label);
    // Every value field shows its unit (counts have none).
    QVERIFY(box->text() == QStringLiteral("5") || box->text().endsWith(QStringLiteral("Hz")) ||
            box->text().endsWith(QStringLiteral("s")) || label.contains(QStringLiteral("%")) ||
            label.contains(QStringLiteral("degrees")));
    Type(box, typed);
    QCOMPARE(StoredOf(Model(run).Params(), which), stored);
    QCOMPARE(box->text(), shown);
    // Enter on the value as shown keeps it exactly.
    Type(box, shown);
    QCOMPARE(StoredOf(Model(run).Params(), which), stored);
}

void SweepBurstWindowTest::anUnreadableTextStaysWithWhatWasExpected() {
    Run run;
    SweepBurstWindow& window = StartWithSine(run);
    Pick(window.ModeBox(), sweep_mode::Sweep);
    const double before = Model(run).Params().sweepBurst.stopFrequency;
    Type(window.StopBox(), QStringLiteral("20 kV"));
    QCOMPARE(Model(run).Params().sweepBurst.stopFrequency, before);
    QCOMPARE(window.StopBox()->text(), QStringLiteral("20 kV"));
    QVERIFY2(window.NoteLabel()->text().startsWith(QStringLiteral("Expected a number")),
             qPrintable(window.NoteLabel()->text()));
    QVERIFY(window.NoteLabel()->isVisible());
    QCOMPARE(run.Main().StatusPanelText(1), window.NoteLabel()->text());
    // Mended, it applies and the note goes.
    Type(window.StopBox(), QStringLiteral("20 kHz"));
    QCOMPARE(Model(run).Params().sweepBurst.stopFrequency, 20000.0);
    QVERIFY(!window.NoteLabel()->isVisible());
}

void SweepBurstWindowTest::notesShowWhole() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    ChooseSignal(run, signal_type::Pulse, 1000, 1, 0, polarity::Bipolar);
    SweepBurstWindow& window = OpenSweepWindow(run);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Pick(window.ModeBox(), sweep_mode::Sweep); // the long note of the types
    QLabel* note = window.NoteLabel();
    QVERIFY(note->isVisible());
    QVERIFY(note->text().size() > 80);
    // The window grew so that every line of the note shows inside it.
    QVERIFY2(note->height() >= note->heightForWidth(note->width()),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(note->height())
                            .arg(note->heightForWidth(note->width()))));
    QVERIFY(window.rect().contains(note->geometry()));
    // In Russian too (longer words).
    run.Main().Core().Settings().english = false;
    run.Main().ApplyLanguage();
    QVERIFY(note->height() >= note->heightForWidth(note->width()));
    QVERIFY(window.rect().contains(note->geometry()));
    QCOMPARE(window.LabelOf(window.ModeBox())->text(), QStringLiteral("Режим:"));
    QCOMPARE(window.LabelOf(window.StopBox())->text(), QStringLiteral("Конечная частота:"));
}

void SweepBurstWindowTest::theMainWindowShowsTheSweepAfterARestart() {
    Run run;
    run.Settings("Language = \"English\"\nSignalType = 1\nFrequency = 1000\nAmplitude = 1\n"
                 "SweepBurstMode = 1\nSweepStop = 10000\nSweepTime = 1\n");
    run.Start();
    QLabel* indicator = run.Main().SweepIndicator();
    QVERIFY2(Waited([&] { return indicator->isVisible(); }), qPrintable(indicator->text()));
    QCOMPARE(indicator->text(), QStringLiteral("Sweep: 1.00000 kHz to 10.0000 kHz in 1.00000 s"));
    QVERIFY(run.Main().rect().contains(indicator->mapTo(&run.Main(), QPoint(0, 0))));
    // The mode off: no indicator.
    SweepBurstWindow& window = OpenSweepWindow(run);
    Pick(window.ModeBox(), sweep_mode::Off);
    QVERIFY(Waited([&] { return !indicator->isVisible(); }));
    // A burst says so.
    Pick(window.ModeBox(), sweep_mode::Burst);
    QVERIFY(Waited([&] { return indicator->isVisible(); }));
    QVERIFY2(indicator->text().startsWith(QStringLiteral("Burst: 5 periods of 1.00000 kHz every ")),
             qPrintable(indicator->text()));
}

void SweepBurstWindowTest::aRefusedStartLeavesTheFaceAsTheBoardIs() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    ChooseSine(run);
    SweepBurstWindow& window = OpenSweepWindow(run);
    Pick(window.ModeBox(), sweep_mode::Sweep);
    // Before the sweep, 1 kHz plays as planned.
    QVERIFY(Waited([&] { return run.Form().FreqRez->text().endsWith(QStringLiteral("kHz")); }));
    // A sweep from 10 MHz has too few points per period: nothing fits.
    Model(run).SetFrequency(1e7);
    QVERIFY2(Waited([&] { return run.Form().FreqRez->text() == QStringLiteral("not playable"); }),
             qPrintable(run.Form().FreqRez->text()));
    QVERIFY(!run.Main().DeviationOf(ParameterLabel::FreqRez).isEmpty());
    QTest::mouseClick(run.Form().StartButton, Qt::LeftButton);
    QVERIFY(Waited([&] { return run.Shown().size() == 1; }));
    // The board plays nothing: the button offers Start again, the values stay marked.
    QCOMPARE(run.Form().StartButton->text(), QStringLiteral("Start"));
    QVERIFY(!run.Main().Generation()->Running());
    QVERIFY(run.env.Calls("StartOutput").empty());
    QCOMPARE(run.Form().FreqRez->text(), QStringLiteral("not playable"));
    QVERIFY(run.Main().SweepIndicator()->text().startsWith(QStringLiteral("Sweep: does not fit")));
}

void SweepBurstWindowTest::noiseModulatesAmAndFmOnly() {
    Run run;
    SweepBurstWindow& window = StartWith(run, signal_type::Sine, 10000);
    QComboBox* shape = window.ShapeBox();
    Pick(window.ModeBox(), window_mode::Am);
    QCOMPARE(shape->itemText(modulating_shape::Noise), QStringLiteral("Noise"));
    Type(window.FieldBox(SweepField::ModulatingFrequency), QStringLiteral("200"));
    Pick(shape, modulating_shape::Noise);
    QCOMPARE(Model(run).Params().modulation.am.shape, modulating_shape::Noise);
    QVERIFY2(Waited([&] {
                 return window.PlayedLabel()->text() ==
                        QStringLiteral("AM 100.0 % at 200.000 Hz on 10.0000 kHz");
             }),
             qPrintable(window.PlayedLabel()->text() + " / " + window.NoteLabel()->text()));
    QVERIFY(ClickStart(run));
    const ModulationPlan plan = Model(run).Params().modulationPlan;
    const auto read = boardsim::ReadLatestRecord(run.env.SimFolder());
    QVERIFY2(read.record, read.error.c_str());
    // The peaks of the first 100 value periods take many levels.
    const auto& codes = read.record->codes;
    const double perValue = plan.clock / plan.modulating;
    std::set<int> levels;
    for (int j = 0; j < 100 && (j + 1) * perValue < static_cast<double>(codes.size()); ++j) {
        const auto from = codes.begin() + static_cast<std::ptrdiff_t>(std::ceil(j * perValue));
        const auto to = codes.begin() + static_cast<std::ptrdiff_t>(std::floor((j + 1) * perValue));
        levels.insert(*std::max_element(from, to) / 10);
    }
    QVERIFY2(levels.size() > 20, qPrintable(QString::number(levels.size())));

    // PM has no noise: the item is off and the keys pass it by.
    Pick(window.ModeBox(), window_mode::Am + 2);
    QVERIFY(!qobject_cast<QStandardItemModel*>(shape->model())
                 ->item(modulating_shape::Noise)
                 ->isEnabled());
    Pick(shape, modulating_shape::DownRamp);
    QTest::keyClick(shape, Qt::Key_Down);
    QCOMPARE(shape->currentIndex(), modulating_shape::DownRamp);
    QCOMPARE(Model(run).Params().modulation.pm.shape, modulating_shape::DownRamp);
    // FM offers it again.
    Pick(window.ModeBox(), window_mode::Am + 1);
    Pick(shape, modulating_shape::Noise);
    QCOMPARE(Model(run).Params().modulation.fm.shape, modulating_shape::Noise);
}

QTEST_MAIN(SweepBurstWindowTest)
#include "sweep_burst_window_test.moc"

void SweepBurstWindowTest::amShowsWhatPlaysBeforeStartAndPlaysItsEnvelope() {
    Run run;
    SweepBurstWindow& window = StartWith(run, signal_type::Sine, 10000);
    Pick(window.ModeBox(), window_mode::Am);
    QVERIFY(window.FieldBox(SweepField::AmDepth)->isVisible());
    QVERIFY(!window.StopBox()->isVisible());
    QVERIFY(!window.FieldBox(SweepField::FmDeviation)->isVisible());
    Type(window.FieldBox(SweepField::AmDepth), QStringLiteral("50"));
    Type(window.FieldBox(SweepField::ModulatingFrequency), QStringLiteral("100"));
    const Modulation& entered = Model(run).Params().modulation;
    QCOMPARE(entered.mode, modulation_mode::Am);
    QCOMPARE(entered.amDepth, 50.0);
    QCOMPARE(entered.am.frequency, 100.0);
    // The realised values before the Start, in the window and the main window.
    const QString played = QStringLiteral("AM 50.0 % at 100.000 Hz on 10.0000 kHz");
    QVERIFY2(Waited([&] { return window.PlayedLabel()->text() == played; }),
             qPrintable(window.PlayedLabel()->text() + " / " + window.NoteLabel()->text()));
    QVERIFY(window.PlayedLabel()->isVisible());
    QVERIFY2(Waited([&] {
                 return run.Main().SweepIndicator()->text() ==
                        QStringLiteral("Modulation: ") + played;
             }),
             qPrintable(run.Main().SweepIndicator()->text()));

    QVERIFY(ClickStart(run));
    QCOMPARE(run.Shown().size(), size_t{0});
    const ModulationPlan plan = Model(run).Params().modulationPlan;
    QVERIFY(plan.planned);
    const auto read = boardsim::ReadLatestRecord(run.env.SimFolder());
    QVERIFY2(read.record, read.error.c_str());
    const auto& codes = read.record->codes;
    QCOMPARE(read.record->clock, plan.clock);
    // The envelope: the peak of each carrier period runs between 0.25 and 0.75 of
    // the full swing around the middle, at 100 Hz.
    const auto [low, high] = std::minmax_element(codes.begin(), codes.end());
    const double middle = (*low + *high) / 2.0;
    const auto periodPoints = static_cast<std::size_t>(std::lround(plan.clock / plan.carrier));
    QVERIFY(periodPoints >= 10);
    std::vector<double> peaks;
    for (std::size_t at = 0; at + periodPoints <= codes.size(); at += periodPoints) {
        const auto top =
            std::max_element(codes.begin() + static_cast<std::ptrdiff_t>(at),
                             codes.begin() + static_cast<std::ptrdiff_t>(at + periodPoints));
        peaks.push_back(*top - middle);
    }
    const auto [least, most] = std::minmax_element(peaks.begin(), peaks.end());
    // 0.75 of the half swing at the top, 0.25 / 0.75 of it at the bottom.
    QVERIFY2(std::fabs(*least / *most - 1.0 / 3.0) < 0.02,
             qPrintable(QString::number(*least / *most)));
    QCOMPARE(static_cast<double>(peaks.size()),
             std::round(static_cast<double>(codes.size()) / plan.clock * plan.carrier));
    QVERIFY(std::fabs(plan.modulating - 100) < 0.1);
}

void SweepBurstWindowTest::turningOneOnTurnsTheOthersOffAndSaysSo() {
    Run run;
    SweepBurstWindow& window = StartWithSine(run);
    // One key step each: from the burst down to AM, and back up.
    Pick(window.ModeBox(), window_mode::Burst);
    QCOMPARE(Model(run).Params().sweepBurst.mode, sweep_mode::Burst);
    Pick(window.ModeBox(), window_mode::Am);
    QCOMPARE(Model(run).Params().sweepBurst.mode, sweep_mode::Off);
    QCOMPARE(Model(run).Params().modulation.mode, modulation_mode::Am);
    const QString said = QStringLiteral("AM is on, so Burst is off");
    QVERIFY2(window.NoteLabel()->text().startsWith(said), qPrintable(window.NoteLabel()->text()));
    QVERIFY(window.NoteLabel()->isVisible());
    QVERIFY(run.Main().StatusPanelText(1).startsWith(said));
    // The burst turns the modulation off, said the same way.
    Pick(window.ModeBox(), window_mode::Burst);
    QCOMPARE(Model(run).Params().modulation.mode, modulation_mode::Off);
    QCOMPARE(Model(run).Params().sweepBurst.mode, sweep_mode::Burst);
    QVERIFY2(window.NoteLabel()->text().startsWith(QStringLiteral("Burst is on, so AM is off")),
             qPrintable(window.NoteLabel()->text()));
    // Off turns everything off and the note goes.
    Pick(window.ModeBox(), window_mode::Off);
    QCOMPARE(Model(run).Params().sweepBurst.mode, sweep_mode::Off);
    QVERIFY(!window.NoteLabel()->isVisible());
    // The modulation's values stay entered: FM again brings them back.
    Pick(window.ModeBox(), window_mode::Am + 1);
    Type(window.FieldBox(SweepField::FmDeviation), QStringLiteral("1k"));
    Pick(window.ModeBox(), window_mode::Off);
    Pick(window.ModeBox(), window_mode::Am + 1);
    QCOMPARE(window.FieldBox(SweepField::FmDeviation)->text(), QStringLiteral("1.00000 kHz"));
}

void SweepBurstWindowTest::aModulationThatDoesNotFitSaysWhatWould() {
    Run run;
    SweepBurstWindow& window = StartWithSine(run);
    Pick(window.ModeBox(), window_mode::Am);
    // A thousandth of a hertz under a 1 kHz carrier: a million carrier periods.
    Type(window.FieldBox(SweepField::ModulatingFrequency), QStringLiteral("1m"));
    QVERIFY2(Waited([&] {
                 return window.NoteLabel()->text().contains(
                     QStringLiteral("The modulation does not fit this board."));
             }),
             qPrintable(window.NoteLabel()->text()));
    QVERIFY2(window.NoteLabel()->text().contains(QStringLiteral("modulating frequency from")),
             qPrintable(window.NoteLabel()->text()));
    QCOMPARE(window.PlayedLabel()->text(), QStringLiteral("does not fit, nothing plays"));
    QVERIFY(
        run.Main().SweepIndicator()->text().startsWith(QStringLiteral("Modulation: does not fit")));
}

void SweepBurstWindowTest::savedSetsKeepTheirModulationAndShape() {
    Run run;
    SweepBurstWindow& window = StartWithSine(run);
    Pick(window.ModeBox(), window_mode::Am);
    Type(window.FieldBox(SweepField::AmDepth), QStringLiteral("80"));
    Type(window.FieldBox(SweepField::ModulatingFrequency), QStringLiteral("50"));
    WaveShape shape;
    shape.startPhase = 90;
    Model(run).SetShape(shape);
    TForm5& saving = *run.windows->Saving();
    QTest::mouseClick(saving.Form().SaveButton, Qt::LeftButton); // "signal0": AM, 90°
    Pick(window.ModeBox(), window_mode::Off);
    Model(run).SetShape(WaveShape{});
    QTest::mouseClick(saving.Form().SaveButton, Qt::LeftButton); // "signal1": plain
    const std::string store = saving.Signals().Store().Path();
    QCOMPARE(std::filesystem::file_size(store), std::uintmax_t{2 * 88});

    saving.Signals().ShowRecord(0);
    QCOMPARE(saving.Form().SweepText->text(),
             QStringLiteral("Modulation: AM 80.0 % at 50.0000 Hz on 1.00000 kHz"));
    QVERIFY(saving.Signals().ApplySelected());
    QCOMPARE(Model(run).Params().modulation.mode, modulation_mode::Am);
    QCOMPARE(Model(run).Params().modulation.amDepth, 80.0);
    QCOMPARE(Model(run).Params().modulation.am.frequency, 50.0);
    QCOMPARE(Model(run).Params().shape.startPhase, 90.0);
    QCOMPARE(window.ModeBox()->currentIndex(), window_mode::Am);

    saving.Signals().ShowRecord(1);
    QVERIFY(saving.Signals().ApplySelected());
    QCOMPARE(Model(run).Params().modulation.mode, modulation_mode::Off);
    QCOMPARE(Model(run).Params().shape, WaveShape{});
    QCOMPARE(window.ModeBox()->currentIndex(), window_mode::Off);
}
