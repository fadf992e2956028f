// The shape window on the whole program with the simulated PCI board, driven as the
// operator does: opened from the windows menu, its fields typed into, Start clicked;
// what the board plays is read from its play record. Only the current type's rows
// show; each shows what the board plays beside the value typed; a value beyond its
// limit is applied at it with a notice; a text that cannot be read stays with what
// was expected.

#include "app/windows/shape_window.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace windowtest;

namespace {

// Processes events while polling the condition, up to kWaitMs. Returns false if the time runs out.
bool Waited(const std::function<bool()>& state) {
    return QTest::qWaitFor(state, kWaitMs);
}

ShapeWindow& OpenShapeWindow(Run& run) {
    ShapeWindow& window = *run.windows->Shape();
    for (QAction* item : run.Form().N2->actions()) {
        // The action is triggered only while the window is hidden, so an already open window is
        // left as it is. The window is returned even if no action matched.
        if (item->objectName() == QStringLiteral("ShapeItem") && !window.isVisible()) {
            item->trigger();
        }
    }
    return window;
}

// Replaces a field's text and presses Enter.
void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    // Ctrl+A selects the whole text, so the typed text replaces it rather than being added to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

ShapeWindow& StartWith(Run& run, int type, double frequency) {
    // English is set before Start, so the texts the tests look for are in English.
    run.Settings("Language = \"English\"\n");
    run.Start();
    ChooseSignal(run, type, frequency, 1, 0, polarity::Bipolar);
    if (type == signal_type::Pulse) {
        // A pulse also gets a 20 µs duration, which leaves room for its edges.
        Model(run).SetDuration(20e-6);
    }
    return OpenShapeWindow(run);
}

std::vector<int16_t> PlayedCodes(Run& run, double& clock) {
    const auto read = boardsim::ReadLatestRecord(run.env.SimFolder());
    // With no play record, the result is empty and clock is left as given. Callers check this with
    // QVERIFY(!codes.empty()).
    if (!read.record) {
        return {};
    }
    clock = read.record->clock;
    return read.record->codes;
}

// The fractional index where the codes first cross `fraction` of the swing upwards.
double RisingCrossing(const std::vector<int16_t>& codes, double fraction) {
    const auto [low, high] = std::minmax_element(codes.begin(), codes.end());
    const double level = *low + fraction * (*high - *low);
    for (std::size_t i = 1; i < codes.size(); ++i) {
        if (codes[i - 1] < level && codes[i] >= level) {
            // Interpolates between the two codes around the level. For codes 0, 0, 100 and
            // fraction 0.5, the level is 50 and the crossing is found at i = 2, giving 1 + (50 -
            // 0) / (100 - 0) = 1.5.
            return static_cast<double>(i - 1) + (level - codes[i - 1]) / (codes[i] - codes[i - 1]);
        }
    }
    // Returned when the codes never rise through the level.
    return -1;
}

} // namespace

class ShapeWindowTest : public QObject {
    Q_OBJECT

private slots:
    void rowsFollowTheSignalType();
    void aTypedDutyCyclePlays();
    void aTypedEdgeTimePlays();
    void aValueBeyondItsLimitIsAppliedAtItWithANotice();
    void anUnreadableTextStaysWithWhatWasExpected();
};

void ShapeWindowTest::rowsFollowTheSignalType() {
    Run run;
    ShapeWindow& window = StartWith(run, signal_type::Sine, 1000);
    QVERIFY(window.isVisible());
    struct Case {
        int type;
        std::vector<ShapeField> shown;
    };
    // The fields each type shows. Constant shows none and gets the note instead.
    const Case cases[] = {
        {signal_type::Sine, {ShapeField::StartPhase}},
        {signal_type::Triangle, {ShapeField::Symmetry, ShapeField::StartPhase}},
        {signal_type::Meander, {ShapeField::DutyCycle, ShapeField::StartPhase}},
        {signal_type::Pulse,
         {ShapeField::LeadingEdge, ShapeField::TrailingEdge, ShapeField::StartPhase}},
        {signal_type::Prbs, {ShapeField::Sequence}},
        {signal_type::Constant, {}},
    };
    for (const Case& c : cases) {
        ChooseSignal(run, c.type, 1000, 1, 0, polarity::Bipolar);
        // Redraws the rows for the type just chosen before their visibility is checked.
        window.Entry().ShowAgain();
        for (std::size_t i = 0; i < kShapeFieldCount; ++i) {
            const auto field = static_cast<ShapeField>(i);
            const bool wanted = std::find(c.shown.begin(), c.shown.end(), field) != c.shown.end();
            QVERIFY2(window.Field(field)->isVisible() == wanted,
                     qPrintable(QStringLiteral("type %1 field %2").arg(c.type).arg(i)));
            // Every label carries text, including those of hidden rows.
            QVERIFY(!window.LabelOf(field)->text().isEmpty());
        }
        QCOMPARE(window.NoteLabel()->isVisible(), c.shown.empty());
        // The saved signals hold the classic types only: a PRBS is not saved.
        QCOMPARE(run.Form().N4->isEnabled(), c.type != signal_type::Prbs);
    }
}

void ShapeWindowTest::aTypedDutyCyclePlays() {
    Run run;
    ShapeWindow& window = StartWith(run, signal_type::Meander, 10000);
    Type(window.Field(ShapeField::DutyCycle), QStringLiteral("20"));
    QCOMPARE(Model(run).Params().shape.dutyCycle, 20.0);
    QVERIFY(
        Waited([&] { return window.PlayedLabel(ShapeField::DutyCycle)->text().contains("20 %"); }));
    QVERIFY(ClickStart(run));
    double clock = 0;
    const std::vector<int16_t> codes = PlayedCodes(run, clock);
    QVERIFY(!codes.empty());
    const int16_t high = *std::max_element(codes.begin(), codes.end());
    // At 20 % duty, the share of codes at the top level must be within 0.001 of 0.2.
    const double share = static_cast<double>(std::count(codes.begin(), codes.end(), high)) /
                         static_cast<double>(codes.size());
    QVERIFY2(std::fabs(share - 0.2) < 1e-3, qPrintable(QString::number(share)));
}

void ShapeWindowTest::aTypedEdgeTimePlays() {
    Run run;
    ShapeWindow& window = StartWith(run, signal_type::Pulse, 10000);
    Type(window.Field(ShapeField::LeadingEdge), QStringLiteral("2u"));
    QCOMPARE(Model(run).Params().shape.leadingEdge, 2e-6);
    QVERIFY(Waited([&] { return !window.PlayedLabel(ShapeField::LeadingEdge)->text().isEmpty(); }));
    QVERIFY(ClickStart(run));
    double clock = 0;
    const std::vector<int16_t> codes = PlayedCodes(run, clock);
    QVERIFY(!codes.empty());
    // The 10 % to 90 % crossing distance in samples, divided by the clock, gives the rise time in
    // seconds. The tolerance is just over one sample period.
    const double rise = (RisingCrossing(codes, 0.9) - RisingCrossing(codes, 0.1)) / clock;
    QVERIFY2(std::fabs(rise - 2e-6) <= 1.01 / clock, qPrintable(QString::number(rise)));
}

void ShapeWindowTest::aValueBeyondItsLimitIsAppliedAtItWithANotice() {
    Run run;
    ShapeWindow& window = StartWith(run, signal_type::Triangle, 1000);
    Type(window.Field(ShapeField::Symmetry), QStringLiteral("150"));
    // 150 % symmetry is applied at 100, the field is rewritten to "100" and the status panel gives
    // notice.
    QCOMPARE(Model(run).Params().shape.rampSymmetry, 100.0);
    QCOMPARE(window.Field(ShapeField::Symmetry)->text(), QStringLiteral("100"));
    QVERIFY2(run.Main().StatusPanelText(1).contains(QStringLiteral("applied instead")),
             qPrintable(run.Main().StatusPanelText(1)));
}

void ShapeWindowTest::anUnreadableTextStaysWithWhatWasExpected() {
    Run run;
    ShapeWindow& window = StartWith(run, signal_type::Sine, 1000);
    Type(window.Field(ShapeField::StartPhase), QStringLiteral("ninety"));
    // The unreadable text stays in the field, the model keeps its phase, and the note asks for a
    // number. A readable 90 then applies and hides the note.
    QCOMPARE(window.Field(ShapeField::StartPhase)->text(), QStringLiteral("ninety"));
    QCOMPARE(Model(run).Params().shape.startPhase, 0.0);
    QVERIFY(window.NoteLabel()->isVisible());
    QVERIFY(window.NoteLabel()->text().contains(QStringLiteral("number")));
    Type(window.Field(ShapeField::StartPhase), QStringLiteral("90"));
    QCOMPARE(Model(run).Params().shape.startPhase, 90.0);
    QVERIFY(!window.NoteLabel()->isVisible());
}

QTEST_MAIN(ShapeWindowTest)
#include "shape_window_test.moc"
