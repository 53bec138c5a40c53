#pragma once

#include "luxctl/line/line_address.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

// A TCP connection to a device server or a gateway, made within a timeout,
// with keepalive on so that a peer gone without a word (a gateway without
// power, a 4G link lost) is noticed within a minute. Failures throw Failure
// (kPortFailure) with one sentence naming host and port.
class TcpConnection {
public:
    using Clock = std::chrono::steady_clock;

    // `address`: one of the network kinds.
    TcpConnection(const LineAddress& address, std::chrono::milliseconds timeout);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    int fd() const { return fd_; }
    // "host:port", as the sentences name the peer.
    const QString& peer() const { return peer_; }

    void send(std::span<const std::uint8_t> bytes);

    enum class Received { Bytes, Deadline, Interrupted };
    // Appends what arrives to `into`, waiting for it until `until`.
    Received receive(std::vector<std::uint8_t>& into, Clock::time_point until);

    // Takes what waits unread without waiting.
    std::vector<std::uint8_t> takeWaiting();

    [[noreturn]] void lost() const;

private:
    int fd_ = -1;
    QString peer_;
};
