#include "platform/instance/InstanceServer.h"
#include "platform/instance/SocketAddress.h"

#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr qint64 kMaxRequest = static_cast<qint64>(kMaxInstanceRequest);
// Pending connections the socket queues while kMaxConnections are served.
constexpr int kBacklog = 64;
// How soon to try accepting again after the process ran out of descriptors.
constexpr int kAcceptRetryMs = 200;
// Added to the socket's name while it is bound but does not listen yet.
constexpr char kBindingSuffix[] = ".new";

bool PeerIsUs(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

// Whether the client is still there to take the answer. A client that gave
// up (its time limit passed while the window was stopped or busy) has closed
// its end: its request is not carried out late, when it would surprise
// whoever retried or gave up on it.
bool ClientWaits(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState)
        return false;
    const auto fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0)
        return false;
    pollfd entry{fd, POLLRDHUP, 0};
    int ready = 0;
    do {
        ready = poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready == 0 || (ready > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0);
}

void Answer(QLocalSocket* socket, const QByteArray& line) {
    socket->write(line);
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace

InstanceServer::InstanceServer(MessageTarget& window, QObject* parent)
    : QObject(parent), window_(window) {}

InstanceServer::~InstanceServer() { StopListening(); }

void InstanceServer::SetRefusal(std::function<bool(const InstanceRequest&)> refuse) {
    refuse_ = std::move(refuse);
}

void InstanceServer::StopListening() {
    stopped_ = true;
    if (listenFd_ >= 0) {
        delete notifier_;
        notifier_ = nullptr;
        close(listenFd_);
        listenFd_ = -1;
        unlink(path_.c_str());
    }
}

bool InstanceServer::Listen() {
    if (listenFd_ >= 0)
        return true;
    std::string path = InstanceSocketPath();
    // The socket is bound under a name that is not listed and takes its own
    // name only once it listens: a client that found it bound but not yet
    // listening would take it for the leftover of an ended window and remove it.
    const std::string binding = path + kBindingSuffix;
    SocketAddress address(binding);
    if (path.empty() || !address.Valid())
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    unlink(binding.c_str()); // left by an earlier process with our pid
    // The folder is ours and closed to others; the socket needs no more.
    if (bind(fd, address.Get(), address.Size()) != 0 || listen(fd, kBacklog) != 0 ||
        rename(binding.c_str(), path.c_str()) != 0) {
        close(fd);
        unlink(binding.c_str());
        return false;
    }
    listenFd_ = fd;
    path_ = path;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InstanceServer::OnAcceptable);
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(kAcceptRetryMs);
    connect(retry_, &QTimer::timeout, this, [this] { PauseAccepting(open_ >= kMaxConnections); });
    return true;
}

QString InstanceServer::SocketPath() const { return QString::fromStdString(path_); }

void InstanceServer::PauseAccepting(bool pause) {
    if (notifier_)
        notifier_->setEnabled(!pause);
}

void InstanceServer::OnAcceptable() {
    while (open_ < kMaxConnections) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            Serve(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors or memory: the connection stays queued; try
        // again shortly rather than spin or give the socket up.
        ++acceptFailures_;
        PauseAccepting(true);
        retry_->start();
        return;
    }
    // Full: the queue holds further clients until a connection ends.
    PauseAccepting(true);
}

void InstanceServer::Serve(int fd) {
    if (!PeerIsUs(fd)) {
        close(fd);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        close(fd);
        delete socket;
        return;
    }
    ++open_;
    // A client that does not send its line in time is dropped, so silent
    // clients cannot hold the places of the ones that talk.
    auto* patience = new QTimer(socket);
    patience->setSingleShot(true);
    connect(patience, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    patience->start(kRequestTimeout);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Counted by the socket's end, however it ends.
    connect(socket, &QObject::destroyed, this, [this] { OnConnectionClosed(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    if (socket->bytesAvailable() > 0)
        OnReadyRead(socket);
}

void InstanceServer::OnConnectionClosed() {
    --open_;
    if (open_ < kMaxConnections && !retry_->isActive()) {
        PauseAccepting(false);
        // Clients queued while we were full are taken at once.
        QTimer::singleShot(0, this, [this] {
            if (notifier_ && notifier_->isEnabled())
                OnAcceptable();
        });
    }
}

void InstanceServer::OnReadyRead(QLocalSocket* socket) {
    if (stopped_) {
        // The window no longer takes anything: the client sees no answer.
        socket->abort();
        return;
    }
    if (socket->property("answering").toBool())
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kMaxRequest) {
            socket->setProperty("answering", true);
            Answer(socket, "refused\n");
        }
        return;
    }
    socket->setProperty("answering", true);
    if (auto* patience = socket->findChild<QTimer*>())
        patience->stop(); // the window may take its time to handle it
    QByteArray line = socket->readLine(kMaxRequest + 1);
    if (line.endsWith('\n'))
        line.chop(1);
    std::optional<InstanceRequest> parsed =
        ParseInstanceRequest(std::string(line.constData(), static_cast<std::size_t>(line.size())));
    std::optional<InstanceRequest> request = parsed ? AcceptInstanceRequest(*parsed) : std::nullopt;
    if (!request || (refuse_ && refuse_(*request))) {
        Answer(socket, "refused\n");
        return;
    }
    if (!ClientWaits(socket)) {
        socket->abort();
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
