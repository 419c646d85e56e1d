#pragma once

#include "platform/MessageTarget.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace platform {

// Makes one main window reachable by other programs of the same user (see
// InstanceChannel.h for the conversation). Lives on the user-interface thread;
// each accepted request is handed to the window there and answered when the
// window has handled it. Anything else is refused. The socket is removed when
// the server goes.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(MessageTarget& window, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Starts listening; false when the private folder or the socket cannot be
    // made (the window then runs unreachable, as a window without a tag).
    bool Listen();
    QString SocketPath() const;
    // From now on nothing reaches the window: the socket goes, and a request
    // already on its way is dropped unanswered (its sender sees no window),
    // so nothing is handed to a window that is about to end.
    void StopListening();

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    MessageTarget& window_;
    QLocalServer* server_ = nullptr;
    bool stopped_ = false;
};

} // namespace platform
