#pragma once

#include "luxctl/line/line.h"
#include "luxctl/line/line_address.h"
#include "luxctl/line/tcp_connection.h"

#include <cstdint>
#include <span>

// What the network kinds share: the connection, made at once, and a rate
// that only sets the timing figures (no baud is on a TCP connection; a kind
// that sets the far port's rate says so itself).
class NetworkLine : public Line {
public:
    int baud() const override { return baud_; }
    void setBaud(int baud) override { baud_ = baud; }

protected:
    NetworkLine(const LineAddress& address, const LineOptions& options);

    TcpConnection& connection() { return connection_; }
    bool verbose() const { return verbose_; }

    // Bytes that belong to no reply (after one, or the late end of one given
    // up on): gone, and said so with --verbose.
    void drop(std::span<const std::uint8_t> bytes) const;

private:
    TcpConnection connection_;
    int baud_;
    bool verbose_;
};
