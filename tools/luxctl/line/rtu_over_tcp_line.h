#pragma once

#include "luxctl/line/network_line.h"

#include <cstdint>
#include <span>
#include <vector>

// RTU frames as they are over a TCP stream (a device server's raw mode, a
// DTU). The stream has no silence between frames, so a reply ends at the
// length its function gives (modbus::StreamReplyLength); bytes beyond it
// belong to no reply and are dropped, shown with --verbose. The serial side's
// rate is the device server's: the baud here only sets the timing figures.
class RtuOverTcpLine : public NetworkLine {
public:
    RtuOverTcpLine(const LineAddress& address, const LineOptions& options) : NetworkLine(address, options) {}

    Reply exchange(std::span<const std::uint8_t> request, Clock::time_point deadline) override;

protected:
    // The data among the bytes that came off the stream, for a kind that
    // wraps the frames in a protocol of its own.
    virtual std::vector<std::uint8_t> dataIn(std::vector<std::uint8_t> bytes) { return bytes; }
    // The bytes that carry `data` on the stream.
    virtual std::vector<std::uint8_t> onStream(std::span<const std::uint8_t> data)
    {
        return {data.begin(), data.end()};
    }
};
