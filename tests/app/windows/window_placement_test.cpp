// Secondary windows without a saved position open beside the main window (right of
// it when they fit on the screen, else left, below or above), on the offscreen
// platform, which reports the geometry of windows and of its screen; a saved
// position is kept.

#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Keywindow.h"
#include "app/windows/Optionswindow.h"
#include "app/windows/Preview.h"
#include "app/windows/Savewindow.h"
#include "app/windows/window_placement.h"
#include "tests/app/windows/program_run.h"
#include "ui_Gen.h"

#include <QScreen>
#include <QtTest>

#include <string>
#include <vector>

using windowtest::Run;

namespace {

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
    const QRect w = window.frameGeometry();
    const QRect m = main.frameGeometry();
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
    return window.objectName() + QStringLiteral(" at ") + text(window.frameGeometry()) +
           QStringLiteral(", main at ") + text(main.frameGeometry()) + QStringLiteral(", screen ") +
           text(ScreenArea(main));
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
};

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
    run.Settings("Language = \"English\"\n" + settings.toStdString());
    ProgramWindows& windows = run.Start();
    const TForm1& main = run.Main();
    for (QWidget* window : Secondary(windows)) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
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
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->pos(), at);
    }
}

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
