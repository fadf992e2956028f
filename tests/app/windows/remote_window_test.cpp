// Remote control carried out on the whole program with the simulated PCI board, a
// client's session in the test process (no sockets): every command reaches the
// windows as the operator's action would, queries answer what the front panel shows
// and the board plays, out-of-range values are clamped with -222, and no box is ever
// shown for a client's command.

#include "app/remote/routed_dialogs.h"
#include "app/remote/scpi/session.h"
#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Optionswindow.h"
#include "app/windows/Preview.h"
#include "app/windows/Savewindow.h"
#include "app/windows/remote_control.h"
#include "tests/app/windows/generation_helpers.h"
#include "tests/app/windows/program_run.h"
#include "ui_Extendedparamwindow.h"
#include "ui_Fileconfig.h"
#include "ui_Gen.h"
#include "ui_Optionswindow.h"
#include "ui_Savewindow.h"

#include "tests/app/params/signal_store_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTcpSocket>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace windowtest;

namespace {

// The program with remote control, and one client's session in the test.
struct Remote {
    explicit Remote(const std::string& settings = "", bool headless = false) : routed(run.dialogs) {
        run.Settings("Language = \"English\"\n" + settings);
        run.headless = headless;
        run.Start(routed);
        control = run.windows->EnableRemote(routed);
        session = std::make_unique<scpi::Session>(
            control->Instrument(), control->Status(),
            [this](std::string_view line) { replies.emplace_back(line); });
    }

    // Sends one line; returns its reply without the line feed ("" without one). A
    // reply that waits for an operation (*OPC?) is waited for, as the server does.
    std::string Send(const std::string& line) {
        replies.clear();
        session->Receive(line + "\n");
        const bool answered = QTest::qWaitFor(
            [this] {
                if (!control->Instrument().OperationPending()) {
                    session->Resume();
                }
                return session->ReadyForInput();
            },
            kWaitMs);
        if (!answered || replies.empty()) {
            return {};
        }
        std::string reply = replies.back();
        if (!reply.empty() && reply.back() == '\n') {
            reply.pop_back();
        }
        return reply;
    }
    // The windows, and with them remote control, go before the dialogs they route
    // through (members go in the reverse order of their declaration).
    ~Remote() {
        session.reset();
        run.End();
    }

    double Number(const std::string& query) { return std::stod(Send(query)); }
    std::vector<std::string> Errors() {
        std::vector<std::string> errors;
        for (std::string e = Send("SYST:ERR?"); e.rfind("0,", 0) != 0; e = Send("SYST:ERR?")) {
            errors.push_back(e);
            if (errors.size() > 30) {
                break;
            }
        }
        return errors;
    }

    Run run;
    RoutedDialogs routed;
    RemoteControl* control = nullptr;
    std::unique_ptr<scpi::Session> session;
    std::vector<std::string> replies;
};

} // namespace

class RemoteWindowTest : public QObject {
    Q_OBJECT

private slots:
    void identifiesTheBoard() {
        Remote r;
        QVERIFY(r.control != nullptr);
        QCOMPARE(r.Send("*IDN?"), std::string("Quorvel LTD,KORD77PCI,770001,1.0"));
        QCOMPARE(r.Send("*TST?"), std::string("0"));
        QCOMPARE(r.Send("SYST:VERS?"), std::string("1999.0"));
    }

    // A frequency the board cannot hit: the query answers what the front panel's
    // realised label shows, and the entry shows what was set.
    void frequencyQueryIsTheRealisedOne() {
        Remote r;
        QCOMPARE(r.Send("FUNC SIN;:GEN:MODE CLOS;:FREQ 7.777 MHZ"), std::string());
        QCOMPARE(r.run.Form().SignalButton->currentIndex(), signal_type::Sine);
        QCOMPARE(Model(r.run).Params().frequency, 7.777e6);
        const double realised = r.Number("FREQ?");
        QVERIFY(std::fabs(realised - 7.777e6) > 7.777e6 * 1e-3);
        QCOMPARE(LabelValue(r.run.Form().FreqRez->text(), "Hz"),
                 std::stod(QString::number(realised, 'g', 6).toStdString()));
        QVERIFY(std::fabs(r.Number("PER?") - 1 / realised) < 1e-15);
        QCOMPARE(r.Send("FREQ? MAX"), std::string("1.0E+07"));
        QVERIFY(r.Errors().empty());
    }

    // A value beyond its limits: applied at the limit, -222, no box.
    void outOfRangeIsClampedWithAnError() {
        Remote r;
        r.Send("FUNC SIN;:VOLT 100 V");
        QCOMPARE(Model(r.run).Params().amplitude, Model(r.run).Limits().amplitudeMax);
        const std::vector<std::string> errors = r.Errors();
        QCOMPARE(errors.size(), std::size_t{1});
        QVERIFY(errors[0].rfind("-222,\"Data out of range;amplitude limited to", 0) == 0);
        r.Send("FOO 1");
        QCOMPARE(r.Send("SYST:ERR?"), std::string("-113,\"Undefined header;FOO\""));
        QCOMPARE(r.run.dialogs.ShownCount(), std::size_t{0});
        QVERIFY(r.run.Main().StatusPanelText(1).contains(QStringLiteral("-113")));
    }

    // Output on starts in the background; *OPC? answers once the board plays a
    // 1 kHz, 2 Vpp sine; output off stops it.
    void outputOnPlaysWhatWasSet() {
        Remote r;
        r.Send("FUNC SIN;:FREQ 1 KHZ;:VOLT 2;:VOLT:OFFS 0;:VOLT:POL BIP");
        QCOMPARE(r.Send("OUTP ON;*OPC?"), std::string("1"));
        QVERIFY(r.run.Main().OutputRunning());
        QVERIFY(BoardPlays(r.run));
        QVERIFY(ShowsStop(r.run));
        const auto read = boardsim::ReadLatestRecord(r.run.env.SimFolder());
        QVERIFY2(read.record, read.error.c_str());
        const auto [low, high] =
            std::minmax_element(read.record->codes.begin(), read.record->codes.end());
        const double voltsPerCode = read.record->voltsPerCode / 2; // at 50 ohms
        QVERIFY(std::fabs(*high * voltsPerCode - 1) < 2 * voltsPerCode);
        QCOMPARE(r.Number("VOLT:HIGH?"), *high * voltsPerCode);
        QCOMPARE(r.Send("OUTP?"), std::string("1"));
        r.Send("OUTP OFF");
        QVERIFY(!BoardPlays(r.run));
        QVERIFY(ShowsStart(r.run));
        QVERIFY(r.Errors().empty());
    }

    // Switches of the other windows follow the commands.
    void switchesReachTheirWindows() {
        Remote r;
        r.Send("VOLT:POL POS;:OUTP:FILT ON;:TRIG:SOUR EXT;:TRIG:SLOP POS;:OUTP:LOAD 75");
        const params::Settings& settings = r.run.Main().Core().Settings();
        QCOMPARE(settings.polarity, 0);
        QVERIFY(settings.filterActive);
        QVERIFY(r.run.windows->Additional()->Form().SpeedButton1->isChecked());
        QVERIFY(r.run.windows->Additional()->Form().ButtonPlusPolar->isChecked());
        QCOMPARE(settings.dacUseExt, 2);
        QCOMPARE(settings.dacStartMode, 4);
        QVERIFY(r.run.windows->Options()->Form().CheckBox3->isChecked());
        QCOMPARE(settings.rLoad, 75.0);
        QCOMPARE(r.Send("VOLT:POL?;:OUTP:FILT?;:TRIG:SOUR?;:TRIG:SLOP?;:OUTP:LOAD?"),
                 std::string("POS;1;EXT;POS;7.5E+01"));
        r.Send("OUTP:LOAD INF");
        QCOMPARE(r.Send("OUTP:LOAD?"), std::string("9.9E+37"));
        QVERIFY(r.Errors().empty());
    }

    // An upload plays exactly as a loaded data file does.
    void uploadedCodesPlayAsAFile() {
        Remote r;
        std::vector<int16_t> codes(10000);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            codes[i] = static_cast<int16_t>((static_cast<int>(i) * 37 % 16000 - 8000) * 4);
        }
        std::string block = "#520000";
        block.append(reinterpret_cast<const char*>(codes.data()), codes.size() * 2);
        r.Send("DATA:DAC " + block);
        QCOMPARE(r.Send("FUNC?"), std::string("ARB"));
        QVERIFY(Model(r.run).Params().fileLoaded);
        QCOMPARE(Model(r.run).Params().blockSize, 10000);
        r.Send("FUNC:ARB:SRAT 1 MHZ");
        QCOMPARE(r.Send("OUTP ON;*OPC?"), std::string("1"));
        const auto read = boardsim::ReadLatestRecord(r.run.env.SimFolder());
        QVERIFY2(read.record, read.error.c_str());
        QCOMPARE(read.record->words, codes);
        QCOMPARE(read.record->clock, 1e6);
        QVERIFY(r.Errors().empty());
        QCOMPARE(r.run.dialogs.ShownCount(), std::size_t{0});
    }

    // An upload loads a file as the operator's load does: with AutoView on, a
    // program on a screen opens the preview; one without a screen opens nothing
    // (a preview painted offscreen costs memory and a repaint at every change).
    void uploadOpensThePreviewOnlyOnAScreen() {
        for (const bool headless : {false, true}) {
            Remote r("AutoView = 1\n", headless);
            std::string block = "#44000";
            for (int i = 0; i < 2000; ++i) {
                const auto word = static_cast<int16_t>((i % 100) * 64);
                block.append(reinterpret_cast<const char*>(&word), 2);
            }
            QCOMPARE(r.Send("DATA:DAC " + block + ";*OPC?"), std::string("1"));
            QVERIFY(Model(r.run).Params().fileLoaded);
            TForm6* preview = r.run.windows->Preview();
            QVERIFY(preview != nullptr);
            QCOMPARE(preview->isVisible(), !headless);
            QVERIFY(r.Errors().empty());
        }
    }

    // Saved signal sets by name and position, shown in the saved signals window.
    void savedSignalSets() {
        Remote r;
        r.Send("FUNC SIN;:FREQ 1234;:MEM:STAT:SAVE \"first\"");
        r.Send("FREQ 2000;:MEM:STAT:SAVE \"second\"");
        QCOMPARE(r.Send("MEM:STAT:CAT?"), std::string("\"first\",\"second\""));
        QCOMPARE(r.run.windows->Saving()->Form().SaveList->count(), 2);
        r.Send("MEM:STAT:RECALL \"first\"");
        QCOMPARE(Model(r.run).Params().frequency, 1234.0);
        r.Send("*RCL 2");
        QCOMPARE(Model(r.run).Params().frequency, 2000.0);
        r.Send("MEM:STAT:DEL \"first\";:MEM:STAT:RECALL \"first\"");
        const std::vector<std::string> errors = r.Errors();
        QCOMPARE(errors.size(), std::size_t{1});
        QVERIFY(errors[0].rfind("-224", 0) == 0);
        QCOMPARE(r.Send("MEM:STAT:CAT?"), std::string("\"second\""));
    }

    // A save that fails (here a full disk) or is refused (another instance wrote the
    // file meanwhile) is one error of the queue; the list shows what the file holds,
    // and the other instance's record keeps its name and values.
    void refusedSavesAreErrorsAndTouchNoOtherRecord() {
        Remote r;
        const std::string store = r.run.windows->Saving()->Signals().Store().Path();
        QVERIFY(!store.empty());
        {
            const storetest::FileSizeLimit full(40);
            r.Send("FUNC SIN;:FREQ 1234;:MEM:STAT:SAVE \"first\"");
        }
        std::vector<std::string> errors = r.Errors();
        QCOMPARE(errors.size(), std::size_t{1});
        QVERIFY2(errors[0].rfind("-200,\"Execution error;The saved signals could not be written",
                                 0) == 0,
                 errors[0].c_str());
        QCOMPARE(r.Send("MEM:STAT:CAT?"), std::string("\"\""));
        QCOMPARE(r.run.windows->Saving()->Form().SaveList->count(), 0);

        // Another instance saves "fromA" at 1 kHz behind this one's back.
        params::SignalRecord a = storetest::Sine("fromA", 1);
        WriteBytes(store, storetest::Bytes({a}));
        r.Send("FREQ 3000;:VOLT 2;:MEM:STAT:SAVE \"fromB\"");
        errors = r.Errors();
        QCOMPARE(errors.size(), std::size_t{1});
        QVERIFY2(errors[0].rfind("-200,", 0) == 0, errors[0].c_str());
        const std::vector<params::SignalRecord> file = storetest::FileRecords(store);
        QCOMPARE(file.size(), std::size_t{1});
        QCOMPARE(params::RecordName(file[0]), std::string("fromA"));
        QCOMPARE(file[0].frequency, 1000.0);
        QCOMPARE(r.Send("MEM:STAT:CAT?"), std::string("\"fromA\""));
        // Now on the file as it is.
        r.Send("MEM:STAT:SAVE \"fromB\"");
        QCOMPARE(r.Errors().size(), std::size_t{0});
        QCOMPARE(r.Send("MEM:STAT:CAT?"), std::string("\"fromA\",\"fromB\""));
    }

    // *TRG plays once: one burst when bursts are on (single play is armed for it),
    // the signal when single play is armed; with neither it is ignored with -211.
    void triggerPlaysOnceWhenArmed() {
        Remote r;
        r.Send("FUNC SIN;:FREQ 10 KHZ;:VOLT 1");
        r.Send("*TRG");
        QCOMPARE(r.Send("SYST:ERR?").substr(0, 5), std::string("-211,"));
        r.Send("BURS:STAT ON;:BURS:NCYC 1");
        QCOMPARE(Model(r.run).Params().sweepBurst.mode, sweep_mode::Burst);
        QCOMPARE(r.Send("*TRG;*OPC?"), std::string("1"));
        QVERIFY(Model(r.run).Params().playLoop);
        auto read = boardsim::ReadLatestRecord(r.run.env.SimFolder());
        QVERIFY2(read.record, read.error.c_str());
        QVERIFY(!read.record->continuous);
        QVERIFY(r.Errors().empty());

        // The next command disarms what *TRG armed for its burst.
        r.Send("BURS:STAT OFF;:OUTP OFF");
        QVERIFY(!Model(r.run).Params().playLoop);
        QVERIFY(!r.run.Form().ButtonHand->isChecked());

        // Single play armed on the front panel, bursts off: the signal once.
        QTest::mouseClick(r.run.Form().ButtonHand, Qt::LeftButton);
        QVERIFY(Model(r.run).Params().playLoop);
        QCOMPARE(r.Send("*TRG;*OPC?"), std::string("1"));
        read = boardsim::ReadLatestRecord(r.run.env.SimFolder());
        QVERIFY2(read.record, read.error.c_str());
        QVERIFY(!read.record->continuous);
        QCOMPARE(Model(r.run).Params().sweepBurstPlan.mode, sweep_mode::Off);
        QVERIFY(r.Errors().empty());
    }

    // The options window turns remote control on and off; the main window's title
    // says where it listens, and a client is answered there.
    void optionsWindowTurnsRemoteControlOn() {
        Remote r("RemotePort = 0\n");
        TForm3& options = *r.run.windows->Options();
        options.ShowTab(1);
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        QCheckBox* box = options.Form().RemoteBox;
        QVERIFY(!r.control->Listening());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(r.control->Listening());
        QVERIFY(r.run.Main().Core().Settings().remoteControl);
        const QString where = r.control->Where();
        QVERIFY(where.startsWith(QStringLiteral("127.0.0.1:")));
        QVERIFY(r.run.Main().windowTitle().contains(QStringLiteral("remote ") + where));
        QCOMPARE(options.Form().RemoteState->text(), where);

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, where.section(':', 1).toUShort());
        QVERIFY(client.waitForConnected(kWaitMs));
        client.write("*IDN?\n");
        QVERIFY(QTest::qWaitFor([&client] { return client.canReadLine(); }, kWaitMs));
        QVERIFY(client.readLine().startsWith("Quorvel LTD,KORD77PCI,"));

        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(!r.control->Listening());
        QVERIFY(!r.run.Main().windowTitle().contains(QStringLiteral("remote")));
        QVERIFY(!r.run.Main().Core().Settings().remoteControl);
    }

    // Beyond this computer only with an allow-list: typed in the options window, it
    // opens remote control to those peers, and the title says so; a list that names
    // no address is refused where it was typed. The data folder changes without
    // closing the listener.
    void optionsWindowOpensRemoteControlToAllowedPeers() {
        Remote r("RemotePort = 0\nRemoteControl = 1\n");
        TForm3& options = *r.run.windows->Options();
        options.ShowTab(1);
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        r.run.Main().RemoteSettingsChanged();
        QVERIFY(r.control->Listening());
        QVERIFY(r.control->Where().startsWith(QStringLiteral("127.0.0.1:")));

        QLineEdit* allow = options.Form().RemoteAllow;
        allow->setFocus();
        QTest::keyClicks(allow, QStringLiteral("lab-pc"));
        QTest::keyClick(allow, Qt::Key_Return);
        QVERIFY(!r.control->Listening());
        QVERIFY(options.Form().RemoteState->text().contains(QStringLiteral("lab-pc")));

        allow->selectAll();
        QTest::keyClicks(allow, QStringLiteral("192.0.2.0/24, 198.51.100.7"));
        QTest::keyClick(allow, Qt::Key_Return);
        QVERIFY(r.control->Listening());
        QCOMPARE(r.run.Main().Core().Settings().remoteAllow,
                 std::string("192.0.2.0/24, 198.51.100.7"));
        QCOMPARE(r.control->OpenTo(), QStringLiteral("192.0.2.0/24, 198.51.100.7"));
        QVERIFY(r.run.Main().windowTitle().contains(
            QStringLiteral("open to 192.0.2.0/24, 198.51.100.7")));
        const quint16 port = r.control->Where().section(':', -1).toUShort();

        QLineEdit* folder = options.Form().RemoteFolder;
        folder->setFocus();
        QTest::keyClicks(folder, QStringLiteral("/tmp/remote-data-of-the-test"));
        QTest::keyClick(folder, Qt::Key_Return);
        QCOMPARE(r.control->Instrument().Files().Folder(),
                 std::string("/tmp/remote-data-of-the-test"));
        QCOMPARE(r.control->Where().section(':', -1).toUShort(), port); // still listening

        allow->selectAll();
        QTest::keyClick(allow, Qt::Key_Delete);
        QTest::keyClick(allow, Qt::Key_Return);
        QVERIFY(r.control->Where().startsWith(QStringLiteral("127.0.0.1:")));
        QVERIFY(r.control->OpenTo().isEmpty());
        QVERIFY(!r.run.Main().windowTitle().contains(QStringLiteral("open to")));
    }

    // The flash over remote control: a write or erase that worked queues nothing (its
    // box informs), one that is refused queues its reason once.
    void flashQueuesOnlyWhatFailed() {
        Remote r("DeviceName = \"KORD77USB\"\n");
        std::string codes;
        for (int i = -100; i < 100; ++i) {
            codes += (codes.empty() ? "" : ",") + std::to_string(i * 4);
        }
        QCOMPARE(r.Send("DATA:DAC " + codes + ";*OPC?"), std::string("1"));
        QVERIFY(r.Errors().empty());
        QCOMPARE(r.Send("MEM:FLAS:WRIT;*OPC?"), std::string("1"));
        QVERIFY(r.Errors().empty());
        QCOMPARE(r.Send("MEM:FLAS:ERAS;*OPC?"), std::string("1"));
        QVERIFY(r.Errors().empty());
        // Nothing to write (a synthesised signal): refused, said once.
        r.Send("FUNC SIN;:MEM:FLAS:WRIT;*OPC?");
        const std::vector<std::string> errors = r.Errors();
        QCOMPARE(errors.size(), std::size_t{1});
        QVERIFY(errors[0].rfind("-200,", 0) == 0);
    }

    // *RST: the known state of lab scripts (a 1 kHz sine of 100 mVpp), output off; the
    // windows show it.
    void resetGivesTheDefaultsAndStops() {
        Remote r;
        r.Send("FUNC SQU;:FREQ 1234;:VOLT 1;:OUTP ON;*OPC?");
        r.Send("*RST;*OPC?");
        QVERIFY(!r.run.Main().OutputRunning());
        QVERIFY(ShowsStart(r.run));
        QCOMPARE(r.Send("FUNC?"), std::string("SIN"));
        QCOMPARE(Model(r.run).Params().type, signal_type::Sine);
        QCOMPARE(Model(r.run).Params().frequency, 1000.0);
        QCOMPARE(Model(r.run).Params().amplitude, 0.05); // the Range: 100 mVpp bipolar
        QCOMPARE(Model(r.run).Params().polarity, polarity::Bipolar);
    }
};

QTEST_MAIN(RemoteWindowTest)
#include "remote_window_test.moc"
