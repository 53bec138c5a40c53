#pragma once

#include "luxctl/line/line.h"
#include "luxctl/line/line_address.h"
#include "luxctl/line/tcp_connection.h"

#include <cstdint>
#include <span>
#include <vector>

// RTU frames as they are over a TCP stream (a device server's raw mode, a
// DTU). The stream has no silence between frames, so a reply ends at the
// length its function gives (modbus::StreamReplyLength); bytes beyond it
// belong to no reply and are dropped, shown with --verbose. The serial side's
// rate is the device server's: the baud here only sets the timing figures.
class RtuOverTcpLine : public Line {
public:
    RtuOverTcpLine(const LineAddress& address, const LineOptions& options);

    int baud() const override { return baud_; }
    void setBaud(int baud) override { baud_ = baud; }
    Reply exchange(std::span<const std::uint8_t> request, Clock::time_point deadline) override;

protected:
    TcpConnection& connection() { return connection_; }

    // The data among the bytes that came off the stream, for a kind that
    // wraps the frames in a protocol of its own.
    virtual std::vector<std::uint8_t> dataIn(std::vector<std::uint8_t> bytes) { return bytes; }
    // The bytes that carry `data` on the stream.
    virtual std::vector<std::uint8_t> onStream(std::span<const std::uint8_t> data)
    {
        return {data.begin(), data.end()};
    }

    // Data that belongs to no reply: gone, and said so with --verbose.
    void drop(std::span<const std::uint8_t> data) const;

private:
    TcpConnection connection_;
    int baud_;
    bool verbose_;
};
