// What the operator reads on the main window, driven with real keys and clicks on
// the whole program: a note too long for the status bar shows cut with "…" and is
// read whole in the message log (View / Messages, or a click on the status bar);
// the digit boxes follow every value the program sets itself (a CSV load, a saved
// signal applied, a remote change), so that a step starts from what is stored; the
// open-file dialog lists every supported file first and remembers its folder.

#include "app/windows/Savewindow.h"
#include "app/windows/message_log_window.h"
#include "app/windows/note_panel.h"
#include "app/windows/qt_dialogs.h"
#include "app/windows/typed_value_field.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"
#include "ui_Savewindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace windowtest;

namespace {

NotePanel* NotesPanel(Run& run) {
    return run.Main().findChild<NotePanel*>(QStringLiteral("StatusPanel1"));
}

// F2 and a text the entry cannot read: the note of what was expected, longer than
// the status bar shows.
void TypeUnreadable(Run& run) {
    QTest::mouseClick(run.Form().IsFreqChoose, Qt::LeftButton);
    QTest::keyClick(run.Form().Num1, Qt::Key_F2);
    TypedValueField* field = run.Main().TypedField();
    QTest::keyClicks(field, QStringLiteral("twenty"));
    QTest::keyClick(field, Qt::Key_Return);
}

// The box of the tenths of the value the entry shows (the exponent shown is 0).
QLineEdit* TenthsBox(Run& run) {
    const EntryController& entry = *run.Main().Core().Entry();
    QLineEdit* boxes[] = {run.Form().Num1, run.Form().Num2, run.Form().Num3, run.Form().Num4,
                          run.Form().Num5};
    return boxes[4 - entry.Point()];
}

double Shown(Run& run) {
    return run.Main().Core().Entry()->BoxValue();
}

std::string WriteText(Run& run, const std::string& name, const std::string& text) {
    const std::filesystem::path path = run.env.Folder() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

} // namespace

class NotesEntryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void aLongNoteIsCutInItsPanelAndWholeInTheLog();
    void theLogFollowsTheLanguageAndKeepsEveryNote();
    void digitBoxesFollowAValueTheProgramSets_data();
    void digitBoxesFollowAValueTheProgramSets();
    void theOpenDialogListsSupportedFilesFirstAndRemembersItsFolder();
};

void NotesEntryWindowTest::aLongNoteIsCutInItsPanelAndWholeInTheLog() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    QVERIFY(QTest::qWaitForWindowExposed(&run.Main()));
    TypeUnreadable(run);
    const QString note = run.Main().StatusPanelText(1);
    QVERIFY2(note.startsWith(QStringLiteral("Expected a number with an optional prefix")),
             qPrintable(note));
    // The main window keeps its size; the panel shows the start of the note and "…".
    QCOMPARE(run.Main().width(), 348);
    const QString shown = NotesPanel(run)->ShownText();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(note.startsWith(shown.chopped(1)));
    QVERIFY(shown.size() < note.size());

    // A click on the status bar opens the log with the whole note and its time.
    QTest::mouseClick(NotesPanel(run), Qt::LeftButton, {}, QPoint(10, 5));
    MessageLogWindow* log = run.Main().MessagesWindow();
    QVERIFY(log != nullptr);
    QVERIFY(log->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(log));
    const QString text = log->Text();
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  ") +
                                                  QRegularExpression::escape(note) + "$",
                                              QRegularExpression::MultilineOption)),
             qPrintable(text));
    QCOMPARE(log->windowTitle(), QStringLiteral("Messages"));
    // It does not cover the main window.
    QVERIFY(!log->frameGeometry().intersects(run.Main().frameGeometry()));
}

void NotesEntryWindowTest::theLogFollowsTheLanguageAndKeepsEveryNote() {
    Run run;
    run.Settings("Language = \"English\"\n");
    run.Start();
    // View / Messages opens it too; notes coming while it is open are added.
    QAction* item = run.Main().findChild<QAction*>(QStringLiteral("MessagesItem"));
    QVERIFY(item != nullptr);
    QVERIFY(run.Form().N2->actions().contains(item));
    QCOMPARE(item->text(), QStringLiteral("Messages"));
    item->trigger();
    MessageLogWindow* log = run.Main().MessagesWindow();
    QVERIFY(log->isVisible());
    run.Main().ShowNotice("first note");
    run.Main().ShowNotice("second note");
    const QStringList lines = log->Text().split(QLatin1Char('\n'));
    QVERIFY(lines.size() >= 2);
    QVERIFY(lines[lines.size() - 2].endsWith(QStringLiteral("  first note")));
    QVERIFY(lines.last().endsWith(QStringLiteral("  second note")));
    run.Main().Core().Settings().english = false;
    run.Main().ApplyLanguage();
    QCOMPARE(item->text(), QStringLiteral("Сообщения"));
    QCOMPARE(log->windowTitle(), QStringLiteral("Сообщения"));
}

void NotesEntryWindowTest::digitBoxesFollowAValueTheProgramSets_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("a CSV load sets the range") << "csv";
    QTest::newRow("a saved signal applied") << "saved";
    QTest::newRow("a remote change") << "remote";
}

void NotesEntryWindowTest::digitBoxesFollowAValueTheProgramSets() {
    QFETCH(QString, how);
    Run run;
    run.Settings("Language = \"English\"\nAmplitude = 1\nSignalType = 1\n");
    run.Start();
    ParameterModel& model = Model(run);
    if (how == QStringLiteral("saved")) {
        // A record of 1.2 V saved, then 1 V entered, then the record applied.
        model.SetAmplitude(1.2);
        TForm5& saving = *run.windows->Saving();
        QTest::mouseClick(saving.Form().SaveButton, Qt::LeftButton);
        model.SetAmplitude(1);
    }
    QTest::mouseClick(run.Form().IsAmpChoose, Qt::LeftButton);
    QCOMPARE(Shown(run), 1.0);
    if (how == QStringLiteral("csv")) {
        // Volts whose peak is 1.2 V: the range becomes 1.2 V.
        run.dialogs.ScriptOpenFile(WriteText(run, "peak.csv", "0\n1.2\n-1.2\n0.5\n"));
        run.Form().N6->trigger();
        QTest::mouseClick(run.windows->FileSettings()->Form().Agree, Qt::LeftButton);
    } else if (how == QStringLiteral("saved")) {
        TForm5& saving = *run.windows->Saving();
        saving.Signals().ShowRecord(0);
        QTest::mouseClick(saving.Form().ApplyButton, Qt::LeftButton);
    } else {
        // What remote control's SOURce:VOLTage does: the model's setter.
        model.SetAmplitude(1.2);
    }
    QCOMPARE(model.Params().amplitude, 1.2);
    QCOMPARE(Shown(run), 1.2);
    // Up on the tenths steps from what is stored: 1.3 V, not 1.1 V.
    QLineEdit* tenths = TenthsBox(run);
    QTest::mouseClick(tenths, Qt::LeftButton);
    QTest::keyClick(tenths, Qt::Key_Up);
    QVERIFY2(std::fabs(model.Params().amplitude - 1.3) < 1e-9,
             qPrintable(QString::number(model.Params().amplitude)));
}

void NotesEntryWindowTest::theOpenDialogListsSupportedFilesFirstAndRemembersItsFolder() {
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const char* name : {"scope.csv", "tone.wav"}) {
        std::ofstream(std::filesystem::path(folder.path().toStdString()) / name) << "0\n";
    }
    QtDialogs dialogs;
    const std::string filter = DataFileFilter("All supported files", "Sound files", "CSV");
    QString firstFilter;
    QStringList listed;
    QString startFolder;
    // Answers the dialog as an operator does once it is shown: the first file listed.
    const auto answer = [&](bool record) {
        QTimer::singleShot(0, [&, record] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            if (record) {
                firstFilter = dialog->selectedNameFilter();
                startFolder = dialog->directory().absolutePath();
            } else {
                startFolder = dialog->directory().absolutePath();
            }
            dialog->setDirectory(folder.path());
            dialog->selectFile(QStringLiteral("tone.wav"));
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    answer(true);
    const std::optional<std::string> chosen = dialogs.OpenFile("", filter, "dat");
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), folder.filePath(QStringLiteral("tone.wav")));
    QVERIFY2(firstFilter.startsWith(QStringLiteral("All supported files (")),
             qPrintable(firstFilter));
    // The next time it opens where the last file was chosen.
    answer(false);
    QVERIFY(dialogs.OpenFile("", filter, "dat").has_value());
    QCOMPARE(startFolder, QDir(folder.path()).absolutePath());
}

QTEST_MAIN(NotesEntryWindowTest)
#include "notes_entry_window_test.moc"
