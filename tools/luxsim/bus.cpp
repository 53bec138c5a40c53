/*
 * Offers each frame to all sensors in turn and merges their replies into the bytes the port would
 * read.
 */
#include "luxsim/bus.h"

#include <algorithm>

namespace luxsim {

Bus::Bus(std::span<const int> addresses, Daylight daylight)
{
    for (const int address : addresses)
        sensors_.emplace_back(static_cast<std::uint8_t>(address), daylight);
}

BusAnswer Bus::Handle(std::span<const std::uint8_t> frame, Nanos sinceStart)
{
    BusAnswer answer;
    std::vector<Bytes> replies;
    // No early exit: a sensor after the first taker must still hear the frame, and its reply may
    // collide.
    for (Sensor& sensor : sensors_) {
        SensorAnswer own = sensor.Handle(frame, sinceStart);
        answer.accepted = answer.accepted || own.accepted;
        if (!own.reply.empty())
            replies.push_back(std::move(own.reply));
    }
    answer.answering = replies.size();
    answer.reply = Collided(replies);
    return answer;
}

Bytes Collided(std::span<const Bytes> replies)
{
    constexpr std::uint8_t kFramingError = 0x00;
    Bytes line;
    for (const Bytes& reply : replies) {
        for (std::size_t i = 0; i < reply.size(); ++i) {
            // The line grows only where a reply outruns those before it: 01 02 and 01 03 04 merge
            // to 01 00 04. A byte once set to 00 stays 00 whatever follows.
            if (i == line.size())
                line.push_back(reply[i]);
            else if (line[i] != reply[i])
                line[i] = kFramingError;
        }
    }
    return line;
}

} // namespace luxsim
