// Secondary windows without a saved position open beside the main window (right of
// it when they fit on the screen, else left, below or above), on the offscreen
// platform, which reports the geometry of windows and of its screen; a saved
// position is kept.
//
// Under a window manager (under_window_manager.sh: Xvfb and openbox; the ctest
// window_placement_wm_test) the frames are the window manager's: every window of
// the program shown one after another lies wholly on the screen, title bar
// included, and covers no other; a position saved off the screen comes back onto
// it, and none is saved off it.

#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Keywindow.h"
#include "app/windows/Optionswindow.h"
#include "app/windows/Preview.h"
#include "app/windows/Savewindow.h"
#include "app/windows/message_log_window.h"
#include "app/windows/sweep_burst_window.h"
#include "app/windows/window_placement.h"
#include "tests/app/windows/program_run.h"
#include "ui_Gen.h"

#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <string>
#include <vector>

using windowtest::ReadFile;
using windowtest::Run;

namespace {

// The longest wait for a window to be shown, framed or moved by the window manager,
// milliseconds (a loaded machine may take far longer than Qt's default 5 s).
constexpr int kWaitMs = 30000;

// The frame as the window system has it now (the widget's own may lag behind).
QRect FrameOf(const QWidget& window) {
    return window.windowHandle() != nullptr ? window.windowHandle()->frameGeometry()
                                            : window.frameGeometry();
}

QRect ScreenArea(const QWidget& main) {
    return main.screen()->availableGeometry();
}

// The windows a run makes that open beside the main window.
std::vector<QWidget*> Secondary(ProgramWindows& windows) {
    return {windows.Keyboard(), windows.Options(), windows.Additional(),
            windows.Saving(),   windows.Preview(), windows.FileSettings()};
}

// `window` lies on the screen, off the main window, against one of its sides.
bool Beside(const QWidget& window, const QWidget& main) {
    const QRect w = FrameOf(window);
    const QRect m = FrameOf(main);
    if (!ScreenArea(main).contains(w) || w.intersects(m)) {
        return false;
    }
    return w.left() == m.right() + 1 + kBesideGap || w.right() == m.left() - 1 - kBesideGap ||
           w.top() == m.bottom() + 1 + kBesideGap || w.bottom() == m.top() - 1 - kBesideGap;
}

QString Where(const QWidget& window, const QWidget& main) {
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return window.objectName() + QStringLiteral(" at ") + text(FrameOf(window)) +
           QStringLiteral(", main at ") + text(FrameOf(main)) + QStringLiteral(", screen ") +
           text(ScreenArea(main));
}

// The frames of `windows`, for a failure's message.
QString Others(const std::vector<QWidget*>& windows) {
    QString text;
    for (const QWidget* other : windows) {
        const QRect r = FrameOf(*other);
        text += QStringLiteral("; %1 at %2,%3 %4x%5")
                    .arg(other->objectName())
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height());
    }
    return text;
}

} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void theRuleOfBeside_data();
    void theRuleOfBeside();
    void unsavedWindowsOpenBesideTheMainWindow_data();
    void unsavedWindowsOpenBesideTheMainWindow();
    void savedPositionsAreKept();
    void windowsShownTogetherLieOnTheScreenAndCoverNoOther();
    void aPositionOffTheScreenComesBackOntoIt();
};

namespace {

// The frame once the window manager has drawn it (the offscreen platform has none).
bool Framed(const QWidget& window) {
    return FrameOf(window) != window.geometry() && FrameOf(window).contains(window.geometry());
}

bool UnderAWindowManager() {
    return qEnvironmentVariable("GENERATOR_WINDOW_MANAGER") == QStringLiteral("openbox");
}

// Every window of the program a window manager frames.
std::vector<QWidget*> AllSecondary(ProgramWindows& windows) {
    std::vector<QWidget*> all = Secondary(windows);
    all.push_back(windows.SweepBurst());
    return all;
}

// `window` lies wholly on the screen and covers neither the main window nor any of
// `others`.
bool Free(const QWidget& window, const QWidget& main, const std::vector<QWidget*>& others) {
    const QRect frame = FrameOf(window);
    if (!ScreenArea(main).contains(frame) || frame.intersects(FrameOf(main))) {
        return false;
    }
    for (const QWidget* other : others) {
        if (frame.intersects(FrameOf(*other))) {
            return false;
        }
    }
    return true;
}

} // namespace

void WindowPlacementTest::theRuleOfBeside_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("at");
    // On a screen of 800 x 600.
    QTest::newRow("right") << QRect(0, 0, 348, 300) << QSize(200, 150)
                           << QPoint(348 + kBesideGap, 0);
    QTest::newRow("left, no room on the right")
        << QRect(500, 100, 248, 300) << QSize(200, 150) << QPoint(500 - kBesideGap - 200, 100);
    QTest::newRow("below, no room at either side")
        << QRect(100, 0, 600, 300) << QSize(300, 200) << QPoint(100, 300 + kBesideGap);
    QTest::newRow("above") << QRect(100, 300, 600, 300) << QSize(300, 200)
                           << QPoint(100, 300 - kBesideGap - 200);
    QTest::newRow("right, moved up onto the screen")
        << QRect(0, 450, 348, 140) << QSize(200, 250) << QPoint(348 + kBesideGap, 350);
    QTest::newRow("below, moved left onto the screen")
        << QRect(450, 10, 350, 287) << QSize(604, 226) << QPoint(196, 297 + kBesideGap);
    QTest::newRow("nowhere: right of it, on the screen")
        << QRect(100, 100, 600, 400) << QSize(300, 200) << QPoint(500, 100);
    QTest::newRow("larger than the screen: its corner")
        << QRect(0, 0, 348, 300) << QSize(900, 700) << QPoint(0, 0);
}

void WindowPlacementTest::theRuleOfBeside() {
    QFETCH(QRect, main);
    QFETCH(QSize, window);
    QFETCH(QPoint, at);
    QCOMPARE(BesidePosition(main, window, QRect(0, 0, 800, 600)), at);
}

void WindowPlacementTest::unsavedWindowsOpenBesideTheMainWindow_data() {
    QTest::addColumn<QString>("settings");
    QTest::newRow("main window at the corner") << "";
    // Right of it there is no room: left of it (or below) then.
    QTest::newRow("main window at the right edge") << "Main_X = 450\nMain_Y = 10\n";
}

void WindowPlacementTest::unsavedWindowsOpenBesideTheMainWindow() {
    QFETCH(QString, settings);
    Run run;
    // A preview of a size of its own that fits beside the main window on the
    // offscreen platform's screen of 800 x 800 (its default is wider).
    run.Settings("Language = \"English\"\nView_DX = 400\nView_DY = 300\n" + settings.toStdString());
    ProgramWindows& windows = run.Start();
    const TForm1& main = run.Main();
    for (QWidget* window : Secondary(windows)) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWaitMs));
        QVERIFY2(Beside(*window, main), qPrintable(Where(*window, main)));
        window->hide();
        // Shown again later, it stays where it was (or where it was moved).
        window->move(window->pos() + QPoint(5, 5));
        const QPoint moved = window->pos();
        window->show();
        QCOMPARE(window->pos(), moved);
        window->hide();
    }
}

void WindowPlacementTest::savedPositionsAreKept() {
    Run run;
    run.Settings("Language = \"English\"\nKeyboard_X = 120\nKeyboard_Y = 80\nSave_X = 30\n"
                 "Save_Y = 300\nView_X = 50\nView_Y = 60\n");
    ProgramWindows& windows = run.Start();
    const std::vector<std::pair<QWidget*, QPoint>> kept = {{windows.Keyboard(), {120, 80}},
                                                           {windows.Saving(), {30, 300}},
                                                           {windows.Preview(), {50, 60}}};
    for (const auto& [window, at] : kept) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWaitMs));
        QCOMPARE(window->pos(), at);
    }
}

void WindowPlacementTest::windowsShownTogetherLieOnTheScreenAndCoverNoOther() {
    if (!UnderAWindowManager()) {
        QSKIP("needs a window manager: the ctest window_placement_wm_test runs it");
    }
    Run run;
    run.Settings("Language = \"English\"\n");
    ProgramWindows& windows = run.Start();
    TForm1& main = run.Main();
    QVERIFY(QTest::qWaitForWindowExposed(&main, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return Framed(main); }, kWaitMs));
    std::vector<QWidget*> shown;
    std::vector<QWidget*> all = AllSecondary(windows);
    main.MessagesClick();
    all.push_back(main.MessagesWindow());
    for (QWidget* window : all) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWaitMs));
        // Placed by the frame the window manager drew, on the screen, over no other.
        QVERIFY2(
            QTest::qWaitFor([&] { return Framed(*window) && Free(*window, main, shown); }, kWaitMs),
            qPrintable(Where(*window, main) + Others(shown)));
        shown.push_back(window);
    }
    for (QWidget* window : shown) {
        window->hide();
    }
    run.End();
    // Every position kept lies on the screen: no title bar above it.
    const std::string saved = ReadFile(run.env.SettingsFile());
    for (const char* key : {"Keyboard_Y", "Options_Y", "Additional_Y", "Save_Y", "View_Y"}) {
        const std::size_t line = saved.find(std::string(key) + " ");
        QVERIFY2(line != std::string::npos, key);
        QVERIFY2(std::stoi(saved.substr(saved.find('=', line) + 1)) >= 0, key);
    }
}

void WindowPlacementTest::aPositionOffTheScreenComesBackOntoIt() {
    if (!UnderAWindowManager()) {
        QSKIP("needs a window manager: the ctest window_placement_wm_test runs it");
    }
    Run run;
    // What a program that placed windows before their frame was known once saved.
    run.Settings("Language = \"English\"\nOptions_X = 400\nOptions_Y = -20\nView_X = -30\n"
                 "View_Y = -20\n");
    ProgramWindows& windows = run.Start();
    QVERIFY(QTest::qWaitForWindowExposed(&run.Main(), kWaitMs));
    for (QWidget* window : std::vector<QWidget*>{windows.Options(), windows.Preview()}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWaitMs));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return Framed(*window) &&
                                ScreenArea(run.Main()).contains(FrameOf(*window));
                     },
                     kWaitMs),
                 qPrintable(Where(*window, run.Main())));
    }
}

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
