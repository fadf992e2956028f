#pragma once
// Remote control in the running program: the SCPI server and its instrument over
// the program's windows. ProgramWindows makes it once the windows exist; the main
// window shows in its title where it listens, and the options window turns it on
// and off.
//
// WindowsRemotePanel carries out what the instrument asks as the operator's own
// actions on the windows (see remote_panel.h), so that every window shows it.

#include "app/remote/remote_instrument.h"
#include "app/remote/remote_panel.h"
#include "app/remote/remote_server.h"
#include "app/remote/routed_dialogs.h"
#include "app/remote/scpi/status.h"

#include <QHostAddress>
#include <QString>

#include <memory>
#include <string>

class ProgramWindows;

// Where and how remote control listens, and what its clients may reach.
struct RemoteSetup {
    QHostAddress address{QHostAddress::LocalHost};
    int port = 0;
    QString allow; // the peers allowed beyond the loopback (peer_allow_list.h)
    RemoteFileAccess files;
    RemoteLimits limits;
};

// The setup the settings give (the options window's remote control): the loopback,
// or every address of the computer when the settings allow peers beyond it.
RemoteSetup RemoteSetupOf(const params::Settings& settings);

class WindowsRemotePanel final : public RemotePanel {
public:
    explicit WindowsRemotePanel(ProgramWindows& windows) : windows_(windows) {}

    void ChooseSignalType(int type) override;
    void SetSinglePlay(bool on) override;
    void SetPolarity(int polarity) override;
    void SetFilter(bool on) override;
    void SetOffset(double volts) override;
    void SetGenerationMode(int quality) override;
    void SetLoadImpedance(double ohms) override;
    void SetExternalStart(bool external, bool risingEdge) override;
    void SetFileData(std::vector<uint8_t> bytes, const FileSampleLayout& layout) override;
    void ShowEntry() override;
    void ShowNotice(const std::string& text) override;
    params::SavedSignals* SavedSignals() override;
    FlashMemory* Flash() override;
    SweepBurstEntry* SweepBurst() override;

private:
    ProgramWindows& windows_;
};

class RemoteControl {
public:
    // `dialogs` is the program's own (every box of the program goes through it).
    RemoteControl(ProgramWindows& windows, RoutedDialogs& dialogs);
    ~RemoteControl();
    RemoteControl(const RemoteControl&) = delete;
    RemoteControl& operator=(const RemoteControl&) = delete;

    // Listens as `setup` says (port 0: a free port chosen by the system). Where it
    // listens, or why it does not, is shown in the main window and the options window.
    // A setup that changes only the files or the limits keeps the clients connected.
    bool Listen(const RemoteSetup& setup, QString& reason);
    void Stop();
    bool Listening() const { return server_.Listening(); }
    // "127.0.0.1:5025" while listening.
    QString Where() const;
    // The peers allowed beyond the loopback while it listens beyond it, else "".
    QString OpenTo() const;

    scpi::Status& Status() { return status_; }
    RemoteInstrument& Instrument() { return instrument_; }

private:
    void ShowState(const QString& failure);

    ProgramWindows& windows_;
    RoutedDialogs& dialogs_;
    WindowsRemotePanel panel_;
    scpi::Status status_;
    RemoteInstrument instrument_;
    RemoteServer server_;
    RemoteSetup setup_; // as it listens
};
