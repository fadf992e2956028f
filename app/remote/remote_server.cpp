#include "app/remote/remote_server.h"

#include "app/remote/scpi/errors.h"

#include <QTcpSocket>

#include <algorithm>

RemoteServer::RemoteServer(RemoteInstrument& instrument, scpi::Status& status,
                           RoutedDialogs& dialogs, std::function<void(const std::string&)> notice)
    : instrument_(instrument), status_(status), dialogs_(dialogs), notice_(std::move(notice)) {
    connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
}

RemoteServer::~RemoteServer() {
    Close();
}

bool RemoteServer::Listen(const QHostAddress& address, quint16 port, QString& reason) {
    Close();
    if (!server_.listen(address, port)) {
        reason = server_.errorString();
        return false;
    }
    return true;
}

void RemoteServer::Close() {
    server_.close();
    poll_.stop();
    while (!clients_.empty()) {
        Drop(clients_.back()->socket);
    }
}

RemoteServer::Client* RemoteServer::Find(QTcpSocket* socket) {
    const auto found = std::find_if(clients_.begin(), clients_.end(), [socket](const auto& client) {
        return client->socket == socket;
    });
    return found == clients_.end() ? nullptr : found->get();
}

void RemoteServer::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Clients whose connection is gone but not yet told count no more.
        std::vector<QTcpSocket*> gone;
        for (const auto& client : clients_) {
            if (client->socket->state() != QAbstractSocket::ConnectedState) {
                gone.push_back(client->socket);
            }
        }
        for (QTcpSocket* closed : gone) {
            Drop(closed);
        }
        if (ClientCount() >= kMaxClients) {
            socket->abort(); // one client too many
            socket->deleteLater();
            notice_("remote: a client was refused (at most " + std::to_string(kMaxClients) +
                    " at a time)");
            continue;
        }
        socket->setReadBufferSize(kReadPiece);
        auto client = std::make_unique<Client>();
        client->socket = socket;
        client->session = std::make_unique<scpi::Session>(
            instrument_, status_,
            [this, socket](std::string_view line) {
                socket->write(line.data(), static_cast<qint64>(line.size()));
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
                Read(*found);
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket); });
        Read(added);
    }
}

void RemoteServer::Read(Client& client) {
    QTcpSocket* socket = client.socket;
    while (client.session->ReadyForInput() && socket->bytesAvailable() > 0) {
        const QByteArray piece = socket->read(kReadPiece);
        client.session->Receive(
            std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())));
        if (Find(socket) == nullptr) {
            return; // dropped meanwhile
        }
    }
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
}

void RemoteServer::PollWhileWaiting() {
    const bool waiting = std::any_of(clients_.begin(), clients_.end(), [](const auto& client) {
        return !client->session->ReadyForInput();
    });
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
