#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Finding the reply to one Modbus TCP request in the bytes a connection has
// delivered since it was sent. A gateway may still send the reply to an
// earlier request that timed out; such frames carry another transaction id
// and are skipped, never taken for the current reply.
namespace modbus {

struct MbapReplyScan {
    enum class State {
        Incomplete, // the reply has not arrived whole yet
        Whole,      // [begin, end) is the reply's frame
        NotMbap,    // at `begin` starts a header that is not Modbus TCP: nothing after it can be framed
    };
    State state = State::Incomplete;
    // Whole and NotMbap: as above. Incomplete: where the bytes that may begin
    // the reply start (the size of `received` when none may).
    std::size_t begin = 0;
    std::size_t end = 0;        // Whole: one past the reply's last byte
    std::size_t skipped = 0;    // whole frames of other transactions before `begin`
};

// Walks the frames in `received` from its first byte, each as long as its
// header announces, up to the reply to `transaction`.
MbapReplyScan FindMbapReply(std::span<const std::uint8_t> received, std::uint16_t transaction);

} // namespace modbus
