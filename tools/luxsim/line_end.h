#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace luxsim {

// The simulator's end of the line: what it waits on, reads requests from and
// writes replies to. Its far side is whoever drives the sensors: a program on
// a pseudo-terminal's serial side, or a client on a TCP connection.
class LineEnd {
public:
    virtual ~LineEnd() = default;

    // The descriptor to wait on, readable when something came.
    virtual int Fd() const = 0;

    // Reads what came into `buffer`: the count of request bytes, 0 when
    // nothing came for the sensors. Throws std::system_error.
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;

    // Writes what the line takes now of `bytes`: the count taken. Throws
    // std::system_error.
    virtual std::size_t Write(std::span<const std::uint8_t> bytes) = 0;

    // Changes whenever the far side changes (a client comes or goes), so that
    // nothing meant for one reaches the next.
    virtual std::uint64_t FarSide() const { return 0; }

    // Bytes written that the far side has not taken yet.
    virtual int Unread() const = 0;

    // Why the far side is not heard by sensors at `baud`, as in "port at 4800
    // baud"; nothing when it is.
    virtual std::optional<std::string> RateMismatch(int baud) const = 0;

    // Hangs up on the far side; whether the line goes on for another to come.
    virtual bool HangUp() = 0;
};

} // namespace luxsim
