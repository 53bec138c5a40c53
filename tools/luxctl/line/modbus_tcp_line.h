#pragma once

#include "luxctl/line/network_line.h"

#include <cstdint>

// Modbus TCP to a gateway or a sensor of its own: each RTU request goes out
// as an MBAP frame, the station as the unit id, under a transaction id of its
// own; the reply is the frame with that id, handed on as the RTU frame it
// stands for. There is no baud on the connection: the rate is kept only for
// what is figured from it.
class ModbusTcpLine : public NetworkLine {
public:
    ModbusTcpLine(const LineAddress& address, const LineOptions& options) : NetworkLine(address, options) {}

    Reply exchange(std::span<const std::uint8_t> request, Clock::time_point deadline) override;

private:
    std::uint16_t transaction_ = 0;
};
