#include "luxctl/metrics/guarded_tcp_server.h"

#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

namespace {

// Watches one connection: the bytes of the request under way and its time.
// A child of the socket, gone with it.
class ConnectionGuard : public QObject {
public:
    ConnectionGuard(QTcpSocket* socket, const ConnectionLimits& limits)
        : QObject(socket), socket_(socket), limits_(limits)
    {
        socket->setReadBufferSize(limits.requestBytesAtMost);
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, socket, &QTcpSocket::abort);
        deadline_.start(limits.requestWithin);
        // Connected before the HTTP server's own slot, so this one sees
        // each new byte before that one reads it.
        connect(socket, &QTcpSocket::readyRead, this, &ConnectionGuard::received);
        connect(socket, &QTcpSocket::bytesWritten, this, &ConnectionGuard::answered);
    }

private:
    void received()
    {
        requestBytes_ += socket_->bytesAvailable();
        if (requestBytes_ >= limits_.requestBytesAtMost) // after the HTTP server's slot has run
            QMetaObject::invokeMethod(socket_, &QTcpSocket::abort, Qt::QueuedConnection);
    }

    // An answer went out whole: the next request has its own bytes and time.
    void answered()
    {
        if (socket_->bytesToWrite() > 0)
            return;
        requestBytes_ = 0;
        deadline_.start(limits_.requestWithin);
    }

    QTcpSocket* socket_;
    ConnectionLimits limits_;
    QTimer deadline_;
    qint64 requestBytes_ = 0;
};

} // namespace

GuardedTcpServer::GuardedTcpServer(const ConnectionLimits& limits, QObject* parent)
    : QTcpServer(parent), limits_(limits)
{
}

void GuardedTcpServer::incomingConnection(qintptr handle)
{
    if (open_ >= limits_.connectionsAtMost) {
        ::close(int(handle));
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket; // which closes the handle
        return;
    }
    ++open_;
    connect(socket, &QObject::destroyed, this, [this] { --open_; });
    new ConnectionGuard(socket, limits_);
    addPendingConnection(socket);
}
