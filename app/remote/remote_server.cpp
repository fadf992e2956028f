#include "app/remote/remote_server.h"

#include "app/remote/scpi/errors.h"

#include <QTcpSocket>

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace {

constexpr int kWatchMilliseconds = 1000;
constexpr int kWatchWhileWaitingMilliseconds = 100;

// Whether the peer has closed (or broken) the connection, as the kernel knows it
// now, before the event loop has read the end of the stream.
bool PeerClosed(const QTcpSocket& socket) {
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0) {
        return true;
    }
    pollfd probe{static_cast<int>(descriptor), POLLRDHUP, 0};
    if (::poll(&probe, 1, 0) != 1) {
        return false;
    }
    return (probe.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Bytes the kernel holds for the socket that have not been read.
int UnreadBytes(const QTcpSocket& socket) {
    int bytes = 0;
    if (::ioctl(static_cast<int>(socket.socketDescriptor()), FIONREAD, &bytes) != 0) {
        return 0;
    }
    return bytes;
}

std::string PeerText(const QTcpSocket& socket) {
    return socket.peerAddress().toString().toStdString();
}

} // namespace

RemoteServer::RemoteServer(RemoteInstrument& instrument, scpi::Status& status,
                           RoutedDialogs& dialogs, std::function<void(const std::string&)> notice)
    : instrument_(instrument), status_(status), dialogs_(dialogs), notice_(std::move(notice)) {
    connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    // A zero timer fires once the events that wait have been handled.
    work_.setInterval(0);
    connect(&work_, &QTimer::timeout, this, [this] { Work(); });
    watch_.setInterval(kWatchMilliseconds);
    connect(&watch_, &QTimer::timeout, this, [this] { Watch(); });
}

RemoteServer::~RemoteServer() {
    Close();
}

bool RemoteServer::Listen(const QHostAddress& address, quint16 port, const PeerAllowList& allowed,
                          QString& reason) {
    Close();
    if (!IsLoopbackOnly(address) && allowed.Empty()) {
        reason = QStringLiteral("%1 reaches beyond this computer, and remote control has no "
                                "authentication: name the hosts or networks that may connect "
                                "(--remote-allow, or Allowed peers in the options window)")
                     .arg(address.toString());
        return false;
    }
    if (!server_.listen(address, port)) {
        reason = server_.errorString();
        return false;
    }
    allowed_ = allowed;
    watch_.start();
    return true;
}

void RemoteServer::Close() {
    server_.close();
    poll_.stop();
    work_.stop();
    watch_.stop();
    while (!clients_.empty()) {
        Drop(clients_.back()->socket);
    }
    for (const Newcomer& newcomer : waiting_) {
        newcomer.socket->disconnect(this);
        newcomer.socket->abort();
        newcomer.socket->deleteLater();
    }
    waiting_.clear();
}

RemoteServer::Client* RemoteServer::Find(QTcpSocket* socket) {
    const auto found = std::find_if(clients_.begin(), clients_.end(), [socket](const auto& client) {
        return client->socket == socket;
    });
    return found == clients_.end() ? nullptr : found->get();
}

void RemoteServer::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        if (!allowed_.Allows(socket->peerAddress())) {
            // Not a peer of the list: closed unanswered.
            notice_("remote: " + PeerText(*socket) + " is not an allowed peer; closed");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (static_cast<int>(waiting_.size()) >= kMaxWaiting) {
            notice_("remote: a client was refused (" + std::to_string(kMaxClients) +
                    " connected and " + std::to_string(kMaxWaiting) + " waiting)");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Unread while it waits: what it sends stays in TCP's hands, not the program's.
        socket->setReadBufferSize(kReadPiece);
        waiting_.push_back({socket, Clock::now()});
        // A newcomer that leaves while it waits is forgotten.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const auto found =
                std::find_if(waiting_.begin(), waiting_.end(), [socket](const Newcomer& newcomer) {
                    return newcomer.socket == socket;
                });
            if (found != waiting_.end()) {
                waiting_.erase(found);
                socket->disconnect(this);
                socket->deleteLater();
            }
        });
    }
    Admit();
}

void RemoteServer::Admit() {
    if (waiting_.empty()) {
        watch_.setInterval(kWatchMilliseconds);
        return;
    }
    DropClosed();
    const Clock::time_point now = Clock::now();
    while (!waiting_.empty()) {
        if (ClientCount() >= kMaxClients) {
            // The place of the client silent longest, once it has been silent for the
            // grace time.
            const auto idlest =
                std::min_element(clients_.begin(), clients_.end(),
                                 [](const auto& a, const auto& b) { return a->heard < b->heard; });
            const bool busy = !(*idlest)->session->ReadyForInput();
            if (busy || now - (*idlest)->heard < limits_.grace) {
                break;
            }
            notice_("remote: " + PeerText(*(*idlest)->socket) +
                    " silent longest, closed for a waiting client");
            Drop((*idlest)->socket);
        }
        const Newcomer newcomer = waiting_.front();
        waiting_.erase(waiting_.begin());
        Serve(newcomer.socket);
    }
    // Newcomers that waited beyond the grace time: every place is busy.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (now - it->since > limits_.grace) {
            notice_("remote: a client was refused (at most " + std::to_string(kMaxClients) +
                    " at a time, none of them silent)");
            it->socket->disconnect(this);
            it->socket->abort();
            it->socket->deleteLater();
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    watch_.setInterval(waiting_.empty() ? kWatchMilliseconds : kWatchWhileWaitingMilliseconds);
}

void RemoteServer::Serve(QTcpSocket* socket) {
    socket->disconnect(this); // the newcomer's own disconnect handler
    auto client = std::make_unique<Client>();
    client->socket = socket;
    client->heard = Clock::now();
    client->session = std::make_unique<scpi::Session>(
        instrument_, status_,
        [this, socket](std::string_view line) {
            socket->write(line.data(), static_cast<qint64>(line.size()));
            // Sent now, not at the next pass of the event loop (never blocks).
            socket->flush();
            if (socket->bytesToWrite() > kMaxUnsent) {
                // It does not read its replies: no memory is kept for it.
                QMetaObject::invokeMethod(
                    this, [this, socket] { Drop(socket); }, Qt::QueuedConnection);
            }
        },
        scpi::SessionLimits{.maxBlock = instrument_.MaxBlockBytes()});
    Client& added = *client;
    clients_.push_back(std::move(client));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (Client* found = Find(socket)) {
            ReadAndWork(*found);
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket); });
    ReadAndWork(added);
}

// What the client sent is run at once, one turn: a round trip costs no extra pass
// of the event loop. Work beyond the turn goes on from the work timer.
void RemoteServer::ReadAndWork(Client& client) {
    QTcpSocket* socket = client.socket;
    Read(client);
    Client* found = Find(socket);
    if (found != nullptr && found->session->HasWork()) {
        found->session->Work();
        if (Client* still = Find(socket)) {
            Read(*still); // what it sent meanwhile, once its message is done
        }
    }
    WorkWhileNeeded();
    PollWhileWaiting();
}

void RemoteServer::Read(Client& client) {
    QTcpSocket* socket = client.socket;
    while (client.session->ReadyForInput() && socket->bytesAvailable() > 0) {
        const QByteArray piece = socket->read(kReadPiece);
        client.heard = Clock::now();
        client.session->Receive(
            std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())));
        if (Find(socket) == nullptr) {
            return; // dropped meanwhile
        }
    }
    WorkWhileNeeded();
    PollWhileWaiting();
}

void RemoteServer::Drop(QTcpSocket* socket) {
    const auto found = std::find_if(clients_.begin(), clients_.end(), [socket](const auto& client) {
        return client->socket == socket;
    });
    if (found == clients_.end()) {
        return;
    }
    std::unique_ptr<Client> client = std::move(*found);
    clients_.erase(found);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    // The session goes with its unfinished message: nothing of it is applied.
    if (!waiting_.empty()) {
        QMetaObject::invokeMethod(
            this, [this] { Admit(); }, Qt::QueuedConnection);
    }
}

void RemoteServer::DropClosed() {
    std::vector<QTcpSocket*> gone;
    for (const auto& client : clients_) {
        const QTcpSocket& socket = *client->socket;
        const bool nothingLeft = client->session->ReadyForInput() && socket.bytesAvailable() == 0 &&
                                 UnreadBytes(socket) == 0;
        if (socket.state() != QAbstractSocket::ConnectedState ||
            (nothingLeft && PeerClosed(socket))) {
            gone.push_back(client->socket);
        }
    }
    for (QTcpSocket* socket : gone) {
        Drop(socket);
    }
}

void RemoteServer::WorkWhileNeeded() {
    const bool work = std::any_of(clients_.begin(), clients_.end(),
                                  [](const auto& client) { return client->session->HasWork(); });
    if (work && !work_.isActive()) {
        work_.start();
    } else if (!work && work_.isActive()) {
        work_.stop();
    }
}

void RemoteServer::Work() {
    std::vector<QTcpSocket*> sockets;
    for (const auto& client : clients_) {
        if (client->session->HasWork()) {
            sockets.push_back(client->socket);
        }
    }
    for (QTcpSocket* socket : sockets) {
        if (Client* client = Find(socket)) {
            client->session->Work();
        }
        if (Client* client = Find(socket)) {
            Read(*client); // what it sent meanwhile, once its message is done
        }
    }
    WorkWhileNeeded();
    PollWhileWaiting();
}

void RemoteServer::Watch() {
    const Clock::time_point now = Clock::now();
    std::vector<QTcpSocket*> silent;
    for (const auto& client : clients_) {
        if (!client->session->ReadyForInput()) {
            client->heard = now; // waiting for an operation, or running: not silent
        } else if (limits_.idle.count() > 0 && now - client->heard > limits_.idle) {
            silent.push_back(client->socket);
        }
    }
    for (QTcpSocket* socket : silent) {
        notice_("remote: " + PeerText(*socket) + " silent for more than " +
                std::to_string(limits_.idle.count()) + " s; closed");
        Drop(socket);
    }
    Admit();
}

void RemoteServer::PollWhileWaiting() {
    const bool waiting = std::any_of(clients_.begin(), clients_.end(),
                                     [](const auto& client) { return client->session->Waiting(); });
    if ((waiting || dialogs_.BackgroundRouting()) && !poll_.isActive()) {
        poll_.start();
    }
}

void RemoteServer::Poll() {
    if (instrument_.OperationPending()) {
        return;
    }
    // Every operation has completed: the start's messages are the screen's again, and
    // the waiting clients go on (each may start another operation).
    dialogs_.SetBackgroundRouting(false);
    poll_.stop();
    std::vector<QTcpSocket*> sockets;
    for (const auto& client : clients_) {
        sockets.push_back(client->socket);
    }
    for (QTcpSocket* socket : sockets) {
        if (Client* client = Find(socket)) {
            client->session->Resume();
        }
        if (Client* client = Find(socket)) {
            Read(*client);
        }
    }
    PollWhileWaiting();
}
