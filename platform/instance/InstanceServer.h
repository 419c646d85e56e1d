#pragma once

#include "platform/MessageTarget.h"
#include "platform/instance/InstanceChannel.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace platform {

// Makes one main window reachable by other programs of the same user (see
// InstanceChannel.h for the conversation). Lives on the user-interface thread;
// each accepted request is handed to the window there and answered when the
// window has handled it. Anything else is refused. A request whose client has
// already gone (it gave up waiting) is dropped, not carried out. The socket
// is removed when the server goes.
//
// A crowd of clients cannot make the window unreachable: a connection that
// has not sent its line within kRequestTimeout is dropped, at most
// kMaxConnections are served at once (the rest wait in the socket's queue),
// and when accepting fails (no descriptors left) the server tries again a
// moment later instead of closing.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 32;
    static constexpr std::chrono::milliseconds kRequestTimeout{5000};

    explicit InstanceServer(MessageTarget& window, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Decides, just before a request would be handed to the window, whether
    // the window can carry it out now; a request it cannot is answered
    // "refused" and not handed over. Without one every request is handed over.
    void SetRefusal(std::function<bool(const InstanceRequest&)> refuse);

    // Starts listening; false when the private folder or the socket cannot be
    // made (the window then runs unreachable, as a window without a tag).
    bool Listen();
    QString SocketPath() const;
    // From now on nothing reaches the window: the socket goes, and a request
    // already on its way is dropped unanswered (its sender sees no window),
    // so nothing is handed to a window that is about to end.
    void StopListening();

    // Connections being served now, and how often accepting one failed.
    int OpenConnections() const { return open_; }
    int AcceptFailures() const { return acceptFailures_; }

private:
    void OnAcceptable();
    void Serve(int fd);
    void OnReadyRead(QLocalSocket* socket);
    void OnConnectionClosed();
    void PauseAccepting(bool pause);

    MessageTarget& window_;
    std::function<bool(const InstanceRequest&)> refuse_;
    std::string path_;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
    int open_ = 0;
    int acceptFailures_ = 0;
    bool stopped_ = false;
};

} // namespace platform
