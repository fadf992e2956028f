// A picture of every window of the program in both languages, as the README shows
// them: the main window (plain, and playing a sweep), the keyboard, the options,
// the extended parameters, the saved signals, the file settings, the sweep and
// burst window (sweep and AM) and the message log (the preview's pictures: preview_window_test).
// Each window is shown as the operator opens it, with its texts in the language
// asked for; with GENERATOR_WINDOW_SHOTS naming a folder the pictures are written
// there as small PNG files (256 colours), e.g.
//   GENERATOR_WINDOW_SHOTS=$PWD/docs/windows build/tests/app/windows/window_pictures_test

#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Keywindow.h"
#include "app/windows/Optionswindow.h"
#include "app/windows/Savewindow.h"
#include "app/windows/message_log_window.h"
#include "app/windows/sweep_burst_window.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"
#include "ui_Savewindow.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSet>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace windowtest;

namespace {

// The colours of a picture: a window drawn, not a blank rectangle.
int Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 16) {
                return static_cast<int>(colours.size());
            }
        }
    }
    return static_cast<int>(colours.size());
}

// Grabs `window` once it is on the screen and drawn, checks it, and writes it when
// asked to.
void Picture(QWidget& window, const QString& name) {
    QVERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (window.layout() != nullptr) {
        window.layout()->activate();
    }
    const QImage image = window.grab().toImage();
    QVERIFY(!image.isNull());
    QVERIFY2(Colours(image) > 4, qPrintable(name));
    const QString folder = qEnvironmentVariable("GENERATOR_WINDOW_SHOTS");
    if (folder.isEmpty()) {
        return;
    }
    QVERIFY(QDir().mkpath(folder));
    // 256 colours keep the files small; window pictures have few.
    const QImage small = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QVERIFY(small.save(folder + "/" + name + ".png", "PNG", 9));
}

bool Waited(const std::function<bool()>& state) {
    return QTest::qWaitFor(state, kWaitMs);
}

} // namespace

class WindowPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void everyWindow_data();
    void everyWindow();
};

void WindowPicturesTest::everyWindow_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    QTest::newRow("Russian") << "Russian";
}

void WindowPicturesTest::everyWindow() {
    QFETCH(QString, language);
    const bool english = language == QStringLiteral("English");
    const QString suffix = english ? QStringLiteral("-en") : QStringLiteral("-ru");
    Run run;
    run.Settings("Language = \"" + language.toStdString() +
                 "\"\nSignalType = 1\nAmplitude = 1\nFrequency = 1000\nMain_X = 20\n"
                 "Main_Y = 20\n");
    ProgramWindows& windows = run.Start();
    TForm1& main = run.Main();

    // The main window with the realised values of a 1 kHz sine.
    QVERIFY(Waited([&] { return run.Form().FreqRez->text().contains(QStringLiteral("1.00000")); }));
    Picture(main, "main" + suffix);

    // The sweep and burst window in sweep mode, and the main window saying so.
    SweepBurstWindow& sweep = *windows.SweepBurst();
    sweep.ToggleVisible();
    sweep.Entry().SetMode(sweep_mode::Sweep);
    QVERIFY(Waited([&] { return main.SweepIndicator()->isVisible(); }));
    QCOMPARE(sweep.ModeBox()->currentText(),
             english ? QStringLiteral("Sweep") : QStringLiteral("Качание"));
    Picture(sweep, "sweep" + suffix);
    Picture(main, "main-sweep" + suffix);

    // The saved signals with the sweep saved.
    TForm5& saving = *windows.Saving();
    saving.show();
    QTest::mouseClick(saving.Form().SaveButton, Qt::LeftButton);
    saving.Signals().ShowRecord(0);
    QVERIFY(!saving.Form().SweepText->text().isEmpty());
    Picture(saving, "saving" + suffix);
    saving.hide();

    // The same window in AM, with what plays.
    sweep.Entry().SetMode(window_mode::Am);
    QVERIFY(Waited([&] {
        return sweep.PlayedLabel()->text().startsWith(english ? QStringLiteral("AM ")
                                                              : QStringLiteral("АМ "));
    }));
    Picture(sweep, "modulation" + suffix);
    sweep.Entry().SetMode(window_mode::Off);
    sweep.hide();

    // The keyboard, the extended parameters, the options at the interface page.
    windows.Keyboard()->show();
    Picture(*windows.Keyboard(), "keyboard" + suffix);
    windows.Keyboard()->hide();
    windows.Additional()->show();
    Picture(*windows.Additional(), "parameters" + suffix);
    windows.Additional()->hide();
    main.ShowOptionsPage(1);
    windows.Options()->show();
    Picture(*windows.Options(), "options" + suffix);
    windows.Options()->hide();

    // The file settings of a CSV file (its column chosen), as File / Load opens it.
    const std::filesystem::path csv = run.env.Folder() / "scope.csv";
    std::ofstream(csv) << "t, s;U, V\n0;0,1\n1;0,25\n2;-0,2\n3;0\n";
    run.dialogs.ScriptOpenFile(csv.string());
    run.Form().N6->trigger();
    TForm7& file = *windows.FileSettings();
    QVERIFY(file.isVisible());
    Picture(file, "file-settings" + suffix);
    QTest::mouseClick(file.Form().Agree, Qt::LeftButton);

    // The message log with the notes of the session.
    main.ShowNotice(english ? "1.00000 GHz is above the maximum: 10.0000 MHz applied"
                            : "1.00000 ГГц больше максимума: применено 10.0000 МГц");
    main.MessagesClick();
    Picture(*main.MessagesWindow(), "messages" + suffix);
    QCOMPARE(main.MessagesWindow()->windowTitle(),
             english ? QStringLiteral("Messages") : QStringLiteral("Сообщения"));
}

QTEST_MAIN(WindowPicturesTest)
#include "window_pictures_test.moc"
