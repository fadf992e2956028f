#pragma once
// The SCPI server: raw TCP sockets (as PyVISA's TCPIP::host::port::SOCKET), one
// scpi::Session per client over the one RemoteInstrument and its Status, on the
// main thread with Qt Network.
//
// Who: on the loopback by default. Listening on another address needs a list of the
// peers allowed (peer_allow_list.h); any other peer is closed at once, unanswered.
//
// How many: at most kMaxClients clients at a time. A client silent for longer than
// the idle limit is closed. When every place is taken, a newcomer waits (at most
// kMaxWaiting of them, unread): it takes the place of the client silent longest as
// soon as that one has been silent for the grace time, or a place that frees; one
// that waited longer than the grace time is closed. A connection that the peer
// closed frees its place at once, even before the event loop has noticed. A client
// waiting for an operation (*OPC?, *WAI) or whose commands still run is not silent.
//
// How much: input is read in pieces of kReadPiece bytes and only while the client's
// session takes input, so a client that sends while its commands wait or run is held
// back by TCP itself; a client that does not read its replies is dropped once
// kMaxUnsent bytes wait for it. A client that disconnects in the middle of a
// command or a block leaves nothing of it applied.
//
// How long: a session runs commands for a few milliseconds at a time; a message that
// takes longer goes on in later turns of the event loop, after the other clients,
// the windows and the signals have been served (scpi::Session, Turns).
//
// A command may start an operation in the background (a start of the output): the
// sessions waiting for it (*OPC?, *WAI) are resumed, and the messages of the start
// routed to the error queue, until it has completed (a short poll while anything
// waits).

#include "app/remote/peer_allow_list.h"
#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/session.h"
#include "app/remote/scpi/status.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpSocket;

// How long a client may stay silent; 0 s: without limit.
struct RemoteLimits {
    std::chrono::seconds idle{600};
    std::chrono::seconds grace{30};
};

class RemoteServer final : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kMaxClients = 4;
    static constexpr int kMaxWaiting = 4;
    static constexpr qint64 kReadPiece = 64 * 1024;
    static constexpr qint64 kMaxUnsent = 16 * 1024 * 1024;
    static constexpr int kPollMilliseconds = 10;

    // `notice` shows a line in the main window's status bar.
    RemoteServer(RemoteInstrument& instrument, scpi::Status& status, RoutedDialogs& dialogs,
                 std::function<void(const std::string&)> notice);
    ~RemoteServer() override;
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    // Listens on `address`:`port` (0: any free port), letting in the loopback and
    // `allowed`; false with the reason (also when `address` reaches beyond the
    // loopback and `allowed` is empty).
    bool Listen(const QHostAddress& address, quint16 port, const PeerAllowList& allowed,
                QString& reason);
    void Close();
    bool Listening() const { return server_.isListening(); }
    QHostAddress Address() const { return server_.serverAddress(); }
    quint16 Port() const { return server_.serverPort(); }
    // Whether it listens beyond the loopback, and whom it lets in then.
    bool BeyondLoopback() const { return Listening() && !IsLoopbackOnly(Address()); }
    const PeerAllowList& Allowed() const { return allowed_; }
    int ClientCount() const { return static_cast<int>(clients_.size()); }

    void SetLimits(RemoteLimits limits) { limits_ = limits; }
    const RemoteLimits& Limits() const { return limits_; }

private:
    struct Client {
        QTcpSocket* socket = nullptr;
        std::unique_ptr<scpi::Session> session;
        Clock::time_point heard; // the last input, or the last moment it was busy
    };
    struct Newcomer {
        QTcpSocket* socket = nullptr;
        Clock::time_point since;
    };

    void Accept();
    // Newcomers take free places, or the places of clients silent for the grace time;
    // those that waited too long are closed.
    void Admit();
    void Serve(QTcpSocket* socket);
    void Read(Client& client);
    void ReadAndWork(Client& client);
    void Drop(QTcpSocket* socket);
    // Clients whose peer has closed the connection and that have nothing left to
    // run are dropped now.
    void DropClosed();
    void Poll();
    void PollWhileWaiting();
    // One turn of every session that has commands left.
    void Work();
    void WorkWhileNeeded();
    // Once a second (more often while newcomers wait): idle limits and newcomers.
    void Watch();
    Client* Find(QTcpSocket* socket);

    RemoteInstrument& instrument_;
    scpi::Status& status_;
    RoutedDialogs& dialogs_;
    std::function<void(const std::string&)> notice_;
    QTcpServer server_;
    QTimer poll_;
    QTimer work_;
    QTimer watch_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<Newcomer> waiting_;
    PeerAllowList allowed_;
    RemoteLimits limits_;
};
