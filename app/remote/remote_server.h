#pragma once
// The SCPI server: raw TCP sockets (as PyVISA's TCPIP::host::port::SOCKET), one
// scpi::Session per client over the one RemoteInstrument and its Status, on the
// main thread with Qt Network.
//
// At most kMaxClients clients at a time: one more is refused (its connection is
// closed at once). Input is read in pieces of kReadPiece bytes and only while the
// client's session takes input, so a client that sends while its commands wait is
// held back by TCP itself; a client that does not read its replies is dropped once
// kMaxUnsent bytes wait for it. A client that disconnects in the middle of a
// command or a block leaves nothing of it applied.
//
// A command may start an operation in the background (a start of the output): the
// sessions waiting for it (*OPC?, *WAI) are resumed, and the messages of the start
// routed to the error queue, until it has completed (a short poll while anything
// waits).

#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/session.h"
#include "app/remote/scpi/status.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpSocket;

class RemoteServer final : public QObject {
public:
    static constexpr int kMaxClients = 4;
    static constexpr qint64 kReadPiece = 64 * 1024;
    static constexpr qint64 kMaxUnsent = 16 * 1024 * 1024;
    static constexpr int kPollMilliseconds = 10;

    // `notice` shows a line in the main window's status bar.
    RemoteServer(RemoteInstrument& instrument, scpi::Status& status, RoutedDialogs& dialogs,
                 std::function<void(const std::string&)> notice);
    ~RemoteServer() override;
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    // Listens on `address`:`port` (0: any free port); false with the reason.
    bool Listen(const QHostAddress& address, quint16 port, QString& reason);
    void Close();
    bool Listening() const { return server_.isListening(); }
    QHostAddress Address() const { return server_.serverAddress(); }
    quint16 Port() const { return server_.serverPort(); }
    int ClientCount() const { return static_cast<int>(clients_.size()); }

private:
    struct Client {
        QTcpSocket* socket = nullptr;
        std::unique_ptr<scpi::Session> session;
    };

    void Accept();
    void Read(Client& client);
    void Drop(QTcpSocket* socket);
    void Poll();
    void PollWhileWaiting();
    Client* Find(QTcpSocket* socket);

    RemoteInstrument& instrument_;
    scpi::Status& status_;
    RoutedDialogs& dialogs_;
    std::function<void(const std::string&)> notice_;
    QTcpServer server_;
    QTimer poll_;
    std::vector<std::unique_ptr<Client>> clients_;
};
