#pragma once

#include "line_end.h"

#include "luxsim/options.h"

#include <stdexcept>

namespace luxsim {

// An address --listen may not take: one that is not loopback, without --listen-any.
struct RefusedAddress : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A TCP port the simulator listens on, serving one client at a time as a
// device server does: the next is accepted once the last one has gone. TCP
// carries no baud, so the sensors hear a client whatever rate it thinks it
// uses. A hang-up closes the client's connection and listening goes on.
class TcpEnd : public LineEnd {
public:
    // Throws RefusedAddress, or std::system_error when it cannot listen there.
    TcpEnd(const ListenAddress& address, bool anyAddress);
    ~TcpEnd() override;
    TcpEnd(const TcpEnd&) = delete;
    TcpEnd& operator=(const TcpEnd&) = delete;

    // The URL it listens on, with the port the system picked for port 0.
    const std::string& Url() const { return url_; }

    int Fd() const override { return client_ >= 0 ? client_ : listener_; }
    // Accepts a client when none is connected.
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    // Takes every byte while no client is there: they are lost, as on a line nobody listens to.
    std::size_t Write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t FarSide() const override { return farSide_; }
    int Unread() const override;
    std::optional<std::string> RateMismatch(int) const override { return std::nullopt; }
    bool HangUp() override;

private:
    void DropClient();

    int listener_ = -1;
    int client_ = -1;
    std::uint64_t farSide_ = 0;
    std::string url_;
};

} // namespace luxsim
