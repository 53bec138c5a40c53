#pragma once

#include <QTcpServer>

#include <chrono>

// The bounds a client of the endpoint is held to.
struct ConnectionLimits {
    int connectionsAtMost = 16;
    // A request, from its first byte to its last, and a connection's time
    // between requests.
    qint64 requestBytesAtMost = 8 * 1024;
    std::chrono::milliseconds requestWithin{5000};
};

// A TCP server for the HTTP server to serve on (QAbstractHttpServer::bind),
// which bounds what a slow or hostile client can take: connections beyond
// the limit are closed as they come; a connection that sends more than the
// bytes of a request, or does not finish a request in time, after it opened
// or after its last answer, is cut off. Qt 6.4's HTTP server bounds none of
// these: it keeps a request's bytes for as long as they come and an idle
// connection for ever.
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedTcpServer(const ConnectionLimits& limits, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr handle) override;

private:
    ConnectionLimits limits_;
    int open_ = 0;
};
