#pragma once

#include "luxctl/line/line.h"
#include "luxctl/line/line_address.h"
#include "luxctl/line/tcp_connection.h"

#include <cstdint>

// Modbus TCP to a gateway or a sensor of its own: each RTU request goes out
// as an MBAP frame, the station as the unit id, under a transaction id of its
// own; the reply is the frame with that id, handed on as the RTU frame it
// stands for. There is no baud on the connection: the rate is kept only for
// what is figured from it.
class ModbusTcpLine : public Line {
public:
    ModbusTcpLine(const LineAddress& address, const LineOptions& options);

    int baud() const override { return baud_; }
    void setBaud(int baud) override { baud_ = baud; }
    Reply exchange(std::span<const std::uint8_t> request, Clock::time_point deadline) override;

private:
    // Bytes that came after a reply, or late ones of a request given up on:
    // gone, and said so with --verbose.
    void drop(std::span<const std::uint8_t> bytes) const;

    TcpConnection connection_;
    int baud_;
    bool verbose_;
    std::uint16_t transaction_ = 0;
};
