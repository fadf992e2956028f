// The preview of every signal type, on the whole program with the simulated boards:
// opened from View / View, it shows the codes the library computes for the current
// plan, and those are code for code what the board plays after Start; a change of
// a parameter replaces them; a type change shows the new type (the file type its
// file); hiding the window frees the codes; closing the program while a preview of
// a 16M-sample board computes is clean.
//
// The pictures of the README (docs/preview-*.png) come from `pictures`: with
// GENERATOR_PREVIEW_SHOTS naming a folder it writes them there, e.g.
//   GENERATOR_PREVIEW_SHOTS=$PWD/docs build/tests/app/windows/preview_window_test pictures

#include "app/board/generation_control.h"
#include "app/params/signal_types.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Preview.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace windowtest;

namespace {

constexpr const char* kBigBoard = "memory = 16777216\n";

const ValuePlanner& Planner(Run& run) {
    return run.Main().Generation()->Planner();
}

// Waits until the preview shows the picture of the current plan.
bool PreviewReady(Run& run) {
    return QTest::qWaitFor(
        [&] {
            const ValuePlanner& g = Planner(run);
            return g.PreviewStatus() == PreviewState::Ready && !g.Preview().Computing() &&
                   !g.Preview().Codes().empty();
        },
        kWaitMs);
}

std::vector<int16_t> PreviewCodes(Run& run) {
    const auto codes = Planner(run).Preview().Codes();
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

// A data file of 4000 words: a sine burst under a slow ramp, in 16-bit samples.
std::string WriteShapedFile(Run& run) {
    const std::filesystem::path path = run.env.Folder() / "burst.dat";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 4000; ++i) {
        const double envelope = std::exp(-std::pow((i - 2000) / 700.0, 2));
        const double value = (i - 2000) * 6.0 + 20000 * envelope * std::sin(2 * M_PI * i / 80.0);
        const auto word = static_cast<uint16_t>(static_cast<int16_t>(std::lround(value)));
        const char bytes[2] = {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
        out.write(bytes, 2);
    }
    return path.string();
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
    void pictures_data();
    void pictures();
};

void PreviewWindowTest::previewIsWhatThePlayRecordHolds_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<QString>("settings");
    // The length of a sweep's or burst's buffer in seconds (0: a plain signal).
    QTest::addColumn<double>("bufferSeconds");
    QTest::newRow("sine 1 kHz") << signal_type::Sine << 1000.0 << "" << 0.0;
    QTest::newRow("pulse 2 kHz, 100 us") << signal_type::Pulse << 2000.0 << "Duration = 0.0001\n"
                                         << 0.0;
    QTest::newRow("triangle 33.333 kHz, offset")
        << signal_type::Triangle << 33333.0 << "Offset = 0.25\nPolarity = 0\n"
        << 0.0;
    QTest::newRow("sine 3 Hz, single play") << signal_type::Sine << 3.0 << "PlayLoop = 1\n" << 0.0;
    // The buffer of a sweep or a burst is what the preview shows too.
    QTest::newRow("log sweep 1 kHz to 10 kHz in 0.1 s")
        << signal_type::Sine << 1000.0
        << "SweepBurstMode = 1\nSweepStop = 10000\nSweepTime = 0.1\nSweepSpacing = 1\n"
        << 0.1;
    QTest::newRow("burst of 5 pulses every 10 ms")
        << signal_type::Pulse << 2000.0
        << "Duration = 0.0001\nSweepBurstMode = 2\nBurstCycles = 5\nBurstPeriod = 0.01\n"
        << 0.01;
}

void PreviewWindowTest::previewIsWhatThePlayRecordHolds() {
    QFETCH(int, type);
    QFETCH(double, frequency);
    QFETCH(QString, settings);
    QFETCH(double, bufferSeconds);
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
    const PreviewPicture picture = *Planner(run).Preview().Picture();
    QCOMPARE(static_cast<int32_t>(previewed.size()), picture.facts.points);
    // The legend: the realised frequency as FreqRez shows it, points and periods.
    const QString legend = Preview(run).Legend()->text();
    QVERIFY2(legend.contains(run.Form().FreqRez->text()), qPrintable(legend));
    QVERIFY2(legend.contains("points: " + QString::number(picture.facts.points)),
             qPrintable(legend));
    QVERIFY2(legend.contains("periods: " + QString::number(picture.facts.periods)),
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
    if (bufferSeconds > 0) {
        const double seconds = static_cast<double>(previewed.size()) / picture.facts.clock;
        QVERIFY2(std::fabs(seconds - bufferSeconds) <= 0.01 * bufferSeconds,
                 qPrintable(QString::number(seconds) + " s"));
    }
}

void PreviewWindowTest::aChangeReplacesThePreview() {
    Run run;
    run.env.Config(kBigBoard);
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 1\nFrequency = 1000\n");
    run.Start();
    run.Form().N18->trigger();
    QVERIFY(PreviewReady(run));
    const std::vector<int16_t> first = PreviewCodes(run);
    const uint64_t firstSerial = Planner(run).Preview().Picture()->serial;

    // Several changes in a row on a board of 16M samples: each cancels the one
    // before; the picture is the last plan's.
    for (const double frequency : {1.0, 2.0, 5.0, 1500.0}) {
        Model(run).SetFrequency(frequency);
        QCoreApplication::processEvents();
    }
    QVERIFY(PreviewReady(run));
    const PreviewPicture& picture = *Planner(run).Preview().Picture();
    QVERIFY(picture.serial > firstSerial);
    QCOMPARE(picture.facts.frequency, Model(run).Params().realisedFrequency);
    QCOMPARE(picture.facts.points, Planner(run).LastPlan().points);
    QVERIFY(PreviewCodes(run) != first);
    QVERIFY(Preview(run).Legend()->text().contains(run.Form().FreqRez->text()));
    // What the preview adds: the codes and the reduced copy.
    QVERIFY(Planner(run).Preview().MemoryBytes() <=
            static_cast<size_t>(std::max(picture.facts.points, 1 << 20)) * 2 +
                PlanPreview::kTraceValues * 2);

    // The amplitude too: the top of the codes in volts is the new one.
    const uint64_t before = picture.serial;
    Model(run).SetAmplitude(0.5);
    QVERIFY(QTest::qWaitFor([&] { return Planner(run).Preview().Picture()->serial != before; },
                            kWaitMs));
    QVERIFY(PreviewReady(run));
    const PreviewPicture& half = *Planner(run).Preview().Picture();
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
    QCOMPARE(Planner(run).PreviewStatus(), PreviewState::Off);
    QCOMPARE(Planner(run).Preview().MemoryBytes(), size_t{0});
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
    QCOMPARE(Planner(run).Preview().MemoryBytes(), size_t{0});
    run.Form().N18->trigger();
    QVERIFY(PreviewReady(run));
    QVERIFY(Planner(run).Preview().MemoryBytes() > 0);
    run.Form().N18->trigger();
    QVERIFY(!Preview(run).isVisible());
    QCOMPARE(Planner(run).PreviewStatus(), PreviewState::Off);
    QCOMPARE(Planner(run).Preview().MemoryBytes(), size_t{0});
    Model(run).SetFrequency(200);
    QCoreApplication::processEvents();
    QCOMPARE(Planner(run).Preview().MemoryBytes(), size_t{0});
}

void PreviewWindowTest::nothingToPlayIsSaid() {
    Run run;
    // A range beyond the voltage limits (the offset lifts it): Start would refuse
    // it, and so does the preview.
    run.Settings("Language = \"English\"\nAmplitude = 0.4\nOffset = 0.3\nSignalType = 1\n"
                 "Frequency = 1000\nMaxVolts = 0.5\nMinVolts = -0.5\n");
    run.Start();
    run.Form().N18->trigger();
    QVERIFY(QTest::qWaitFor([&] { return Planner(run).PreviewStatus() == PreviewState::Overflow; },
                            kWaitMs));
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
    QVERIFY(Planner(run).Preview().Picture()->facts.points > 1000000);
    // A change starts a computation of millions of codes; the program ends at once.
    Model(run).SetAmplitude(0.5);
    QCoreApplication::processEvents();
    QVERIFY(Planner(run).Preview().Computing());
    run.End();
    QVERIFY(run.env.Calls("StartOutput").empty());
}

void PreviewWindowTest::pictures_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    for (const char* language : {"English", "Russian"}) {
        const QString suffix = QString::fromLatin1(language).left(2).toLower();
        QTest::newRow(qPrintable("sine, " + QString(language)))
            << language << signal_type::Sine << "preview-sine-" + suffix;
        QTest::newRow(qPrintable("pulse, " + QString(language)))
            << language << signal_type::Pulse << "preview-pulse-" + suffix;
        QTest::newRow(qPrintable("data file, " + QString(language)))
            << language << signal_type::File << "preview-file-" + suffix;
    }
}

// The preview of a sine, a pulse and a data file in both languages, as the README
// shows them: each draws its trace (and, asked to, is written as a PNG).
void PreviewWindowTest::pictures() {
    QFETCH(QString, language);
    QFETCH(int, type);
    QFETCH(QString, name);
    Run run;
    run.Settings("Language = \"" + language.toStdString() +
                 "\"\nSignalType = 1\nAmplitude = 1\nFrequency = 1000\nOffset = 0\n"
                 "Duration = 0.0001\nPolarity = 0\nView_X = 400\nView_Y = 0\n"
                 "View_DX = 640\nView_DY = 340\n");
    run.Start();
    TForm6& preview = Preview(run);
    if (type == signal_type::File) {
        run.dialogs.ScriptOpenFile(WriteShapedFile(run));
        run.Form().N6->trigger();
        QTest::mouseClick(run.windows->FileSettings()->Form().Agree, Qt::LeftButton);
        Model(run).SetBlockStart(1200);
        Model(run).SetBlockSize(1600);
        QVERIFY(preview.isVisible()); // AutoView
        QVERIFY(!preview.Legend()->isVisible());
    } else {
        run.Form().SignalButton->setCurrentIndex(type);
        if (type == signal_type::Pulse) {
            Model(run).SetFrequency(2000);
            Model(run).SetAmplitude(2);
        }
        run.Form().N18->trigger();
        QVERIFY(PreviewReady(run));
    }
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QWidget* box = preview.PaintBox();
    box->grab(); // the first painting: the viewer knows the range
    if (type == signal_type::Sine) {
        // A few of its periods: the middle button zooms in twice per click.
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(box, Qt::MiddleButton, {}, QPoint(box->width() / 2, 100));
        }
    }
    // The cursor's readout: the mouse over a third of the graph.
    QTest::mouseMove(box, QPoint(box->width() / 3, box->height() / 2));
    QCoreApplication::processEvents();
    QVERIFY(TraceDrawn(run));
    const QImage picture = preview.grab().toImage();
    QVERIFY(!picture.isNull());
    const QString folder = qEnvironmentVariable("GENERATOR_PREVIEW_SHOTS");
    if (!folder.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(picture.save(folder + "/" + name + ".png"));
    }
}

QTEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
