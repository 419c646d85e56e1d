#include "platform/instance/InstanceServer.h"

#include "platform/instance/InstanceChannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr qint64 kMaxRequest = 64;

bool PeerIsUs(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &length) == 0 &&
           peer.uid == geteuid();
}

void Answer(QLocalSocket* socket, const QByteArray& line) {
    socket->write(line);
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace

InstanceServer::InstanceServer(MessageTarget& window, QObject* parent)
    : QObject(parent), window_(window) {}

InstanceServer::~InstanceServer() {
    if (server_)
        server_->close(); // removes the socket file
}

bool InstanceServer::Listen() {
    std::string path = InstanceSocketPath();
    if (path.empty())
        return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QString name = QString::fromStdString(path);
    QLocalServer::removeServer(name); // a socket of an earlier process with our pid
    if (!server_->listen(name)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::OnNewConnection);
    return true;
}

QString InstanceServer::SocketPath() const {
    return server_ ? server_->fullServerName() : QString();
}

void InstanceServer::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsUs(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    }
}

void InstanceServer::OnReadyRead(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest)
            Answer(socket, "refused\n");
        return;
    }
    QByteArray line = socket->readLine(kMaxRequest + 1).trimmed();
    std::optional<InstanceRequest> request = ParseInstanceRequest(line.toStdString());
    if (!request || !IsAcceptedInstanceMessage(request->Message, request->WParam, request->LParam)) {
        Answer(socket, "refused\n");
        return;
    }
    // The window may close itself while handling the message; the socket is
    // ours and stays valid, the window is not touched afterwards.
    QPointer<QLocalSocket> guard(socket);
    std::intptr_t result = window_.SendMessage(request->Message, request->WParam, request->LParam);
    if (guard)
        Answer(socket, QByteArray::number(static_cast<qlonglong>(result)) + "\n");
}

} // namespace platform
