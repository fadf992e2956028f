// Sweeps and bursts on the whole program with the simulated PCI board, driven as the
// operator does: the sweep-and-burst window opened from the windows menu, its boxes
// typed into, Start clicked; what the board plays is read from its play record.
// A sweep follows its linear or logarithmic law from its start to its stop
// frequency; a burst holds its periods and then rests at the base level; a saved
// signal set brings its sweep back with Apply, a plain one turns it off.

#include "app/windows/Savewindow.h"
#include "app/windows/sweep_burst_window.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"
#include "ui_Savewindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

#include <algorithm>
#include <cmath>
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

// Replaces a spin box's text and presses Enter.
void Type(QAbstractSpinBox* box, const QString& text) {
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

// The program in English, the sine of 1 kHz chosen, the sweep-and-burst window open.
SweepBurstWindow& StartWithSine(Run& run) {
    run.Settings("Language = \"English\"\n");
    run.Start();
    ChooseSine(run);
    return OpenSweepWindow(run);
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
    QVERIFY2(Waited([&] { return window.NoteLabel()->text().contains(QStringLiteral("At most")); }),
             qPrintable(window.NoteLabel()->text()));
    QVERIFY(window.PlayedLabel()->text().isEmpty());
    QTest::mouseClick(run.Form().StartButton, Qt::LeftButton);
    QVERIFY(Waited([&] { return run.Shown().size() == 1; }));
    QVERIFY(run.Shown()[0].text.find("Nothing fits the board memory") != std::string::npos);
    QVERIFY(run.env.Calls("StartOutput").empty());
}

void SweepBurstWindowTest::aModeTheTypeDoesNotPlayIsSaidAndNotPlayed() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    ChooseSignal(run, signal_type::Pulse, 1000, 1, 0, polarity::Bipolar);
    SweepBurstWindow& window = OpenSweepWindow(run);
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

    saving.Signals().ListClick(0);
    QVERIFY(saving.Signals().ApplyClick());
    SweepBurst applied = Model(run).Params().sweepBurst;
    QCOMPARE(applied.mode, sweep_mode::Sweep);
    QCOMPARE(applied.stopFrequency, 5000.0);
    QCOMPARE(applied.spacing, sweep_spacing::Logarithmic);
    QCOMPARE(window.ModeBox()->currentIndex(), sweep_mode::Sweep);

    saving.Signals().ListClick(1);
    QVERIFY(saving.Signals().ApplyClick());
    applied = Model(run).Params().sweepBurst;
    QCOMPARE(applied.mode, sweep_mode::Off);
    QCOMPARE(applied.stopFrequency, 5000.0); // entered values stay for the next sweep

    // Renamed, the record keeps its sweep.
    saving.Signals().NameEnter(0, "chirp");
    saving.Signals().ListClick(0);
    QVERIFY(saving.Signals().ApplyClick());
    QCOMPARE(Model(run).Params().sweepBurst.mode, sweep_mode::Sweep);
}

void SweepBurstWindowTest::textsFollowTheLanguage() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    SweepBurstWindow& window = OpenSweepWindow(run);
    QCOMPARE(window.windowTitle(), QStringLiteral("Sweep and burst"));
    run.Main().Core().Settings().english = false;
    run.Main().ApplyLanguage();
    QCOMPARE(window.windowTitle(), QStringLiteral("Качание и пачки"));
    QCOMPARE(window.ModeBox()->itemText(sweep_mode::Burst), QStringLiteral("Пачки"));
    bool found = false;
    for (QAction* action : run.Form().N2->actions()) {
        found = found || action->text() == QStringLiteral("Качание и пачки");
    }
    QVERIFY(found);
}

QTEST_MAIN(SweepBurstWindowTest)
#include "sweep_burst_window_test.moc"
