// The saved-signals window TForm5 and the preview window TForm6 in the real program
// windows: the main window's start-up with the simulated PCI board, the viewer and
// the scripted dialogs, in a folder of the test's own (the settings file and
// "generator.sav" live there).

#include "app/params/cslparams.h"
#include "app/params/preview_block.h"
#include "app/params/scripted_dialogs.h"
#include "app/params/signal_types.h"
#include "app/windows/Gen.h"
#include "app/windows/Preview.h"
#include "app/windows/Savewindow.h"
#include "app/windows/program_windows.h"
#include "ui_Savewindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Builds one saved-signal record from an empty record. Only the name, type and amplitude vary
// between tests; frequency 1000, duration 0.0002, offset 0 and polarity 2 are shared, so a test
// changes just the field it checks.
params::SignalRecord Record(const char* name, int type, double amplitude) {
    params::SignalRecord r = params::EmptySignalRecord();
    params::SetRecordName(r, name);
    r.type = type;
    r.amplitude = amplitude;
    r.frequency = 1000;
    r.duration = 0.0002;
    r.offset = 0;
    r.polarity = 2;
    return r;
}

// Gives the raw content of a store file by taking the records exactly as they sit in memory,
// sizeof(SignalRecord) bytes each. Two records give 2 * sizeof(SignalRecord) bytes, and an empty
// vector gives an empty string.
std::string Bytes(const std::vector<params::SignalRecord>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()),
                       records.size() * sizeof(params::SignalRecord));
}

// Reads a whole file in binary. If the file cannot be opened, the stream fails and the two
// iterators are equal, so the result is an empty string, the same as for an emptied store.
std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const QString& path, const std::string& bytes) {
    // Truncates before writing, so an empty string leaves an empty file; Start uses this for an
    // empty store.
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads the names back through the program's own SignalRecordStore, in file order. The checks
// therefore see the file as the program parses it, not as raw bytes.
std::vector<std::string> FileNames(const QString& path) {
    params::SignalRecordStore store;
    store.Open(path.toStdString());
    std::vector<std::string> names;
    for (const auto& r : store.Records()) {
        names.push_back(params::RecordName(r));
    }
    return names;
}

} // namespace

// Each slot starts with a fresh program folder and simulator output folder from init. Start writes
// a store there and builds the whole program's windows over it, and cleanup destroys them before
// the next slot.
class SavedPreviewWindowsTest : public QObject {
    Q_OBJECT

private:
    QString Store() const { return folder_->filePath(QStringLiteral("generator.sav")); }
    // The program's windows on a store that holds `records`.
    void Start(const std::string& storeBytes) {
        // The store is written before ProgramWindows is built, because the saving window shows its
        // entries from the moment it is created.
        WriteFile(Store(), storeBytes);
        board::StartupOptions options;
        options.dialogs = &dialogs_;
        // The settings file generator.cfg, which theWindowsKeepTheirPlaces reads back, appears
        // beside this program path in the test's folder.
        options.programPath = folder_->filePath(QStringLiteral("generator")).toStdString();
        // anInvalidRecordErasesWithACopyKept builds its options without this flag and still gets
        // the store erased and the .bad copy written.
        options.files.programFolderWritable = true;
        windows_ = std::make_unique<ProgramWindows>(options);
        QVERIFY(!windows_->TerminationRequested());
        QVERIFY(windows_->Saving() != nullptr);
        QVERIFY(windows_->Preview() != nullptr);
        // Forgets the dialogs shown during start-up, so every ShownCount check afterwards counts
        // only what the test itself caused.
        dialogs_.Reset();
    }
    TForm5& Saving() { return *windows_->Saving(); }
    TForm6& Preview() { return *windows_->Preview(); }
    ParameterModel& Model() { return *windows_->Main().Core().Model(); }
    // The file type, as File / Load chooses it: the preview shows the file's data.
    void ChooseFileType() {
        Model().SelectType(signal_type::File);
        windows_->Main().SelectSignalType(signal_type::File);
    }
    // Delivers the mouse events sent so far, then paints the box once.
    static void Paint(QWidget* box) {
        QCoreApplication::processEvents();
        // grab() renders the widget into a pixmap, which runs its painting once even on the
        // offscreen platform. The viewer's cursor sample is taken during that painting.
        box->grab();
    }

    std::unique_ptr<QTemporaryDir> folder_;
    // The simulated board's output folder, passed to it through KORD77_SIM_OUT. The state.txt
    // written there steers the board at start-up.
    std::unique_ptr<QTemporaryDir> simOut_;
    params::ScriptedDialogs dialogs_;
    // Declared last, so it is destroyed first: the windows, which hold a pointer to dialogs_ and
    // write their settings into folder_, go before either of those.
    std::unique_ptr<ProgramWindows> windows_;

private slots:
    // Runs before every slot. New temporary folders mean no store, settings or board state carries
    // over. The config and state variables are cleared, so only a test that sets them changes the
    // board.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        simOut_ = std::make_unique<QTemporaryDir>();
        qputenv("KORD77_SIM_OUT", simOut_->path().toUtf8());
        qunsetenv("KORD77_SIM_CONFIG");
        qunsetenv("KORD77_SIM_STATE");
        dialogs_.Reset();
    }
    void cleanup() {
        // The windows are destroyed before the environment they were started with is cleared.
        windows_.reset();
        qunsetenv("KORD77_SIM_OUT");
        qunsetenv("KORD77_SIM_CONFIG");
    }

    // With two records in the store, the first row is current at creation and its details show
    // without any dialog. Picking the second row switches the type text, and the duration field is
    // enabled only for the second record's type.
    void storeIsShownAtCreation() {
        Start(Bytes({Record("first", 1, 2.5), Record("second", 2, 1)}));
        auto& form = Saving().Form();
        QCOMPARE(form.SaveList->count(), 2);
        QCOMPARE(form.SaveList->item(0)->text(), QStringLiteral("first"));
        QCOMPARE(form.SaveList->currentRow(), 0);
        QCOMPARE(form.Label3->text(), QStringLiteral("Синус"));
        // The amplitude 2.5 is shown with six significant digits and its unit.
        QCOMPARE(form.AmpMain->text(), QStringLiteral("2.50000 В"));
        QVERIFY(!form.DurMain->isEnabled());
        QCOMPARE(form.SaveName->text(), QStringLiteral("first"));
        QCOMPARE(dialogs_.ShownCount(), std::size_t{0});

        form.SaveList->setCurrentRow(1); // the operator picks the pulse
        QCOMPARE(form.Label3->text(), QStringLiteral("Импульс"));
        QVERIFY(form.DurMain->isEnabled());
    }

    // The operator picks with the mouse: a click shows the entry, Apply and a
    // double click put that entry into the main window, Enter renames it.
    void mousePicksShowAppliesAndRenames() {
        params::SignalRecord triangle = Record("triangle", 4, 3);
        triangle.frequency = 250;
        Start(Bytes({Record("sine", 1, 2.5), Record("pulse", 2, 1.25), triangle}));
        Saving().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Saving()));
        auto& form = Saving().Form();
        // Clicks the centre of a row's rectangle. The events go to the viewport, where a
        // QListWidget takes its mouse input. For a double click, a single click comes first, as it
        // does with a real mouse.
        const auto click = [&](int row, bool twice = false) {
            const QPoint at = form.SaveList->visualItemRect(form.SaveList->item(row)).center();
            QTest::mouseClick(form.SaveList->viewport(), Qt::LeftButton, {}, at);
            if (twice) {
                QTest::mouseDClick(form.SaveList->viewport(), Qt::LeftButton, {}, at);
            }
        };

        click(2);
        QCOMPARE(form.Label3->text(), QStringLiteral("Треугольник"));
        QCOMPARE(form.SaveName->text(), QStringLiteral("triangle"));
        // Apply copies the shown entry's type, amplitude and frequency into the main window's
        // model.
        QTest::mouseClick(form.ApplyButton, Qt::LeftButton);
        QCOMPARE(Model().Params().type, 4);
        QCOMPARE(Model().Params().amplitude, 3.0);
        QCOMPARE(Model().Params().frequency, 250.0);

        click(1, true); // a double click applies the entry it hits
        QCOMPARE(form.Label3->text(), QStringLiteral("Импульс"));
        QCOMPARE(Model().Params().type, 2);
        QCOMPARE(Model().Params().amplitude, 1.25);

        // Row 0 is selected, so Enter in the name field renames that entry and rewrites the file
        // at once, keeping the order of the others.
        click(0);
        form.SaveName->clear();
        QTest::keyClicks(form.SaveName, QStringLiteral("renamed"));
        QTest::keyClick(form.SaveName, Qt::Key_Return);
        QCOMPARE(FileNames(Store()), (std::vector<std::string>{"renamed", "pulse", "triangle"}));
        QCOMPARE(dialogs_.ShownCount(), std::size_t{0});
    }

    // A board of 30 V without load whose driver does not report its highest clock
    // (Control 26): records saved at 12 V stay, show and apply; on the ordinary
    // board afterwards they still stay, and Apply limits the amplitude and says so.
    void unusualBoardLimitsNeverEraseTheStore() {
        const QString config = folder_->filePath(QStringLiteral("board.txt"));
        WriteFile(config, "volts = 30\n");
        // Written before Start, because the simulated board reads its state at start-up.
        WriteFile(simOut_->filePath(QStringLiteral("state.txt")), "fail.Control.26 = 0\n");
        qputenv("KORD77_SIM_CONFIG", config.toUtf8());
        const std::string original = Bytes({Record("high", 1, 12), Record("pulse", 2, 1)});
        Start(original);
        auto& form = Saving().Form();
        QCOMPARE(form.SaveList->count(), 2);
        QCOMPARE(form.AmpMain->text(), QStringLiteral("12.0000 В"));
        QTest::mouseClick(form.ApplyButton, Qt::LeftButton);
        QCOMPARE(Model().Params().amplitude, 12.0);
        QCOMPARE(Model().Params().frequency, 1000.0);
        QCOMPARE(dialogs_.ShownCount(), std::size_t{0});
        QCOMPARE(ReadFile(Store()), original);

        // The first windows are destroyed before the second Start, so two programs never run
        // against the same folder at once.
        windows_.reset();
        qunsetenv("KORD77_SIM_CONFIG");
        // An empty state file lets the second board answer every call normally.
        WriteFile(simOut_->filePath(QStringLiteral("state.txt")), "");
        Start(original);
        QCOMPARE(Saving().Form().SaveList->count(), 2);
        QTest::mouseClick(Saving().Form().ApplyButton, Qt::LeftButton);
        // On the ordinary board, Apply lowers the amplitude to the board's maximum. Status panel 1
        // still begins with the stored 12.0000, which tells the operator what was asked for.
        QCOMPARE(Model().Params().amplitude, Model().Limits().amplitudeMax);
        QVERIFY2(windows_->Main().StatusPanelText(1).startsWith(QStringLiteral("12.0000 ")),
                 qPrintable(windows_->Main().StatusPanelText(1)));
        QCOMPARE(dialogs_.ShownCount(), std::size_t{0});
        QCOMPARE(ReadFile(Store()), original);
    }

    // With no selection, Save appends the current signal. The new name is "signal" followed by the
    // number of records before saving: three records give "signal3".
    void saveWithoutSelectionAppendsAndWritesAtOnce() {
        Start(Bytes({Record("a", 1, 1), Record("b", 1, 1), Record("c", 1, 1)}));
        auto& form = Saving().Form();
        form.SaveList->clearSelection();
        QTest::mouseClick(form.SaveButton, Qt::LeftButton);
        QCOMPARE(form.SaveList->count(), 4);
        QCOMPARE(FileNames(Store()), (std::vector<std::string>{"a", "b", "c", "signal3"}));
    }

    // Row 0 is current from creation, so Save inserts before it. Two records give the name
    // "signal2" at the front.
    void saveWithTheFirstEntryInsertsFirst() {
        Start(Bytes({Record("a", 1, 1), Record("b", 1, 1)}));
        QTest::mouseClick(Saving().Form().SaveButton, Qt::LeftButton);
        QCOMPARE(FileNames(Store()), (std::vector<std::string>{"signal2", "a", "b"}));
    }

    // A 29-character name is accepted. A 30-character one is refused silently: the file keeps the
    // 29-character name and no dialog is shown.
    void enterInTheNameRenames() {
        Start(Bytes({Record("a", 1, 1)}));
        auto& form = Saving().Form();
        form.SaveName->clear();
        const QString name29(29, QChar('n'));
        QTest::keyClicks(form.SaveName, name29);
        QTest::keyClick(form.SaveName, Qt::Key_Return);
        QCOMPARE(FileNames(Store()), std::vector<std::string>{name29.toStdString()});
        // setText skips typing, so only the keypad Enter triggers the rename here. It must be
        // refused the same way as a typed name.
        form.SaveName->setText(QString(30, QChar('m')));
        QTest::keyClick(form.SaveName, Qt::Key_Enter);
        QCOMPARE(FileNames(Store()), std::vector<std::string>{name29.toStdString()});
        QCOMPARE(dialogs_.ShownCount(), std::size_t{0});

        // 29 Russian letters fit as well (one byte each in the file).
        const QString russian29 = QStringLiteral("Синусоида_для_проверки_усилит");
        QCOMPARE(russian29.size(), 29);
        form.SaveName->clear();
        // Letters with no Qt key code are sent as text with Key_unknown, as a Russian keyboard
        // layout delivers them.
        for (const QChar letter : russian29) { // keys of a Russian layout
            QTest::sendKeyEvent(QTest::Click, form.SaveName, Qt::Key_unknown, QString(letter),
                                Qt::NoModifier);
        }
        QTest::keyClick(form.SaveName, Qt::Key_Return);
        QCOMPARE(form.SaveList->item(0)->text(), russian29);
        QCOMPARE(FileNames(Store()), std::vector<std::string>{russian29.toStdString()});
        QCOMPARE(ReadFile(Store()).substr(0, 6), std::string("\xD1\xE8\xED\xF3\xF1\xEE"));
    }

    void deleteRemovesFromTheFile() {
        Start(Bytes({Record("a", 1, 1), Record("b", 1, 1)}));
        Saving().Form().SaveList->setCurrentRow(1);
        QTest::mouseClick(Saving().Form().DeleteButton, Qt::LeftButton);
        QCOMPARE(FileNames(Store()), std::vector<std::string>{"a"});
    }

    void applyPutsTheRecordIntoTheMainWindow() {
        params::SignalRecord pulse = Record("pulse", 2, 1.25);
        pulse.polarity = 0;
        pulse.playOnce = 1;
        Start(Bytes({pulse}));
        QTest::mouseClick(Saving().Form().ApplyButton, Qt::LeftButton);
        const SignalParameters& p = Model().Params();
        QCOMPARE(p.type, 2);
        QCOMPARE(p.amplitude, 1.25);
        QCOMPARE(p.frequency, 1000.0);
        QCOMPARE(p.duration, 0.0002);
        QCOMPARE(p.polarity, 0);
        QVERIFY(p.playLoop);
        QCOMPARE(dialogs_.ShownCount(), std::size_t{0});
    }

    // The windows are built here rather than through Start, because Start clears the dialogs shown
    // at start-up, and the message this test looks for is shown then.
    void anInvalidRecordErasesWithACopyKept() {
        params::SignalRecord bad = Record("bad", 1, 1);
        // Polarity 3 makes the record invalid for the program. The whole store is then emptied,
        // and its original bytes are kept in a copy named with ".bad" appended.
        bad.polarity = 3;
        const std::string original = Bytes({bad});
        WriteFile(Store(), original);
        board::StartupOptions options;
        options.dialogs = &dialogs_;
        options.programPath = folder_->filePath(QStringLiteral("generator")).toStdString();
        windows_ = std::make_unique<ProgramWindows>(options);
        QVERIFY(!windows_->TerminationRequested());
        bool erased = false;
        // The message is taken from the core's own text table, so the check holds in either
        // language.
        const std::string message18 = windows_->Main().Core().Text(18);
        QVERIFY(!message18.empty());
        // Other dialogs may be shown as well, so every shown text is searched rather than a fixed
        // position.
        for (const auto& shown : dialogs_.Shown()) {
            erased = erased || shown.text == message18;
        }
        QVERIFY2(erased, "message 18 was shown");
        QCOMPARE(Saving().Form().SaveList->count(), 0);
        QCOMPARE(ReadFile(Store()), std::string());
        QCOMPARE(ReadFile(Store() + QStringLiteral(".bad")), original);
    }

    void theWindowsKeepTheirPlaces() {
        Start(std::string());
        Saving().move(123, 45);
        Preview().move(200, 60);
        Preview().resize(500, 300);
        // Destroying the windows writes the settings. The second Start must then read the saving
        // window's position and the preview's size back.
        windows_.reset(); // the settings are written at the end
        const std::string settings = ReadFile(folder_->filePath(QStringLiteral("generator.cfg")));
        QVERIFY(settings.find("Save_X") != std::string::npos);
        Start(std::string());
        QCOMPARE(Saving().pos(), QPoint(123, 45));
        QCOMPARE(Preview().size(), QSize(500, 300));
    }

    // With the file type chosen but no loaded file, a click leaves the block start unchanged. The
    // centre pixel keeps the window colour, so nothing is drawn.
    void previewWithoutAFileIgnoresTheMouse() {
        Start(std::string());
        ChooseFileType();
        Preview().resize(500, 300);
        Preview().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Preview()));
        const int32_t start = Model().Params().blockStart;
        QTest::mouseClick(Preview().PaintBox(), Qt::LeftButton, {}, QPoint(300, 100));
        QCOMPARE(Model().Params().blockStart, start);
        const QImage blank = Preview().PaintBox()->grab().toImage();
        QCOMPARE(blank.pixelColor(250, 150), Preview().palette().window().color());
    }

    void previewClicksSetTheBlockAtTheCursor() {
        Start(std::string());
        // A loaded file of 1000 words: a ramp.
        std::vector<int16_t> words(1000);
        for (int i = 0; i < 1000; ++i) {
            // The ramp runs from -8000 at i = 0 to 7984 at i = 999 in steps of 16. Every sample is
            // distinct and rising, so the trace crosses the box's centre.
            words[static_cast<std::size_t>(i)] = static_cast<int16_t>(i * 16 - 8000);
        }
        std::vector<uint8_t> bytes(words.size() * 2);
        // Copies the words in host byte order into the bytes the preview takes.
        std::memcpy(bytes.data(), words.data(), bytes.size());
        ChooseFileType();
        Model().SetLoadedFile(true, 999);
        Model().SetBlockStart(0);
        Model().SetBlockSize(600);
        Preview().SetFileData(bytes);
        Preview().resize(500, 300);
        Preview().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Preview()));
        QWidget* box = Preview().PaintBox();

        // The viewer drew the trace: the picture is not blank.
        const QImage painted = box->grab().toImage();
        QVERIFY(painted.pixelColor(250, 150) != Preview().palette().window().color());

        // Three quarters across a view of the whole file of 1000 samples lies near sample 750, so
        // the painted cursor falls between 600 and 900.
        QTest::mouseMove(box, QPoint(box->width() * 3 / 4, 100));
        Paint(box); // a painting takes the cursor from the viewer
        const int32_t cursor = Preview().CursorSample();
        QVERIFY(cursor > 600 && cursor < 900);
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(box->width() * 3 / 4, 100));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() * 3 / 4, 100));
        // The expected block comes from the same LeftClickBlock function, given the cursor, the
        // old block {0, 600}, the file length and the board's memory. Markers 1 and 2 must sit on
        // the block's first and last sample.
        const PreviewBlock left = LeftClickBlock(cursor, {0, 600}, 1000, Model().Board().memory);
        QCOMPARE(Model().Params().blockStart, left.start);
        QCOMPARE(Model().Params().blockSize, left.size);
        QCOMPARE(Model().Markers()[1].position, static_cast<float>(left.start));
        QCOMPARE(Model().Markers()[2].position, static_cast<float>(left.start + left.size - 1));

        // A right click before the block start: a block of 2 at the old start.
        QTest::mouseMove(box, QPoint(box->width() / 4, 100));
        Paint(box);
        QVERIFY(Preview().CursorSample() < left.start);
        // A right click before the block keeps its start and sets the size to 2.
        QTest::mousePress(box, Qt::RightButton, {}, QPoint(box->width() / 4, 100));
        QCOMPARE(Model().Params().blockStart, left.start);
        QCOMPARE(Model().Params().blockSize, 2);

        // A click with no painting after its move, and one with no move at all,
        // choose the sample under the pointer, not the cursor last painted.
        const QPoint far(box->width() * 7 / 8, 100);
        // No painting follows this move, so the click itself must work out the sample under the
        // pointer. At seven eighths of the width that is near 875.
        QTest::mouseMove(box, far);
        QTest::mousePress(box, Qt::LeftButton, {}, far);
        QTest::mouseRelease(box, Qt::LeftButton, {}, far);
        const int32_t farSample = Preview().CursorSample();
        QVERIFY(farSample > 800);
        const PreviewBlock atFar =
            LeftClickBlock(farSample, {left.start, 2}, 1000, Model().Board().memory);
        QCOMPARE(Model().Params().blockStart, atFar.start);
        QCOMPARE(Model().Params().blockSize, atFar.size);
        const QPoint near(box->width() / 8, 100);
        // With no move at all, one eighth of the width is near sample 125, so the click must not
        // reuse the far cursor.
        QTest::mousePress(box, Qt::LeftButton, {}, near);
        QTest::mouseRelease(box, Qt::LeftButton, {}, near);
        QVERIFY(Preview().CursorSample() < 200);
        QCOMPARE(
            Model().Params().blockStart,
            LeftClickBlock(Preview().CursorSample(), atFar, 1000, Model().Board().memory).start);
    }

    void previewDoubleClickShowsTheWholeFileAgain() {
        Start(std::string());
        // 2000 zero bytes are a file of 1000 words.
        std::vector<uint8_t> bytes(2000, 0);
        ChooseFileType();
        Model().SetLoadedFile(true, 999);
        Preview().SetFileData(bytes);
        Preview().resize(500, 300);
        Preview().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Preview()));
        QWidget* box = Preview().PaintBox();
        Paint(box); // the first painting
        // Zoom in with the middle button, then the cursor at the left edge is no
        // longer sample 0.
        QTest::mouseClick(box, Qt::MiddleButton, {}, QPoint(box->width() / 2, 100));
        QTest::mouseMove(box, QPoint(1, 100));
        Paint(box);
        QVERIFY(Preview().CursorSample() > 0);
        // A double click restores the whole-file view, so the left edge maps back to sample 0.
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(1, 100));
        Paint(box);
        QCOMPARE(Preview().CursorSample(), 0);
    }
};

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when none is set, so the test runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Keeps the application alive when a test closes its last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
    SavedPreviewWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "saved_preview_windows_test.moc"
