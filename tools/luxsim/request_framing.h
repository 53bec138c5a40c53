#pragma once

#include "luxsim/line_timing.h"
#include "luxsim/reply_bytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace luxsim {

struct ReceivedFrame {
    std::vector<std::uint8_t> bytes; // the request as an RTU frame, whatever carried it
    Nanos firstByteRead;             // when the frame's first byte was read from the line
    Nanos completedAt;               // when the frame was complete
    std::uint16_t transaction = 0;   // Modbus TCP: the request's transaction id, for its reply
};

// How requests are cut out of the bytes the line delivers, and how the
// sensors' replies go back on it.
class RequestFraming {
public:
    virtual ~RequestFraming() = default;

    virtual void Receive(std::span<const std::uint8_t> bytes, Nanos readTime) = 0;

    // When the oldest frame not yet taken is complete; none while no byte waits.
    virtual std::optional<Nanos> CompletesAt() const = 0;

    // The oldest frame that is complete by `now`.
    virtual std::optional<ReceivedFrame> TakeFrame(Nanos now) = 0;

    // Forgets every byte and frame not yet taken: the line's far side changed.
    virtual void Clear() = 0;

    // The sensors' reply (an RTU frame) to `frame` as it goes on the line.
    virtual Bytes OnTheLine(const ReceivedFrame& frame, Bytes reply) const = 0;
};

} // namespace luxsim
