// The preview of every signal type, on the whole program with the simulated boards:
// opened from View / View, it shows the codes the library computes for the current
// plan, and those are code for code what the board plays after Start; its
// measurements are those of the play record; a change of a parameter replaces
// them; a type change shows the new type (the file type its file, in time and volts
// too); the buttons, keys and wheel zoom and move both axes; the legend and the
// readout follow the language at once; hiding the window frees the codes; closing
// the program while a preview of a 16M-sample board computes is clean.
//
// The pictures of the README (docs/preview-*.png) come from `pictures`: with
// GENERATOR_PREVIEW_SHOTS naming a folder it writes them there, e.g.
//   GENERATOR_PREVIEW_SHOTS=$PWD/docs build/tests/app/windows/preview_window_test pictures
// (the pictures of the other windows: window_pictures_test).

#include "app/board/generation_control.h"
#include "app/params/signal_types.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Preview.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"

#include "app/windows/frequency_law_plot.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>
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

// The mouse moved over the graph to `at` (no button held), as the window gets it.
void MoveMouse(QWidget* box, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), box->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    box->repaint();
}

// A label's text with its no-break spaces as blanks.
QString Plain(const QLabel* label) {
    QString text = label->text();
    text.replace(QChar(0xA0), QLatin1Char(' '));
    return text;
}

// The value a measurement label shows ("—" gives NaN).
double Shown(Run& run, int index, const char* unit) {
    return LabelValue(Plain(Preview(run).Measurement(index)), QString::fromLatin1(unit));
}

// What a scope reads off the play record, computed here from its volts at the load:
// the middle level's rising crossings (with a tenth of the swing as hysteresis) of
// the record played twice in a row (it repeats) up to the first crossing of the
// second play give the frequency; one crossing means one repeated period.
struct RecordMeasurements {
    double high = 0;
    double low = 0;
    double mean = 0;
    double rms = 0;
    double frequency = 0;
};

RecordMeasurements Measure(const boardsim::OutputRecord& record) {
    RecordMeasurements m;
    const std::size_t n = record.codes.size();
    const auto [low, high] = std::minmax_element(record.codes.begin(), record.codes.end());
    m.high = record.VoltsAtLoad(static_cast<std::size_t>(high - record.codes.begin()));
    m.low = record.VoltsAtLoad(static_cast<std::size_t>(low - record.codes.begin()));
    double sum = 0;
    double squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += record.VoltsAtLoad(i);
        squares += record.VoltsAtLoad(i) * record.VoltsAtLoad(i);
    }
    m.mean = sum / static_cast<double>(n);
    m.rms = std::sqrt(squares / static_cast<double>(n));
    const double middle = (static_cast<double>(*low) + static_cast<double>(*high)) / 2;
    const double band = (static_cast<double>(*high) - static_cast<double>(*low)) / 10;
    std::vector<double> crossings;
    bool below = record.codes[0] < middle - band;
    double at = -1;
    for (std::size_t i = 1; i < 2 * n && (i < n || below); ++i) {
        const double a = record.codes[(i - 1) % n];
        const double b = record.codes[i % n];
        if (b < middle - band) {
            below = true;
            at = -1;
        } else if (below) {
            if (a < middle && b >= middle) {
                at = static_cast<double>(i - 1) + (middle - a) / (b - a);
            }
            if (b > middle + band) {
                crossings.push_back(at < 0 ? static_cast<double>(i) : at);
                below = false;
                at = -1;
            }
        }
    }
    if (crossings.size() >= 2) {
        m.frequency = static_cast<double>(crossings.size() - 1) /
                      (crossings.back() - crossings.front()) * record.clock;
    } else if (crossings.size() == 1) {
        m.frequency = record.clock / static_cast<double>(n);
    }
    return m;
}

// `shown` is `expected` to the `digits` digits shown.
bool Agrees(double shown, double expected, int digits) {
    return std::fabs(shown - expected) <=
           std::max(std::pow(10.0, 1 - digits) * std::fabs(expected), 1e-9);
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
    void zoomAndMoveOnBothAxes();
    void aDataFileIsShownInTimeAndVolts();
    void legendAndReadoutFollowTheLanguage();
    void theDefaultSizeShowsFiveLabelsOnEachAxis();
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
    // The shapes and the PRBS preview as they play.
    QTest::newRow("ramp of 25 %, started at 90 degrees")
        << signal_type::Triangle << 1000.0 << "RampSymmetry = 25\nStartPhase = 90\n"
        << 0.0;
    QTest::newRow("square of 20 %") << signal_type::Meander << 10000.0 << "DutyCycle = 20\n" << 0.0;
    QTest::newRow("pulse with edges of 5 and 10 us")
        << signal_type::Pulse << 2000.0
        << "Duration = 0.0001\nLeadingEdge = 0.000005\nTrailingEdge = 0.00001\n"
        << 0.0;
    QTest::newRow("PRBS PN7 at 100 kbit/s") << signal_type::Prbs << 100000.0 << "PrbsOrder = 7\n"
                                            << 0.0;
    // The buffer of a sweep or a burst is what the preview shows too.
    QTest::newRow("log sweep 1 kHz to 10 kHz in 0.1 s")
        << signal_type::Sine << 1000.0
        << "SweepBurstMode = 1\nSweepStop = 10000\nSweepTime = 0.1\nSweepSpacing = 1\n"
        << 0.1;
    QTest::newRow("burst of 5 pulses every 10 ms")
        << signal_type::Pulse << 2000.0
        << "Duration = 0.0001\nSweepBurstMode = 2\nBurstCycles = 5\nBurstPeriod = 0.01\n"
        << 0.01;
    // A modulation's buffer too: whole modulating periods (the envelope, the
    // instantaneous frequency).
    QTest::newRow("AM 50 % at 100 Hz on 10 kHz")
        << signal_type::Sine << 10000.0 << "ModulationMode = 1\nAmDepth = 50\nAmFrequency = 100\n"
        << 0.01;
    QTest::newRow("FM 1 kHz at 100 Hz on 10 kHz")
        << signal_type::Sine << 10000.0
        << "ModulationMode = 2\nFmDeviation = 1000\nFmFrequency = 100\n"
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
    // The legend: what plays (a plain signal its realised frequency as FreqRez shows
    // it and its periods, a sweep or burst what it sweeps or bursts), the points.
    const QString legend = Plain(Preview(run).Legend());
    QVERIFY2(legend.contains("points: " + QString::number(picture.facts.points)),
             qPrintable(legend));
    if (bufferSeconds > 0) {
        const SweepBurstPlan& mode = Model(run).Params().sweepBurstPlan;
        const char* name = mode.mode == sweep_mode::Sweep   ? "Sweep: "
                           : mode.mode == sweep_mode::Burst ? "Burst: "
                                                            : "Modulation: ";
        QVERIFY2(legend.contains(name), qPrintable(legend));
        QVERIFY2(!legend.contains("periods: "), qPrintable(legend));
    } else {
        QVERIFY2(legend.contains(run.Form().FreqRez->text()), qPrintable(legend));
        QVERIFY2(legend.contains("periods: " + QString::number(picture.facts.periods)),
                 qPrintable(legend));
    }
    // A sweep shows its law: the frequency it plays against time, rising; FM the
    // instantaneous frequency between 9 and 11 kHz.
    const bool fm = Model(run).Params().modulationPlan.mode == modulation_mode::Fm;
    QCOMPARE(Preview(run).LawPlot()->isVisible(),
             Model(run).Params().sweepBurstPlan.mode == sweep_mode::Sweep || fm);
    if (Preview(run).LawPlot()->isVisible() && !fm) {
        const auto& law = Preview(run).LawPlot()->Law();
        QVERIFY(law.size() > 100);
        QVERIFY(law.front().frequency < 1100 && law.back().frequency > 9000);
    }
    if (fm) {
        const auto& law = Preview(run).LawPlot()->Law();
        QVERIFY(law.size() > 10);
        const auto [low, high] =
            std::minmax_element(law.begin(), law.end(), [](const auto& a, const auto& b) {
                return a.frequency < b.frequency;
            });
        QVERIFY2(low->frequency > 8800 && low->frequency < 9300 && high->frequency > 10700 &&
                     high->frequency < 11200,
                 qPrintable(QString::number(low->frequency) + " .. " +
                            QString::number(high->frequency)));
    }
    QVERIFY(TraceDrawn(run));
    // The level axis: the highest code in volts at the load is the top of AmpRez's
    // range (within a code); under AM the envelope's top, (1 + m) / 2 of it: 0.75
    // for the one AM row, at 50 %.
    const ModulationPlan& modulated = Model(run).Params().modulationPlan;
    QVERIFY(modulated.mode != modulation_mode::Am || modulated.depth == 50);
    const double envelope = modulated.mode == modulation_mode::Am ? 0.75 : 1.0;
    const double top = Model(run).RealisedRange().high * envelope;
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
    // The measurements shown before the Start are those of what plays.
    const RecordMeasurements played = Measure(*read.record);
    const struct {
        int index;
        const char* unit;
        double expected;
    } measured[] = {
        {0, "V", played.high},         {1, "V", played.low}, {2, "V", played.high - played.low},
        {3, "V", played.mean},         {4, "V", played.rms}, {5, "Hz", played.frequency},
        {6, "s", 1 / played.frequency}};
    for (const auto& m : measured) {
        const double shown = Shown(run, m.index, m.unit);
        QVERIFY2(Agrees(shown, m.expected, m.expected < 0 ? 5 : 6),
                 qPrintable(Preview(run).Measurement(m.index)->objectName() + ": " +
                            Preview(run).Measurement(m.index)->text() + " shown, " +
                            QString::number(m.expected, 'g', 9) + " played"));
    }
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
    QVERIFY(Plain(Preview(run).Legend()).contains(run.Form().FreqRez->text()));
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

    // The file type: the window shows the file (no file yet: nothing to say).
    run.Form().SignalButton->setCurrentIndex(signal_type::File);
    QVERIFY(Preview(run).isVisible());
    QVERIFY(!Preview(run).Legend()->isVisible());
    QTRY_COMPARE(Planner(run).PreviewStatus(), PreviewState::Off);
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
    QTest::addColumn<QString>("settings");
    for (const char* language : {"English", "Russian"}) {
        const QString suffix = QString::fromLatin1(language).left(2).toLower();
        QTest::newRow(qPrintable("sine, " + QString(language)))
            << language << signal_type::Sine << "preview-sine-" + suffix << "";
        QTest::newRow(qPrintable("pulse, " + QString(language)))
            << language << signal_type::Pulse << "preview-pulse-" + suffix << "";
        QTest::newRow(qPrintable("sweep, " + QString(language)))
            << language << signal_type::Sine << "preview-sweep-" + suffix
            << "SweepBurstMode = 1\nSweepStop = 10000\nSweepTime = 0.01\nSweepSpacing = 1\n";
        QTest::newRow(qPrintable("data file, " + QString(language)))
            << language << signal_type::File << "preview-file-" + suffix << "";
    }
}

// The preview of a sine, a pulse and a data file in both languages, as the README
// shows them: each draws its trace (and, asked to, is written as a PNG).
void PreviewWindowTest::pictures() {
    QFETCH(QString, language);
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, settings);
    Run run;
    run.Settings("Language = \"" + language.toStdString() +
                 "\"\nSignalType = 1\nAmplitude = 1\nFrequency = 1000\nOffset = 0\n"
                 "Duration = 0.0001\nPolarity = 0\nView_X = 400\nView_Y = 0\n"
                 "View_DX = 640\nView_DY = 420\n" +
                 settings.toStdString());
    run.Start();
    TForm6& preview = Preview(run);
    if (type == signal_type::File) {
        run.dialogs.ScriptOpenFile(WriteShapedFile(run));
        run.Form().N6->trigger();
        QTest::mouseClick(run.windows->FileSettings()->Form().Agree, Qt::LeftButton);
        Model(run).SetBlockStart(1200);
        Model(run).SetBlockSize(1600);
        QVERIFY(preview.isVisible()); // AutoView
        QVERIFY(preview.Legend()->isVisible());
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
    if (type == signal_type::Sine && settings.isEmpty()) {
        // A few of its periods: the middle button zooms in twice per click.
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(box, Qt::MiddleButton, {}, QPoint(box->width() / 2, 100));
        }
    }
    // The cursor's readout: the mouse over a third of the graph.
    MoveMouse(box, QPoint(box->width() / 3, box->height() / 2));
    QVERIFY(TraceDrawn(run));
    const QImage picture = preview.grab().toImage();
    QVERIFY(!picture.isNull());
    const QString folder = qEnvironmentVariable("GENERATOR_PREVIEW_SHOTS");
    if (!folder.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(picture.save(folder + "/" + name + ".png", "PNG", 9));
    }
}

// The view: the buttons and keys zoom in and out on time and level, the arrows move
// it, the wheel zooms at the cursor, Home and a double click show the whole.
void PreviewWindowTest::zoomAndMoveOnBothAxes() {
    Run run;
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 1\nFrequency = 1000\n");
    run.Start();
    run.Form().N18->trigger();
    QVERIFY(PreviewReady(run));
    TForm6& preview = Preview(run);
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.PaintBox()->grab();
    const params::PreviewViewport& view = preview.Viewport();
    const params::ViewSpan wholeX = view.WholeX();
    const params::ViewSpan wholeY = view.WholeY();
    QVERIFY(view.IsWhole());
    QTest::mouseClick(preview.ZoomButton(0), Qt::LeftButton); // time +
    QCOMPARE(view.X().Span(), wholeX.Span() / 2);
    QTest::mouseClick(preview.ZoomButton(2), Qt::LeftButton); // level +
    QCOMPARE(view.Y().Span(), wholeY.Span() / 2);
    const params::ViewSpan zoomed = view.X();
    QTest::keyClick(&preview, Qt::Key_Right); // later by a quarter of what is shown
    QCOMPARE(view.X().first, zoomed.first + zoomed.Span() / 4);
    QTest::keyClick(&preview, Qt::Key_Up);
    QVERIFY(view.Y().first > wholeY.first + wholeY.Span() / 4);
    QTest::keyClick(&preview, Qt::Key_Minus); // time out
    QCOMPARE(view.X().Span(), wholeX.Span());
    QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier); // level out, beyond whole
    QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view.Y().Span(), wholeY.Span() * 2);
    QTest::keyClick(&preview, Qt::Key_Home);
    QVERIFY(view.IsWhole());
    // The wheel at a third of the graph zooms around the sample there.
    QWidget* box = preview.PaintBox();
    const QPoint third(box->width() / 3, box->height() / 2);
    MoveMouse(box, third);
    QWheelEvent wheel(third, box->mapToGlobal(third), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    const double centre = preview.CursorSample();
    QVERIFY(view.X().Span() < wholeX.Span());
    QVERIFY(view.X().first < centre && centre < view.X().last);
    QVERIFY(centre > wholeX.Span() / 5 && centre < wholeX.Span() / 2);
    QTest::mouseDClick(box, Qt::LeftButton, {}, third);
    QVERIFY(view.IsWhole());
    QVERIFY(TraceDrawn(run));
}

// A data file is drawn in time and volts: its clock, the volts at the load; its
// legend says so and its measurements are its block's.
void PreviewWindowTest::aDataFileIsShownInTimeAndVolts() {
    Run run;
    run.Settings("Language = \"English\"\nSignalType = 7\nAmplitude = 1\nAutoView = 1\n");
    run.Start();
    run.dialogs.ScriptOpenFile(WriteShapedFile(run));
    run.Form().N6->trigger();
    QTest::mouseClick(run.windows->FileSettings()->Form().Agree, Qt::LeftButton);
    TForm6& preview = Preview(run);
    QVERIFY(preview.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const SignalParameters& p = Model(run).Params();
    const QString legend = Plain(preview.Legend());
    QVERIFY2(
        legend.startsWith(QStringLiteral("Data file: sample clock ") + run.Form().FreqRez->text()),
        qPrintable(legend));
    QVERIFY(legend.contains(QString::number(p.blockSize) + " samples"));
    // The cursor's readout: labelled time in seconds at the file's clock, level in volts.
    QWidget* box = preview.PaintBox();
    MoveMouse(box, QPoint(box->width() / 2, box->height() / 2));
    const QString readout = Plain(preview.Readout());
    QVERIFY2(readout.startsWith(QStringLiteral("Time: ")) && readout.contains("Level: ") &&
                 readout.endsWith(QStringLiteral("V")),
             qPrintable(readout));
    const double seconds = LabelValue(readout.section(QStringLiteral("    "), 0, 0).mid(6), "s");
    const double clock = p.realisedSampleClock;
    QVERIFY(preview.CursorSample() > 1000 && preview.CursorSample() < 3000);
    QVERIFY2(std::fabs(seconds - preview.CursorSample() / clock) <= 1e-5 * seconds + 1e-12,
             qPrintable(readout));
    // The block's measurements: its highest code in volts at the load is the top of
    // the output range AmpRez shows (within a code).
    QVERIFY(preview.Measured().valid);
    QVERIFY(preview.Measured().high > 0 && preview.Measured().low < 0);
    QVERIFY(preview.Measured().high <= Model(run).RealisedRange().high * 1.001);
    QVERIFY(!std::isnan(Shown(run, 0, "V")));
    QVERIFY(TraceDrawn(run));
}

void PreviewWindowTest::legendAndReadoutFollowTheLanguage() {
    Run run;
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 1\nFrequency = 1000\n");
    run.Start();
    run.Form().N18->trigger();
    QVERIFY(PreviewReady(run));
    TForm6& preview = Preview(run);
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QWidget* box = preview.PaintBox();
    MoveMouse(box, QPoint(box->width() / 2, box->height() / 2));
    QVERIFY2(Plain(preview.Readout()).startsWith(QStringLiteral("Time: ")),
             qPrintable(preview.Readout()->text()));
    QCOMPARE(preview.findChild<QLabel*>(QStringLiteral("RmsName"))->text(), QStringLiteral("RMS:"));
    const QImage before = box->grab().toImage();
    run.Main().Core().Settings().english = false;
    run.Main().ApplyLanguage();
    // At once: the legend, the names, the readout, the buttons and the axes' units.
    QVERIFY2(preview.Legend()->text().startsWith(QStringLiteral("Синус")),
             qPrintable(preview.Legend()->text()));
    QCOMPARE(preview.findChild<QLabel*>(QStringLiteral("RmsName"))->text(), QStringLiteral("СКЗ:"));
    QCOMPARE(preview.ZoomButton(4)->text(), QStringLiteral("Целиком"));
    QVERIFY(Plain(preview.Measurement(5)).endsWith(QStringLiteral("кГц")));
    box->repaint();
    QVERIFY2(Plain(preview.Readout()).startsWith(QStringLiteral("Время: ")),
             qPrintable(preview.Readout()->text()));
    QVERIFY(Plain(preview.Readout()).endsWith(QStringLiteral("В")));
    QVERIFY(box->grab().toImage() != before); // the scales' units
}

// Opened without a size of its own, the graph shows at least five labels on each
// axis, and a legend that does not wrap inside a value. The viewer labels every
// grid line; they are counted on the picture of a constant level, whose trace is a
// single row: across the plot's top rows (the level's margin) for time, down its
// left column for the level.
void PreviewWindowTest::theDefaultSizeShowsFiveLabelsOnEachAxis() {
    Run run;
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 0\n");
    run.Start();
    run.Form().N18->trigger();
    QVERIFY(PreviewReady(run));
    TForm6& preview = Preview(run);
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QCOMPARE(preview.size(), preview.DefaultSize());
    const QImage image = preview.PaintBox()->grab().toImage();
    constexpr QRgb kGrid = 0xFF3A4048; // the viewer's grid colour
    constexpr int kPlotLeft = 56;      // its value scale's width
    constexpr int kPlotTop = 18;       // its readout's height
    constexpr int kBelowPlot = 18;     // its time axis's height
    const auto count = [&](bool across) {
        int lines = 0;
        const int first = across ? kPlotLeft + 2 : kPlotTop + 2;
        const int last = across ? image.width() - 10 : image.height() - kBelowPlot - 2;
        for (int i = first; i < last; ++i) {
            const QRgb now = across ? image.pixel(i, kPlotTop + 2) : image.pixel(kPlotLeft + 2, i);
            const QRgb before =
                across ? image.pixel(i - 1, kPlotTop + 2) : image.pixel(kPlotLeft + 2, i - 1);
            lines += now == kGrid && before != kGrid ? 1 : 0;
        }
        return lines;
    };
    QVERIFY2(count(true) >= 5, qPrintable(QString::number(count(true))));
    QVERIFY2(count(false) >= 5, qPrintable(QString::number(count(false))));
    // Values keep number and unit together: the legend wraps between them.
    QVERIFY2(preview.Legend()->text().contains(QStringLiteral("999.756") + QChar(0xA0) + "mV"),
             qPrintable(preview.Legend()->text()));
}

QTEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
