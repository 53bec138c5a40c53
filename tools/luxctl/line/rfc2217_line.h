#pragma once

#include "luxctl/line/rtu_over_tcp_line.h"

#include "protocol/telnet.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>

// RTU frames over a device server that speaks Telnet with RFC 2217's
// COM-PORT-OPTION: luxctl sets the far port to the line's rate and 8N1
// itself, at the start and at each change of rate (scan --bauds), and waits
// for the server's word that it has, up to the connection's timeout. Data
// goes both ways with 0xFF doubled; the server's negotiations are answered
// as they come, between the bytes of a reply too.
class Rfc2217Line : public RtuOverTcpLine {
public:
    Rfc2217Line(const LineAddress& address, const LineOptions& options);

    void setBaud(int baud) override;
    bool setsPortRate() const override { return true; }

protected:
    std::vector<std::uint8_t> dataIn(std::vector<std::uint8_t> bytes) override;
    std::vector<std::uint8_t> onStream(std::span<const std::uint8_t> data) override
    {
        return telnet::Escaped(data);
    }

private:
    // Takes what the server says until `done` holds (true) or the timeout
    // passes (false); data in between belongs to no reply.
    bool awaitServer(const std::function<bool()>& done);
    // Sends the COM-PORT commands and waits for their answers.
    void setPort(const std::vector<std::vector<std::uint8_t>>& commands);

    telnet::Decoder decoder_;
    telnet::Negotiator negotiator_;
    bool comPortRefused_ = false;
    // The server's last word on each set command, by its code.
    std::array<std::optional<std::uint32_t>, telnet::comport::kSetStopsize + 1> answers_{};
    std::chrono::milliseconds timeout_;
};
