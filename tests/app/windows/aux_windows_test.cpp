// The keyboard, extended parameters and file settings windows in the running
// program on the simulated PCI board: real mouse and key events on their controls,
// the main window's numeric entry and parameter model as the oracle.

#include "app/params/signal_types.h"
#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Gen.h"
#include "app/windows/Keywindow.h"
#include "app/windows/Optionswindow.h"
#include "app/windows/Preview.h"
#include "tests/app/windows/program_run.h"
#include "ui_Extendedparamwindow.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"
#include "ui_Keywindow.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QtTest>

#include <array>
#include <string>

namespace {

using windowtest::Run;

// The arrow-key table of the keyboard: from each focus index, where Left, Up,
// Right and Down lead (-1: the focus stays).
struct ArrowRow {
    // Focus index of the button the arrow is pressed on.
    int from;
    std::array<int, 4> to; // left, up, right, down
};
// The focus indices form rows from the bottom up: 0-2, 3-5, 6-9, 10-13 and 14-17, with Up leading
// to the row above. For example, from 4 Up goes to 7 and Down to 1. The first column and the last
// button of each row stop the focus at the edges, and Down from 9 stays put.
constexpr std::array<ArrowRow, 18> kArrowTable{{
    {0, {-1, 3, 1, -1}},
    {1, {0, 4, 2, -1}},
    {2, {1, 5, -1, -1}},
    {3, {-1, 6, 4, 0}},
    {4, {3, 7, 5, 1}},
    {5, {4, 8, -1, 2}},
    {6, {-1, 10, 7, 3}},
    {7, {6, 11, 8, 4}},
    {8, {7, 12, 9, 5}},
    {9, {8, 13, -1, -1}},
    {10, {-1, 14, 11, 6}},
    {11, {10, 15, 12, 7}},
    {12, {11, 16, 13, 8}},
    {13, {12, 17, -1, 9}},
    {14, {-1, -1, 15, 10}},
    {15, {14, -1, 16, 11}},
    {16, {15, -1, 17, 12}},
    {17, {16, -1, -1, 13}},
}};
// The order matches the columns of ArrowRow::to, so one loop index selects both the key and its
// expected target.
constexpr std::array<Qt::Key, 4> kArrows{Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};

// The grid position of the button with `focusIndex`.
int ButtonOfFocus(int focusIndex) {
    // The lookup result is dereferenced unchecked, so callers pass only focus indices that appear
    // in kArrowTable.
    return *KeyboardLayout::ButtonOfFocus(focusIndex);
}

// Clicks a check box on its box, as the operator does.
void ClickBox(QAbstractButton* box) {
    // An x of 8 pixels lands on the indicator at the left edge rather than on the label text, at
    // half the widget's height.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Shows, raises and activates the window, then waits until it is really active. A failing QVERIFY
// here returns only from this helper, so the calling test is marked failed but keeps running.
void Activate(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

// Each slot builds its own Run, so no program state carries over between tests. Every slot named
// with _data feeds rows to the slot of the same name.
class AuxWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // --- Keyboard ---
    void everyRowOfTheArrowTable();
    void arrowsWhileTheMainWindowIsActivePassBy();
    void keysSendTheirCodesToTheEntry();
    void unitKeysFollowTheCurrentParameter();
    // --- Extended parameters ---
    void creationFromTheSettings_data();
    void creationFromTheSettings();
    void setEnteredTwiceWritesTheOffsetOnce();
    void polarityAndFilterButtons();
    void keypadMultiplySelectsTheBaseVoltage();
    void realisedOffsetAndSwitchesFromTheMainWindow();
    // --- All three ---
    void positionsComeFromAndGoToTheSettings();
    // --- File settings ---
    void data16EndsOnWhateverTheFileSaid();
    void cancelAfterUnsignedKeepsTheSettingOnly();
    void closingNeedsAcceptOrCancel();
    void hintsGoToTheStatusBar();
    void acceptSetsUpTheBlock_data();
    void acceptSetsUpTheBlock();
};

// --- Keyboard ---

void AuxWindowsTest::everyRowOfTheArrowTable() {
    Run run;
    ProgramWindows& windows = run.Start();
    TForm2& keyboard = *windows.Keyboard();
    QCOMPARE(keyboard.Layout().FocusIndex(), 3); // Key0 at creation
    Activate(keyboard);
    // There are 18 rows times 4 arrows, giving 72 cases. Each case first clicks its start button
    // again, so the move made by the previous arrow never leaks into the next case.
    for (const ArrowRow& row : kArrowTable) {
        for (std::size_t arrow = 0; arrow < kArrows.size(); ++arrow) {
            // Reach the start with the mouse; KeyEntr (9) would start the output, so
            // it is reached from Key3 with Right.
            if (row.from == 9) {
                // The click puts the focus on index 8, and the table row for 8 sends Right to 9.
                QTest::mouseClick(keyboard.Button(ButtonOfFocus(8)), Qt::LeftButton);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            } else {
                QTest::mouseClick(keyboard.Button(ButtonOfFocus(row.from)), Qt::LeftButton);
            }
            // The start is checked before the arrow, so a wrong start is not blamed on the arrow.
            QCOMPARE(keyboard.Layout().FocusIndex(), row.from);

            QTest::keyClick(QApplication::focusWidget(), kArrows[arrow]);
            // A -1 target means the focus stays. For example, from 0 Left expects 0, and from 0 Up
            // expects 3.
            const int expected = row.to[arrow] < 0 ? row.from : row.to[arrow];
            // The message names the start index and the arrow index, so a failure shows which of
            // the 72 cases broke.
            const QByteArray where = QByteArray("from ") + QByteArray::number(row.from) +
                                     " arrow " + QByteArray::number(static_cast<int>(arrow));
            QVERIFY2(keyboard.Layout().FocusIndex() == expected, where.constData());
            // Both the layout's own index and Qt's real focus widget must agree on the expected
            // button.
            QVERIFY2(QApplication::focusWidget() == keyboard.Button(ButtonOfFocus(expected)),
                     where.constData());
        }
    }
    // The disabled keys are never focused.
    QVERIFY(!keyboard.Form().KeyNum1->isEnabled());
    QVERIFY(!keyboard.Form().KeyNum2->isEnabled());
}

void AuxWindowsTest::arrowsWhileTheMainWindowIsActivePassBy() {
    Run run;
    ProgramWindows& windows = run.Start();
    TForm2& keyboard = *windows.Keyboard();
    keyboard.show();
    QTest::mouseClick(keyboard.Form().Key5, Qt::LeftButton); // focus index 11
    // Activating the main window takes the keyboard out of the active state, so the arrows below
    // go to the main window only.
    Activate(run.Main());
    for (const Qt::Key arrow : kArrows) {
        QTest::keyClick(&run.Main(), arrow);
    }
    // The focus index is still the one Key5 set, so none of the four arrows moved it.
    QCOMPARE(keyboard.Layout().FocusIndex(), 11);
}

void AuxWindowsTest::keysSendTheirCodesToTheEntry() {
    Run run;
    ProgramWindows& windows = run.Start();
    TForm2& keyboard = *windows.Keyboard();
    EntryController& entry = *run.Main().Core().Entry();
    // A real mouse click on the key, so the key's own signal path to the entry is exercised.
    const auto click = [&](QPushButton* key) { QTest::mouseClick(key, Qt::LeftButton); };

    click(keyboard.Form().KeyC); // code 11: every box "0", focus on Num1
    // Focus 1 is the Num1 box that the clear code moved to.
    QCOMPARE(entry.Focus(), 1);
    QCOMPARE(entry.Box(1), std::string("0"));
    // Code 10 types a 0 and moves on to the next box; code 0 would do nothing.
    click(keyboard.Form().Key0);
    // Key0 typed into box 1 and advanced to box 2.
    QCOMPARE(entry.Focus(), 2);
    click(keyboard.Form().Key1);
    QCOMPARE(entry.Focus(), 3);
    click(keyboard.Form().KeyBack); // code 12 goes back one box
    QCOMPARE(entry.Focus(), 2);
    click(keyboard.Form().Key1);
    QCOMPARE(entry.Focus(), 3);
    QCOMPARE(keyboard.Layout().FocusIndex(), 6); // Key1 took the focus

    // A disabled key sends nothing and leaves the focus.
    click(keyboard.Form().KeyNum1);
    click(keyboard.Form().KeyNum2);
    // Both the entry focus (3) and the keyboard focus index (6) are the same as before the two
    // clicks.
    QCOMPARE(entry.Focus(), 3);
    QCOMPARE(keyboard.Layout().FocusIndex(), 6);
}

void AuxWindowsTest::unitKeysFollowTheCurrentParameter() {
    Run run;
    // SignalType 1 together with English texts fixes which parameter and unit captions the keys
    // start with.
    run.Settings("SignalType = 1\nLanguage = \"English\"\n");
    ProgramWindows& windows = run.Start();
    Ui::TForm2& keys = windows.Keyboard()->Form();
    // Reads the three unit keys in the fixed order O, K, M, matching the order of UnitKeyCaptions.
    const auto captions = [&] {
        return std::array<QString, 3>{keys.KeyO->text(), keys.KeyK->text(), keys.KeyM->text()};
    };
    // Converts the main window's captions to QString so the two arrays compare element by element.
    const auto fromMain = [&] {
        const auto& names = run.Main().UnitKeyCaptions();
        return std::array<QString, 3>{QString::fromStdString(names[0]),
                                      QString::fromStdString(names[1]),
                                      QString::fromStdString(names[2])};
    };
    const std::array<QString, 3> amplitude = captions();
    QCOMPARE(amplitude, fromMain());
    QVERIFY(!amplitude[0].isEmpty());
    QVERIFY(amplitude[0] != QStringLiteral("Hz")); // no longer the design-time captions

    // Choosing another parameter must refill the key captions from the main window's new list.
    run.Main().ChooseParameter(kind::Frequency);
    QCOMPARE(captions(), fromMain());
    // The first caption changes, so the refill is not just a repeat of the amplitude units.
    QVERIFY(captions()[0] != amplitude[0]);

    // The base voltage: volt, millivolt, microvolt, in the language of the texts (no
    // Cyrillic volt sign in English).
    run.Main().SelectParameter(kind::Offset);
    // Fixed expected captions, since SelectParameter on the offset is checked against literal
    // units rather than the main window's list.
    QCOMPARE(captions(), (std::array<QString, 3>{QStringLiteral("V"), QStringLiteral("mV"),
                                                 QStringLiteral("µV")}));
}

// --- Extended parameters ---

void AuxWindowsTest::creationFromTheSettings_data() {
    // The columns are: the settings text, whether the filter button is down, the objectName of the
    // polarity button expected checked, and whether the polarity controls are visible.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("filterDown");
    QTest::addColumn<QString>("polarityDown");
    QTest::addColumn<bool>("polarityVisible");
    QTest::newRow("filter on, positive") << "FilterActive = 1\nPolarity = 0\n"
                                         << true << "ButtonPlusPolar" << true;
    QTest::newRow("filter off, negative") << "FilterActive = 0\nPolarity = 1\n"
                                          << false << "ButtonMinusPolar" << true;
    // With SignalType 7 the polarity buttons and their label are hidden, even though Polarity 2
    // still checks ButtonBePolar.
    QTest::newRow("data file, bipolar") << "SignalType = 7\nPolarity = 2\n"
                                        << false << "ButtonBePolar" << false;
}

void AuxWindowsTest::creationFromTheSettings() {
    QFETCH(QString, settings);
    QFETCH(bool, filterDown);
    QFETCH(QString, polarityDown);
    QFETCH(bool, polarityVisible);
    Run run;
    // Offset 1.5 is appended to every row, so the base voltage checks below hold for all three
    // rows.
    run.Settings(settings.toStdString() + "Offset = 1.5\n");
    ProgramWindows& windows = run.Start();
    TForm4& extended = *windows.Additional();
    Ui::TForm4& form = extended.Form();

    QCOMPARE(form.SpeedButton1->isChecked(), filterDown);
    QCOMPARE(run.Main().Core().Settings().filterActive, filterDown);
    QCOMPARE(run.Main().Core().Model()->Params().filter, filterDown);
    // Comparing each objectName with polarityDown requires exactly the named button to be checked
    // and the other two unchecked.
    for (QToolButton* button : {form.ButtonMinusPolar, form.ButtonBePolar, form.ButtonPlusPolar}) {
        QCOMPARE(button->isChecked(), button->objectName() == polarityDown);
        QCOMPARE(!button->isHidden(), polarityVisible);
    }
    QCOMPARE(!form.Label1->isHidden(), polarityVisible);
    QVERIFY(!form.Label2->isHidden());

    // The provider of the base voltage is the model's and the entry's.
    QCOMPARE(extended.Parameters().GetEntered(6), 1.5);
    QCOMPARE(run.Main().Core().Model()->Offset(), 1.5);
    // startsWith allows for any trailing digits or unit the field adds after 1.5.
    QVERIFY(form.Enter0->text().startsWith(QStringLiteral("1.5")));
    // The list holds a single parameter row.
    QCOMPARE(form.ParamList->count(), 1);
}

void AuxWindowsTest::setEnteredTwiceWritesTheOffsetOnce() {
    Run run;
    ProgramWindows& windows = run.Start();
    ExtendedParameters& parameters = windows.Additional()->Parameters();
    params::Settings& settings = run.Main().Core().Settings();
    // The first call changes the value, returns true and writes it through to the settings.
    QVERIFY(parameters.SetEntered(6, 0.75));
    QCOMPARE(settings.offset, 0.75);
    const QString shown = windows.Additional()->Form().Enter0->text();
    settings.offset = 9; // a second write would show here
    // The same 0.75 again counts as no change, so the call returns false and writes neither the
    // settings (still 9) nor the shown text.
    QVERIFY(!parameters.SetEntered(6, 0.75));
    QCOMPARE(settings.offset, 9.0);
    QCOMPARE(windows.Additional()->Form().Enter0->text(), shown);
}

void AuxWindowsTest::polarityAndFilterButtons() {
    Run run;
    // The test starts bipolar with the filter off, so each click below changes state.
    run.Settings("Polarity = 2\nFilterActive = 0\n");
    ProgramWindows& windows = run.Start();
    Ui::TForm4& form = windows.Additional()->Form();
    windows.Additional()->show();
    params::Settings& settings = run.Main().Core().Settings();
    // A reference to the model's parameters, so every check reads the state after the latest
    // click.
    const SignalParameters& p = run.Main().Core().Model()->Params();

    struct Click {
        QToolButton* button;
        int polarity;
    };
    // Each click must set both the setting and the model, and leave its button checked.
    for (const Click& click : {Click{form.ButtonPlusPolar, polarity::Positive},
                               Click{form.ButtonMinusPolar, polarity::Negative},
                               Click{form.ButtonBePolar, polarity::Bipolar}}) {
        QTest::mouseClick(click.button, Qt::LeftButton);
        QCOMPARE(settings.polarity, click.polarity);
        QCOMPARE(p.polarity, click.polarity);
        QVERIFY(click.button->isChecked());
        // Counts the checked polarity buttons, which must be exactly one, so the three act as an
        // exclusive group.
        int down = 0;
        for (QToolButton* b : {form.ButtonMinusPolar, form.ButtonBePolar, form.ButtonPlusPolar}) {
            down += b->isChecked() ? 1 : 0;
        }
        QCOMPARE(down, 1);
    }

    // The filter button toggles: the first click turns it on and the second turns it off, with the
    // setting and the model following each time.
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    QVERIFY(settings.filterActive);
    QVERIFY(p.filter);
    QVERIFY(form.SpeedButton1->isChecked());
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    QVERIFY(!settings.filterActive);
    QVERIFY(!p.filter);
    QVERIFY(!form.SpeedButton1->isChecked());
}

void AuxWindowsTest::keypadMultiplySelectsTheBaseVoltage() {
    Run run;
    ProgramWindows& windows = run.Start();
    TForm4& extended = *windows.Additional();
    Activate(extended);
    EntryController& entry = *run.Main().Core().Entry();
    // The precondition: the offset is not yet the entry's parameter, so the keypad key must be
    // what selects it.
    QVERIFY(entry.Kind() != kind::Offset);

    QTest::keyClick(&extended, Qt::Key_Asterisk); // the main keyboard's "*" does nothing
    QVERIFY(entry.Kind() != kind::Offset);
    // Only the asterisk with the keypad modifier selects the base voltage.
    QTest::keyClick(&extended, Qt::Key_Asterisk, Qt::KeypadModifier);
    QCOMPARE(entry.Kind(), kind::Offset);
    QCOMPARE(extended.Form().ParamList->currentRow(), 0);
    // Sent to the list itself, the key stays on its only row, so the offset remains selected.
    QTest::keyClick(extended.Form().ParamList, Qt::Key_Asterisk, Qt::KeypadModifier);
    QCOMPARE(entry.Kind(), kind::Offset); // wraps to the one row
}

void AuxWindowsTest::realisedOffsetAndSwitchesFromTheMainWindow() {
    Run run;
    run.Settings("Polarity = 2\nFilterActive = 0\n");
    ProgramWindows& windows = run.Start();
    TForm4& extended = *windows.Additional();
    extended.Parameters().SetEntered(6, 0.25);
    // The realised value equals the entered one, so both fields must show the same text.
    extended.ShowRealisedOffset(0.25);
    QCOMPARE(extended.Form().Real0->text(), extended.Form().Enter0->text());

    // A saved signal or the settings changed polarity and filter in the model.
    SignalParameters& p = run.Main().Core().Model()->Params();
    p.polarity = polarity::Negative;
    p.filter = true;
    // ApplySwitches copies the model's polarity and filter into the buttons and also back into the
    // settings.
    extended.ApplySwitches();
    QVERIFY(extended.Form().ButtonMinusPolar->isChecked());
    QVERIFY(!extended.Form().ButtonBePolar->isChecked());
    QVERIFY(extended.Form().SpeedButton1->isChecked());
    QCOMPARE(run.Main().Core().Settings().polarity, polarity::Negative);
    QVERIFY(run.Main().Core().Settings().filterActive);
}

// --- All three ---

void AuxWindowsTest::positionsComeFromAndGoToTheSettings() {
    Run run;
    run.Settings("Keyboard_X = 120\nKeyboard_Y = 80\nOptions_X = 300\nOptions_Y = 40\n"
                 "Additional_X = 510\nAdditional_Y = 260\n");
    ProgramWindows& windows = run.Start();
    struct Place {
        QWidget* window;
        const char* key;
        QPoint at;
        QPoint movedTo;
    };
    const std::array<Place, 3> places{{
        {windows.Keyboard(), "Keyboard", {120, 80}, {10, 20}},
        {windows.Options(), "Options", {300, 40}, {30, 40}},
        {windows.Additional(), "Additional", {510, 260}, {50, 60}},
    }};
    for (const Place& place : places) {
        QCOMPARE(place.window->pos(), place.at);
        // Each window is moved to a new point, which End must then save.
        place.window->move(place.movedTo);
    }
    // Ending the run writes the settings file that is read below.
    run.End();
    const std::string saved = windowtest::ReadFile(run.env.SettingsFile());
    const auto value = [&](const std::string& key) {
        // Searching for the key followed by a space matches the whole key name. A missing key
        // yields -1, which fails the comparison.
        const std::size_t line = saved.find(key + " ");
        // std::stoi skips the space after '=' and stops at the line end. For example, "Keyboard_X
        // = 10" gives 10.
        return line == std::string::npos ? -1 : std::stoi(saved.substr(saved.find('=', line) + 1));
    };
    for (const Place& place : places) {
        QCOMPARE(value(std::string(place.key) + "_X"), place.movedTo.x());
        QCOMPARE(value(std::string(place.key) + "_Y"), place.movedTo.y());
    }
}

// --- File settings ---

void AuxWindowsTest::data16EndsOnWhateverTheFileSaid() {
    Run run;
    // The file says Data16 0, yet after start the setting is true, because only one width choice
    // is offered.
    run.Settings("Data16 = 0\nNonSigned = 1\nNullBits = 1\n");
    ProgramWindows& windows = run.Start();
    TForm7& file = *windows.FileSettings();
    QVERIFY(run.Main().Core().Settings().data16);
    QCOMPARE(file.Choices().size(), std::size_t{1});
    QVERIFY(file.Choices()[0]->isChecked());
    QVERIFY(file.Form().IsNonSigned->isChecked());
    QVERIFY(file.Form().IsNullBits->isChecked());
    QVERIFY(file.Form().IsNullBits->isEnabled());
    QCOMPARE(file.Form().RadioGroup1->title(), QStringLiteral("Разрядность данных"));

    // Again after a language change (the group is refilled).
    run.Main().Core().Settings().data16 = false;
    file.SetTexts();
    QVERIFY(run.Main().Core().Settings().data16);
    QVERIFY(file.Choices()[0]->isChecked());
    run.End();
    const std::string saved = windowtest::ReadFile(run.env.SettingsFile());
    const std::size_t line = saved.find("Data16");
    QVERIFY(line != std::string::npos);
    // The two characters after '=' must be " 1". For example, "Data16 = 1" yields " 1".
    QCOMPARE(saved.substr(saved.find('=', line) + 1, 2), std::string(" 1"));
}

void AuxWindowsTest::cancelAfterUnsignedKeepsTheSettingOnly() {
    Run run;
    run.Settings("SignalType = 7\nNonSigned = 0\nBlockSize = 2\n");
    ProgramWindows& windows = run.Start();
    TForm7& file = *windows.FileSettings();
    SignalParameters& p = run.Main().Core().Model()->Params();
    p.lastSampleIndex = 999; // a file of 1000 words was read
    // The block size is kept from before the dialog, to show that Cancel leaves it alone.
    const int32_t blockSize = p.blockSize;
    run.Main().hide(); // the load hides the other windows
    file.ShowForLoad();
    QVERIFY(file.isVisible());

    // The unsigned setting changes at the click itself, before Accept or Cancel.
    ClickBox(file.Form().IsNonSigned);
    QVERIFY(run.Main().Core().Settings().nonSigned);
    // Cancel hides the dialog and shows the main window again, keeps the changed setting, and
    // neither marks the file loaded nor changes the block size.
    QTest::mouseClick(file.Form().Cancel, Qt::LeftButton);
    QVERIFY(!file.isVisible());
    QVERIFY(run.Main().isVisible());
    QVERIFY(run.Main().Core().Settings().nonSigned);
    QVERIFY(!p.fileLoaded);
    QCOMPARE(p.blockSize, blockSize);
}

void AuxWindowsTest::closingNeedsAcceptOrCancel() {
    Run run;
    ProgramWindows& windows = run.Start();
    TForm7& file = *windows.FileSettings();
    file.ShowForLoad();
    // While shown for a load, close() is refused and returns false, and the window stays visible.
    QVERIFY(!file.close());
    QVERIFY(file.isVisible());
    // Agree is one of the two ways out, and it hides the dialog.
    QTest::mouseClick(file.Form().Agree, Qt::LeftButton);
    QVERIFY(!file.isVisible());
    // The next load refuses closing again.
    file.ShowForLoad();
    QVERIFY(!file.close());
    QTest::mouseClick(file.Form().Cancel, Qt::LeftButton);
    QVERIFY(!file.isVisible());
}

void AuxWindowsTest::hintsGoToTheStatusBar() {
    Run run;
    // English texts make the expected status messages below fixed strings.
    run.Settings("Language = \"English\"\n");
    ProgramWindows& windows = run.Start();
    TForm7& file = *windows.FileSettings();
    file.ShowForLoad();
    struct Hint {
        QWidget* control;
        const char* status;
    };
    for (const Hint& hint : {Hint{file.Form().IsNonSigned, "Data will be regarded as unsigned"},
                             Hint{file.Form().IsNullBits, "Making two last bits zero"},
                             Hint{file.Form().RadioGroup1, "Data rank"}}) {
        // An enter event sent directly stands for the mouse reaching the control, without moving
        // the real pointer.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(hint.control, &enter);
        QCOMPARE(file.Form().StatusBar1->currentMessage(), QString::fromUtf8(hint.status));
    }
    // Cancel closes the load dialog, since closing it any other way is refused.
    QTest::mouseClick(file.Form().Cancel, Qt::LeftButton);
}

void AuxWindowsTest::acceptSetsUpTheBlock_data() {
    // The columns give the parameter current at the load, the file's word count, the expected
    // block size and whether the bar is checked. For example, 5000 words with a 4096-word memory
    // give a block size of 4096, while 1000 words give 1000.
    QTest::addColumn<int>("current"); // the entry's parameter at the load
    QTest::addColumn<int>("words");   // W, the file's 16-bit words
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<bool>("barShown");
    QTest::newRow("amplitude current: the whole file")
        << static_cast<int>(kind::Amplitude) << 1000 << 1000 << false;
    QTest::newRow("block size current: the whole file")
        << static_cast<int>(kind::BlockSize) << 1000 << 1000 << true;
    QTest::newRow("block size current: the board memory")
        << static_cast<int>(kind::BlockSize) << 5000 << 4096 << true;
}

void AuxWindowsTest::acceptSetsUpTheBlock() {
    QFETCH(int, current);
    QFETCH(int, words);
    QFETCH(int, blockSize);
    QFETCH(bool, barShown);
    Run run;
    // A board memory of 4096 words is the limit used by the third row.
    run.env.Config("memory = 4096\n");
    // BlockSize 2 differs from every expected result, and AutoView on makes the preview open after
    // Accept.
    run.Settings("SignalType = 7\nBlockStart = 0\nBlockSize = 2\nAutoView = 1\n");
    ProgramWindows& windows = run.Start();
    SignalParameters& p = run.Main().Core().Model()->Params();
    run.Main().ChooseParameter(static_cast<ParameterKind>(current));
    // lastSampleIndex is the index of the last word: 999 for a file of 1000 words.
    p.lastSampleIndex = words - 1;
    windows.FileSettings()->ShowForLoad();

    QTest::mouseClick(windows.FileSettings()->Form().Agree, Qt::LeftButton);
    QVERIFY(!windows.FileSettings()->isVisible());
    QVERIFY(p.fileLoaded);
    // The block size is the whole file or the memory limit, whichever the row expects, and it
    // starts at 0.
    QCOMPARE(p.blockSize, blockSize);
    QCOMPARE(p.blockStart, 0);
    if (barShown) {
        // The bar shows the size the model kept: the whole file at its end, a size
        // limited to the board memory where that lies on it (as the boxes do).
        const EntryController& entry = *run.Main().Core().Entry();
        // The bar and the entry box both show the kept size, through the entry's own mapping from
        // size to bar position.
        QCOMPARE(run.Form().Bar->value(), entry.Bar().PositionOf(blockSize));
        QCOMPARE(entry.BoxValue(), static_cast<double>(blockSize));
    }
    // The viewer exists and AutoView is on: the preview shows the file.
    QVERIFY(windows.Preview()->isVisible());
    // The third marker sits on the last sample of the block. For example, it is at 4095 in the row
    // of 5000 words.
    QCOMPARE(run.Main().Core().Model()->Markers()[2].position, static_cast<float>(blockSize - 1));
}

QTEST_MAIN(AuxWindowsTest)
#include "aux_windows_test.moc"
