// The preview of every signal type, on the whole program with the simulated boards:
// opened from View / View, it shows the codes the library computes for the current
// plan, and those are code for code what the board plays after Start; a change of
// a parameter replaces them; a type change shows the new type (the file type its
// file); hiding the window frees the codes; closing the program while a preview of
// a 16M-sample board computes is clean.

#include "app/board/generation_control.h"
#include "app/params/signal_types.h"
#include "app/windows/Preview.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"

#include <QLabel>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace windowtest;

namespace {

constexpr const char* kBigBoard = "memory = 16777216\n";

const GenerationControl& Generation(Run& run) {
    return *run.Main().Generation();
}

// Waits until the preview shows the picture of the current plan.
bool PreviewReady(Run& run) {
    return QTest::qWaitFor(
        [&] {
            const GenerationControl& g = Generation(run);
            return g.PreviewStatus() == PreviewState::Ready && !g.Preview().Computing() &&
                   !g.Preview().Codes().empty();
        },
        kWaitMs);
}

std::vector<int16_t> PreviewCodes(Run& run) {
    const auto codes = Generation(run).Preview().Codes();
    return std::vector<int16_t>(codes.begin(), codes.end());
}

TForm6& Preview(Run& run) {
    return *run.windows->Preview();
}

// Whether the paint box shows the viewer's trace colour somewhere.
bool TraceDrawn(Run& run) {
    const QImage image = Preview(run).PaintBox()->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == 0xFF80C080) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class PreviewWindowTest : public QObject {
    Q_OBJECT

private slots:
    void previewIsWhatThePlayRecordHolds_data();
    void previewIsWhatThePlayRecordHolds();
    void aChangeReplacesThePreview();
    void typeChangesKeepThePreviewOpen();
    void hidingFreesThePreview();
    void nothingToPlayIsSaid();
    void closingWhileABigPreviewComputes();
};

void PreviewWindowTest::previewIsWhatThePlayRecordHolds_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<QString>("settings");
    QTest::newRow("sine 1 kHz") << signal_type::Sine << 1000.0 << "";
    QTest::newRow("pulse 2 kHz, 100 us") << signal_type::Pulse << 2000.0 << "Duration = 0.0001\n";
    QTest::newRow("triangle 33.333 kHz, offset")
        << signal_type::Triangle << 33333.0 << "Offset = 0.25\nPolarity = 0\n";
    QTest::newRow("sine 3 Hz, single play") << signal_type::Sine << 3.0 << "PlayLoop = 1\n";
}

void PreviewWindowTest::previewIsWhatThePlayRecordHolds() {
    QFETCH(int, type);
    QFETCH(double, frequency);
    QFETCH(QString, settings);
    Run run;
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = " + std::to_string(type) +
                 "\n" + settings.toStdString());
    run.Start();
    Model(run).SetFrequency(frequency);
    QVERIFY(run.Form().N18->isEnabled());
    run.Form().N18->trigger();
    QVERIFY(Preview(run).isVisible());
    QVERIFY(PreviewReady(run));
    const std::vector<int16_t> previewed = PreviewCodes(run);
    const PreviewPicture picture = *Generation(run).Preview().Picture();
    QCOMPARE(static_cast<int32_t>(previewed.size()), picture.facts.points);
    // The legend: the realised frequency as FreqRez shows it, points and periods.
    const QString legend = Preview(run).Legend()->text();
    QVERIFY2(legend.contains(run.Form().FreqRez->text()), qPrintable(legend));
    QVERIFY2(legend.contains(QString::number(picture.facts.points) + " points"),
             qPrintable(legend));
    QVERIFY2(legend.contains(QString::number(picture.facts.periods) + " periods"),
             qPrintable(legend));
    QVERIFY(TraceDrawn(run));
    // The level axis: the highest code in volts at the load is the top of AmpRez's
    // range (within a code).
    const double top = Model(run).RealisedRange().high;
    QVERIFY2(std::fabs(picture.highest * picture.facts.voltsPerCode - top) <=
                 picture.facts.voltsPerCode,
             qPrintable(QString::number(picture.highest * picture.facts.voltsPerCode) + " V, " +
                        QString::number(top) + " V"));
    QVERIFY(run.env.Calls("StartOutput").empty());

    QVERIFY(ClickStart(run));
    QCOMPARE(run.Shown().size(), size_t{0});
    const auto read = boardsim::ReadLatestRecord(run.env.SimFolder());
    QVERIFY2(read.record, read.error.c_str());
    QCOMPARE(read.record->clock, picture.facts.clock);
    QCOMPARE(read.record->codes.size(), previewed.size());
    QVERIFY(read.record->codes == previewed);
}

void PreviewWindowTest::aChangeReplacesThePreview() {
    Run run;
    run.env.Config(kBigBoard);
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 1\nFrequency = 1000\n");
    run.Start();
    run.Form().N18->trigger();
    QVERIFY(PreviewReady(run));
    const std::vector<int16_t> first = PreviewCodes(run);
    const uint64_t firstSerial = Generation(run).Preview().Picture()->serial;

    // Several changes in a row on a board of 16M samples: each cancels the one
    // before; the picture is the last plan's.
    for (const double frequency : {1.0, 2.0, 5.0, 1500.0}) {
        Model(run).SetFrequency(frequency);
        QCoreApplication::processEvents();
    }
    QVERIFY(PreviewReady(run));
    const PreviewPicture& picture = *Generation(run).Preview().Picture();
    QVERIFY(picture.serial > firstSerial);
    QCOMPARE(picture.facts.frequency, Model(run).Params().realisedFrequency);
    QCOMPARE(picture.facts.points, Generation(run).LastPlan().points);
    QVERIFY(PreviewCodes(run) != first);
    QVERIFY(Preview(run).Legend()->text().contains(run.Form().FreqRez->text()));
    // What the preview adds: the codes and the reduced copy.
    QVERIFY(Generation(run).Preview().MemoryBytes() <=
            static_cast<size_t>(std::max(picture.facts.points, 1 << 20)) * 2 +
                PlanPreview::kTraceValues * 2);

    // The amplitude too: the top of the codes in volts is the new one.
    const uint64_t before = picture.serial;
    Model(run).SetAmplitude(0.5);
    QVERIFY(QTest::qWaitFor([&] { return Generation(run).Preview().Picture()->serial != before; },
                            kWaitMs));
    QVERIFY(PreviewReady(run));
    const PreviewPicture& half = *Generation(run).Preview().Picture();
    QVERIFY(std::fabs(half.highest * half.facts.voltsPerCode - Model(run).RealisedRange().high) <=
            half.facts.voltsPerCode);
    QVERIFY(std::fabs(Model(run).RealisedRange().high - 0.5) < 0.01);
}

void PreviewWindowTest::typeChangesKeepThePreviewOpen() {
    Run run;
    run.Settings("Language = \"Russian\"\nAmplitude = 1\nSignalType = 1\nFrequency = 1000\n");
    run.Start();
    run.Form().N18->trigger();
    QVERIFY(PreviewReady(run));
    QVERIFY(Preview(run).Legend()->isVisible());
    // The legend in the program's language.
    QVERIFY2(Preview(run).Legend()->text().startsWith(QStringLiteral("Синус")),
             qPrintable(Preview(run).Legend()->text()));
    QVERIFY(Preview(run).Legend()->text().contains(QStringLiteral("периодов")));

    run.Form().SignalButton->setCurrentIndex(signal_type::Meander);
    QVERIFY(Preview(run).isVisible());
    QVERIFY(QTest::qWaitFor(
        [&] { return Preview(run).Legend()->text().startsWith(QStringLiteral("Меандр")); },
        kWaitMs));
    QVERIFY(PreviewReady(run));

    // The file type: the window shows the file (no legend, the whole box the graph).
    run.Form().SignalButton->setCurrentIndex(signal_type::File);
    QVERIFY(Preview(run).isVisible());
    QVERIFY(!Preview(run).Legend()->isVisible());
    QTRY_COMPARE(Preview(run).PaintBox()->geometry(), Preview(run).rect());
    QCOMPARE(Generation(run).PreviewStatus(), PreviewState::Off);
    QCOMPARE(Generation(run).Preview().MemoryBytes(), size_t{0});
    QVERIFY(run.Form().N18->isEnabled());
    run.Form().SignalButton->setCurrentIndex(signal_type::Sine);
    QVERIFY(PreviewReady(run));
    QVERIFY(Preview(run).Legend()->isVisible());
}

void PreviewWindowTest::hidingFreesThePreview() {
    Run run;
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 4\nFrequency = 100\n");
    run.Start();
    // Nothing is computed for the preview while it is hidden.
    QVERIFY(QTest::qWaitFor([&] { return run.Form().FreqRez->text() != "0"; }, kWaitMs));
    QCOMPARE(Generation(run).Preview().MemoryBytes(), size_t{0});
    run.Form().N18->trigger();
    QVERIFY(PreviewReady(run));
    QVERIFY(Generation(run).Preview().MemoryBytes() > 0);
    run.Form().N18->trigger();
    QVERIFY(!Preview(run).isVisible());
    QCOMPARE(Generation(run).PreviewStatus(), PreviewState::Off);
    QCOMPARE(Generation(run).Preview().MemoryBytes(), size_t{0});
    Model(run).SetFrequency(200);
    QCoreApplication::processEvents();
    QCOMPARE(Generation(run).Preview().MemoryBytes(), size_t{0});
}

void PreviewWindowTest::nothingToPlayIsSaid() {
    Run run;
    // A range beyond the voltage limits (the offset lifts it): Start would refuse
    // it, and so does the preview.
    run.Settings("Language = \"English\"\nAmplitude = 0.4\nOffset = 0.3\nSignalType = 1\n"
                 "Frequency = 1000\nMaxVolts = 0.5\nMinVolts = -0.5\n");
    run.Start();
    run.Form().N18->trigger();
    QVERIFY(QTest::qWaitFor(
        [&] { return Generation(run).PreviewStatus() == PreviewState::Overflow; }, kWaitMs));
    QCOMPARE(Preview(run).Legend()->text(), QStringLiteral("Owerflow"));
    QVERIFY(!TraceDrawn(run));
    Model(run).SetAmplitude(0.1);
    QVERIFY(PreviewReady(run));
    QVERIFY(TraceDrawn(run));
}

void PreviewWindowTest::closingWhileABigPreviewComputes() {
    Run run;
    run.env.Config(kBigBoard);
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 1\nFrequency = 1\n");
    run.Start();
    run.Form().N18->trigger();
    QVERIFY(PreviewReady(run));
    QVERIFY(Generation(run).Preview().Picture()->facts.points > 1000000);
    // A change starts a computation of millions of codes; the program ends at once.
    Model(run).SetAmplitude(0.5);
    QCoreApplication::processEvents();
    QVERIFY(Generation(run).Preview().Computing());
    run.End();
    QVERIFY(run.env.Calls("StartOutput").empty());
}

QTEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
