// Typed values and the menus' keys, on the whole program with the simulated PCI
// board, driven with real keys on the real widgets: F2 (or a double click) opens
// the field over the digit entry, Enter applies the text through the entry's
// setter, Esc and a refused text apply nothing. Ctrl+O, Ctrl+S, Ctrl+Q and F1 do
// what their menu items do, which show them; the menu titles carry mnemonics.

#include "app/params/entry_controller.h"
#include "app/params/signal_types.h"
#include "app/windows/Gen.h"
#include "app/windows/Savewindow.h"
#include "app/windows/typed_value_field.h"
#include "tests/app/windows/program_run.h"
#include "ui_Gen.h"
#include "ui_Savewindow.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

#include <set>
#include <string>

namespace {

using windowtest::Run;

// A program run on the pulse type (all four main parameters) in `language`, the
// main window active.
struct Started {
    explicit Started(const std::string& language = "English", const std::string& settings = "") {
        run.Settings("SignalType = 2\nFrequency = 1000\nAmplitude = 1\nLanguage = \"" + language +
                     "\"\n" + settings);
        run.Start();
        run.Main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&run.Main()));
    }
    Ui::TForm1& Form() { return run.Form(); }
    ParameterModel& Model() { return *run.Main().Core().Model(); }
    EntryController& Entry() { return *run.Main().Core().Entry(); }
    TypedValueField& Field() { return *run.Main().TypedField(); }
    QString Notice() { return run.Main().StatusPanelText(1); }

    // The parameter chosen with its radio button, then F2 in the digit entry.
    void OpenField(QRadioButton* choice) {
        QTest::mouseClick(choice, Qt::LeftButton);
        QTest::mouseClick(Form().Num3, Qt::LeftButton);
        QTest::keyClick(Form().Num3, Qt::Key_F2);
    }
    // Types `text` key by key into the field (letters of any script).
    void Type(const QString& text) {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, &Field(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }

    Run run;
};

QString Digits(Ui::TForm1& form) {
    return form.Num1->text() + form.Num2->text() + form.Num3->text() + "." + form.Num4->text() +
           form.Num5->text();
}

} // namespace

class TypedEntryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void enterAppliesTheTypedValue_data();
    void enterAppliesTheTypedValue();
    void aRefusedTextStaysWithWhatWasExpected();
    void escAndALostFocusApplyNothing();
    void enterOnTheTextAsOpenedKeepsTheValue();
    void doubleClickOnTheValueOpensTheField();
    void russianUnitsAndNotices();
    void menuKeysDoWhatTheirItemsDo();
    void menuTitlesHaveMnemonicsAndItemsShowTheirKeys();
};

void TypedEntryWindowTest::enterAppliesTheTypedValue_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("notice");
    QTest::newRow("33.333k on the frequency")
        << kind::Frequency << "33.333k" << 33333.0 << "33.3330 kHz"
        << "";
    QTest::newRow("33.333 kHz on the frequency")
        << kind::Frequency << "33.333 kHz" << 33333.0 << "33.3330 kHz"
        << "";
    QTest::newRow("2.5m on the amplitude") << kind::Amplitude << "2.5m" << 0.0025 << "2.50000 mV"
                                           << "";
    QTest::newRow("1e9 on the frequency: the maximum")
        << kind::Frequency << "1e9" << 1e7 << "10.0000 MHz"
        << "1.00000 GHz is above the maximum: 10.0000 MHz applied";
    QTest::newRow("-0.5 V on the amplitude: the minimum")
        << kind::Amplitude << "-0.5 V" << 0.0 << "0.00000 V"
        << "-500.00 mV is below the minimum: 0.00000 V applied";
    QTest::newRow("100u on the period") << kind::Period << "100u" << 1e-4 << "100.000 µs"
                                        << "";
    QTest::newRow("6 digits on the duration: rounded")
        << kind::Duration << "123.456 us" << 123.46e-6 << "123.460 µs"
        << "123.456 µs rounded to 123.460 µs";
}

void TypedEntryWindowTest::enterAppliesTheTypedValue() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(double, stored);
    QFETCH(QString, label);
    QFETCH(QString, notice);
    Started s;
    QRadioButton* choices[] = {s.Form().IsAmpChoose, s.Form().IsFreqChoose, s.Form().IsPerChoose,
                               s.Form().IsDurChoose};
    QLabel* labels[] = {s.Form().AmpMain, s.Form().FreqMain, s.Form().PerMain, s.Form().DurMain};
    s.OpenField(choices[kind]);
    QVERIFY(s.Field().isVisible());
    QVERIFY(s.Field().hasFocus());
    // The field opens with the stored value, selected: typing replaces it.
    QVERIFY(s.Field().hasSelectedText());
    QCOMPARE(s.Field().selectedText(), s.Field().text());
    const QString before = s.Notice();
    QTest::keyClicks(&s.Field(), text);
    QCOMPARE(s.Field().text(), text);
    QTest::keyClick(&s.Field(), Qt::Key_Return);

    QVERIFY(!s.Field().isVisible());
    QCOMPARE(s.Model().ValueOf(kind), stored);
    QCOMPARE(labels[kind]->text(), label);
    // The boxes show the stored value: Enter in a box keeps it (and starts).
    QCOMPARE(s.Entry().BoxValue(), stored);
    QCOMPARE(s.Notice(), notice.isEmpty() ? before : notice);
    // Enter in the field applied the value and did not start the output.
    QVERIFY(!s.run.Main().OutputRunning());
    QVERIFY(s.run.env.Calls("StartOutput").empty());
}

void TypedEntryWindowTest::aRefusedTextStaysWithWhatWasExpected() {
    Started s;
    s.OpenField(s.Form().IsFreqChoose);
    const QString digits = Digits(s.Form());
    QTest::keyClicks(&s.Field(), QStringLiteral("abc"));
    QTest::keyClick(&s.Field(), Qt::Key_Return);
    QVERIFY(s.Field().isVisible());
    QCOMPARE(s.Field().text(), QStringLiteral("abc"));
    QVERIFY(s.Field().hasFocus());
    QCOMPARE(s.Notice(), QStringLiteral("Expected a number with an optional prefix (n, u, m, k, "
                                        "M, G) and the unit Hz, e.g. 33.333 kHz"));
    QCOMPARE(s.Model().Params().frequency, 1000.0);
    QCOMPARE(Digits(s.Form()), digits);
    // Another unit is refused as well; mended, the text is applied.
    s.Field().clear();
    QTest::keyClicks(&s.Field(), QStringLiteral("5 V"));
    QTest::keyClick(&s.Field(), Qt::Key_Return);
    QVERIFY(s.Field().isVisible());
    QCOMPARE(s.Model().Params().frequency, 1000.0);
    s.Field().clear();
    QTest::keyClicks(&s.Field(), QStringLiteral("5 MHz"));
    QTest::keyClick(&s.Field(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!s.Field().isVisible());
    QCOMPARE(s.Model().Params().frequency, 5e6);
}

void TypedEntryWindowTest::escAndALostFocusApplyNothing() {
    Started s;
    s.OpenField(s.Form().IsFreqChoose);
    const QString digits = Digits(s.Form());
    // Digits typed into the field stay there: the entry does not take them.
    QTest::keyClicks(&s.Field(), QStringLiteral("250"));
    QCOMPARE(Digits(s.Form()), digits);
    QCOMPARE(s.Model().Params().frequency, 1000.0);
    QTest::keyClick(&s.Field(), Qt::Key_Escape);
    QVERIFY(!s.Field().isVisible());
    QCOMPARE(s.Model().Params().frequency, 1000.0);
    QCOMPARE(Digits(s.Form()), digits);
    // The keys go to the entry again: Esc there is the entry's Clear.
    QVERIFY(s.Form().Num3->hasFocus());

    // A click elsewhere closes the field with nothing applied.
    QTest::keyClick(s.Form().Num3, Qt::Key_F2);
    QVERIFY(s.Field().isVisible());
    QTest::keyClicks(&s.Field(), QStringLiteral("7k"));
    s.Form().SignalButton->setFocus(Qt::MouseFocusReason);
    QVERIFY(!s.Field().isVisible());
    QCOMPARE(s.Model().Params().frequency, 1000.0);
    QVERIFY(s.Form().SignalButton->hasFocus());
}

void TypedEntryWindowTest::enterOnTheTextAsOpenedKeepsTheValue() {
    // A value with more digits than the field shows: Enter on the text as it opened
    // keeps it (the text is the value cut to the digits shown).
    Started s;
    s.Model().SetFrequency(1234.5678);
    s.OpenField(s.Form().IsFreqChoose);
    QVERIFY(s.Field().isVisible());
    const QString before = s.Notice();
    QTest::keyClick(&s.Field(), Qt::Key_Return);
    QVERIFY(!s.Field().isVisible());
    QCOMPARE(s.Model().Params().frequency, 1234.5678);
    QCOMPARE(s.Notice(), before);
}

void TypedEntryWindowTest::doubleClickOnTheValueOpensTheField() {
    Started s;
    QTest::mouseClick(s.Form().IsAmpChoose, Qt::LeftButton);
    // The frequency's label is not the value being entered.
    QTest::mouseDClick(s.Form().FreqMain, Qt::LeftButton);
    QVERIFY(!s.Field().isVisible());
    QTest::mouseDClick(s.Form().AmpMain, Qt::LeftButton);
    QVERIFY(s.Field().isVisible());
    QTest::keyClicks(&s.Field(), QStringLiteral("750 mV"));
    QTest::keyClick(&s.Field(), Qt::Key_Return);
    QCOMPARE(s.Model().Params().amplitude, 0.75);
    QTest::mouseDClick(s.Form().Num5, Qt::LeftButton);
    QVERIFY(s.Field().isVisible());
    QTest::keyClick(&s.Field(), Qt::Key_Escape);
    QCOMPARE(s.Model().Params().amplitude, 0.75);
}

void TypedEntryWindowTest::russianUnitsAndNotices() {
    Started s("Russian");
    s.OpenField(s.Form().IsAmpChoose);
    s.Type(QStringLiteral("2,5 мВ"));
    QTest::keyClick(&s.Field(), Qt::Key_Return);
    QCOMPARE(s.Model().Params().amplitude, 0.0025);
    QCOMPARE(s.Form().AmpMain->text(), QStringLiteral("2.50000 мВ"));

    s.OpenField(s.Form().IsFreqChoose);
    s.Type(QStringLiteral("1ГГц"));
    QTest::keyClick(&s.Field(), Qt::Key_Return);
    QCOMPARE(s.Model().Params().frequency, 1e7);
    QCOMPARE(s.Notice(), QStringLiteral("1.00000 ГГц больше максимума: применено 10.0000 МГц"));

    s.OpenField(s.Form().IsFreqChoose);
    s.Type(QStringLiteral("быстро"));
    QTest::keyClick(&s.Field(), Qt::Key_Return);
    QVERIFY(s.Field().isVisible());
    QCOMPARE(s.Notice(), QStringLiteral("Ожидается число с необязательной приставкой (н, мк, м, "
                                        "к, М, Г) и единицей Гц, например 33.333 кГц"));
}

void TypedEntryWindowTest::menuKeysDoWhatTheirItemsDo() {
    Started s;
    // Ctrl+O: File / Load asks for a file (cancelled here).
    QTest::keyClick(s.Form().Num1, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(s.run.dialogs.ShownCount(), std::size_t{1});
    QCOMPARE(s.run.dialogs.Shown().back().kind, params::DialogKind::OpenFile);
    // Back to a synthesised type.
    s.Form().SignalButton->setCurrentIndex(signal_type::Pulse);
    s.run.Main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.run.Main()));

    // F1: the keys and how values are entered.
    QTest::keyClick(s.Form().Num1, Qt::Key_F1);
    QCOMPARE(s.run.dialogs.ShownCount(), std::size_t{2});
    const params::ShownDialog help = s.run.dialogs.Shown().back();
    QCOMPARE(help.kind, params::DialogKind::Inform);
    QCOMPARE(help.caption, std::string("Keys"));
    QVERIFY(help.text.starts_with("Keys of the main window"));
    QVERIFY(help.text.find("F2") != std::string::npos);

    // Ctrl+S: the saved-signals window as View / Saving shows it, the signal saved.
    TForm5* saving = s.run.windows->Saving();
    const int saved = saving->Form().SaveList->count();
    QVERIFY(!saving->isVisible());
    s.run.Main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.run.Main()));
    QTest::keyClick(s.Form().Num1, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(saving->isVisible());
    QCOMPARE(saving->Form().SaveList->count(), saved + 1);
    // Not for a data file: View / Saving is off, so is Ctrl+S.
    s.Form().SignalButton->setCurrentIndex(signal_type::File);
    QVERIFY(!s.Form().N4->isEnabled());
    QVERIFY(!s.run.Main().findChild<QAction*>(QStringLiteral("SaveSignalItem"))->isEnabled());
    s.Form().SignalButton->setCurrentIndex(signal_type::Pulse);
    QVERIFY(s.run.Main().findChild<QAction*>(QStringLiteral("SaveSignalItem"))->isEnabled());

    // Ctrl+Q: File / Quit closes the main window.
    s.run.Main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.run.Main()));
    QTest::keyClick(s.Form().Num1, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!s.run.Main().isVisible());
}

void TypedEntryWindowTest::menuTitlesHaveMnemonicsAndItemsShowTheirKeys() {
    for (const char* language : {"English", "Russian"}) {
        Started s(language);
        std::set<QChar> letters;
        for (QMenu* menu : {s.Form().N5, s.Form().N2, s.Form().N13, s.Form().N15, s.Form().N14}) {
            const QString title = menu->title();
            const qsizetype at = title.indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0 && at + 1 < title.size(), qPrintable(title));
            // Each title its own letter.
            QVERIFY2(letters.insert(title[at + 1].toLower()).second, qPrintable(title));
        }
        QCOMPARE(s.Form().N5->title(),
                 QString::fromUtf8(language == std::string("English")
                                       ? "&File"
                                       : "&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB"));
        QCOMPARE(s.Form().N6->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(s.Form().N7->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        auto* save = s.run.Main().findChild<QAction*>(QStringLiteral("SaveSignalItem"));
        auto* keys = s.run.Main().findChild<QAction*>(QStringLiteral("KeysItem"));
        QVERIFY(save && keys);
        QCOMPARE(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(keys->shortcut(), QKeySequence(QStringLiteral("F1")));
        // In the menus: File holds Load, Save signal, Quit; Help holds About, Keys.
        QCOMPARE(s.Form().N5->actions(), (QList<QAction*>{s.Form().N6, save, s.Form().N7}));
        QCOMPARE(s.Form().N14->actions(), (QList<QAction*>{s.Form().N12, keys}));
        QCOMPARE(save->text(), language == std::string("English")
                                   ? QStringLiteral("Save signal")
                                   : QStringLiteral("Сохранить сигнал"));
    }
}

QTEST_MAIN(TypedEntryWindowTest)
#include "typed_entry_window_test.moc"
