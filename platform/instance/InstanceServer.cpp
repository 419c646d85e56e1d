#include "platform/instance/InstanceServer.h"

#include "platform/instance/InstanceChannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr qint64 kMaxRequest = static_cast<qint64>(kMaxInstanceRequest);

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

void InstanceServer::StopListening() {
    stopped_ = true;
    if (server_)
        server_->close();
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
    if (stopped_) {
        // The window no longer takes anything: the client sees no answer.
        socket->abort();
        return;
    }
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kMaxRequest)
            Answer(socket, "refused\n");
        return;
    }
    QByteArray line = socket->readLine(kMaxRequest + 1);
    if (line.endsWith('\n'))
        line.chop(1);
    std::optional<InstanceRequest> parsed =
        ParseInstanceRequest(std::string(line.constData(), static_cast<std::size_t>(line.size())));
    std::optional<InstanceRequest> request = parsed ? AcceptInstanceRequest(*parsed) : std::nullopt;
    if (!request) {
        Answer(socket, "refused\n");
        return;
    }
    // A text travels as a pointer in lParam, valid while the window handles
    // the message.
    const std::intptr_t lParam =
        request->Text ? reinterpret_cast<std::intptr_t>(request->Text->c_str()) : request->LParam;
    // The window may close itself while handling the message; the socket is
    // ours and stays valid, the window is not touched afterwards.
    QPointer<QLocalSocket> guard(socket);
    std::intptr_t result = window_.SendMessage(request->Message, request->WParam, lParam);
    if (guard)
        Answer(socket, QByteArray::number(static_cast<qlonglong>(result)) + "\n");
}

} // namespace platform
